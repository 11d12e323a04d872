// The card views of the 3-seat Huzi tables (the online plain table and the
// offline table): 20 cards a seat, 20 left in the deck, ten hand columns.
#pragma once

#include "game/rules/HuziCardManager.h"

class CMyGameWinApp;

// Holds no data of its own: the overrides answer with fixed limits, positions computed on call, or
// values read from the session model. They are protected, as the base class is their intended
// caller.
class MyCardManager : public CHuziCardManager {
public:
    explicit MyCardManager(BaseGame* scene);

    // Makes the session model when none exists, so a call after a purge yields a fresh model and
    // not null.
    CSKGameWinApp* getGameWinApp() override;
    // Picture of the remaining-deck icon for a count.
    static int surplusPictureFor(int nCount);

protected:
    int columnLimit() const override { return 10; }
    int leaveLimitStacked() const override { return 10; }
    int leaveLimitAlone() const override { return 12; }
    int dealRowLength() const override { return 10; }
    eng::Point dealStart() const override;
    // Forwards to the static function, which keeps the thresholds in one place and usable without
    // a manager object.
    int surplusPicture(int nCount) const override { return surplusPictureFor(nCount); }
    void resetHuLabels() override;
    eng::Point throwHolderAt(int nSeat) const override;
    eng::Point ownThrowFlightEnd(float fCardHeight) const override;
    eng::Point caughtTarget(int nSeat) const override;
    eng::Point discardFlightEnd(int nSeat, int k) const override;
    eng::Point discardPlace(int nSeat, int k) const override;
    eng::Point groupOrigin(int nSeat) const override;
    // Seat 2 grows leftwards from its panel's right edge. The sign must agree with groupOrigin and
    // groupAnimationEnd.
    int groupDirection(int nSeat) const override { return nSeat == 2 ? -1 : 1; }
    eng::Point groupAnimationStart(int nSeat) const override;
    eng::Point groupAnimationEnd(int nSeat, int nGroups) const override;
    // Shares the animation's end point, so both movements finish at the same spot.
    eng::Point groupFlyEnd(int nSeat, int nGroups) const override { return groupAnimationEnd(nSeat, nGroups); }
    void layoutSettlementStock(eng::Node* batch, const int* ids, int n) override;
    void layoutSettlementHand(int nSeat, const int* ids) override;
    float hiddenHandHuLabelY() const override;
    void layoutGroupsWhenHandHidden() override;
    const _tagHUZI_CARD_INFO* tableCards() override;
    int tableUnitKind(int nChair, int nGroup) override;
    int firstCatchChair() override;
};
