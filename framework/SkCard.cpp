/*
 * Decodes card ids through six replaceable function pointers, which start out on the default
 * scheme. The Ex helpers call through the pointers, while the default functions partly call each
 * other directly and partly go back through the helpers. Installing a set first fills its null
 * entries with defaults, so the helpers can call without a check.
 */
#include "framework/SkCard.h"

SK_CARD_FUNC FP_SK_GetCardIndex = SK_GetCardIndex;
SK_CARD_FUNC FP_SK_GetCardShape = SK_GetCardShape;
SK_CARD_FUNC FP_SK_GetCardValue = SK_GetCardValue;
SK_CARD_FUNC FP_SK_GetCardScore = SK_GetCardScore;
SK_CARD_RANK_FUNC FP_SK_GetCardPRI = SK_GetCardPRI;
SK_CARD_RANK_FUNC FP_SK_GetIndexPRI = SK_GetIndexPRI;

int SK_GetCardIndex(int nCardID, unsigned int) {
    const int c = nCardID % 54;
    if (c == 52) {
        return 14;
    }
    if (c == 53) {
        return 15;
    }
    // Id 40 gives 40 % 13 + 1 = 2; id 94 is the same card, since 94 % 54 = 40.
    return c % 13 + 1;
}

int SK_GetCardShape(int nCardID, unsigned int) {
    const int c = nCardID % 54;
    return c > 51 ? 5 : c / 13;
}

// Jokers are not singled out here: 52 gives 1 and 53 gives 2, unlike their face indexes 14 and 15.
int SK_GetCardValue(int nCardID, unsigned int) { return nCardID % 54 % 13 + 1; }

int SK_GetCardScore(int nCardID, unsigned int dwFlags) {
    // Uses the default index directly, so an installed index function does not affect this score.
    const int face = SK_GetCardIndex(nCardID, dwFlags);
    if (face == 4) {
        return 5;
    }
    if (face == 9 || face == 12) {
        return 10;
    }
    return 0;
}

int SK_GetCardPRI(int nCardID, int nCurrentRank, unsigned int dwFlags) {
    // Goes through the installed functions, so replacing either the index or the index priority
    // changes this result.
    return SK_GetIndexPRIEx(SK_GetCardIndexEx(nCardID, dwFlags), nCurrentRank, dwFlags);
}

int SK_GetIndexPRI(int nIndex, int nCurrentRank, unsigned int) {
    if (nIndex == 14) {
        return 21;
    }
    if (nIndex == 15) {
        return 22;
    }
    // Tested after the jokers, so the current rank lands at 20, above the plain faces up to 13 and
    // below 21 and 22.
    if (nIndex == nCurrentRank) {
        return 20;
    }
    return nIndex;
}

int SK_GetCardIndexEx(int nCardID, unsigned int dwFlags) { return FP_SK_GetCardIndex(nCardID, dwFlags); }

int SK_GetCardShapeEx(int nCardID, unsigned int dwFlags) { return FP_SK_GetCardShape(nCardID, dwFlags); }

int SK_GetCardValueEx(int nCardID, unsigned int dwFlags) { return FP_SK_GetCardValue(nCardID, dwFlags); }

int SK_GetCardScoreEx(int nCardID, unsigned int dwFlags) { return FP_SK_GetCardScore(nCardID, dwFlags); }

int SK_GetCardPRIEx(int nCardID, int nCurrentRank, unsigned int dwFlags) {
    return SK_GetIndexPRIEx(SK_GetCardIndexEx(nCardID, dwFlags), nCurrentRank, dwFlags);
}

int SK_GetIndexPRIEx(int nIndex, int nCurrentRank, unsigned int dwFlags) {
    return FP_SK_GetIndexPRI(nIndex, nCurrentRank, dwFlags);
}

SK_CARD_FUNCTIONS SK_DefaultCardFunctions() {
    // Entries are positional and several share a type, so a swapped pair would still compile.
    return {SK_GetCardIndex, SK_GetCardShape, SK_GetCardValue, SK_GetCardScore, SK_GetCardPRI, SK_GetIndexPRI};
}

SK_CARD_FUNCTIONS SK_GetInstalledCardFunctions() {
    return {FP_SK_GetCardIndex, FP_SK_GetCardShape, FP_SK_GetCardValue,
            FP_SK_GetCardScore, FP_SK_GetCardPRI,   FP_SK_GetIndexPRI};
}

SK_CARD_FUNCTIONS SK_CompleteCardFunctions(const SK_CARD_FUNCTIONS& fns) {
    const SK_CARD_FUNCTIONS d = SK_DefaultCardFunctions();
    return {fns.pfnGetCardIndex ? fns.pfnGetCardIndex : d.pfnGetCardIndex,
            fns.pfnGetCardShape ? fns.pfnGetCardShape : d.pfnGetCardShape,
            fns.pfnGetCardValue ? fns.pfnGetCardValue : d.pfnGetCardValue,
            fns.pfnGetCardScore ? fns.pfnGetCardScore : d.pfnGetCardScore,
            fns.pfnGetCardPRI ? fns.pfnGetCardPRI : d.pfnGetCardPRI,
            fns.pfnGetIndexPRI ? fns.pfnGetIndexPRI : d.pfnGetIndexPRI};
}

void SK_InstallCardFunctions(const SK_CARD_FUNCTIONS& fns) {
    const SK_CARD_FUNCTIONS f = SK_CompleteCardFunctions(fns);
    FP_SK_GetCardIndex = f.pfnGetCardIndex;
    FP_SK_GetCardShape = f.pfnGetCardShape;
    FP_SK_GetCardValue = f.pfnGetCardValue;
    FP_SK_GetCardScore = f.pfnGetCardScore;
    FP_SK_GetCardPRI = f.pfnGetCardPRI;
    FP_SK_GetIndexPRI = f.pfnGetIndexPRI;
}

int SK_LayCards(const int* ids, int n, int* counts, unsigned int dwFlags) {
    int counted = 0;
    for (int i = 0; i < n && ids[i] >= 0; ++i) {
        const int face = SK_GetCardIndexEx(ids[i], dwFlags);
        if (face < 0 || face > SK_MAX_FACE) {
            continue;
        }
        // Adds to what counts already holds, so the caller clears it first. By default, ids {3,
        // 16, -1, 5} add 2 to counts[4] and answer 2; the 5 is not reached.
        ++counts[face];
        ++counted;
    }
    return counted;
}
