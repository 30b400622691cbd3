// QDStdShare - base library
// QDRandom: CQDRandom over srand and rand.
#include "QDRandom.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace
{
// Wraps the process-wide srand and rand behind one flag, so that GetRandom seeds from the clock
// only when neither SetSeed nor an earlier call has done so.
std::atomic<bool> g_bRandomSeeded{false};
}

CQDRandom::~CQDRandom() = default;

void CQDRandom::SetSeed(int seed)
{
    std::srand(static_cast<unsigned>(seed));
    g_bRandomSeeded = true;
}

int CQDRandom::GetRandom()
{
    if (!g_bRandomSeeded.exchange(true))
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand();
}

int CQDRandom::GetRandom(int seed)
{
    SetSeed(seed);
    return GetRandom();
}
