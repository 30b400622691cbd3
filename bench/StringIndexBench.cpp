// Benchmarks of TQDStringIndex lookups over N names ("Item0", "Item1", ...), in lookups per second:
//   BM_FindInOrder     every name in the order it was added (as a layout refers to its items);
//   BM_FindShuffled    every name in a fixed random order;
//   BM_FindAbsent      names that are not held (as the check before an add).
// Between two runs (untimed) a buffer of other memory is written, so that each run starts with the
// index out of the caches, as the other work of a dialog build leaves it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TQDStringIndex.h"

namespace
{
std::vector<std::string> Names(size_t nCount, const char* szPrefix)
{
    std::vector<std::string> names;
    names.reserve(nCount);
    for (size_t i = 0; i < nCount; ++i)
        names.push_back(szPrefix + std::to_string(i));
    return names;
}

void RunLookups(benchmark::State& state, const std::vector<std::string>& lookups, const TQDStringIndex<int>& index)
{
    std::vector<char> other(4 << 20, 1);
    for (auto _ : state)
    {
        for (const std::string& name : lookups)
            benchmark::DoNotOptimize(index.Find(name));
        state.PauseTiming();
        for (size_t i = 0; i < other.size(); i += 64)
            other[i] = static_cast<char>(other[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups.size()));
}

TQDStringIndex<int> MakeIndex(const std::vector<std::string>& names)
{
    TQDStringIndex<int> index;
    index.Reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        *index.Insert(names[i]).first = static_cast<int>(i);
    return index;
}

void BM_FindInOrder(benchmark::State& state)
{
    const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)), "Item");
    RunLookups(state, names, MakeIndex(names));
}
BENCHMARK(BM_FindInOrder)->Arg(2000)->Arg(100000);

void BM_FindShuffled(benchmark::State& state)
{
    const std::vector<std::string> names = Names(static_cast<size_t>(state.range(0)), "Item");
    std::vector<std::string> lookups = names;
    std::shuffle(lookups.begin(), lookups.end(), std::mt19937(7));
    RunLookups(state, lookups, MakeIndex(names));
}
BENCHMARK(BM_FindShuffled)->Arg(2000)->Arg(100000);

void BM_FindAbsent(benchmark::State& state)
{
    const size_t nCount = static_cast<size_t>(state.range(0));
    RunLookups(state, Names(nCount, "Other"), MakeIndex(Names(nCount, "Item")));
}
BENCHMARK(BM_FindAbsent)->Arg(2000)->Arg(100000);
} // namespace

BENCHMARK_MAIN();
