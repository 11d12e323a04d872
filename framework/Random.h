// Random numbers of the process: the POSIX 48-bit generator (the sequence of
// srand48/lrand48) behind one seam. Every random chair, die, shuffle and pick
// goes through it, so a test or a replay can fix the clock that time-based
// seeds come from, or seed it directly, and reproduce a deal exactly.
#pragma once

#include <functional>

class CRandom {
public:
    // srand48(seed): restarts the sequence from the low 32 bits of seed.
    static void Seed(long seed);
    // lrand48(): the next number of the sequence, 0 .. 2^31 - 1.
    static long Next();
    // Seconds of the clock that time-based seeds use; time(nullptr) unless
    // replaced by SetClock.
    static long Now();
    // Seed(Now() + offset).
    static void SeedWithTime(long offset = 0);
    // Replaces the clock; an empty function restores the system clock.
    static void SetClock(std::function<long()> clock);
};
