// Selection of hand cards by touch and drag, the automatic picks on the own
// turn, and the hints of the base card manager.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Action.h"
#include "engine/Objects.h"
#include "engine/Touch.h"
#include "framework/BaseGame.h"
#include "framework/Card.h"
#include "framework/CardManager.h"
#include "framework/GameWinApp.h"

namespace {

// Duration handed to MoveTo for a hand card's rise or drop.
constexpr float kSelectMove = 0.1f;
// Faces of the 54-card deck that never take part in a run.
bool outOfRuns(int face) { return face == 1 || face == 14 || face == 15; }
int faceOf(const CCard* card) { return SK_GetCardIndex(card->getId(), 0); }

// Zeroing the record sets nCardType to 0, which the hint code reads as "nothing offered yet" and
// OPE_BulidCard reads as "any type allowed".
void clearUnite(_tagUNITE_TYPE& u) { std::memset(&u, 0, sizeof(u)); }

}  // namespace

// ---- helpers ----

int CCardManager::hitHandCard(eng::Touch* touch, bool bHideMasks) {
    int hit = -1;
    for (int i = handCount() - 1; i >= 0; --i) {
        CCard* card = handCard(i);
        if (!card->isVisible()) continue;
        if (bHideMasks) card->showMask(false);
        if (hit < 0 && card->containsTouchLocation(touch)) {
            hit = i;
            // With bHideMasks the loop has to go on after the hit, or the cards with lower indices
            // would keep their drag masks.
            if (!bHideMasks) break;
        }
    }
    return hit;
}

void CCardManager::moveCard(CCard* card, float y) {
    // An earlier selection move still under way is stopped first; otherwise two moves would pull
    // the card to different heights. Layout moves carry another tag and are not stopped here.
    card->stopActionByTag(kActionSelect);
    eng::Action* move = eng::MoveTo::create(kSelectMove, eng::Point(card->getPositionX(), y));
    move->setTag(kActionSelect);
    card->runAction(move);
}

int CCardManager::currentRank() {
    // The cast gives null when the scene's app is of another class, and the rank is then 0, the
    // same as without a scene.
    auto* app = m_pScene ? dynamic_cast<CSKGameWinApp*>(m_pScene->GetGameWinApp()) : nullptr;
    return app ? app->GetCurrentRank() : 0;
}

// Both ends are inclusive and a negative nTo stands for the last card, so the default arguments
// cover the whole hand. The caller's array must have room for SK_FACE_SLOTS entries, all of which
// are cleared first; an empty hand leaves them at 0.
void CCardManager::countHandFaces(int* counts, int nFrom, int nTo) {
    std::fill(counts, counts + SK_FACE_SLOTS, 0);
    if (nTo < 0) nTo = handCount() - 1;
    for (int i = std::max(0, nFrom); i <= nTo && i < handCount(); ++i) {
        const int face = faceOf(handCard(i));
        if (face >= 0 && face < SK_FACE_SLOTS) ++counts[face];
    }
}

eng::Array* CCardManager::getSelectedCards() {
    eng::Array* selected = eng::Array::create();
    for (int i = 0; i < handCount(); ++i) {
        if (handCard(i)->isSelected()) selected->addObject(handCard(i));
    }
    return selected;
}

// True only when every card of the array stands selected; null and an empty array give false, so
// offerPick does not take "nothing" for a finished selection.
bool CCardManager::hasSelected(eng::Array* cards) {
    if (!cards || cards->count() == 0) return false;
    for (eng::Ref* r : *cards) {
        if (!static_cast<CCard*>(r)->isSelected()) return false;
    }
    return true;
}

// Only adds to the selection: cards outside the array keep their state, unlike in selectCards.
// Cards already selected get no second move, but their mask is still removed.
void CCardManager::selectAICards(eng::Array* cards) {
    if (!cards) return;
    const float up = baseLineY() + kSelectRise;
    for (int i = 0; i < handCount(); ++i) {
        CCard* card = handCard(i);
        if (!cards->containsObject(card)) continue;
        card->showMask(false);
        if (card->isSelected()) continue;
        card->setSelected(true);
        moveCard(card, up);
    }
}

eng::Array* CCardManager::getArrayByIDs(const int* ids, int n) {
    eng::Array* cards = eng::Array::create();
    for (int i = 0; ids && i < n; ++i) {
        // The id buffers of the hint code are filled with -1 behind their last card, so these
        // entries are padding.
        if (ids[i] == -1) continue;
        for (int j = 0; j < handCount(); ++j) {
            // The containsObject test keeps a card from entering twice when its id is listed more
            // than once.
            if (handCard(j)->getId() == ids[i] && !cards->containsObject(handCard(j))) cards->addObject(handCard(j));
        }
    }
    return cards;
}

// Entries behind the returned number are not written. Callers that pass on the whole buffer
// therefore fill it with -1 beforehand.
int CCardManager::RUL_GetInHandCards(int* ids, int nMax) {
    int n = 0;
    for (int i = 0; i < handCount() && n < nMax; ++i) {
        if (handCard(i)->getId() >= 0) ids[n++] = handCard(i)->getId();
    }
    return n;
}

// Compares faces, not card objects: another card of the same face counts as contained, and with
// bRemove the first card of that face in the pre-selection is the one taken out.
bool CCardManager::containsInAI(CCard* card, bool bRemove) {
    if (!card) return false;
    const int face = faceOf(card);
    for (std::size_t i = 0; i < m_pPreSelection->count(); ++i) {
        if (faceOf(static_cast<CCard*>(m_pPreSelection->objectAtIndex(i))) != face) continue;
        if (bRemove) m_pPreSelection->removeObjectAtIndex(i);
        // Returning straight after the removal also matters for the loop, whose index would no
        // longer fit the shortened array.
        return true;
    }
    return false;
}

bool CCardManager::containsArrayInAI(eng::Array* cards) {
    // With equal counts and no card listed twice, finding each card of one array in the other is
    // enough to show that both hold the same cards.
    if (!cards || cards->count() != m_pPreSelection->count()) return false;
    for (eng::Ref* r : *cards) {
        if (!m_pPreSelection->containsObject(r)) return false;
    }
    return true;
}

// Tells whether each face from lo to hi, both included, has a card and may stand in a run. Bounds
// outside the face slots or in the wrong order give false.
bool CCardManager::includeAbtSingle(const int* counts, int lo, int hi) {
    if (lo < 0 || hi >= SK_FACE_SLOTS || lo > hi) return false;
    for (int f = lo; f <= hi; ++f) {
        if (counts[f] <= 0 || outOfRuns(f)) return false;
    }
    return true;
}

// Like includeAbtSingle, but each face needs two cards. On success the counts in the range are cut
// to 2.
bool CCardManager::includeAbtCouple(int* counts, int lo, int hi) {
    if (lo < 0 || hi >= SK_FACE_SLOTS || lo > hi) return false;
    for (int f = lo; f <= hi; ++f) {
        if (counts[f] < 2 || outOfRuns(f)) return false;
    }
    // Done in a second pass so that a failed test leaves the counts untouched;
    // opeSelectFirstCardsWithoutMove goes on to use them for the single run.
    for (int f = lo; f <= hi; ++f) counts[f] = 2;
    return true;
}

// Puts the pair in ascending order rather than always exchanging it: 7 and 4 become 4 and 7, while
// 4 and 7 stay. The drag code uses it to turn first and last card into a range.
void CCardManager::swap(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

// Looks at the index stored by testBeganMask, not at the touch passed in, so the answer holds for
// the touch that began last. It turns true again once testTouchEnd has used up that index.
bool CCardManager::touchInvalidZone(eng::Touch*) { return m_nFirstHit < 0; }

// Both records go together, so the next hint starts again from the unit to beat, with the whole
// groups first.
void CCardManager::resetReMind() {
    clearUnite(m_lastHint);
    clearUnite(m_bestHint);
}

eng::Array* CCardManager::offerPick(eng::Array* pick) {
    if (!pick || pick->count() == 0) return nullptr;
    for (eng::Ref* r : *pick) {
        // Cards already in the pre-selection are skipped, because containsArrayInAI compares
        // counts and a repeated card would upset it.
        if (!m_pPreSelection->containsObject(r)) m_pPreSelection->addObject(r);
    }
    return hasSelected(pick) ? nullptr : pick;
}

// ---- plain selection ----

bool CCardManager::testClickCard(eng::Touch* touch, const _tagUNITE_TYPE& toBeat) {
    return handCount() > 0 ? testTouchEnd(touch, toBeat) : false;
}

void CCardManager::testBeganMask(eng::Touch* touch) {
    // Cleared before the search, so a touch that misses the hand cannot inherit the start card of
    // an earlier one.
    m_nFirstHit = -1;
    const int hit = hitHandCard(touch, false);
    if (hit < 0) return;
    m_nFirstHit = hit;
    m_nTapIndex = hit;
    // Stores the position of the touched card, not that of the finger.
    m_touchStart = handCard(hit)->getPosition();
    m_bTouchBegan = true;
}

void CCardManager::testTouchMoved(eng::Touch* touch, bool bIgnore) {
    // Set even when the finger is over no card or bIgnore is true; opeSelectFirstCards reads it to
    // choose between the drag pick and the tap pick.
    m_bMoved = true;
    const int current = hitHandCard(touch, false);
    if (current < 0 || m_nFirstHit < 0 || bIgnore) return;
    int lo = m_nFirstHit, hi = current;
    swap(lo, hi);
    for (int i = 0; i < handCount(); ++i) {
        CCard* card = handCard(i);
        // Masks are switched off outside the range as well as on inside it, so they follow a drag
        // that turns back. Starting at card 7, a drag to card 4 masks 4 to 7; going back to 6
        // leaves only 6 and 7.
        if (card->isVisible()) card->showMask(i >= lo && i <= hi);
    }
}

bool CCardManager::testTouchEnd(eng::Touch* touch, const _tagUNITE_TYPE&) {
    int end = hitHandCard(touch, true);
    // A finger lifted beside the hand but still at the height of its first card counts as the
    // nearer end, so a fast drag past the edge reaches the outermost card. Left of the first card
    // gives index 0, right of the last card gives handCount() - 1.
    if (end < 0 && handCount() > 0) {
        CCard* first = handCard(0);
        const eng::Point p = touch->getLocation();
        const float half = first->getContentSize().height / 2;
        if (p.y >= first->getPositionY() - half && p.y <= first->getPositionY() + half) {
            if (p.x < first->getPositionX()) end = 0;
            else if (p.x > handCard(handCount() - 1)->getPositionX()) end = handCount() - 1;
        }
    }
    const float base = baseLineY();
    // Without both a start and an end card the touch drops the whole selection, and the result
    // tells whether there was one to drop.
    if (end < 0 || m_nFirstHit < 0) {
        bool changed = false;
        for (int i = 0; i < handCount(); ++i) {
            CCard* card = handCard(i);
            if (!card->isSelected()) continue;
            card->setSelected(false);
            moveCard(card, base);
            // The pre-selection must lose a card of this face too, or opeTouchEnded would go on
            // refusing picks for the face.
            containsInAI(card, true);
            changed = true;
        }
        m_nFirstHit = -1;
        return changed;
    }
    int lo = m_nFirstHit, hi = end;
    swap(lo, hi);
    bool changed = false;
    // Each visible card of the range is toggled on its own, so a drag over a mixed range raises
    // the lowered cards and lowers the raised ones. A tap is the case lo == hi.
    for (int i = lo; i <= hi && i < handCount(); ++i) {
        CCard* card = handCard(i);
        if (!card->isVisible()) continue;
        if (card->isSelected()) {
            card->setSelected(false);
            moveCard(card, base);
            containsInAI(card, true);
        } else {
            card->setSelected(true);
            moveCard(card, base + kSelectRise);
        }
        changed = true;
    }
    m_nFirstHit = -1;
    return changed;
}

// A null array lowers the whole hand. Each card gets a move, even one whose state does not change,
// which also brings back cards caught between the two heights.
void CCardManager::selectCards(eng::Array* cards) {
    const float base = baseLineY();
    for (int i = 0; i < handCount(); ++i) {
        CCard* card = handCard(i);
        const bool on = cards && cards->containsObject(card);
        card->setSelected(on);
        moveCard(card, on ? base + kSelectRise : base);
    }
}

// ---- hints ----

bool CCardManager::OPE_BulidCard(int* hand, int n, int* out, int nOut, _tagUNITE_TYPE toBeat, _tagUNITE_TYPE& found,
                                 unsigned int dwMask, int) {
    // The 54-card table of the search installs its decoders process-wide;
    // the scope puts back those of the table in use.
    SK_CardFunctionsScope keepDecoders;
    CSkTable table(-1, -1, 1, 8, 0, 0, 3, 216, 4, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0, 100, SK_GetCardIndex,
                   SK_GetCardShape, SK_GetCardValue, SK_GetCardScore, SK_GetCardPRI, SK_GetIndexPRI);
    int counts[SK_FACE_SLOTS] = {};
    int wild = 0;
    table.PreDealCards(hand, n, counts, SK_FACE_SLOTS, wild);
    // The search functions receive found as the unit to beat and leave their result in the same
    // record, so it has to start as a copy of toBeat.
    found = toBeat;
    const unsigned int type = static_cast<unsigned int>(toBeat.nCardType);
    // A type of 0, a free lead, admits each type of the mask; any other type admits only itself.
    // Following a couple thus tries GetCardType_Couple alone.
    auto wanted = [&](unsigned int bit) { return (dwMask & bit) && (type == 0 || type == bit); };
    bool hit = false;
    if (!hit && wanted(SK_CT_SINGLE)) hit = table.GetCardType_Single(hand, n, found);
    if (!hit && wanted(SK_CT_COUPLE)) hit = table.GetCardType_Couple(hand, n, counts, SK_FACE_SLOTS, wild, found);
    if (!hit && wanted(SK_CT_THREE)) hit = table.GetCardType_Three(hand, n, counts, SK_FACE_SLOTS, wild, found);
    if (!hit && wanted(SK_CT_THREE_COUPLE))
        hit = table.GetCardType_Three_Couple(hand, n, counts, SK_FACE_SLOTS, wild, found);
    // Runs are tried from the shortest length up, and the first hit ends all later searches. The
    // hit test in each loop head is what keeps a found unit from being overwritten.
    for (int len = 5; !hit && len <= 12 && wanted(SK_CT_ABT_SINGLE); ++len)
        hit = table.GetCardType_ABT_Single(hand, n, counts, SK_FACE_SLOTS, wild, found, len);
    for (int len = 2; !hit && len <= 12 && wanted(SK_CT_ABT_COUPLE); ++len)
        hit = table.GetCardType_ABT_Couple(hand, n, counts, SK_FACE_SLOTS, wild, found, len);
    for (int len = 2; !hit && len <= 12 && wanted(SK_CT_ABT_THREE); ++len)
        hit = table.GetCardType_ABT_Three(hand, n, counts, SK_FACE_SLOTS, wild, found, len);
    for (int len = 2; !hit && len <= 12 && wanted(SK_CT_ABT_THREE_COUPLE); ++len)
        hit = table.GetCardType_ABT_Three_Couple(hand, n, counts, SK_FACE_SLOTS, wild, found, len);
    if (!hit) return false;
    // The clamp keeps the copy within both the id array of the unit and the caller's buffer.
    const int count = std::clamp(found.nCardCount, 0, std::min(nOut, SK_MAX_UNITE_CARDS));
    std::copy(found.nCardIDs, found.nCardIDs + count, out);
    return true;
}

eng::Array* CCardManager::searchWholeGroups(_tagUNITE_TYPE& state) {
    int hand[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(hand), std::end(hand), -1);
    RUL_GetInHandCards(hand);
    int counts[SK_FACE_SLOTS] = {};
    SK_LayCards(hand, SK_MAX_UNITE_CARDS, counts);
    // Works on a copy, so a search that runs out leaves the caller's record as it was.
    _tagUNITE_TYPE search = state;
    for (;;) {
        int out[SK_MAX_UNITE_CARDS];
        std::fill(std::begin(out), std::end(out), -1);
        // Each round asks for a unit beating the one just rejected, which moves the search forward
        // until OPE_BulidCard finds nothing more.
        if (!OPE_BulidCard(hand, SK_MAX_UNITE_CARDS, out, SK_MAX_UNITE_CARDS, search, search, kHintMask, 1))
            return nullptr;
        int used[SK_FACE_SLOTS] = {};
        SK_LayCards(out, SK_MAX_UNITE_CARDS, used);
        bool whole = true;
        // A unit passes when it takes either none or all of the hand's cards of each face. With
        // three sevens in the hand, a couple of sevens uses 2 of 3 and is rejected, while the
        // three uses 3 of 3 and passes.
        for (int f = 0; f < SK_FACE_SLOTS && whole; ++f) whole = used[f] == 0 || used[f] == counts[f];
        if (whole) {
            state = search;
            return getArrayByIDs(out, SK_MAX_UNITE_CARDS);
        }
    }
}

eng::Array* CCardManager::OnBestReMind(const _tagUNITE_TYPE& toBeat) {
    // Once a hint is recorded, toBeat no longer matters here. The records must therefore be reset
    // when the unit to beat changes, or the hints go on from the old one.
    _tagUNITE_TYPE state = m_bestHint.nCardType != 0 ? m_bestHint : toBeat;
    eng::Array* cards = searchWholeGroups(state);
    if (cards) m_bestHint = state;
    return cards;
}

eng::Array* CCardManager::OnReMind(const _tagUNITE_TYPE& toBeat) {
    // While whole-group units remain they are returned at once and m_lastHint stays untouched; the
    // search through all units begins only after they run out.
    if (eng::Array* cards = OnBestReMind(toBeat)) return cards;
    int hand[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(hand), std::end(hand), -1);
    RUL_GetInHandCards(hand);
    int out[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(out), std::end(out), -1);
    if (m_lastHint.nCardType != 0) {
        // Searching into a copy keeps m_lastHint intact on failure, since OPE_BulidCard writes to
        // found even when it finds nothing.
        _tagUNITE_TYPE found = m_lastHint;
        if (OPE_BulidCard(hand, SK_MAX_UNITE_CARDS, out, SK_MAX_UNITE_CARDS, m_lastHint, found, kHintMask, 1)) {
            m_lastHint = found;
            return getArrayByIDs(out, SK_MAX_UNITE_CARDS);
        }
        // Every unit was offered: start over with the whole groups.
        clearUnite(m_bestHint);
        if (eng::Array* cards = OnBestReMind(toBeat)) {
            // With this record empty, the second stage starts from toBeat again after the new
            // round of whole groups.
            clearUnite(m_lastHint);
            return cards;
        }
        clearUnite(m_lastHint);
        std::fill(std::begin(out), std::end(out), -1);
    }
    _tagUNITE_TYPE found = m_lastHint;
    if (!OPE_BulidCard(hand, SK_MAX_UNITE_CARDS, out, SK_MAX_UNITE_CARDS, toBeat, found, kHintMask, 1)) return nullptr;
    m_lastHint = found;
    return getArrayByIDs(out, SK_MAX_UNITE_CARDS);
}

eng::Array* CCardManager::OnReMind2(const _tagUNITE_TYPE& toBeat) {
    // The local copy takes the changes of searchWholeGroups, so m_bestHint and the sequence of the
    // hint button stay where they are.
    _tagUNITE_TYPE state = toBeat;
    if (eng::Array* cards = searchWholeGroups(state)) return cards;
    int hand[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(hand), std::end(hand), -1);
    RUL_GetInHandCards(hand);
    int out[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(out), std::end(out), -1);
    _tagUNITE_TYPE found = m_lastHint;
    if (!OPE_BulidCard(hand, SK_MAX_UNITE_CARDS, out, SK_MAX_UNITE_CARDS, toBeat, found, kHintMask, 1)) return nullptr;
    return getArrayByIDs(out, SK_MAX_UNITE_CARDS);
}

bool CCardManager::havenoBigger(const _tagUNITE_TYPE& toBeat) {
    // An empty hand counts as "not beaten" and returns false, with the hint records cleared.
    if (handCount() == 0) {
        resetReMind();
        return false;
    }
    int hand[SK_MAX_UNITE_CARDS];
    std::fill(std::begin(hand), std::end(hand), -1);
    RUL_GetInHandCards(hand);
    int out[SK_MAX_UNITE_CARDS];
    _tagUNITE_TYPE found = m_lastHint;
    if (!OPE_BulidCard(hand, SK_MAX_UNITE_CARDS, out, SK_MAX_UNITE_CARDS, toBeat, found, kHintMask, 1)) return true;
    // Something can be played, so the hints are set back to start from the first unit; when
    // nothing can, the records are left alone.
    resetReMind();
    return false;
}

eng::Array* CCardManager::opeSeclectMinUnite() {
    const int n = handCount();
    if (n == 0) return nullptr;
    int counts[SK_FACE_SLOTS] = {};
    for (int i = 0; i < n; ++i) {
        const int face = SK_GetCardIndexEx(handCard(i)->getId());
        if (face >= 0 && face < SK_FACE_SLOTS) ++counts[face];
    }
    // The starting choice is the face of the last hand card. If the hand holds three or fewer of
    // it, they are the result as they stand: a last card with one twin gives those two cards.
    int choice = SK_GetCardIndexEx(handCard(n - 1)->getId());
    if (choice < 0 || choice >= SK_FACE_SLOTS) return nullptr;
    if (counts[choice] > 3) {
        const int rank = currentRank();
        for (int size = 1; size <= 7; ++size) {
            int best = 100000;
            for (int face = 0; face < SK_FACE_SLOTS; ++face) {
                if (counts[face] != size) continue;
                // Ranked by the face's own priority. The card priority
                // (SK_GetCardPRIEx) would read the face index as a card id
                // and rank the jokers (faces 14 and 15) as a 2 and a 3.
                if (SK_GetIndexPRIEx(face, 1) < best) {
                    choice = face;
                    best = SK_GetIndexPRIEx(face, rank);
                }
            }
        }
    }
    eng::Array* cards = eng::Array::create();
    for (int i = 0; i < n; ++i) {
        if (SK_GetCardIndexEx(handCard(i)->getId()) == choice) cards->addObject(handCard(i));
    }
    return cards;
}

// ---- automatic picks ----

eng::Array* CCardManager::opeSelectFirstCards(eng::Touch* touch) {
    int hit = -1;
    for (int i = handCount() - 1; i >= 0 && hit < 0; --i) {
        if (handCard(i)->containsTouchLocation(touch)) hit = i;
    }
    if (hit < 0) return nullptr;
    eng::Array* pick =
        m_bMoved ? opeSelectFirstCardsWithMove(touch) : opeSelectFirstCardsWithoutMove(touch, handCard(hit));
    // A successful pick uses up the touch. Without a pick the start index stays, so the plain
    // selection can still handle the same touch.
    if (pick) m_nFirstHit = -1;
    return pick;
}

eng::Array* CCardManager::opeSelectFirstCardsWithMove(eng::Touch* touch) {
    // This call also removes the drag masks, whether or not a pick follows.
    const int end = hitHandCard(touch, true);
    if (end < 0 || m_nFirstHit < 0) return nullptr;
    int lo = m_nFirstHit, hi = end;
    swap(lo, hi);
    hi = std::min(hi, handCount() - 1);
    eng::Array* pick = eng::Array::create();
    std::vector<int> ids;
    for (int i = lo; i <= hi; ++i) ids.push_back(handCard(i)->getId());
    bool isRun = false;
    if (CSkTable* table = getTable()) {
        CSKGameWinApp* app = getGameWinApp();
        _tagCARD_UNITE unites{};
        // The mask admits only runs of singles and of couples, so other combinations go on to the
        // search below. When the table accepts the dragged cards, all of them are picked.
        isRun = table->GetUniteDetails(app ? app->GetChairNO() : 0, ids.data(), static_cast<int>(ids.size()), unites,
                                       SK_CT_ABT_SINGLE | SK_CT_ABT_COUPLE) != 0;
    }
    if (isRun) {
        for (int i = lo; i <= hi; ++i) pick->addObject(handCard(i));
    } else {
        // A run of singles needs five faces, which fewer than five cards cannot supply.
        if (hi - lo + 1 < 5) return nullptr;
        int counts[SK_FACE_SLOTS];
        countHandFaces(counts, lo, hi);
        int runStart = -1, runEnd = -1;
        // The lowest start wins, and 9 is the last possible one, since 9 to 13 are the final five
        // run faces. Dragging 4 4 5 6 7 8 stops f at 9; 9 - 4 = 5, so the run is 4 to 8.
        for (int i = 2; i <= 9 && runStart < 0; ++i) {
            int f = i;
            while (f < SK_FACE_SLOTS && counts[f] > 0) ++f;
            // f is the first face without cards; a run into the jokers is no run.
            if (f - i >= 5 && f - 1 < 14) {
                runStart = i;
                runEnd = f - 1;
            }
        }
        if (runStart < 0) return nullptr;
        for (int face = runStart; face <= runEnd; ++face) {
            for (int i = lo; i <= hi; ++i) {
                if (faceOf(handCard(i)) == face) {
                    pick->addObject(handCard(i));
                    // One card per face is enough; further cards of the face stay out of the run.
                    break;
                }
            }
        }
    }
    // Dragging over the same cards again withdraws the pick: the pre-selection is emptied and null
    // returned.
    if (containsArrayInAI(pick)) {
        m_pPreSelection->removeAllObjects();
        return nullptr;
    }
    m_pPreSelection->removeAllObjects();
    m_pPreSelection->addObjectsFromArray(pick);
    return pick;
}

eng::Array* CCardManager::opeSelectFirstCardsWithoutMove(eng::Touch*, CCard* tapped) {
    if (!tapped) return nullptr;
    eng::Array* selected = getSelectedCards();
    const int n = handCount();
    const int pb = static_cast<int>(m_pHandCards->indexOfObject(tapped));
    const int fb = faceOf(tapped);
    if (selected->count() == 1) {
        auto* a = static_cast<CCard*>(selected->objectAtIndex(0));
        const int pa = static_cast<int>(m_pHandCards->indexOfObject(a));
        const int fa = faceOf(a);
        // The two cards must lie at least four apart both in face and in hand position. Faces 5
        // and 9 are the closest that span a run of five; 5 and 8 give no pick.
        if (std::abs(fb - fa) <= 3 || std::abs(pb - pa) <= 3) return nullptr;
        int counts[SK_FACE_SLOTS];
        countHandFaces(counts, std::min(pa, pb), std::max(pa, pb));
        const int lo = std::min(fa, fb), hi = std::max(fa, fb);
        eng::Array* pick = eng::Array::create();
        pick->addObject(a);
        pick->addObject(tapped);
        // The run of couples is tried before the single run, as a range that holds two of each
        // face would pass both tests.
        if (includeAbtCouple(counts, lo, hi)) {
            int have[SK_FACE_SLOTS] = {};
            // The selected and the tapped card already supply one card each to the end faces, so
            // only one more is taken there. For 5 to 9 this gives 2 + 8 = 10 cards.
            ++have[fa];
            ++have[fb];
            for (int i = n - 1; i >= 0; --i) {
                CCard* card = handCard(i);
                const int f = faceOf(card);
                if (f < lo || f > hi || have[f] >= 2 || pick->containsObject(card)) continue;
                pick->addObject(card);
                ++have[f];
            }
            return pick;
        }
        if (includeAbtSingle(counts, lo, hi)) {
            bool have[SK_FACE_SLOTS] = {};
            for (int i = n - 1; i >= 0; --i) {
                CCard* card = handCard(i);
                const int f = faceOf(card);
                // The end faces are left out because the selected and the tapped card already fill
                // them.
                if (f <= lo || f >= hi || have[f] || pick->containsObject(card)) continue;
                pick->addObject(card);
                have[f] = true;
            }
            m_pPreSelection->removeAllObjects();
            m_pPreSelection->addObjectsFromArray(pick);
            return pick;
        }
        return nullptr;
    }
    if (selected->count() == 2) {
        // Two selected cards and the tapped one make three consecutive
        // faces inside the run range; the hand's next two faces complete a
        // run of five.
        int faces[3] = {faceOf(static_cast<CCard*>(selected->objectAtIndex(0))),
                        faceOf(static_cast<CCard*>(selected->objectAtIndex(1))), fb};
        // Sorting makes the order of the taps irrelevant: 7 and 5 selected with 6 tapped count as
        // 5 6 7, and 8 and 9 are then looked for.
        std::sort(faces, faces + 3);
        if (faces[1] != faces[0] + 1 || faces[2] != faces[1] + 1) return nullptr;
        // Both added faces must stay within 13: 9 10 11 can still grow to 13, while 10 11 12 would
        // need 14 and is refused.
        if (faces[0] < 2 || faces[2] + 2 > 13) return nullptr;
        eng::Array* pick = eng::Array::create();
        pick->addObjectsFromArray(selected);
        for (int want = faces[2] + 1; want <= faces[2] + 2; ++want) {
            for (int i = n - 1; i >= 0; --i) {
                CCard* card = handCard(i);
                if (faceOf(card) == want && !pick->containsObject(card) && card != tapped) {
                    pick->addObject(card);
                    break;
                }
            }
        }
        pick->addObject(tapped);
        // Fewer than five cards means one of the two further faces is not in the hand.
        if (pick->count() != 5) return nullptr;
        m_pPreSelection->removeAllObjects();
        m_pPreSelection->addObjectsFromArray(pick);
        return pick;
    }
    return nullptr;
}

eng::Array* CCardManager::opeTouchEnded(const _tagUNITE_TYPE& toBeat, eng::Touch* touch) {
    const int hit = hitHandCard(touch, false);
    if (hit < 0) return nullptr;
    CCard* card = handCard(hit);
    // A face that is already pre-selected gets no second automatic pick.
    if (containsInAI(card, false)) return nullptr;
    // The finger must lift from the card it first touched; the index is then cleared so that one
    // touch gives one pick at most.
    if (hit != m_nTapIndex) return nullptr;
    m_nTapIndex = -1;
    int counts[SK_FACE_SLOTS];
    countHandFaces(counts);
    const int count = counts[faceOf(card)];
    switch (toBeat.nCardType) {
    case SK_CT_COUPLE: return opeSelectCouple(card->getId(), count, toBeat);
    case SK_CT_THREE:
    // For a three with a couple only the three is picked here; the couple is not part of the
    // result.
    case SK_CT_THREE_COUPLE: return opeSelectThree(card->getId(), count, toBeat);
    default: return nullptr;
    }
}

eng::Array* CCardManager::opeSelectCouple(int nCardID, int nFaceCount, const _tagUNITE_TYPE& toBeat) {
    const int face = SK_GetCardIndex(nCardID, 0);
    eng::Array* all = eng::Array::create();
    int index = -1;
    for (int i = 0; i < handCount(); ++i) {
        if (faceOf(handCard(i)) != face) continue;
        all->addObject(handCard(i));
        // Only the id is passed in, so the first hand card that carries it stands for the tapped
        // one.
        if (index < 0 && handCard(i)->getId() == nCardID) index = i;
    }
    // Four of a face are offered whole before the priority is compared, so they come up against a
    // higher couple too.
    if (nFaceCount == 4) return offerPick(all);
    const auto priority = static_cast<unsigned int>(SK_GetIndexPRIEx(face, currentRank()));
    if (priority <= static_cast<unsigned int>(toBeat.nValue) || nFaceCount < toBeat.nCardCount) return nullptr;
    if (nFaceCount == 2) return offerPick(all);
    if (nFaceCount != 3 || index < 0) return nullptr;
    eng::Array* pick = eng::Array::create();
    pick->addObject(handCard(index));
    // From three cards the tapped one and a neighbour are taken, the next card first. With the
    // face at positions 4 to 6, a tap on 4 picks 4 and 5, and a tap on 6 picks 6 and 5.
    if (index + 1 < handCount() && faceOf(handCard(index + 1)) == face) pick->addObject(handCard(index + 1));
    else if (index > 0 && faceOf(handCard(index - 1)) == face) pick->addObject(handCard(index - 1));
    return offerPick(pick);
}

eng::Array* CCardManager::opeSelectThree(int nCardID, int nFaceCount, const _tagUNITE_TYPE& toBeat) {
    const int face = SK_GetCardIndex(nCardID, 0);
    eng::Array* all = eng::Array::create();
    for (int i = 0; i < handCount(); ++i) {
        if (faceOf(handCard(i)) == face) all->addObject(handCard(i));
    }
    // As in opeSelectCouple, four cards skip the priority test; three must have a higher priority
    // than the unit on the table.
    if (nFaceCount == 4) return offerPick(all);
    const auto priority = static_cast<unsigned int>(SK_GetIndexPRIEx(face, currentRank()));
    if (priority <= static_cast<unsigned int>(toBeat.nValue) || nFaceCount < 3) return nullptr;
    return offerPick(all);
}
