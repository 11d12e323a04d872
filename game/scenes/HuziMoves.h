// The Huzi move records of the plain table carried inside the free game
// message (little-endian int32 fields), and the checked read of a move from
// a game message: a record shorter than its size, or an operation whose
// group count is not 1..3, is dropped.
#pragma once

#include <string>
#include <vector>

#include "framework/GameProtocol.h"
#include "game/rules/HuziTypes.h"

// Per-chair operation flags of a move record.
enum {
    HUZI_FLAG_CHI = 0x1,
    HUZI_FLAG_PENG = 0x2,
    HUZI_FLAG_HU = 0x8,
    HUZI_FLAG_PAO_LAYOUT = 0x100,
    HUZI_FLAG_PAO_HAND = 0x200,
};

// Start of play (19840340): 200 bytes at the 3-seat table, 260 at the
// 4-seat one.
template <int Chairs>
struct HUZI_CARDQI {
    int nChairNO;                     // 0: receives the first card
    int nCardID;                      // 4
    int nClockChair;                  // 8
    int nClockSeconds;                // 12
    int nFlags[Chairs];               // 16
    int nStatus;                      //
    _tagCARDS_UNIT units[Chairs][2];  // groups revealed at the start (kind 0: none)
    int nHuPoints[Chairs][2];         // as the owner, as the others see them
};
using _tagHUZI_CARDQI = HUZI_CARDQI<3>;
using _tagZELT_CARDQI = HUZI_CARDQI<4>;
GAME_RECORD_SIZE(_tagHUZI_CARDQI, 200);
GAME_FIELD_AT(_tagHUZI_CARDQI, units, 32);
GAME_FIELD_AT(_tagHUZI_CARDQI, nHuPoints, 176);
GAME_RECORD_SIZE(_tagZELT_CARDQI, 260);
GAME_FIELD_AT(_tagZELT_CARDQI, nStatus, 32);
GAME_FIELD_AT(_tagZELT_CARDQI, units, 36);
GAME_FIELD_AT(_tagZELT_CARDQI, nHuPoints, 228);

// A thrown card (19840341): 32 bytes, 36 at the 4-seat table.
template <int Chairs>
struct HUZI_CARDTHORW {
    int nChairNO;        // 0
    int nCardID;         // 4
    int nClockChair;     // 8
    int nClockSeconds;   // 12
    int nFlags[Chairs];  // 16
    int nStatus;         //
};
using _tagHUZI_CARDTHORW = HUZI_CARDTHORW<3>;
using _tagZELT_CARDTHORW = HUZI_CARDTHORW<4>;
GAME_RECORD_SIZE(_tagHUZI_CARDTHORW, 32);
GAME_RECORD_SIZE(_tagZELT_CARDTHORW, 36);
GAME_FIELD_AT(_tagZELT_CARDTHORW, nStatus, 32);

// A card turned from the stock (19840342): 64 bytes, 68 at the 4-seat table.
template <int Chairs>
struct HUZI_CARDTURN {
    int nChairNO;         // 0
    int nCardID;          // 4
    int nClockChair;      // 8
    int nClockSeconds;    // 12
    int nFlags[Chairs];   // 16
    int nStatus;          //
    _tagCARDS_UNIT unit;  // sao, ti or smelly sao made at once (kind 0: none)
    int nHuPoints[2];     //
};
using _tagHUZI_CARDTURN = HUZI_CARDTURN<3>;
using _tagZELT_CARDTURN = HUZI_CARDTURN<4>;
GAME_RECORD_SIZE(_tagHUZI_CARDTURN, 64);
GAME_FIELD_AT(_tagHUZI_CARDTURN, nHuPoints, 56);
GAME_RECORD_SIZE(_tagZELT_CARDTURN, 68);
GAME_FIELD_AT(_tagZELT_CARDTURN, unit, 36);
GAME_FIELD_AT(_tagZELT_CARDTURN, nHuPoints, 60);

// An operation (19840343 both ways, 100 bytes).
struct _tagHUZI_CARDOPE {
    int nChairNO;             // 0
    int nClockChair;          // 4
    int nClockSeconds;        // 8
    int nStatus;              // 12
    int nUnitCount;           // 16: 1..3
    _tagCARDS_UNIT units[3];  // 20: the group, then the bi groups of a chi
    int nHuPoints[2];         // 92
};
GAME_RECORD_SIZE(_tagHUZI_CARDOPE, 100);
GAME_FIELD_AT(_tagHUZI_CARDOPE, units, 20);
GAME_FIELD_AT(_tagHUZI_CARDOPE, nHuPoints, 92);

namespace huzimove {

constexpr int kMaxOperationUnits = 3;

// The record of type T carried by the message, or null (with a log line)
// when the payload is shorter than the record.
template <class T>
const T* recordOf(const _tagGAME_MSG* msg) {
    if (!msg || msg->nDatalen < static_cast<int>(sizeof(T))) return nullptr;
    return reinterpret_cast<const T*>(msg + 1);
}

// Whether the message carries a whole move record for its id (19840340 to
// 19840343) of a table of nChairs (3 or 4) that can be used; logs and
// answers false for a bad one. Ids without a record answer true.
bool checkMove(const _tagGAME_MSG* msg, int nChairs = 3);

// An operation request: all zero, every card slot -1, then the groups.
_tagHUZI_CARDOPE operationRequest(const std::vector<_tagCARDS_UNIT>& units);

// The chairs whose table areas clear when the clock moves from the current
// chair to chair, walking in play order (next = (c + n - 1) mod n) up to and
// including chair; none when either chair is outside 0..n-1 or they are the
// same.
std::vector<int> chairsClearedBetween(int nCurrent, int nChair, int nChairs);

// Whether the decimal user id is one of the "|"-ended entries of the list.
bool idListHas(const std::string& list, int nUserID);

// The voice of a card: "cardtype_" with "small" or "big" and its value 1..10.
std::string cardVoiceName(int nCardID);

}  // namespace huzimove
