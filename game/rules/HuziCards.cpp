/*
 * Turns a card id into its shape, value and face for the Huzi rules, and hands these lookups out
 * as two function tables. Ids run 40 to a shape and repeat the ten values: id 57 gives shape 1 and
 * value 8. The ZELT functions forward to the SK ones, so both tables answer alike.
 */
#include "game/rules/HuziTypes.h"

int SK_GetCardIndex_Vrq(int nCardID, unsigned int) { return HUZI_CardFace(nCardID); }

int SK_GetCardShape_Vrq(int nCardID, unsigned int) { return nCardID / 40; }

int SK_GetCardValue_Vrq(int nCardID, unsigned int) { return nCardID % 10 + 1; }

int ZELT_GetCardIndex_Vrq(int nCardID, unsigned int dwFlags) { return SK_GetCardIndex_Vrq(nCardID, dwFlags); }

int ZELT_GetCardShape_Vrq(int nCardID, unsigned int dwFlags) { return SK_GetCardShape_Vrq(nCardID, dwFlags); }

int ZELT_GetCardValue_Vrq(int nCardID, unsigned int dwFlags) { return SK_GetCardValue_Vrq(nCardID, dwFlags); }

SK_CARD_FUNCTIONS HUZI_CardFunctions() {
    return {SK_GetCardIndex_Vrq, SK_GetCardShape_Vrq, SK_GetCardValue_Vrq,
            SK_GetCardScore,     SK_GetCardPRI,       SK_GetIndexPRI};
}

SK_CARD_FUNCTIONS ZELT_CardFunctions() {
    return {ZELT_GetCardIndex_Vrq, ZELT_GetCardShape_Vrq, ZELT_GetCardValue_Vrq,
            SK_GetCardScore,       SK_GetCardPRI,         SK_GetIndexPRI};
}
