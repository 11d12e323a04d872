// Small helpers of the card tables: random numbers, dice, option bits of the
// chairs, level and base-score tables, and operations on card-id lists and on
// count arrays indexed by face (entry 0 unused, faces from index 1).
#pragma once

// Random numbers; each call reseeds the generator from the clock (CRandom),
// so calls within one second give the same number.
int ZorbGetRandomBetween(int n);                                    // 0..n-1; 0 when n < 1
int ZorbGetRandomBetweenEx(int a, int b);                           // a..b; a when b <= a
int ZorbInitializeDice(int& nDice1, int& nDice2, int nSeedOffset);  // two dice 1..6; 1

// Per-chair option words.
int ZorbTellAllBreak(const int* words, int n);   // every word nonzero
int ZorbGetStartCount(const int* words, int n);  // words with bit value 2
int ZorbGetOptionAllTrue(const int* words, int n, unsigned int mask);
int ZorbGetOptionOneTrue(const int* words, int n, unsigned int mask);
int ZorbGetTableEqual(const int* words, int n);    // all hold 2
int ZorbGetNeedDeposit(const int* words, int n);   // all hold 4
int ZorbGetForbidDesert(const int* words, int n);  // all hold 0x4000

// Levels 0..19 by score, and the base score of a level.
int ZorbCalcLevelOnScore(int nScore, int nFactor);
int ZorbCalcBaseScore(const int* scores, int nIgnored, int n, int nFactor);

// Card-id lists (-1: no card).
void ZorbInitChairCards(int* ids, int n);
void ZorbInitBottomCards(int* ids, int n);
int ZorbGetCountOfCards(const int* ids, int n);
int ZorbGetFirstCardID(const int* ids, int n);
int ZorbCardDistinct(const int* ids, int n);
int ZorbHaveCard(const int* ids, int n, int id);
int ZorbHaveCardsIn(const int* a, int n, const int* b, int m);
int ZorbSameCards(const int* a, int n, const int* b, int m);
int ZorbJoinCard(int* ids, int n, int id);

// Count arrays of n entries (faces 1..n-1).
int ZorbGetFirstCardIndex(const int* counts, int n);
int ZorbCardRemains(const int* counts, int n);
int ZorbContainCards(const int* a, const int* b, int n);
int ZorbRemoveCards(int* a, const int* b, int n);
int ZorbJoinCards(int* a, const int* b, int n);
int ZorbMoveCards(int* from, int* to, int n, int k, int size);

// Ascending sort by exchanging out-of-order pairs.
void ReversalLessEx(int* array, int n);

// Shuffle: srand48(seed), one key lrand48() % (n * 1000) per card in order,
// then an exchange sort into descending key order (equal keys never swap).
void SvrZorbRandomSort(int* cards, int n, long seed);
