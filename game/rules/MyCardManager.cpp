/*
 * Works out where cards go at the 3-seat table: the deal, throws, catches, discards, laid-down
 * groups and the settlement. Positions are computed anew at each call from the visible area, the
 * card sizes and the seat panels, so no position is stored here. During play, seat 0 is placed
 * from the screen's centre and edges, seat 1 from its panel's left edge and seat 2 from its
 * panel's right edge. The last methods read the cards, unit kinds and first catching chair from
 * the shared session model.
 */
#include "game/rules/MyCardManager.h"

#include <cmath>

#include "core/VisibleArea.h"
#include "game/rules/GameTable.h"
#include "game/rules/MyCard.h"
#include "game/rules/MyGameWinApp.h"

namespace {

eng::Point V() { return visible_area::center(); }
float top() { return visible_area::topLeft().y; }
float bottom() { return visible_area::origin().y; }
float right() { return visible_area::topRight().x; }
// Cuts towards zero, so 12.7 gives 12 and -3.5 gives -3, not -4.
float fl(float v) { return std::trunc(v); }

}  // namespace

MyCardManager::MyCardManager(BaseGame* scene) : CHuziCardManager(scene, new CGameTable(), 3, 20, 20) {}

CSKGameWinApp* MyCardManager::getGameWinApp() { return CMyGameWinApp::sharedGpGameWinApp(); }

// The tests run from the highest count down, so their order matters: 21 gives picture 3, 20 gives
// 0, 14 gives 1, and 7 or less, including 0, gives 2.
int MyCardManager::surplusPictureFor(int nCount) {
    if (nCount > 20) return 3;
    if (nCount >= 15) return 0;
    if (nCount >= 8) return 1;
    return 2;
}

eng::Point MyCardManager::dealStart() const { return eng::Point(V().x, top() - 135); }

void MyCardManager::resetHuLabels() {
    resetHuNumbers({{kTagHuPointNumber, 0}, {kTagHuPointNumber + 1, -430}, {kTagHuPointNumber + 2, 430}});
    resetHuHintRow(0);
}

// A seat other than 1 or 2 gets the own place at the bottom centre. Seats 1 and 2 are mirrored,
// eight small-card widths in from the panel's left and right edge.
eng::Point MyCardManager::throwHolderAt(int nSeat) const {
    const eng::Point p = seatPanelPosition(nSeat);
    const float wL = getLayoutCardWidth(), hB = getCardHeight();
    if (nSeat == 1) return eng::Point(fl(p.x + 8 * wL), fl(p.y - hB + 55));
    if (nSeat == 2) return eng::Point(fl(p.x + seatPanelSize(2).width - 8 * wL), fl(p.y - hB + 55));
    return eng::Point(fl(V().x), fl(bottom() + 20));
}

// Subtracting the cut half from h rounds the half up for whole heights: h = 101 adds -50 + 101 =
// 51. caughtTarget cuts the finished sum instead, so the two points can differ slightly.
eng::Point MyCardManager::ownThrowFlightEnd(float h) const {
    return eng::Point(V().x + 5 * getLayoutCardWidth(), V().y - 10 - fl(h / 2) + h);
}

eng::Point MyCardManager::caughtTarget(int nSeat) const {
    if (nSeat != 0) return throwHolderAt(nSeat);
    return eng::Point(fl(V().x + 5 * getLayoutCardWidth()), fl(V().y - 10 + getCautchCardHeight() / 2));
}

// k counts discards from 0. Seat 0 has rows of two that fill leftwards and stack upwards; the
// others have rows of five that stack downwards. So k = 7 is column 1, row 3 for seat 0, but
// column 2, row 1 for seat 1. discardPlace repeats this grid with other offsets, so a new row
// length must be set in both.
eng::Point MyCardManager::discardFlightEnd(int nSeat, int k) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    const float wB = getCardWidth(), hB = getCardHeight();
    const int perRow = nSeat == 0 ? 2 : 5;
    const int col = k % perRow, row = k / perRow;
    if (nSeat == 0) return eng::Point(right() - 0.75f * wB + 5 + wL / 2 - col * wL, hB - 2 * hL + row * hL);
    const eng::Point p = seatPanelPosition(nSeat);
    const float y = p.y - 2 * hB + 50 - hL / 2 - row * hL;
    if (nSeat == 1) return eng::Point(p.x + wL / 2 + col * wL, y);
    return eng::Point(p.x + seatPanelSize(nSeat).width - wL / 2 - col * wL, y);
}

// Start and row step are cut separately, which keeps the resting cards on whole coordinates even
// when a card size is fractional.
eng::Point MyCardManager::discardPlace(int nSeat, int k) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight(), hB = getCardHeight();
    if (nSeat == 0) {
        const int col = k % 2, row = k / 2;
        return eng::Point(fl(fl(right() - 1.5f * wL) - col * wL), fl(hB - 1.5f * hL) + fl(row * hL));
    }
    const eng::Point p = seatPanelPosition(nSeat);
    const int col = k % 5, row = k / 5;
    const float y = fl(p.y - 5 * hL) - fl(row * hL);
    if (nSeat == 1) return eng::Point(fl(fl(p.x + 10) + col * wL), y);
    return eng::Point(fl(fl(p.x + seatPanelSize(nSeat).width - 10) - col * wL), y);
}

eng::Point MyCardManager::groupOrigin(int nSeat) const {
    if (nSeat == 0) return eng::Point(V().x - getCardWidth(), V().y + 10);
    const eng::Point p = seatPanelPosition(nSeat);
    const float y = p.y - 4 * getLayoutCardHeight() + 30;
    if (nSeat == 1) return eng::Point(p.x + 10, y);
    return eng::Point(p.x + seatPanelSize(nSeat).width - 10, y);
}

eng::Point MyCardManager::groupAnimationStart(int nSeat) const {
    const float wB = getCardWidth(), hB = getCardHeight(), wC = getCautchCardWidth();
    if (nSeat == 0) return eng::Point(V().x + 1.5f * wB + wC / 2, V().y - 10);
    const eng::Point p = seatPanelPosition(nSeat);
    if (nSeat == 1) return eng::Point(p.x + 3 * wB + wC / 2, p.y - hB + 25);
    return eng::Point(p.x + seatPanelSize(nSeat).width - 3 * wB - wC / 2, p.y - hB + 25);
}

// n counts groups from 1: n = 1 ends half a small card inwards from groupOrigin, n = 3 two and a
// half. The start offsets and the height repeat those of groupOrigin and must change together with
// them.
eng::Point MyCardManager::groupAnimationEnd(int nSeat, int n) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    if (nSeat == 0) return eng::Point(V().x - getCardWidth() + n * wL - wL / 2, V().y + 10);
    const eng::Point p = seatPanelPosition(nSeat);
    const float y = p.y - 4 * hL + 30;
    if (nSeat == 1) return eng::Point(p.x + 10 + n * wL - wL / 2, y);
    return eng::Point(p.x + seatPanelSize(nSeat).width - 10 - n * wL + wL / 2, y);
}

void MyCardManager::layoutSettlementStock(eng::Node* batch, const int* ids, int n) {
    const float wS = getCaluCardWidth();
    // The integer half of n is used, at most 5: n = 7 starts three card widths left of the centre,
    // n = 14 five.
    const float x0 = V().x - (n < 10 ? n / 2 : 5) * wS;
    for (int i = 0; i < n; ++i) {
        // A negative id leaves a gap, because the column comes from i and not from the number of
        // cards made.
        if (ids[i] < 0) continue;
        CMyCaluCard* card = CMyCaluCard::createWithID(ids[i], "game_cardcalu.png");
        if (!card) continue;
        const float w = card->getContentSize().width, h = card->getContentSize().height;
        // Cards from index 10 on form a second row, 0.4 of a card lower; index 12 stands in its
        // column 2.
        const float d = i < 10 ? 0 : fl(0.4f * h);
        card->setAnchorPoint(eng::Point(0, 0));
        card->setPosition(x0 + (i % 10) * w, top() - 40 - h - d);
        batch->addChild(card, kHandZ);
    }
}

void MyCardManager::layoutSettlementHand(int nSeat, const int* ids) {
    if (nSeat > 3) return;
    const eng::Point p = seatPanelPosition(nSeat);
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    // The callback turns a column count into the start point: seat 0 is centred (c = 7 starts 3.5
    // small cards left of the centre), seat 1 ends 30 left of the centre and seat 2 starts 30
    // right of it. It captures locals by reference, so it must not be kept after this call.
    buildSettlementHand(nSeat, ids, false, 10, 0.4f, [&](int c) {
        if (nSeat == 0) return eng::Point(V().x - c * wL / 2, bottom() + 20);
        if (nSeat == 1) return eng::Point(V().x - 30 - c * wL, p.y - 3.5f * hL - 30);
        return eng::Point(V().x + 30, p.y - 3.5f * hL - 30);
    });
}

float MyCardManager::hiddenHandHuLabelY() const { return V().y - 155; }

void MyCardManager::layoutGroupsWhenHandHidden() { layoutOwnGroupsAt(fl(V().x - getCardWidth()), V().y - 120, 2); }

// The pointer leads into the session model's own record, so it must not be used after the model is
// purged, and its contents change when the record is cleared or refilled.
const _tagHUZI_CARD_INFO* MyCardManager::tableCards() {
    return CMyGameWinApp::sharedGpGameWinApp()->GetHuziTableInfo()->cards;
}

// Both indexes are checked before the model is touched, so an unset chair of -1 simply yields -1.
// The first index is a chair number, not a screen seat.
int MyCardManager::tableUnitKind(int nChair, int nGroup) {
    if (nChair < 0 || nChair >= 3 || nGroup < 0 || nGroup >= 8) return -1;
    return CMyGameWinApp::sharedGpGameWinApp()->GetHuziTableInfo()->nUnitKinds[nChair][nGroup];
}

int MyCardManager::firstCatchChair() { return CMyGameWinApp::sharedGpGameWinApp()->GetHuziGameInfo()->GetFirstCatch(); }
