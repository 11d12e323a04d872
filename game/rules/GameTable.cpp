/*
 * Builds the two rule tables from fixed numbers and card functions.
 */
#include "game/rules/GameTable.h"

#include "game/rules/ZeltGameTable.h"

CGameTable::CGameTable()
    : THuziTable(-1, -1, 1, 3, 0, 0, 3, HUZI_CARD_COUNT, 1, 32, 0, 21, 10, 21, nullptr, 30, 4, 2, 3, 0, 1,
                 SK_GetCardIndex_Vrq, SK_GetCardShape_Vrq, SK_GetCardValue_Vrq, SK_GetCardScore, SK_GetCardPRI,
                 SK_GetIndexPRI) {}

// Differs from the plain table in its seat count, 4 instead of 3, and in the index, shape and
// value functions.
CZeltGameTable::CZeltGameTable()
    : THuziTable(-1, -1, 1, 4, 0, 0, 3, HUZI_CARD_COUNT, 1, 32, 0, 21, 10, 21, nullptr, 30, 4, 2, 3, 0, 1,
                 ZELT_GetCardIndex_Vrq, ZELT_GetCardShape_Vrq, ZELT_GetCardValue_Vrq, SK_GetCardScore, SK_GetCardPRI,
                 SK_GetIndexPRI) {}
