// QDStdShare - base library
// QDRandom: CQDRandom, pseudo-random numbers from the libc generator.
#pragma once

// CQDRandom: static operations only. Not for keys or anything secret.
class CQDRandom
{
public:
    virtual ~CQDRandom();

    // Seeds the generator and marks it seeded.
    static void SetSeed(int seed);
    // The next value (0 to RAND_MAX); the first call on an unseeded generator seeds it with the time.
    static int GetRandom();
    // SetSeed(seed), then GetRandom().
    static int GetRandom(int seed);
};
