/*
 * Helper functions for card games: random draws, option flags, score levels and card arrays. Cards
 * come in two forms: id lists, where -1 marks an empty place, and count arrays indexed by face,
 * whose slot 0 is skipped. The functions keep no state of their own, but the random ones reseed
 * the shared CRandom generator, so a call to one breaks off any sequence another caller is
 * drawing. Answers of 1 and 0 mean yes and no.
 */
#include "framework/Zorb.h"

#include <vector>

#include "framework/Random.h"

namespace {

// Lowest score of each level for a factor of 1. It must stay ascending and as long as
// kLevelBaseScore, because the level found here is the index there.
const int kLevelThreshold[20] = {0,    10,   30,   60,    100,   200,   400,   640,   920,   1240,
                                 2140, 4640, 7390, 10390, 13640, 20640, 35640, 51640, 68640, 86640};
const int kLevelBaseScore[20] = {1, 2, 3, 4, 5, 10, 12, 14, 16, 18, 50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

}  // namespace

// Draws from 0 to n - 1. The generator is reseeded even when n is below 1 and the answer is 0.
int ZorbGetRandomBetween(int n) {
    CRandom::SeedWithTime();
    if (n < 1) {
        return 0;
    }
    return static_cast<int>(CRandom::Next() % n);
}

int ZorbGetRandomBetweenEx(int a, int b) {
    if (b <= a) {
        return a;
    }
    CRandom::SeedWithTime();
    // Both ends can be drawn: 3 and 7 give a span of 5, hence 3 to 7.
    const long span = static_cast<long>(b) - a + 1;
    return static_cast<int>(a + CRandom::Next() % span);
}

int ZorbInitializeDice(int& nDice1, int& nDice2, int nSeedOffset) {
    // The offset separates the seeds of calls made at the same time with different nSeedOffset
    // values.
    CRandom::SeedWithTime(static_cast<long>(nSeedOffset) * 1000);
    nDice1 = static_cast<int>(CRandom::Next() % 6) + 1;
    nDice2 = static_cast<int>(CRandom::Next() % 6) + 1;
    return 1;
}

int ZorbTellAllBreak(const int* words, int n) {
    for (int i = 0; i < n; ++i) {
        if (words[i] == 0) {
            return 0;
        }
    }
    return 1;
}

int ZorbGetStartCount(const int* words, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (words[i] & 2) {
            ++count;
        }
    }
    return count;
}

// Every word must carry all the bits of the mask: with mask 6, a word of 2 fails. An empty array
// answers 1, whereas ZorbGetOptionOneTrue answers 0 for it.
int ZorbGetOptionAllTrue(const int* words, int n, unsigned int mask) {
    for (int i = 0; i < n; ++i) {
        if ((static_cast<unsigned int>(words[i]) & mask) != mask) {
            return 0;
        }
    }
    return 1;
}

int ZorbGetOptionOneTrue(const int* words, int n, unsigned int mask) {
    for (int i = 0; i < n; ++i) {
        if ((static_cast<unsigned int>(words[i]) & mask) == mask) {
            return 1;
        }
    }
    return 0;
}

int ZorbGetTableEqual(const int* words, int n) { return ZorbGetOptionAllTrue(words, n, 2); }

int ZorbGetNeedDeposit(const int* words, int n) { return ZorbGetOptionAllTrue(words, n, 4); }

int ZorbGetForbidDesert(const int* words, int n) { return ZorbGetOptionAllTrue(words, n, 0x4000); }

int ZorbCalcLevelOnScore(int nScore, int nFactor) {
    if (nScore <= 0) {
        return 0;
    }
    // Searching from the top makes the first threshold reached the highest. A score of 5000 with
    // factor 10 misses 6400 but reaches 4000, so the level is 6. The product is formed in 64 bits
    // because a large factor would overflow an int.
    for (int i = 19; i >= 0; --i) {
        if (static_cast<long long>(nScore) >= static_cast<long long>(nFactor) * kLevelThreshold[i]) {
            return i;
        }
    }
    return 0;
}

// The poorest player sets the base score: 700, 250 and 90 with factor 1 give a lowest of 90, level
// 3 and base score 4. The second argument is ignored.
int ZorbCalcBaseScore(const int* scores, int, int n, int nFactor) {
    if (n < 1) {
        return kLevelBaseScore[0];
    }
    int lowest = scores[0];
    for (int i = 1; i < n; ++i) {
        if (scores[i] < lowest) {
            lowest = scores[i];
        }
    }
    return kLevelBaseScore[ZorbCalcLevelOnScore(lowest, nFactor)];
}

void ZorbInitChairCards(int* ids, int n) {
    for (int i = 0; i < n; ++i) {
        ids[i] = -1;
    }
}

void ZorbInitBottomCards(int* ids, int n) { ZorbInitChairCards(ids, n); }

int ZorbGetCountOfCards(const int* ids, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (ids[i] >= 0) {
            ++count;
        }
    }
    return count;
}

int ZorbGetFirstCardID(const int* ids, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] != -1) {
            return ids[i];
        }
    }
    return -1;
}

// Empty places may repeat; only real ids are compared.
int ZorbCardDistinct(const int* ids, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] == -1) {
            continue;
        }
        for (int j = i + 1; j < n; ++j) {
            if (ids[j] == ids[i]) {
                return 0;
            }
        }
    }
    return 1;
}

// A negative id is refused at once, otherwise -1 would match an empty place.
int ZorbHaveCard(const int* ids, int n, int id) {
    if (id < 0) {
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (ids[i] == id) {
            return 1;
        }
    }
    return 0;
}

int ZorbHaveCardsIn(const int* a, int n, const int* b, int m) {
    for (int i = 0; i < m; ++i) {
        if (b[i] != -1 && !ZorbHaveCard(a, n, b[i])) {
            return 0;
        }
    }
    return 1;
}

// Order and the position of empty places don't matter, but the array lengths must agree: {5, -1,
// 7} equals {7, 5, -1}. Repeats are not counted, so the ids in each list are expected to be
// distinct.
int ZorbSameCards(const int* a, int n, const int* b, int m) {
    return n == m && ZorbHaveCardsIn(a, n, b, m) && ZorbHaveCardsIn(b, m, a, n);
}

int ZorbJoinCard(int* ids, int n, int id) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] == -1) {
            ids[i] = id;
            return 1;
        }
    }
    return 0;
}

// 0 can mean "none" because slot 0 is never a face here.
int ZorbGetFirstCardIndex(const int* counts, int n) {
    for (int i = 1; i < n; ++i) {
        if (counts[i] != 0) {
            return i;
        }
    }
    return 0;
}

int ZorbCardRemains(const int* counts, int n) {
    int sum = 0;
    for (int i = 1; i < n; ++i) {
        sum += counts[i];
    }
    return sum;
}

int ZorbContainCards(const int* a, const int* b, int n) {
    for (int i = 1; i < n; ++i) {
        if (b[i] != 0 && a[i] < b[i]) {
            return 0;
        }
    }
    return 1;
}

int ZorbRemoveCards(int* a, const int* b, int n) {
    for (int i = 1; i < n; ++i) {
        if (a[i] < b[i]) {
            return 0;
        }
        a[i] -= b[i];
    }
    return 1;
}

int ZorbJoinCards(int* a, const int* b, int n) {
    for (int i = 1; i < n; ++i) {
        a[i] += b[i];
    }
    return 1;
}

// n limits the faces, not the cards: with n 2 and k 3, counts {0, 3, 0, 3, 3} give up faces 1 and
// 3, six cards, and the answer is 2. Each occupied face is expected to hold at least k.
int ZorbMoveCards(int* from, int* to, int n, int k, int size) {
    int moved = 0;
    for (int i = 1; i < size && moved < n; ++i) {
        if (from[i] != 0) {
            from[i] -= k;
            to[i] += k;
            ++moved;
        }
    }
    return moved;
}

// Sorts ascending in place.
void ReversalLessEx(int* array, int n) {
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (array[j] < array[i]) {
                const int t = array[i];
                array[i] = array[j];
                array[j] = t;
            }
        }
    }
}

void SvrZorbRandomSort(int* cards, int n, long seed) {
    if (n < 1) {
        return;
    }
    // Seeding here makes the shuffle repeatable: the same seed, n and starting order give the same
    // result. Changing the number or order of the draws would change it.
    CRandom::Seed(seed);
    std::vector<long> keys(static_cast<size_t>(n));
    // A range far wider than n keeps equal keys rare; 54 cards draw from 0 to 53999.
    const long range = static_cast<long>(n) * 1000;
    for (int i = 0; i < n; ++i) {
        keys[i] = CRandom::Next() % range;
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Sorting the keys in descending order carries the cards along, which shuffles them.
            // Equal keys are not exchanged.
            if (keys[i] < keys[j]) {
                const long k = keys[i];
                keys[i] = keys[j];
                keys[j] = k;
                const int c = cards[i];
                cards[i] = cards[j];
                cards[j] = c;
            }
        }
    }
}
