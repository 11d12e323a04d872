// Card decoding shared by every card-rules table: six process-wide card
// functions (face index, shape, value, score, priority of a card and of a
// face) that the last constructed rule table installs, the default scheme of
// the 54-card deck, and the SK_ helpers that call through the installed
// functions.
#pragma once

// The largest face index of any card scheme (the Huzi faces run 1..20) and
// the length every count array indexed by face must have.
constexpr int SK_MAX_FACE = 20;
constexpr int SK_FACE_SLOTS = SK_MAX_FACE + 1;

typedef int (*SK_CARD_FUNC)(int nCardID, unsigned int dwFlags);
typedef int (*SK_CARD_RANK_FUNC)(int nCardID, int nCurrentRank, unsigned int dwFlags);

// One set of card functions, in the order a rule table takes them.
struct SK_CARD_FUNCTIONS {
    SK_CARD_FUNC pfnGetCardIndex;
    SK_CARD_FUNC pfnGetCardShape;
    SK_CARD_FUNC pfnGetCardValue;
    SK_CARD_FUNC pfnGetCardScore;
    SK_CARD_RANK_FUNC pfnGetCardPRI;   // card id, current rank, flags
    SK_CARD_RANK_FUNC pfnGetIndexPRI;  // face index, current rank, flags
};

// The installed functions (process-wide; main thread only).
extern SK_CARD_FUNC FP_SK_GetCardIndex;
extern SK_CARD_FUNC FP_SK_GetCardShape;
extern SK_CARD_FUNC FP_SK_GetCardValue;
extern SK_CARD_FUNC FP_SK_GetCardScore;
extern SK_CARD_RANK_FUNC FP_SK_GetCardPRI;
extern SK_CARD_RANK_FUNC FP_SK_GetIndexPRI;

// Default scheme: one 54-card deck, card id taken modulo 54; 52 and 53 are
// the small and the big joker.
int SK_GetCardIndex(int nCardID, unsigned int dwFlags);  // 1..13 in a suit, jokers 14, 15
int SK_GetCardShape(int nCardID, unsigned int dwFlags);  // suit 0..3, jokers 5
int SK_GetCardValue(int nCardID, unsigned int dwFlags);  // c % 13 + 1
int SK_GetCardScore(int nCardID, unsigned int dwFlags);  // face 4: 5, faces 9 and 12: 10
int SK_GetCardPRI(int nCardID, int nCurrentRank, unsigned int dwFlags);
int SK_GetIndexPRI(int nIndex, int nCurrentRank, unsigned int dwFlags);

// The same questions answered by the installed functions.
int SK_GetCardIndexEx(int nCardID, unsigned int dwFlags = 0);
int SK_GetCardShapeEx(int nCardID, unsigned int dwFlags = 0);
int SK_GetCardValueEx(int nCardID, unsigned int dwFlags = 0);
int SK_GetCardScoreEx(int nCardID, unsigned int dwFlags = 0);
int SK_GetCardPRIEx(int nCardID, int nCurrentRank, unsigned int dwFlags = 0);
int SK_GetIndexPRIEx(int nIndex, int nCurrentRank, unsigned int dwFlags = 0);

// The default scheme as a set.
SK_CARD_FUNCTIONS SK_DefaultCardFunctions();
// The functions installed now.
SK_CARD_FUNCTIONS SK_GetInstalledCardFunctions();
// Installs all six; a null entry installs the default scheme's function.
void SK_InstallCardFunctions(const SK_CARD_FUNCTIONS& fns);
// A set with every null entry replaced by the default scheme's function.
SK_CARD_FUNCTIONS SK_CompleteCardFunctions(const SK_CARD_FUNCTIONS& fns);

// Keeps the card functions installed when it is made and installs them again
// when it goes: a rule table built for one check inside its scope leaves the
// decoding of the table in use unchanged.
class SK_CardFunctionsScope {
public:
    SK_CardFunctionsScope() : m_saved(SK_GetInstalledCardFunctions()) {}
    ~SK_CardFunctionsScope() { SK_InstallCardFunctions(m_saved); }
    SK_CardFunctionsScope(const SK_CardFunctionsScope&) = delete;
    SK_CardFunctionsScope& operator=(const SK_CardFunctionsScope&) = delete;

private:
    SK_CARD_FUNCTIONS m_saved;
};

// Adds one to counts[face] for each of the first n ids, stopping at the first
// id below 0; answers the number counted. counts must hold SK_FACE_SLOTS
// entries; an id whose face lies outside 0..SK_MAX_FACE is not counted.
int SK_LayCards(const int* ids, int n, int* counts, unsigned int dwFlags = 0);
