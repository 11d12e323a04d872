/*
 * Plays a whole game between the player and computer chairs without a server: it deals, decides
 * who may take a card, keeps the hands and settles the result. Control runs through one pending
 * step: a request sets the current chair and schedules a step, the view later calls runStep, and
 * that step changes the cards, tells the view and asks for the next. When the player must decide,
 * no step is pending and the game rests until one of the player calls arrives. The steps share the
 * current chair, the card on the table and the status bits, so these have to be right before a
 * request is made. The runner at the end drives the same steps on a clock of its own.
 */
#include "game/scenes/ConsoleReferee.h"

#include <algorithm>
#include <cstring>

#include "engine/Log.h"
#include "framework/Random.h"
#include "framework/Zorb.h"

namespace {

int faceOf(int card) { return HUZI_CardFace(card); }

// Every four-of-a-kind of a start hand: 21 cards hold five at the most.
constexpr int kMaxStartFours = 5;

}  // namespace

// The names serve the trace written by note and do not steer the game. playerThrow writes the same
// text as the computer's throw step, so both kinds of throw read alike in a trace.
const char* ConsoleReferee::stepName(Step step) {
    switch (step) {
    case Step::None: return "None";
    case Step::AfterDealStart: return "afterDealStart";
    case Step::QiPai: return "ReqConsoleQiOneCard";
    case Step::ClearOneCard: return "ConsoleClearOneCard";
    case Step::ThrowOneCard: return "ConsoleThrowOneCard";
    case Step::TurnOneCard: return "ConsoleTurnOneCard";
    case Step::CostCards: return "createCostCards";
    case Step::TiAni: return "createUnitCardsTiAni";
    case Step::SaoAni: return "createUnitCardsSaoAni";
    case Step::PaoHandAni: return "createUnitCardsHandPaoAni";
    case Step::PaoLayoutAni: return "createUnitCardsLayoutPaoAni";
    case Step::PengAni: return "createUnitCardsPengAni";
    case Step::ChiAni: return "createUnitCardsChiAni";
    case Step::SelfChiAni: return "createUnitCardsSelfChiAni";
    case Step::TiDone: return "ConsoleTiOneCard";
    case Step::SaoDone: return "ConsoleSaoOneCard";
    case Step::PaoHandDone: return "ConsolePaoOneHandCard";
    case Step::PaoLayoutDone: return "ConsolePaoOneLayoutCard";
    case Step::PengDone: return "ConsolePengOneCard";
    case Step::ChiDone: return "ConsoleChiOneCard";
    case Step::HuOneCard: return "ConsoleHuOneCard";
    case Step::NotHaveCard: return "ConsoleNotHaveCard";
    }
    return "";
}

// The slots are emptied here too, so that a hand can be counted before the first startGame.
ConsoleReferee::ConsoleReferee(View* v) : view(v) {
    for (auto& ids : handIds) ZorbInitChairCards(ids, HUZI_HAND_SLOTS);
}

// The order matters: the end of the game outranks everything, and a scheduled step outranks a wait
// for the player. Nothing is left before the first deal, or while the view holds back the start of
// play.
ConsoleReferee::Wait ConsoleReferee::waitingFor() const {
    if (over) return Wait::GameOver;
    if (pending != Step::None) return Wait::Step;
    if (waitingThrow) return Wait::PlayerThrow;
    if (offeredOps) return Wait::PlayerOffer;
    return Wait::Nothing;
}

int ConsoleReferee::handSize(int chair) const { return ZorbGetCountOfCards(handIds[chair % kChairs], HUZI_HAND_SLOTS); }

// Gives the card that can be taken now, its owner and where it came from, or -1, -1 and 0. The
// phase bit decides between the turned and the thrown card. gameWin has cleared the status by the
// time the game is over, so then a turned card, if there is one, is preferred.
void ConsoleReferee::tableCard(int& card, int& owner, int& kind) const {
    // After the game the card that lies is the one shown, turned or thrown.
    const bool turnPhase = (status & kStatusTurn) || (over && turnedCard >= 0);
    if (turnPhase && turnedCard >= 0) {
        card = turnedCard, owner = turnedChair, kind = HUZI_SOURCE_TURNED;
    } else if (!turnPhase && thrownCard >= 0) {
        card = thrownCard, owner = thrownChair, kind = HUZI_SOURCE_THROWN;
    } else {
        card = -1, owner = -1, kind = 0;
    }
}

// Both settings apply to one deal, since startGame uses them up. A negative banker leaves the
// choice of banker to startGame.
void ConsoleReferee::stackNextDeal(const std::vector<int>& top, int nextBankerChair) {
    stackedTop = top;
    stackedBanker = nextBankerChair;
}

// ---- small helpers ----

void ConsoleReferee::schedule(Step step, float delay) {
    // There is room for one pending step, and a second call replaces the first. A path through the
    // game must therefore end in a single schedule or a single wait.
    pending = step;
    view->scheduleStep(delay);
}

void ConsoleReferee::note(const char* what, int chair) {
    if (tracing) steps.push_back(std::string(what) + " " + std::to_string(chair));
}

void ConsoleReferee::addStatus(unsigned bits) {
    status |= bits;
    view->statusChanged(status);
}

void ConsoleReferee::removeStatus(unsigned bits) {
    status &= ~bits;
    view->statusChanged(status);
}

// Both phase bits change before the view is told, so it does not see a state with both phases or
// with neither.
void ConsoleReferee::toThrowPhase() {
    status = (status & ~kStatusTurn) | kStatusThrow;
    view->statusChanged(status);
}

void ConsoleReferee::toTurnPhase() {
    status = (status & ~kStatusThrow) | kStatusTurn;
    view->statusChanged(status);
}

void ConsoleReferee::setCurrent(int chair) {
    currentChair = chair;
    view->currentChairChanged(chair);
}

// Draws the next card, or gives -1 when the deck is used up. With count set, the caller must put
// the card into a slot itself, as the deal does. A turned card is drawn without counting, because
// it lies on the table and belongs to no hand yet.
int ConsoleReferee::catchOneCard(int chair, bool count) {
    if (deckPos >= HUZI_CARD_COUNT) return -1;
    const int card = deck[deckPos++];
    if (count && faceOf(card) > 0) ++handCounts[chair][faceOf(card)];
    return card;
}

// Slots and counts describe the same hand, so they change together here and in removeHandCard.
// Faces are counted from the id, and the first empty slot is used.
void ConsoleReferee::addHandCard(int chair, int card) {
    if (card < 0 || faceOf(card) < 0) return;
    for (int& slot : handIds[chair])
        if (slot < 0) {
            slot = card;
            ++handCounts[chair][faceOf(card)];
            return;
        }
}

// A card that is not in the hand leaves both slots and counts alone, so a second removal of the
// same id does not count twice.
void ConsoleReferee::removeHandCard(int chair, int card) {
    if (card < 0) return;
    for (int& slot : handIds[chair])
        if (slot == card) {
            slot = -1;
            --handCounts[chair][faceOf(card)];
            return;
        }
}

// A group may contain the card from the table, which was not in the hand, and -1 for an unused
// place. Both are passed over.
void ConsoleReferee::removeHandGroup(int chair, int card, const _tagCARDS_UNIT& group) {
    for (int id : group.nCardIDs)
        if (id >= 0 && id != card) removeHandCard(chair, id);
}

// Takes out whole fours and threes, which may not be broken: a count of 4 or 3 becomes 0, while 2
// and 1 stay as they are.
void ConsoleReferee::looseCounts(int chair, int* out) const {
    for (int f = 0; f < SK_FACE_SLOTS; ++f) out[f] = (handCounts[chair][f] % 4) % 3;
}

// A hand of nothing but threes and fours has no card to throw, even though it is not empty. Face 0
// is left out because the faces start at 1.
bool ConsoleReferee::canThrow(int chair) const {
    int loose[SK_FACE_SLOTS];
    looseCounts(chair, loose);
    return std::any_of(loose + 1, loose + SK_FACE_SLOTS, [](int n) { return n > 0; });
}

void ConsoleReferee::clearTable() {
    turnedCard = turnedChair = thrownCard = thrownChair = -1;
    view->tableCleared();
}

void ConsoleReferee::fillStartRecord(_tagGAME_START_INFO& record, int chair) const {
    std::memset(&record, 0, sizeof record);
    record.nBanker = banker;
    record.nCurrentChair = currentChair;
    record.nThrowWait = 20;
    record.nAutoPassTime = 90;
    record.nOfflineTime = 3;
    record.nCardCount = kCardsPerSeat;
    // Zero is a valid card id, so the zeroed places must become -1 to read as empty.
    for (int& id : record.nCardIDs) id = -1;
    std::copy(handIds[chair], handIds[chair] + HUZI_HAND_SLOTS, record.nCardIDs);
}

// ---- starting a game ----

void ConsoleReferee::startGame() {
    note("dealStart", -1);
    over = false;
    started = true;
    waitingThrow = false;
    startHuOffered = false;
    pending = Step::None;
    banker = -1;
    deckPos = 0;
    currentChair = -1;
    extraCard = -1;
    status = 0;
    for (int c = 0; c < kChairs; ++c) {
        ZorbInitChairCards(handIds[c], HUZI_HAND_SLOTS);
        std::fill(handCounts[c], handCounts[c] + SK_FACE_SLOTS, 0);
        std::fill(pengRefused[c], pengRefused[c] + SK_FACE_SLOTS, 0);
        std::fill(chiRefused[c], chiRefused[c] + SK_FACE_SLOTS, 0);
        laidUnits[c].clear();
        startFours[c].clear();
        discards[c].clear();
        startFlags[c] = 0;
        canHu[c] = true;
        huDetails[c] = _tagHU_DETAILS{};
    }
    std::memset(&qiPai, 0, sizeof qiPai);
    std::memset(&result, 0, sizeof result);
    offeredOps = 0;
    passedHuCard = huAfterGroup = -1;
    turnedCard = turnedChair = thrownCard = thrownChair = -1;

    // A stacked banker goes first, then the one the last game left behind: its winner, or the
    // chair after the banker if it was drawn. With neither, the table draws a chair.
    if (stackedBanker >= 0) nextBanker = stackedBanker;
    banker = nextBanker >= 0 ? nextBanker % kChairs : table.CalFirstThrowChair();
    setCurrent(banker);
    for (int i = 0; i < HUZI_CARD_COUNT; ++i) deck[i] = i;
    SvrZorbRandomSort(deck, HUZI_CARD_COUNT, CRandom::Now());
    if (!stackedTop.empty()) {
        // The stacked cards first, the rest in their shuffled order.
        int pos = 0;
        for (int card : stackedTop)
            if (card >= 0 && card < HUZI_CARD_COUNT) {
                // The search starts at pos, so a card stacked twice is not found again and is
                // skipped. The rotation keeps the order of the others: with 7 3 9 5 and the wish
                // 9, 3 the deck becomes 9 7 3 5 and then 9 3 7 5.
                int* at = std::find(deck + pos, deck + HUZI_CARD_COUNT, card);
                if (at == deck + HUZI_CARD_COUNT) continue;
                std::rotate(deck + pos, at, at + 1);
                ++pos;
            }
        stackedTop.clear();
    }
    stackedBanker = -1;
    // Cards are dealt one at a time around the chairs, from chair 0 and not from the banker.
    // Stacked card i therefore goes to chair i % kChairs, slot i / kChairs.
    for (int k = 0; k < kCardsPerSeat; ++k)
        for (int c = 0; c < kChairs; ++c) handIds[c][k] = catchOneCard(c, true);
    schedule(Step::AfterDealStart, kDealDelay);
}

// Runs once per game: the start bit is set when the deal is announced and removed on the way
// through, so a repeated or late call does nothing.
void ConsoleReferee::startPlay() {
    if (!(status & kStatusStart)) return;
    note("ReqConsoleQiOneCard", -1);
    // A chair whose dealt cards already hu ends the game with that hu: the
    // start bit goes first, so that the hu is not dropped as a request of
    // the start step.
    if (startHuSearch(-1)) return;
    removeStatus(kStatusStart);
    // The card is drawn without counting because addHandCard counts it as it fills the slot.
    extraCard = catchOneCard(banker, false);
    addHandCard(banker, extraCard);
    if (startHuSearch(extraCard)) return;
    finishStart();
}

// Goes around from the banker and stops at the first chair that can hu, so the banker wins over
// the others. A card of -1 tests the dealt cards alone, otherwise the banker's extra card is
// tested for every chair.
bool ConsoleReferee::startHuSearch(int card) {
    for (int k = 0, c = banker; k < kChairs; ++k, c = next(c)) {
        if (!canHu[c]) continue;
        _tagHU_DETAILS details{};
        // The banker already holds the extra card: it is tested on his
        // counts without it, so that it counts once.
        int counts[SK_FACE_SLOTS];
        std::copy(handCounts[c], handCounts[c] + SK_FACE_SLOTS, counts);
        if (card >= 0 && c == banker) --counts[faceOf(card)];
        if (!table.CalcHu(c, card, card >= 0 ? banker : -1, deckPos, counts, laidUnits[c], details, 1)) continue;
        startFlags[c] = 8;
        huDetails[c] = details;
        removeStatus(kStatusStart);
        setCurrent(c);
        // This has to be set before the request, because playerPass uses it to tell a declined
        // start hu, after which the start must still be finished, from a declined turned card.
        startHuOffered = card >= 0 && c == kPlayer;
        reqHu(c);
        return true;
    }
    return false;
}

// Reached when no chair can hu at the start, or when the player declines that hu. It lays the
// fours, chooses the first phase and shows the start; clearOneCard then moves on to the first
// throw or turn.
void ConsoleReferee::finishStart() {
    startHuOffered = false;
    setCurrent(banker);
    std::memset(&qiPai, 0, sizeof qiPai);
    qiPai.nChairNO = banker;
    qiPai.nCardID = extraCard;
    qiPai.nClockChair = banker;
    qiPai.nClockSeconds = kCardsPerSeat;
    std::copy(startFlags, startFlags + kChairs, qiPai.nFlags);
    qiPai.nStatus = static_cast<int>(status);
    for (int c = 0; c < kChairs; ++c) {
        // Every four-of-a-kind is laid; the record has room for two.
        _tagCARDS_UNIT fours[kMaxStartFours];
        for (auto& u : fours) u = _tagCARDS_UNIT{{-1, -1, -1, -1}, c, 0};
        bool several = false;
        // OnLong adds the fours to the laid groups. The copies in startFours let the view show
        // them all, and let clearOneCard see whether the extra card went into one.
        const int made = table.OnLong(c, handIds[c], handCounts[c], fours, kMaxStartFours, laidUnits[c], several);
        for (int i = 0; i < made; ++i) {
            fours[i].nChairNO = c;
            startFours[c].push_back(fours[i]);
        }
        for (int i = 0; i < kStartGroupSlots; ++i) {
            qiPai.units[c][i] = i < made ? fours[i] : _tagCARDS_UNIT{{-1, -1, -1, -1}, 0, 0};
        }
        table.CalcHuPoint(qiPai.nHuPoints[c], c, -1, huDetails[c], laidUnits[c]);
    }
    // Two or more fours: the banker does not throw, the next chair turns.
    addStatus(laidUnits[banker].size() >= 2 ? kStatusTurn : kStatusThrow);
    // The extra card is already in the banker's hand or in a four; it is marked as turned just for
    // showing and is unmarked in clearOneCard.
    turnedCard = extraCard, turnedChair = banker;
    // The table voices the extra card as it shows it.
    view->startShown(qiPai, startFours);
    schedule(Step::ClearOneCard, kStepDelay);
}

// An extra card that became part of a four is already laid, so it must not travel to the hand as
// well.
void ConsoleReferee::clearOneCard() {
    bool laid = false;
    for (const _tagCARDS_UNIT& u : startFours[banker])
        laid = laid || std::count(u.nCardIDs, u.nCardIDs + 4, extraCard) > 0;
    if (!laid) view->extraCardToHand(banker, extraCard);
    // The mark has to go before CostCards runs, or the banker's own card would be put among the
    // discards. With no card lying, that step simply passes the turn to the next chair.
    turnedCard = turnedChair = -1;
    view->tableCleared();
    if (status & kStatusThrow) reqThrow(currentChair);
    else schedule(Step::CostCards, kStepDelay);
}

// ---- the bus ----

void ConsoleReferee::reqThrow(int chair) {
    note("ReqConsoleThrowOneCard", chair);
    setCurrent(chair);
    if (chair == kPlayer) {
        playerHasToThrow(true);
        return;
    }
    schedule(Step::ThrowOneCard, kStepDelay);
}

void ConsoleReferee::reqTurn(int chair) {
    note("ReqConsoleTurnOneCard", chair);
    setCurrent(chair);
    // A declined hu lasts until the player's own next turn, so turns of other chairs leave the
    // mark alone. The rest of the last turn's state is cleared for everyone.
    if (chair == kPlayer) passedHuCard = -1;
    for (auto& d : huDetails) d = _tagHU_DETAILS{};
    huAfterGroup = -1;
    offeredOps = 0;
    schedule(Step::TurnOneCard, kStepDelay);
}

// The card must still lie on the table here, because showGroup reads it from there when the
// animation step runs.
void ConsoleReferee::reqGroup(Step animation, int chair) {
    note(stepName(animation), chair);
    setCurrent(chair);
    schedule(animation, kStepDelay);
}

// A computer has already decided when it gets here, so its peng is just scheduled. The player is
// asked, and a possible chi goes into the same offer because the card is offered to him once.
void ConsoleReferee::reqPeng(int chair) {
    note("ReqConsolePengOneCard", chair);
    setCurrent(chair);
    if (chair != kPlayer) {
        schedule(Step::PengAni, kStepDelay);
        return;
    }
    int card, owner, kind;
    tableCard(card, owner, kind);
    const int face = faceOf(card);
    offeredOps = 0;
    // A face he has declined before is not offered again. offeredOps is 0 by now, so playerPass
    // has nothing to decline and sends the card to the discards.
    if (face < 0 || pengRefused[kPlayer][face] >= 1) {
        playerPass();
        return;
    }
    unsigned ops = kOfferPeng;
    std::vector<_tagHU_UNIT> options;
    // A card of the chair right after the player cannot be taken by chi, so chi is left out when
    // that chair owns it.
    if (next(kPlayer) != owner && chiRefused[kPlayer][face] == 0 &&
        table.CalcChi(kPlayer, card, owner, handCounts[kPlayer], options, 1))
        ops |= kOfferChi;
    offerToPlayer(ops);
}

void ConsoleReferee::reqChi(int chair) {
    note("ReqConsoleChiOneCard", chair);
    setCurrent(chair);
    if (chair != kPlayer) {
        schedule(Step::ChiAni, kStepDelay);
        return;
    }
    offerToPlayer(kOfferChi);
}

void ConsoleReferee::reqHu(int chair) {
    note("ReqConsoleHuOneCard", chair);
    // A hu is not accepted while the start bit is set, so startHuSearch removes the bit before it
    // asks.
    if (status & kStatusStart) return;
    setCurrent(chair);
    // The player's hu is carried out unasked if nothing beyond the dealt cards has been drawn.
    // Once the banker's extra card is drawn, deckPos is one higher and he gets the choice.
    if (chair != kPlayer || deckPos <= kChairs * kCardsPerSeat) {
        schedule(Step::HuOneCard, kHuDelay);
        return;
    }
    int card, owner, kind;
    tableCard(card, owner, kind);
    const int face = faceOf(card);
    unsigned ops = 0;
    if (passedHuCard == -1) ops |= kOfferHu;
    // Peng and chi join the hu in one offer, as the card will not come back to him for them. After
    // a laid group no card lies on the table, and then the hu stands alone.
    if (face > 0 && pengRefused[kPlayer][face] == 0 && table.CalcPeng(kPlayer, card, owner, handCounts[kPlayer]))
        ops |= kOfferPeng;
    std::vector<_tagHU_UNIT> options;
    if (face > 0 && next(kPlayer) != owner && chiRefused[kPlayer][face] == 0 &&
        table.CalcChi(kPlayer, card, owner, handCounts[kPlayer], options, 1))
        ops |= kOfferChi;
    offeredOps = 0;
    if (ops == 0) {
        // Nothing to offer: the card goes on as if the player had passed.
        playerPass();
        return;
    }
    offerToPlayer(ops);
}

void ConsoleReferee::reqNoCard() {
    note("ReqConsoleNotHaveCard", currentChair);
    schedule(Step::NotHaveCard, kDrawDelay);
}

// An empty hand would leave the game waiting for a throw that cannot come, so the turn passes
// instead.
void ConsoleReferee::playerHasToThrow(bool hint) {
    if (handSize(kPlayer) == 0) {
        passTurnWithoutThrow(kPlayer);
        return;
    }
    waitingThrow = true;
    view->playerToThrow(hint);
}

void ConsoleReferee::offerToPlayer(unsigned ops) {
    // The offer is stored before the view hears of it, because the player calls are checked
    // against it.
    offeredOps = ops;
    view->playerOffered(ops);
}

void ConsoleReferee::passTurnWithoutThrow(int chair) {
    // Nothing left to throw: the chair loses the right to hu and the next
    // chair turns.
    canHu[chair] = false;
    setCurrent(chair);
    toTurnPhase();
    schedule(Step::CostCards, kStepDelay);
}

// ---- steps ----

void ConsoleReferee::runStep() {
    const Step step = pending;
    // The step is cleared before it runs, since it usually schedules its successor; clearing
    // afterwards would wipe that out and stop the game.
    pending = Step::None;
    if (step != Step::None) note(stepName(step), currentChair);
    switch (step) {
    case Step::None: return;
    case Step::AfterDealStart: {
        _tagGAME_START_INFO own;
        fillStartRecord(own, kPlayer);
        addStatus(kStatusRunning | kStatusStart);
        // A view that answers true takes over the start: no step is scheduled, and play goes on
        // when startPlay is called.
        if (!view->gameStarted(own)) schedule(Step::QiPai, kDealAnimationDelay);
        return;
    }
    case Step::QiPai: startPlay(); return;
    case Step::ClearOneCard: clearOneCard(); return;
    case Step::ThrowOneCard: computerThrow(); return;
    case Step::TurnOneCard: turnOneCard(); return;
    case Step::CostCards: costCards(); return;
    case Step::TiAni:
    case Step::SaoAni:
    case Step::PaoHandAni:
    case Step::PaoLayoutAni:
    case Step::PengAni:
    case Step::ChiAni:
    case Step::SelfChiAni: showGroup(step); return;
    case Step::TiDone:
    case Step::SaoDone:
    case Step::PaoHandDone:
    case Step::PaoLayoutDone:
    case Step::PengDone:
    case Step::ChiDone: afterGroup(step); return;
    case Step::HuOneCard: {
        // Hu is tested on turned cards, on the deal and after the chair's own ti or sao, not on
        // thrown cards. With no turned card the hu is therefore the chair's own. The flag adds an
        // effect and does not change the score.
        const bool selfDrawn = turnedCard < 0 || turnedChair == currentChair;
        winGame(currentChair, selfDrawn);
        return;
    }
    case Step::NotHaveCard: drawnGame(); return;
    }
}

// Picks a card, throws it and offers it around in the order pao, peng, chi. The first taker ends
// the search, and without one the card goes to the discards.
void ConsoleReferee::computerThrow() {
    const int t = currentChair;
    int ids[HUZI_HAND_SLOTS];
    int counts[SK_FACE_SLOTS];
    // Copies are used because CalcCommThrow takes the groups out of the counts it gets, and the
    // real hand must keep them.
    std::copy(handIds[t], handIds[t] + HUZI_HAND_SLOTS, ids);
    std::copy(handCounts[t], handCounts[t] + SK_FACE_SLOTS, counts);
    int card = table.CalcCommThrow(t, ids, counts);
    if (card < 0) {
        std::string text;
        table.CardIdToLog(handIds[t], HUZI_HAND_SLOTS, text);
        eng::log("offline chair %d finds no card to throw: %s", t, text.c_str());
        // The first card of the hand, or, with none, the turn passes.
        card = ZorbGetFirstCardID(handIds[t], HUZI_HAND_SLOTS);
        if (card < 0) {
            passTurnWithoutThrow(t);
            return;
        }
    }
    // A chair may not chi a face it has thrown itself: a nonzero entry here blocks that face for
    // the rest of the game.
    ++chiRefused[t][faceOf(card)];
    removeHandCard(t, card);
    // The table is cleared first because this also resets the thrown card, which is set just
    // below.
    clearTable();
    view->cardVoice(t, card);
    thrownCard = card, thrownChair = t;
    view->cardThrown(t, card);

    if (offerPao(t, card, HUZI_SOURCE_THROWN, true)) return;
    if (offerPeng(t, card, false, false)) return;
    if (playerOrComputerChi(next(t), card, t)) return;
    schedule(Step::CostCards, kStepDelay);
}

// Asks the chairs in turn from the owner, for each one first a pao from the hand and then one onto
// a laid peng. The owner is skipped for a card he threw, but may take one he turned. The group
// already stands among the laid ones when the request goes out, and showGroup looks it up there.
bool ConsoleReferee::offerPao(int from, int card, int kind, bool skipFrom) {
    for (int k = 0, c = from; k < kChairs; ++k, c = next(c)) {
        if (skipFrom && c == from) continue;
        if (table.CalcPaoHand(c, card, from, kind, handIds[c], handCounts[c], laidUnits[c])) {
            reqGroup(Step::PaoHandAni, c);
            return true;
        }
        if (table.CalcPaoLayout(c, card, from, kind, laidUnits[c])) {
            reqGroup(Step::PaoLayoutAni, c);
            return true;
        }
    }
    return false;
}

// The first chair from the owner on that can hu gets the card. Its details are stored before the
// request because winGame takes the score from them.
bool ConsoleReferee::offerHu(int from, int card, bool withPlayer) {
    for (int k = 0, c = from; k < kChairs; ++k, c = next(c)) {
        if (!canHu[c] || (c == kPlayer && !withPlayer)) continue;
        _tagHU_DETAILS details{};
        if (table.CalcHu(c, card, from, deckPos, handCounts[c], laidUnits[c], details, 0)) {
            huDetails[c] = details;
            reqHu(c);
            return true;
        }
    }
    return false;
}

bool ConsoleReferee::offerPeng(int from, int card, bool skipPlayer, bool afterPlayerThrow) {
    // Only the first chair after the owner that holds the pair is asked.
    for (int k = 1, c = next(from); k < kChairs; ++k, c = next(c)) {
        if ((skipPlayer && c == kPlayer) || !table.CalcPeng(c, card, from, handCounts[c])) continue;
        // A refusal ends the search: a face has four cards, so with one on the table no second
        // chair can hold two more.
        if (c != kPlayer && !pengPolicy(c, faceOf(card), afterPlayerThrow)) return false;
        reqPeng(c);
        return true;
    }
    return false;
}

// Decides for a computer, and for the player in automatic play, whether a peng is worth it. A hand
// that is not waiting takes it unless the face sits in a complete 1-2-3 or 2-7-10 of loose cards.
// A waiting hand mostly declines, so as not to spoil its waiting. Each refusal is counted, so the
// same face is refused from then on.
bool ConsoleReferee::pengPolicy(int c, int f, bool afterPlayerThrow) {
    if (f <= 0) return false;
    bool take = false;
    if (pengRefused[c][f] == 0) {
        std::vector<int> faces;
        int loose[SK_FACE_SLOTS];
        looseCounts(c, loose);
        const bool waiting = table.CalcCommTing(c, handCounts[c], laidUnits[c], faces) != 0;
        // The twin is the same number in the other shape: 3 gives 13 and 13 gives 3.
        const int twin = f > 10 ? f - 10 : f + 10;
        bool testRun = !waiting;
        if (waiting) {
            // The peng is tried out on a copy: two cards of the face go, and the single twin is
            // treated as the card thrown afterwards. If the hand still waits, the peng costs
            // nothing and is taken. Otherwise it gets the ordinary test just after a throw of the
            // player, and a refusal in other cases.
            if (handCounts[c][twin] == 1) {
                int reduced[SK_FACE_SLOTS];
                std::copy(handCounts[c], handCounts[c] + SK_FACE_SLOTS, reduced);
                reduced[f] -= 2;
                reduced[twin] -= 1;
                faces.clear();
                if (reduced[f] >= 0 && table.CalcCommTing(c, reduced, laidUnits[c], faces)) take = true;
                else testRun = afterPlayerThrow;
            }
        }
        if (!take && testRun) take = !table.CalcCommChildHuPointXun(f, loose);
    }
    if (!take) ++pengRefused[c][f];
    return take;
}

// The player gets an offer as soon as some chi is possible, while a computer takes the card only
// if OnChi can build the whole set of groups.
bool ConsoleReferee::playerOrComputerChi(int c, int card, int owner) {
    if (c != kPlayer) return computerChi(c, card, owner, false);
    std::vector<_tagHU_UNIT> options;
    if (chiRefused[c][faceOf(card)] != 0 || !table.CalcChi(c, card, owner, handCounts[c], options, 1)) return false;
    reqChi(c);
    return true;
}

// The loop starts at the owner, so for a turned card the chair that turned it is asked before the
// one after it.
bool ConsoleReferee::computersChi(int card, int owner, int kind) {
    // A thrown card only to the owner's next chair; a turned card to every
    // chair but the owner's previous one; never to the player.
    for (int k = 0, c = owner; k < kChairs; ++k, c = next(c)) {
        const bool allowed = kind == HUZI_SOURCE_THROWN ? c == next(owner) : c != prev(owner);
        if (c != kPlayer && allowed && computerChi(c, card, owner, true)) return true;
    }
    return false;
}

bool ConsoleReferee::computerChi(int c, int card, int owner, bool refuseOnFail) {
    std::vector<_tagHU_UNIT> options;
    if (chiRefused[c][faceOf(card)] != 0 || !table.CalcChi(c, card, owner, handCounts[c], options, 1)) return false;
    Laid made;
    // This call is a trial and its groups are dropped. showGroup calls OnChi again when the step
    // runs and lays what it gives then, so the hand must not change in between.
    if (table.OnChi(c, card, owner, handIds[c], handCounts[c], made)) {
        reqChi(c);
        return true;
    }
    if (refuseOnFail) ++chiRefused[c][faceOf(card)];
    return false;
}

// Turns a card and offers it by rank: ti and sao of the turning chair, then hu, pao, peng and chi.
// The card has to be stored as the turned one before any request, because the later steps read it
// from the table.
void ConsoleReferee::turnOneCard() {
    const int t = currentChair;
    const int card = catchOneCard(t, false);
    if (card < 0) {
        reqNoCard();
        return;
    }
    view->deckCountChanged(HUZI_CARD_COUNT - deckPos);
    clearTable();
    if (table.CalcTi(t, card, t, HUZI_SOURCE_TURNED, handIds[t], handCounts[t], laidUnits[t])) {
        turnedCard = card, turnedChair = t;
        view->cardTurned(t, card, false);
        reqGroup(Step::TiAni, t);
        return;
    }
    if (table.CalcSao(t, card, t, handIds[t], handCounts[t], laidUnits[t], 0)) {
        turnedCard = card, turnedChair = t;
        view->cardTurned(t, card, true);
        reqGroup(Step::SaoAni, t);
        return;
    }
    view->cardVoice(t, card);
    turnedCard = card, turnedChair = t;
    view->cardTurned(t, card, false);
    // The player who declined a hu is left out until his next turn.
    if (offerHu(t, card, passedHuCard == -1)) return;
    if (offerPao(t, card, HUZI_SOURCE_TURNED, false)) return;
    // Nobody may peng or chi the last card of the deck: if it brings neither a hu nor a group of
    // four, the game is drawn.
    if (deckPos >= HUZI_CARD_COUNT) {
        reqNoCard();
        return;
    }
    if (offerPeng(t, card, false, false)) return;
    // Chi is open to the chair that turned the card and to the one after it, in that order.
    for (int c : {t, next(t)})
        if (playerOrComputerChi(c, card, t)) return;
    schedule(Step::CostCards, kStepDelay);
}

// Puts the untaken card among its owner's discards and starts the next turn. With no card on the
// table, as after a laid group, it just moves on.
void ConsoleReferee::costCards() {
    if (status & kStatusThrow) {
        if (thrownCard >= 0) {
            discards[thrownChair].push_back(thrownCard);
            view->cardDiscarded(thrownChair, thrownCard, HUZI_SOURCE_THROWN);
        }
        thrownCard = thrownChair = -1;
        toTurnPhase();
    } else if (turnedCard >= 0) {
        discards[turnedChair].push_back(turnedCard);
        view->cardDiscarded(turnedChair, turnedCard, HUZI_SOURCE_TURNED);
        turnedCard = turnedChair = -1;
    }
    // The turn goes to the chair after the current one, not after the card's owner. Whoever
    // declines a card must therefore hand the current chair back to the owner first, as playerPass
    // does.
    reqTurn(next(currentChair));
}

void ConsoleReferee::afterPlayerThrow(int card) {
    const int p = kPlayer;
    if (offerPao(p, card, HUZI_SOURCE_THROWN, true)) return;
    // The last argument lets a waiting computer consider a peng here even if it would end the
    // waiting.
    if (offerPeng(p, card, true, true)) return;
    if (computerChi(next(p), card, p, true)) return;
    schedule(Step::CostCards, kStepDelay);
}

// Carries out the group that was asked for: it takes the cards out of the hand, clears the table
// and shows the group. The type stays 0 if the group cannot be made, which leads to the way out at
// the end.
void ConsoleReferee::showGroup(Step animation) {
    const int c = currentChair;
    int card, owner, kind;
    // The card must be read before clearTable wipes it.
    tableCard(card, owner, kind);
    std::vector<_tagCARDS_UNIT> groups;
    int type = 0;
    Step done = Step::None;
    float delay = kStepDelay;
    switch (animation) {
    case Step::TiAni:
    case Step::SaoAni:
    case Step::PaoHandAni: {
        clearTable();
        // The group the request added: the last one that holds the card (a
        // chi laid earlier may start with the same face).
        const auto it = std::find_if(laidUnits[c].rbegin(), laidUnits[c].rend(), [&](const _tagCARDS_UNIT& u) {
            return std::count(u.nCardIDs, u.nCardIDs + 4, card) > 0;
        });
        if (it == laidUnits[c].rend()) break;
        // The rules call has already listed the group as laid; its hand cards leave the slots and
        // counts here.
        removeHandGroup(c, card, *it);
        groups.push_back(*it);
        type = animation == Step::TiAni    ? kHuziTypeTi
               : animation == Step::SaoAni ? (it->nKind == HUZI_UNIT_SMELLY_SAO ? kHuziTypeSmellySao : kHuziTypeSao)
                                           : kHuziTypePao;
        done = animation == Step::TiAni ? Step::TiDone : animation == Step::SaoAni ? Step::SaoDone : Step::PaoHandDone;
        break;
    }
    case Step::PaoLayoutAni: {
        const auto it = std::find_if(laidUnits[c].begin(), laidUnits[c].end(), [&](const _tagCARDS_UNIT& u) {
            // In a peng that grew into a pao, the added card stands in the fourth place. No hand
            // card is involved, so this case informs the view itself and returns early.
            return u.nKind == HUZI_UNIT_PAO_LAYOUT && u.nCardIDs[3] == card;
        });
        done = Step::PaoLayoutDone;
        view->cardTypeEffect(kHuziTypePao, c);
        clearTable();
        if (it != laidUnits[c].end()) view->layoutPao(c, card, kind, *it);
        schedule(done, delay);
        return;
    }
    case Step::PengAni: {
        _tagCARDS_UNIT unit{{-1, -1, -1, -1}, c, 0};
        done = Step::PengDone;
        if (!table.OnPeng(c, card, handIds[c], handCounts[c], unit, laidUnits[c])) break;
        removeHandGroup(c, card, unit);
        clearTable();
        groups.push_back(unit);
        type = kHuziTypePeng;
        break;
    }
    case Step::ChiAni: {
        done = Step::ChiDone;
        Laid made;
        if (!table.OnChi(c, card, owner, handIds[c], handCounts[c], made)) break;
        for (const _tagCARDS_UNIT& u : made) {
            // OnChi is not given the list of laid groups, so they are added here.
            laidUnits[c].push_back(u);
            removeHandGroup(c, card, u);
        }
        clearTable();
        groups = made;
        type = kHuziTypeChi;
        break;
    }
    case Step::SelfChiAni: {
        done = Step::ChiDone;
        // playerChi has checked these groups and added them to the laid ones, so what remains is
        // to take their cards out of the hand.
        groups = selfChi;
        for (const _tagCARDS_UNIT& u : groups) removeHandGroup(kPlayer, card, u);
        clearTable();
        type = kHuziTypeChi;
        break;
    }
    default: return;
    }
    if (type) {
        view->cardTypeEffect(type, c);
        view->groupsLaid(c, groups);
    } else {
        // The group could not be made after all: the card goes on as if
        // nobody had taken it.
        eng::log("offline chair %d could not lay its group for card %d", c, card);
        // costCards goes on from the current chair, so that chair becomes the owner again and the
        // turn order is kept.
        setCurrent(owner >= 0 ? owner : c);
        schedule(Step::CostCards, kStepDelay);
        return;
    }
    schedule(done, delay);
}

// A computer's sao is left out of the number shown, so a chair with a sao and a peng shows the
// points of the peng alone. The score of a win comes from the hu details and is not touched by
// this.
void ConsoleReferee::refreshHuPoints(int c) {
    int points = 0;
    for (const _tagCARDS_UNIT& u : laidUnits[c])
        if (u.nKind != HUZI_UNIT_SAO || c == kPlayer) points += HUZI_GetUnitPoints(u);
    view->huPointsChanged(c, points);
}

void ConsoleReferee::refreshWaiting() {
    std::vector<int> faces;
    // The list is emptied when the hand does not wait, so that the view drops the faces it showed
    // before.
    if (!table.CalcCommTing(kPlayer, handCounts[kPlayer], laidUnits[kPlayer], faces)) faces.clear();
    view->waitingFaces(faces);
}

// Decides what follows a laid group. After peng or chi the chair throws. After ti or sao it may hu
// first, and failing that it throws or passes the turn on. Pao goes the same way as ti, without
// the test for hu.
void ConsoleReferee::afterGroup(Step done) {
    const int c = currentChair;
    refreshHuPoints(c);
    if (done == Step::PengDone || done == Step::ChiDone) {
        // A group made with a turned card starts in the turn phase and must change over; one made
        // with a thrown card is in the throw phase already.
        if (status & kStatusTurn) toThrowPhase();
        reqThrow(c);
        return;
    }
    if (done == Step::TiDone && c == kPlayer) refreshWaiting();
    if (done == Step::TiDone || done == Step::SaoDone) {
        _tagHU_DETAILS details{};
        // The card is passed as -1 because it is now part of the laid group and would count twice.
        if (canHu[c] && table.CalcHu(c, -1, -1, deckPos, handCounts[c], laidUnits[c], details, 0)) {
            // Remembered so that huPass can pick up here if the player declines: after a sao he
            // throws, after a ti it depends on his number of fours.
            if (c == kPlayer) huAfterGroup = done == Step::SaoDone ? HUZI_UNIT_SAO : HUZI_UNIT_PAO_HAND;
            huDetails[c] = details;
            reqHu(c);
            return;
        }
    }
    if (deckPos >= HUZI_CARD_COUNT) {
        reqNoCard();
        return;
    }
    if (done == Step::SaoDone) {
        if (canThrow(c)) {
            toThrowPhase();
            reqThrow(c);
        } else {
            canHu[c] = false;
            reqTurn(next(c));
        }
        return;
    }
    // The first four is followed by a throw. From the second on the chair does not throw, and the
    // next chair turns.
    if (table.GetGangCount(c, laidUnits[c]) < 2 && canThrow(c)) {
        toThrowPhase();
        reqThrow(c);
        return;
    }
    // A chair that should throw but has no loose card loses its right to hu. One that skips the
    // throw because of its second four keeps it.
    if (table.GetGangCount(c, laidUnits[c]) < 2) canHu[c] = false;
    // A pao on a thrown card comes from the throw phase. The table is clear, so CostCards discards
    // nothing and moves to the next chair.
    toTurnPhase();
    schedule(Step::CostCards, kStepDelay);
}

// ---- the player ----

bool ConsoleReferee::playerThrow(int card) {
    if (!waitingThrow || !(status & kStatusThrow) || card < 0 || !ZorbHaveCard(handIds[kPlayer], HUZI_HAND_SLOTS, card))
        return false;
    note("ConsoleThrowOneCard", kPlayer);
    waitingThrow = false;
    setCurrent(kPlayer);
    // The player is held to the same rule as the computers: the face he throws is closed to him
    // for chi.
    ++chiRefused[kPlayer][faceOf(card)];
    removeHandCard(kPlayer, card);
    view->cardVoice(kPlayer, card);
    clearTable();
    thrownCard = card, thrownChair = kPlayer;
    view->cardThrown(kPlayer, card);
    offeredOps = 0;
    refreshWaiting();
    afterPlayerThrow(card);
    return true;
}

bool ConsoleReferee::playerHu() {
    if (!(offeredOps & kOfferHu)) return false;
    note("menuHuCallback", kPlayer);
    offeredOps = 0;
    startHuOffered = false;
    // reqHu has made the player the current chair, and his details were stored when the hu was
    // found.
    winGame(currentChair, turnedCard >= 0 && turnedChair == kPlayer);
    return true;
}

// Lays the group at once instead of going through the animation step, so the next step is the one
// after the peng. If OnPeng fails, the offer stays open.
bool ConsoleReferee::playerPeng() {
    if (!(offeredOps & kOfferPeng)) return false;
    int card, owner, kind;
    tableCard(card, owner, kind);
    _tagCARDS_UNIT unit{{-1, -1, -1, -1}, kPlayer, 0};
    if (card < 0 || !table.OnPeng(kPlayer, card, handIds[kPlayer], handCounts[kPlayer], unit, laidUnits[kPlayer]))
        return false;
    note("menuPokeCallback", kPlayer);
    offeredOps = 0;
    setCurrent(kPlayer);
    removeHandGroup(kPlayer, card, unit);
    clearTable();
    view->cardTypeEffect(kHuziTypePeng, kPlayer);
    view->groupsLaid(kPlayer, {unit});
    schedule(Step::PengDone, kPlayerGroupDelay);
    return true;
}

// Lists the groups the player can pick next. The first must contain the table card; later ones are
// made from hand cards alone and are needed when he holds more cards of that face. An empty result
// means that nothing can or need be added, or that the picks do not fit the hand.
std::vector<_tagCARDS_UNIT> ConsoleReferee::chiChoices(const std::vector<_tagCARDS_UNIT>& picked) {
    std::vector<_tagCARDS_UNIT> out;
    int card, owner, kind;
    tableCard(card, owner, kind);
    if (!(offeredOps & kOfferChi) || card < 0 || picked.size() >= 3) return out;
    int ids[HUZI_HAND_SLOTS];
    int counts[SK_FACE_SLOTS];
    std::copy(handIds[kPlayer], handIds[kPlayer] + HUZI_HAND_SLOTS, ids);
    std::copy(handCounts[kPlayer], handCounts[kPlayer] + SK_FACE_SLOTS, counts);
    for (const _tagCARDS_UNIT& u : picked)
        for (int id : u.nCardIDs) {
            // Cards of earlier picks leave the copies, so that no card is offered twice. The table
            // card is not in the hand and is passed over.
            if (id < 0 || id == card) continue;
            int* at = std::find(ids, ids + HUZI_HAND_SLOTS, id);
            if (at == ids + HUZI_HAND_SLOTS) return out;
            *at = -1;
            --counts[faceOf(id)];
        }
    std::vector<_tagHU_UNIT> options;
    if (picked.empty()) {
        table.CalcChi(kPlayer, card, owner, counts, options, 1);
    } else {
        // Further groups may not break a three or four, so the counts are reduced in the way
        // looseCounts does it.
        for (int f = 1; f < SK_FACE_SLOTS; ++f) counts[f] = (counts[f] % 4) % 3;
        table.CalcChi(kPlayer, card, owner, counts, options, 0);
    }
    const int face = faceOf(card);
    for (const _tagHU_UNIT& option : options) {
        _tagCARDS_UNIT unit{{-1, -1, -1, -1}, kPlayer, option.nKind};
        bool taken[HUZI_HAND_SLOTS] = {};
        bool cardPlaced = !picked.empty();  // bi groups take only hand cards
        bool whole = true;
        for (int i = 0; i < 4 && whole; ++i) {
            const int f = option.nFaces[i];
            if (f <= 0) continue;
            // The first place with the table card's face gets the table card, any further one a
            // hand card. For the faces 5 5 15 and a 5 on the table, the second 5 and the 15 come
            // from the hand.
            if (f == face && !cardPlaced) {
                unit.nCardIDs[i] = card;
                cardPlaced = true;
                continue;
            }
            // Stays false if no unused hand card has the face, and then the whole option is
            // dropped.
            whole = false;
            for (int s = 0; s < HUZI_HAND_SLOTS; ++s)
                if (!taken[s] && ids[s] >= 0 && faceOf(ids[s]) == f) {
                    taken[s] = true;
                    unit.nCardIDs[i] = ids[s];
                    whole = true;
                    break;
                }
        }
        if (whole) out.push_back(unit);
    }
    return out;
}

// Checks the whole choice before changing anything. The groups are listed as laid at once, but
// their cards stay in the hand until the SelfChiAni step has run.
bool ConsoleReferee::playerChi(const std::vector<_tagCARDS_UNIT>& groups) {
    int card, owner, kind;
    tableCard(card, owner, kind);
    if (!(offeredOps & kOfferChi) || card < 0 || groups.empty() || groups.size() > 3) return false;
    // Every card of the groups but the table card must be a hand card, once.
    int ids[HUZI_HAND_SLOTS];
    std::copy(handIds[kPlayer], handIds[kPlayer] + HUZI_HAND_SLOTS, ids);
    int tableCardUses = 0;
    for (const _tagCARDS_UNIT& u : groups)
        for (int id : u.nCardIDs) {
            if (id < 0) continue;
            if (id == card) {
                ++tableCardUses;
                continue;
            }
            // Each card found is struck from the copy, so an id used twice fails the second time.
            int* at = std::find(ids, ids + HUZI_HAND_SLOTS, id);
            if (at == ids + HUZI_HAND_SLOTS) return false;
            *at = -1;
        }
    // The table card must be in exactly one group: without it nothing would be taken, and twice
    // would use one card for two.
    if (tableCardUses != 1) return false;
    note("menuChiCallback", kPlayer);
    offeredOps = 0;
    setCurrent(kPlayer);
    selfChi = groups;
    for (_tagCARDS_UNIT u : groups) {
        // The chair is set here whatever the caller put into the group.
        u.nChairNO = kPlayer;
        laidUnits[kPlayer].push_back(u);
    }
    schedule(Step::SelfChiAni, kPlayerGroupDelay);
    return true;
}

// Declines everything on offer and sends the card on to those still to be asked. reqPeng and reqHu
// also call it with an empty offer, and then the card is simply discarded.
bool ConsoleReferee::playerPass() {
    if (waitingThrow || pending != Step::None || over || !started) return false;
    note("menuPassCallback", kPlayer);
    int card, owner, kind;
    tableCard(card, owner, kind);
    const unsigned ops = offeredOps;
    offeredOps = 0;
    if (startHuOffered) {
        // The hu with the banker's extra card was declined: the start of
        // play goes on.
        startHuOffered = false;
        passedHuCard = extraCard;
        finishStart();
        return true;
    }
    // The current chair returns to the owner, from whom costCards counts on to the next turn.
    if (owner >= 0) setCurrent(owner);
    // A joint offer is declined by its highest part: with hu and peng on offer only the hu is
    // noted, and the peng of that face may be offered again with a later card.
    if (ops & kOfferHu) huPass(card, owner);
    else if (ops & kOfferPeng) pokePass(card, owner, kind);
    else if (ops & kOfferChi) chiPass(card, owner, kind);
    else schedule(Step::CostCards, kStepDelay);
    return true;
}

// After a hu that followed a laid group, play resumes where afterGroup would have gone without it.
// After a hu on a turned card, the search goes on with the computers' hu and the lower claims.
void ConsoleReferee::huPass(int card, int owner) {
    passedHuCard = card;
    // After a sao, or a ti that is his first four, the player still owes a throw.
    if (huAfterGroup == HUZI_UNIT_SAO ||
        (huAfterGroup == HUZI_UNIT_PAO_HAND && table.GetGangCount(currentChair, laidUnits[currentChair]) <= 1)) {
        setCurrent(kPlayer);
        toThrowPhase();
        if (canThrow(kPlayer)) {
            waitingThrow = true;
            view->playerToThrow(false);
        } else {
            passTurnWithoutThrow(kPlayer);
        }
        return;
    }
    // With a second four there is no throw, so the turn passes on.
    if (huAfterGroup == HUZI_UNIT_PAO_HAND || card < 0) {
        setCurrent(kPlayer);
        toTurnPhase();
        schedule(Step::CostCards, kStepDelay);
        return;
    }
    if (offerHu(owner, card, false)) return;
    // The owner is not skipped because the card was turned. The player himself can still get a pao
    // here, as that group is not a matter of choice.
    if (offerPao(owner, card, HUZI_SOURCE_TURNED, false)) return;
    if (offerPeng(owner, card, true, false)) return;
    if (computersChi(card, owner, HUZI_SOURCE_TURNED)) return;
    schedule(Step::CostCards, kStepDelay);
}

void ConsoleReferee::pokePass(int card, int owner, int kind) {
    const int face = faceOf(card);
    // Entries are cleared only by startGame, so a declined face is not offered for peng again in
    // this game.
    if (face > 0) ++pengRefused[kPlayer][face];
    if (face > 0 && computersChi(card, owner, kind)) return;
    schedule(Step::CostCards, kStepDelay);
}

void ConsoleReferee::chiPass(int card, int owner, int kind) {
    const int face = faceOf(card);
    if (face > 0) ++chiRefused[kPlayer][face];
    // A turned card is offered for chi to its owner and then to the next chair. Someone is left to
    // ask only if the player turned it himself; in the other cases he was the last.
    if (face > 0 && kind != HUZI_SOURCE_THROWN && owner == kPlayer && computerChi(next(kPlayer), card, owner, true))
        return;
    schedule(Step::CostCards, kStepDelay);
}

// Makes one decision for the player, in the order hu, peng, chi, pass. It goes through the same
// calls as a real choice, so the same checks apply.
bool ConsoleReferee::autoPlayStep() {
    if (waitingThrow) {
        int ids[HUZI_HAND_SLOTS];
        int counts[SK_FACE_SLOTS];
        std::copy(handIds[kPlayer], handIds[kPlayer] + HUZI_HAND_SLOTS, ids);
        std::copy(handCounts[kPlayer], handCounts[kPlayer] + SK_FACE_SLOTS, counts);
        int card = table.CalcCommThrow(kPlayer, ids, counts);
        if (card < 0) card = ZorbGetFirstCardID(handIds[kPlayer], HUZI_HAND_SLOTS);
        return playerThrow(card);
    }
    if (!offeredOps || pending != Step::None) return false;
    if (offeredOps & kOfferHu) return playerHu();
    int card, owner, kind;
    tableCard(card, owner, kind);
    // pengPolicy notes a refusal as it answers, so it must run only if a peng is really on offer.
    if ((offeredOps & kOfferPeng) && pengPolicy(kPlayer, faceOf(card), false) && playerPeng()) return true;
    if (offeredOps & kOfferChi) {
        std::vector<_tagCARDS_UNIT> picked;
        // Takes the first choice each time until no further group is needed, at most three, the
        // limit that playerChi accepts.
        for (std::vector<_tagCARDS_UNIT> choices = chiChoices(picked); !choices.empty() && picked.size() < 3;
             choices = chiChoices(picked))
            picked.push_back(choices.front());
        if (!picked.empty() && playerChi(picked)) return true;
    }
    return playerPass();
}

// ---- the end of a game ----

void ConsoleReferee::winGame(int winner, bool selfDrawnVoice) {
    nextBanker = winner;
    if (selfDrawnVoice) view->cardTypeEffect(kHuziTypeSelfDrawn, winner);
    view->cardTypeEffect(kHuziTypeHu, winner);
    std::memset(&result, 0, sizeof result);
    result.gameWin.nResultKind = 1;
    result.gameWin.nOdds = 1;
    const int total = table.GetTotalHuPoint(huDetails[winner]);
    for (int c = 0; c < kChairs; ++c) result.gameWin.nDepositDiffs[c] = c == winner ? 2 * total : -total;
    result.nWinner = winner;
    result.huDetails = huDetails[winner];
    gameWin();
}

// The bank moves on by one chair. The result stays zeroed, so every chair counts a draw.
void ConsoleReferee::drawnGame() {
    nextBanker = next(banker);
    view->cardTypeEffect(kHuziTypeDrawn, currentChair);
    std::memset(&result, 0, sizeof result);
    result.gameWin.nResultKind = 2;
    gameWin();
}

// The common end of won and drawn games. All waits are cleared so that no step or player call can
// go on, while the card on the table is left for tableCard to show.
void ConsoleReferee::gameWin() {
    note("NTF_GameWin", result.nWinner);
    over = true;
    waitingThrow = false;
    offeredOps = 0;
    pending = Step::None;
    status = 0;
    view->statusChanged(status);
    for (int c = 0; c < kChairs; ++c) {
        const int d = result.gameWin.nDepositDiffs[c];
        if (d > 0) ++players[c].nWins;
        else if (d == 0) ++players[c].nDraws;
        else ++players[c].nLosses;
        players[c].nTotal += d;
    }
    view->gameOver(result);
}

// Later tests override earlier ones. A win on the last card starts as 2, but 40 points without a
// big or small multiple turn it into 0. A streak counts from the third win on, and only if none of
// the stronger cases holds.
int ConsoleReferee::showoffKind(const _tagGAME_WIN_RESULT& r, int streak) {
    const _tagHU_DETAILS& d = r.huDetails;
    int kind = d.nFirstCard ? 1 : d.nLastCard ? 2 : 9;
    if (d.nBigMultiple) kind = 3;
    else if (d.nSmallMultiple) kind = 4;
    else if (d.nTotalPoints >= 36) kind = 0;
    else if (streak > 2) kind = 5;
    return kind;
}

// ---- the runner ----

bool ConsoleRunner::advance(bool autoPlayer) {
    switch (referee.waitingFor()) {
    case ConsoleReferee::Wait::Step:
        clock = due;
        referee.runStep();
        return true;
    case ConsoleReferee::Wait::PlayerThrow:
    case ConsoleReferee::Wait::PlayerOffer: return autoPlayer && referee.autoPlayStep();
    case ConsoleReferee::Wait::Nothing:
    case ConsoleReferee::Wait::GameOver: return false;
    }
    return false;
}

// False means that the game stopped at a wait nobody answers, or that the actions ran out. The
// limit keeps a game that does not end from running forever.
bool ConsoleRunner::finishGame(int maxActions, bool autoPlayer) {
    for (int i = 0; i < maxActions; ++i) {
        if (referee.waitingFor() == ConsoleReferee::Wait::GameOver) return true;
        if (!advance(autoPlayer)) return false;
    }
    // The last allowed action may itself have ended the game, which the loop no longer sees.
    return referee.waitingFor() == ConsoleReferee::Wait::GameOver;
}
