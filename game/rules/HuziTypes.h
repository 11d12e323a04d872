// Cards, groups and hu records of the Huzi game, shared by the rule tables of
// both variants, the card managers, the table scenes and the result dialogs.
//
// 80 cards: values 1..10 in two shapes (0 small, 1 big), four copies of each
// face. Card id 0..79 (-1: no card); shape = id / 40; value = id % 10 + 1;
// face index = shape * 10 + value (1..10 small, 11..20 big).
#pragma once

#include <cstddef>

#include "framework/SkCard.h"

constexpr int HUZI_CARD_COUNT = 80;
constexpr int HUZI_HAND_SLOTS = 21;  // card-id array of one hand, -1 for empty slots
constexpr int HUZI_MAX_HAND_CARDS = 21;

// Group kinds (kind field of _tagCARDS_UNIT and _tagHU_UNIT).
enum {
    HUZI_UNIT_CHI = 1,
    HUZI_UNIT_PENG = 2,
    HUZI_UNIT_SAO = 16,
    HUZI_UNIT_TI = 32,
    HUZI_UNIT_KAN = 64,  // hu results only
    HUZI_UNIT_SMELLY_SAO = 128,
    HUZI_UNIT_PAO_LAYOUT = 256,  // a laid peng or sao completed by the fourth card
    HUZI_UNIT_PAO_HAND = 512,    // three held plus another chair's card
    HUZI_UNIT_PAIR = 4096,       // hu results only
};

// Hu source (first field of the hu details).
enum {
    HUZI_HU_OTHER = 0x2000,  // another chair gave the winning card
    HUZI_HU_SELF = 0x4000,   // the chair's own card, or none
};

// Where a card for a pao lies (CalcPaoLayout).
enum {
    HUZI_SOURCE_THROWN = 2,
    HUZI_SOURCE_TURNED = 9,
};

// Deal positions with a bonus: the card after the deal of 3 x 20, and the last.
constexpr int HUZI_DEAL_FIRST_CARD = 61;
constexpr int HUZI_DEAL_LAST_CARD = 80;

// One laid group (24 bytes, little-endian).
struct _tagCARDS_UNIT {
    int nCardIDs[4];  // -1 for an empty place
    int nChairNO;     // owner: the chair that laid the group
    int nKind;
};
static_assert(sizeof(_tagCARDS_UNIT) == 24, "laid group record");
static_assert(offsetof(_tagCARDS_UNIT, nChairNO) == 16, "laid group record");
static_assert(offsetof(_tagCARDS_UNIT, nKind) == 20, "laid group record");

// One group described by faces (20 bytes).
struct _tagHU_UNIT {
    int nKind;
    int nFaces[4];  // face indices 1..20, -1 for an empty place
};
static_assert(sizeof(_tagHU_UNIT) == 20, "hu unit record");
static_assert(offsetof(_tagHU_UNIT, nFaces) == 4, "hu unit record");

// Fields common to the hu details of both variants (offsets 0..147).
#define HUZI_HU_DETAILS_HEAD                                                  \
    int nHuFlags;             /* 0: hu source HUZI_HU_SELF / HUZI_HU_OTHER */ \
    int nReserved1[3];        /* 4 */                                         \
    int nTotalPoints;         /* 16 */                                        \
    int nBase;                /* 20: (total points - 12) / 3 */               \
    int nSelfDraw;            /* 24: 3 points added for the own card */       \
    int nLastCard;            /* 28: hu with the 80th card */                 \
    int nFirstCard;           /* 32: hu with the 61st card, doubled */        \
    int nRedMultiple;         /* 36 */                                        \
    int nBlackMultiple;       /* 40 */                                        \
    int nOneRedMultiple;      /* 44 */                                        \
    int nBigMultiple;         /* 48 */                                        \
    int nSmallMultiple;       /* 52 */                                        \
    int nAllTripletsMultiple; /* 56 */                                        \
    int nTenRedMultiple;      /* 60 */                                        \
    int nManyRedMultiple;     /* 64 */                                        \
    int nShuaHouMultiple;     /* 68 */                                        \
    int nReserved2[18];       /* 72 */                                        \
    int nUnitCount;           /* 144 */

constexpr int HUZI_HU_UNITS = 8;
constexpr int ZELT_HU_UNITS = 5;

// Hu result of the plain variant (308 bytes).
struct _tagHU_DETAILS {
    HUZI_HU_DETAILS_HEAD
    _tagHU_UNIT huUnits[HUZI_HU_UNITS];
};

// Hu result of the product variant (248 bytes). Its scoring puts the black
// and the red multiplier at 40 and the one-red and the big multiplier at 48.
struct _tagZELT_HU_DETAILS {
    HUZI_HU_DETAILS_HEAD
    _tagHU_UNIT huUnits[ZELT_HU_UNITS];
};

#define HUZI_CHECK_HU_DETAILS(T, size)                          \
    static_assert(sizeof(T) == size, #T);                       \
    static_assert(offsetof(T, nTotalPoints) == 16, #T);         \
    static_assert(offsetof(T, nBase) == 20, #T);                \
    static_assert(offsetof(T, nSelfDraw) == 24, #T);            \
    static_assert(offsetof(T, nLastCard) == 28, #T);            \
    static_assert(offsetof(T, nFirstCard) == 32, #T);           \
    static_assert(offsetof(T, nRedMultiple) == 36, #T);         \
    static_assert(offsetof(T, nBlackMultiple) == 40, #T);       \
    static_assert(offsetof(T, nOneRedMultiple) == 44, #T);      \
    static_assert(offsetof(T, nBigMultiple) == 48, #T);         \
    static_assert(offsetof(T, nSmallMultiple) == 52, #T);       \
    static_assert(offsetof(T, nAllTripletsMultiple) == 56, #T); \
    static_assert(offsetof(T, nTenRedMultiple) == 60, #T);      \
    static_assert(offsetof(T, nManyRedMultiple) == 64, #T);     \
    static_assert(offsetof(T, nShuaHouMultiple) == 68, #T);     \
    static_assert(offsetof(T, nReserved2) == 72, #T);           \
    static_assert(offsetof(T, nUnitCount) == 144, #T);          \
    static_assert(offsetof(T, huUnits) == 148, #T)

HUZI_CHECK_HU_DETAILS(_tagHU_DETAILS, 308);
HUZI_CHECK_HU_DETAILS(_tagZELT_HU_DETAILS, 248);

// Card-type codes of the seat voices and animations, shared by the online
// tables and the offline referee.
enum HuziCardType : int {
    kHuziTypeChi = 0x4000,
    kHuziTypePeng = 0x10000,
    kHuziTypeSao = 0x20000,
    kHuziTypeSmellySao = 0x40000,
    kHuziTypePao = 0x80000,
    kHuziTypeTi = 0x100000,
    kHuziTypeHu = 0x200000,
    kHuziTypeDrawn = 0x400000,
    kHuziTypeDouble = 0x800000,
    kHuziTypeSelfDrawn = 0x1000000,
};

// Card functions of the Huzi encoding. The index answers -1 for an id that,
// taken as unsigned, is above 79; shape and value do not check the range.
int SK_GetCardIndex_Vrq(int nCardID, unsigned int dwFlags);
int SK_GetCardShape_Vrq(int nCardID, unsigned int dwFlags);
int SK_GetCardValue_Vrq(int nCardID, unsigned int dwFlags);
// The product variant's (the same encoding).
int ZELT_GetCardIndex_Vrq(int nCardID, unsigned int dwFlags);
int ZELT_GetCardShape_Vrq(int nCardID, unsigned int dwFlags);
int ZELT_GetCardValue_Vrq(int nCardID, unsigned int dwFlags);

// The full sets a Huzi rule table is built with (the last three are the
// default scheme's score and priority functions).
SK_CARD_FUNCTIONS HUZI_CardFunctions();
SK_CARD_FUNCTIONS ZELT_CardFunctions();

// Face of a card id, or -1 for anything but 0..79.
inline int HUZI_CardFace(int nCardID) {
    return static_cast<unsigned int>(nCardID) < static_cast<unsigned int>(HUZI_CARD_COUNT)
               ? nCardID / 40 * 10 + nCardID % 10 + 1
               : -1;
}
