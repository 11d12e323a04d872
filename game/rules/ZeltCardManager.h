// The card views of the 4-seat product-variant table: a fourth seat
// opposite the own one, 14 cards a seat with 24 left in the deck, eight hand
// columns and the variant's own places for every table card.
#pragma once

#include "game/rules/HuziCardManager.h"

class ZeltCardManager : public CHuziCardManager {
public:
    explicit ZeltCardManager(BaseGame* scene);

    CSKGameWinApp* getGameWinApp() override;
    static int surplusPictureFor(int nCount);

protected:
    int columnLimit() const override { return 8; }
    int leaveLimitStacked() const override { return 8; }
    int leaveLimitAlone() const override { return 10; }
    int dealRowLength() const override { return 7; }
    eng::Point dealStart() const override;
    int surplusPicture(int nCount) const override { return surplusPictureFor(nCount); }
    void resetHuLabels() override;
    eng::Point throwHolderAt(int nSeat) const override;
    eng::Point ownThrowFlightEnd(float fCardHeight) const override;
    eng::Point caughtTarget(int nSeat) const override;
    eng::Point discardFlightEnd(int nSeat, int k) const override;
    eng::Point discardPlace(int nSeat, int k) const override;
    eng::Point groupOrigin(int nSeat) const override;
    int groupDirection(int nSeat) const override { return nSeat == 3 ? -1 : 1; }
    eng::Point groupAnimationStart(int nSeat) const override;
    eng::Point groupAnimationEnd(int nSeat, int nGroups) const override;
    eng::Point groupFlyEnd(int nSeat, int nGroups) const override;
    void layoutSettlementStock(eng::Node* batch, const int* ids, int n) override;
    void layoutSettlementHand(int nSeat, const int* ids) override;
    float hiddenHandHuLabelY() const override;
    void layoutGroupsWhenHandHidden() override;
    const _tagHUZI_CARD_INFO* tableCards() override;
    int tableUnitKind(int nChair, int nGroup) override;
    int firstCatchChair() override;
};
