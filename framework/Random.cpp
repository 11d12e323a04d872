#include "framework/Random.h"

#include <stdlib.h>
#include <time.h>

namespace {

// Our own copy of the generator state, stepped by nrand48 with the standard
// multiplier and addend, so that nothing else in the process that calls
// srand48 disturbs the sequence. The start value is the one lrand48 uses
// before any srand48.
unsigned short g_state[3] = {0x330E, 0xABCD, 0x1234};

std::function<long()>& injectedClock() {
    static std::function<long()> c;
    return c;
}

}  // namespace

void CRandom::Seed(long seed) {
    // srand48: high 32 bits of the state from the seed, low 16 bits 0x330E.
    const unsigned long s = static_cast<unsigned long>(seed) & 0xFFFFFFFFUL;
    g_state[0] = 0x330E;
    g_state[1] = static_cast<unsigned short>(s & 0xFFFF);
    g_state[2] = static_cast<unsigned short>((s >> 16) & 0xFFFF);
}

long CRandom::Next() { return nrand48(g_state); }

long CRandom::Now() {
    if (injectedClock()) {
        return injectedClock()();
    }
    return static_cast<long>(time(nullptr));
}

void CRandom::SeedWithTime(long offset) { Seed(Now() + offset); }

void CRandom::SetClock(std::function<long()> c) { injectedClock() = std::move(c); }
