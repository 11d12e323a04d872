/*
 * Checks Huzi move messages before their payload is read as a record, and adds a few stateless
 * helpers. checkMove picks the record layout from the message id and the chair count, then tests
 * the payload length and, for an operation, the group count. The other functions build an
 * operation request, walk the chairs, search an id list and name a card's sound.
 */
#include "game/scenes/HuziMoves.h"

#include <cstring>

#include "engine/Log.h"
#include "game/rules/HuziMessages.h"

namespace huzimove {

namespace {

bool wholeRecord(const _tagGAME_MSG* msg, std::size_t size) {
    // The size is cast to int, rather than the length to unsigned, so a negative nDatalen counts
    // as too short.
    if (msg->nDatalen >= static_cast<int>(size)) return true;
    eng::log("huzi move %d dropped: %d bytes, %zu needed", msg->nMsgID, msg->nDatalen, size);
    return false;
}

}  // namespace

bool checkMove(const _tagGAME_MSG* msg, int nChairs) {
    if (!msg) return false;
    const bool four = nChairs == 4;
    switch (msg->nMsgID) {
    case huzimsg::kQiPai: return wholeRecord(msg, four ? sizeof(_tagZELT_CARDQI) : sizeof(_tagHUZI_CARDQI));
    case huzimsg::kThrowCard: return wholeRecord(msg, four ? sizeof(_tagZELT_CARDTHORW) : sizeof(_tagHUZI_CARDTHORW));
    case huzimsg::kTurnCard: return wholeRecord(msg, four ? sizeof(_tagZELT_CARDTURN) : sizeof(_tagHUZI_CARDTURN));
    case huzimsg::kOperate: {
        if (!wholeRecord(msg, sizeof(_tagHUZI_CARDOPE))) return false;
        // recordOf cannot return null here, since wholeRecord has just tested the same size.
        const int n = recordOf<_tagHUZI_CARDOPE>(msg)->nUnitCount;
        if (n >= 1 && n <= kMaxOperationUnits) return true;
        eng::log("huzi operation dropped: %d groups", n);
        return false;
    }
    default: return true;
    }
}

_tagHUZI_CARDOPE operationRequest(const std::vector<_tagCARDS_UNIT>& units) {
    _tagHUZI_CARDOPE ope;
    std::memset(&ope, 0, sizeof ope);
    for (auto& unit : ope.units)
        for (int& id : unit.nCardIDs) id = -1;
    // Groups past the third are left out without a log line.
    const int n = static_cast<int>(units.size() < kMaxOperationUnits ? units.size() : kMaxOperationUnits);
    ope.nUnitCount = n;
    for (int i = 0; i < n; ++i) ope.units[i] = units[static_cast<std::size_t>(i)];
    return ope;
}

std::vector<int> chairsClearedBetween(int nCurrent, int nChair, int nChairs) {
    std::vector<int> out;
    if (nChairs <= 0 || nCurrent < 0 || nCurrent >= nChairs || nChair < 0 || nChair >= nChairs) return out;
    // At most one lap: the target is always reached within n steps.
    for (int c = nCurrent, step = 0; c != nChair && step < nChairs; ++step) {
        // Adding nChairs keeps the remainder from going negative: with 3 chairs, going from 1 to 2
        // visits 0, then (0 + 3 - 1) % 3 = 2.
        c = (c + nChairs - 1) % nChairs;
        out.push_back(c);
    }
    return out;
}

bool idListHas(const std::string& list, int nUserID) {
    const std::string id = std::to_string(nUserID);
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        // Compares the whole entry, so 12 is not found inside "112|".
        if (list.compare(start, end - start, id) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string cardVoiceName(int nCardID) {
    return std::string("cardtype_") + (SK_GetCardShape_Vrq(nCardID, 0) ? "big" : "small") +
           std::to_string(SK_GetCardValue_Vrq(nCardID, 0));
}

}  // namespace huzimove
