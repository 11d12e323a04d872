/*
 * Supplies the 4-seat table's numbers, positions and table data to the shared Huzi card manager,
 * which runs the card views and asks for these values through virtual calls. The position methods
 * turn a seat number and, where needed, a card or group index into a point. Own-seat places hang
 * mainly on the screen centre or fixed coordinates, the other seats' places on their seat panels.
 * Settlement methods lay out the leftover stock and the other three hands. The last few methods
 * read cards, group kinds and the first catching chair from the shared CZeltGameWinApp, so they
 * reflect whatever that object holds at the moment of the call.
 */
#include "game/rules/ZeltCardManager.h"

#include <cmath>

#include "core/VisibleArea.h"
#include "game/rules/MyCard.h"
#include "game/rules/MyGameWinApp.h"
#include "game/rules/ZeltGameTable.h"

namespace {

eng::Point V() { return visible_area::center(); }
float top() { return visible_area::topLeft().y; }
float bottom() { return visible_area::origin().y; }
float left() { return visible_area::origin().x; }
// Cuts toward zero rather than rounding down: 40.5 gives 40 and -2.7 gives -2. Cards placed
// through it land on whole points.
float fl(float v) { return std::trunc(v); }

// Seats of the 4-seat table: 0 own, 1 left, 2 opposite, 3 right.
constexpr int kLeft = 1;
// The right seat has no constant; seat 3 is what remains in the default and final returns below,
// so any unexpected seat number is placed there too.
constexpr int kOpposite = 2;

}  // namespace

ZeltCardManager::ZeltCardManager(BaseGame* scene) : CHuziCardManager(scene, new CZeltGameTable(), 4, 24, 14) {}

CSKGameWinApp* ZeltCardManager::getGameWinApp() { return CZeltGameWinApp::sharedGpGameWinApp(); }

// The tests run from the largest count down and the first match wins: 24 or more gives 0, 20 to 23
// gives 1, 10 to 19 gives 2, 2 to 9 gives 3, exactly 1 gives 4, and zero or less gives 5.
int ZeltCardManager::surplusPictureFor(int nCount) {
    if (nCount >= 24) return 0;
    if (nCount >= 20) return 1;
    if (nCount >= 10) return 2;
    if (nCount >= 2) return 3;
    return nCount == 1 ? 4 : 5;
}

eng::Point ZeltCardManager::dealStart() const { return eng::Point(V().x - 60, top() / 2 + 20); }

// The last two pairs are out of tag order: tag +3 goes with 0 and tag +2 with 280, so a loop
// counting up the tags would swap them.
void ZeltCardManager::resetHuLabels() {
    resetHuNumbers({{kTagHuPointNumber, 0},
                    {kTagHuPointNumber + 1, -280},
                    {kTagHuPointNumber + 3, 0},
                    {kTagHuPointNumber + 2, 280}});
    resetHuHintRow(150);
}

// Seats other than the own one share caughtTarget(), so moving a caught card's place moves the
// throw holder as well.
eng::Point ZeltCardManager::throwHolderAt(int nSeat) const {
    if (nSeat == 0) return eng::Point(fl(V().x), fl(bottom()));
    return caughtTarget(nSeat);
}

// Shares its x formula with caughtTarget(0) but leaves it uncut. Only the half height is cut: for
// h = 81 the y is centre - 40 - 40 + 81, one point above the centre.
eng::Point ZeltCardManager::ownThrowFlightEnd(float h) const {
    return eng::Point(V().x + 5 * getLayoutCardWidth() - 8, V().y - 40 - fl(h / 2) + h);
}

eng::Point ZeltCardManager::caughtTarget(int nSeat) const {
    const float wL = getLayoutCardWidth(), hB = getCardHeight();
    if (nSeat == 0) return eng::Point(fl(V().x + 5 * wL - 8), fl(V().y - 40 + getCautchCardHeight() / 2));
    const eng::Point p = seatPanelPosition(nSeat);
    const float pw = seatPanelSize(nSeat).width;
    if (nSeat == kLeft) return eng::Point(fl(p.x + 8 * wL + 13), fl(p.y + hB / 2 - 35));
    if (nSeat == kOpposite) return eng::Point(fl(p.x + pw + 100), fl(p.y - hB + 45));
    return eng::Point(fl(p.x - wL - 25), fl(p.y + hB / 2 - 35));
}

// k counts a seat's discards from 0, six to a line. For k = 8, k % 6 is 2 and k / 6 is 1: the
// third place of the second line. The own and opposite seats fill rows to the right, the side
// seats fill columns downwards, and the right seat's further columns step to the left.
eng::Point ZeltCardManager::discardFlightEnd(int nSeat, int k) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    const eng::Point p = seatPanelPosition(nSeat);
    const eng::Size ps = seatPanelSize(nSeat);
    switch (nSeat) {
    case 0: return eng::Point(992 + wL / 2 + (k % 6) * wL, p.y - hL / 2 + (k / 6) * hL);
    // The step is cut before it is multiplied, which keeps the gaps between the cards of a column
    // equal.
    case kLeft: return eng::Point(p.x + 10 + (k / 6) * wL, p.y - 20 - (k % 6) * fl(hL - 3));
    case kOpposite:
        return eng::Point(p.x + ps.width + 4 * wL + 20 + wL / 2 + (k % 6) * wL,
                          p.y + ps.height + 50 - hL / 2 - (k / 6) * hL);
    default: return eng::Point(p.x + ps.width - 10 - (k / 6) * wL, p.y - 20 - (k % 6) * fl(hL - 3));
    }
}

// Uses the same index arithmetic as discardFlightEnd(), with its own offsets and whole points.
// Change the six-to-a-line split in both, or a card flies to one cell and rests in another.
eng::Point ZeltCardManager::discardPlace(int nSeat, int k) const {
    const float w = getLayoutCardWidth(), h = getLayoutCardHeight();
    const eng::Point p = seatPanelPosition(nSeat);
    const eng::Size ps = seatPanelSize(nSeat);
    switch (nSeat) {
    case 0: return eng::Point(fl(990 + (k % 6) * w), fl(p.y + (k / 6) * h));
    case kLeft: return eng::Point(fl(p.x + 10 + (k / 6) * w), fl(p.y - 20 - (k % 6) * fl(h - 3)));
    case kOpposite:
        return eng::Point(fl(p.x + ps.width + 4 * w + 20 + (k % 6) * w), fl(p.y + ps.height - 10 - (k / 6) * h));
    default: return eng::Point(fl(p.x + ps.width - 10 - (k / 6) * w), fl(p.y - 20 - (k % 6) * fl(h - 3)));
    }
}

// The right seat's x mirrors the left seat's, measured from the panel's far edge, and
// groupDirection() gives -1 for that seat.
eng::Point ZeltCardManager::groupOrigin(int nSeat) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    const eng::Point p = seatPanelPosition(nSeat);
    const float pw = seatPanelSize(nSeat).width;
    switch (nSeat) {
    case 0: return eng::Point(990, p.y + getCardHeight() - 20);
    case kLeft: return eng::Point(p.x + 20 + 2 * wL, p.y - hL - 87);
    case kOpposite: return eng::Point(p.x + pw + 10, p.y + hL - 13);
    default: return eng::Point(p.x + pw - 2 * wL - 20, p.y - hL - 87);
    }
}

eng::Point ZeltCardManager::groupAnimationStart(int nSeat) const {
    const float wB = getCardWidth(), hB = getCardHeight(), wC = getCautchCardWidth();
    if (nSeat == 0) return eng::Point(V().x + 1.5f * wB + wC / 2, V().y - 10);
    const eng::Point p = seatPanelPosition(nSeat);
    if (nSeat == kLeft || nSeat == kOpposite) return eng::Point(p.x + 3 * wB + wC / 2, p.y - hB + 25);
    return eng::Point(p.x + seatPanelSize(nSeat).width - 3 * wB - wC / 2, p.y - hB + 25);
}

eng::Point ZeltCardManager::groupAnimationEnd(int nSeat, int n) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    const eng::Point p = seatPanelPosition(nSeat);
    const float pw = seatPanelSize(nSeat).width;
    switch (nSeat) {
    case 0: return eng::Point(990, fl(p.y + getCardHeight() - 20));
    case kLeft: return eng::Point(p.x + 20 + 2 * wL + n * wL - wL / 2, p.y - hL - 87);
    case kOpposite: return eng::Point(p.x + pw + 10 + n * wL + wL / 2, p.y + hL - 13);
    default: return eng::Point(p.x + pw - 2 * wL - 20, p.y - 4 * hL + 30);
    }
}

// The right seat mirrors the left one. With n = 2 the left end is 10 + 1.5 card widths from the
// panel's left edge, the right end the same distance inside its right edge.
eng::Point ZeltCardManager::groupFlyEnd(int nSeat, int n) const {
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    const eng::Point p = seatPanelPosition(nSeat);
    const float pw = seatPanelSize(nSeat).width;
    const float y = p.y - 4 * hL + 30;
    switch (nSeat) {
    case 0: return eng::Point(p.x + 990 + n * wL - wL / 2, p.y + 2 * getCardHeight());
    case kLeft: return eng::Point(p.x + 10 + n * wL - wL / 2, y);
    case kOpposite: return eng::Point(p.x + pw - 10 + n * wL - wL / 2, y);
    default: return eng::Point(p.x + pw - 10 - n * wL + wL / 2, y);
    }
}

void ZeltCardManager::layoutSettlementStock(eng::Node* batch, const int* ids, int n) {
    const float x0 = left() + 142;
    for (int i = 0; i < n; ++i) {
        // A negative id leaves its cell empty; later cards keep the cell their index gives them.
        if (ids[i] < 0) continue;
        CMyLayoutCard* card = CMyLayoutCard::createWithID(ids[i], "game_cardlayout.png");
        if (!card) continue;
        const float w = card->getContentSize().width, h = card->getContentSize().height;
        // Rows overlap by a tenth of a card. With h = 50 the drops are 0, 45 and 90. Indices from
        // 24 on would fall on the third row again, so the layout holds 24 cards.
        const float d = i < 8 ? 0 : (i < 16 ? fl(0.9f * h) : fl(0.9f * 2 * h));
        card->setAnchorPoint(eng::Point(0, 0));
        // The anchor is the lower left corner, so h is subtracted to hang the first row's upper
        // edge 50 points below the top.
        card->setPosition(x0 + (i % 8) * w, top() - 50 - h - d);
        batch->addChild(card, kHandZ);
    }
}

// Seat 0 is turned away here; the method places the hands of seats 1 to 3.
void ZeltCardManager::layoutSettlementHand(int nSeat, const int* ids) {
    if (nSeat < 1 || nSeat > 3) return;
    const eng::Point p = seatPanelPosition(nSeat);
    const float wL = getLayoutCardWidth(), hL = getLayoutCardHeight();
    // The lambda holds the locals by reference, so it must be called before this method returns
    // and not be stored.
    buildSettlementHand(nSeat, ids, true, 8, 0.9f, [&](int c) {
        if (nSeat == kLeft) return eng::Point(V().x - 115 - c * wL, p.y - 3.5f * hL + 30);
        if (nSeat == kOpposite) return eng::Point(V().x - 155, p.y - 3.5f * hL + 10);
        return eng::Point(V().x + 115, p.y - 3.5f * hL + 30);
    });
}

float ZeltCardManager::hiddenHandHuLabelY() const { return V().y - 185; }

void ZeltCardManager::layoutGroupsWhenHandHidden() { adjustLaydownPostionWhenDeal(0); }

const _tagHUZI_CARD_INFO* ZeltCardManager::tableCards() {
    return CZeltGameWinApp::sharedGpGameWinApp()->GetHuziTableInfo()->cards;
}

// Takes a chair, not a seat. The checks keep the index inside four chairs of eight groups, and -1
// tells the caller there is no such group.
int ZeltCardManager::tableUnitKind(int nChair, int nGroup) {
    if (nChair < 0 || nChair >= 4 || nGroup < 0 || nGroup >= 8) return -1;
    return CZeltGameWinApp::sharedGpGameWinApp()->GetHuziTableInfo()->nUnitKinds[nChair][nGroup];
}

int ZeltCardManager::firstCatchChair() {
    return CZeltGameWinApp::sharedGpGameWinApp()->GetHuziGameInfo()->GetFirstCatch();
}
