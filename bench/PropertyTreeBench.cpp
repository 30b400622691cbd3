// bench - benchmarks
// PropertyTreeBench: path look-ups in a large property tree, merging a search reply, and the memory
// that one leaf node costs (counted by a replaced global allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "QDCMApi.h"
#include "QDCompiler.h"
#include "QDProperty.h"

namespace
{
std::atomic<long long> g_nAllocatedBytes{0};
}  // namespace

// The replacements stay out of line: where g++ sees into them, a pointer from malloc released
// by operator delete (or one from operator new released by free) looks mismatched to it.
QD_NOINLINE void* operator new(std::size_t size)
{
    g_nAllocatedBytes += static_cast<long long>(size);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
QD_NOINLINE void operator delete(void* p) noexcept { std::free(p); }
QD_NOINLINE void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
// Four levels of ten: 11,110 nodes, 10,000 of them leaves.
CQDProperty* BuildWideTree(CQDCMApi& api)
{
    CQDProperty* root = api.GetController()->CreateRootProperty();
    for (int g = 0; g < 10; ++g)
        for (int s = 0; s < 10; ++s)
            for (int t = 0; t < 10; ++t)
                for (int l = 0; l < 10; ++l)
                {
                    const std::string path = "G" + std::to_string(g) + ".S" + std::to_string(s) + ".T" +
                                             std::to_string(t) + ".L" + std::to_string(l);
                    root->FindProperty(path.c_str(), true)->SetInt(l);
                }
    return root;
}

void BM_FindProperty4Segments(benchmark::State& state)
{
    CQDCMApi api;
    CQDProperty* root = BuildWideTree(api);
    for (auto _ : state)
        benchmark::DoNotOptimize(root->FindProperty("G3.S4.T5.L6", false));
    root->Release();
}
BENCHMARK(BM_FindProperty4Segments);

// A reply of 200 nodes ("MIB" with 199 values) merged into the tree of a device already known.
void BM_MergeReply200(benchmark::State& state)
{
    CQDCMApi api;
    CQDProperty* reply = api.GetController()->CreateRootProperty();
    for (int i = 0; i < 199; ++i)
        reply->FindProperty(("MIB.value" + std::to_string(i)).c_str(), true)->SetString("text value");
    CQDProperty* device = api.GetController()->CreateRootProperty();
    device->MergeFrom(*reply);
    for (auto _ : state)
        device->MergeFrom(*reply);
    device->Release();
    reply->Release();
}
BENCHMARK(BM_MergeReply200);

void BM_BytesPerLeaf(benchmark::State& state)
{
    CQDCMApi api;
    constexpr int kLeaves = 10000;
    for (auto _ : state)
    {
        CQDProperty* root = api.GetController()->CreateRootProperty();
        CQDProperty* parent = root->AddChild("MIB");
        const long long before = g_nAllocatedBytes;
        for (int i = 0; i < kLeaves; ++i)
            parent->AddChild(("prtValue" + std::to_string(i)).c_str())->SetInt(i);
        state.counters["bytes_per_leaf"] =
            static_cast<double>(g_nAllocatedBytes - before) / static_cast<double>(kLeaves);
        root->Release();
    }
}
BENCHMARK(BM_BytesPerLeaf)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
