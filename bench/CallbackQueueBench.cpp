// bench - benchmarks
// CallbackQueueBench: records through the controller's queue with one producer and one consumer,
// and merging a search reply into a list of 50 devices by one merge condition.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "QDCMApi.h"
#include "QDCallbackInfo.h"
#include "QDMargeConditionList.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetList.h"

namespace
{
// Measures passing records between two threads and merging a reply into a filled list, each on its
// own CQDCMApi. The first benchmark posts from a producer thread and runs the callbacks on its
// own, with g_nDelivered showing when all have arrived. The second merges targets built by Reply,
// which differ only in MACAddress, the path of the merge condition.
std::atomic<long> g_nDelivered{0};
void Count(int, void*, CQDCallbackInfo*) { ++g_nDelivered; }

void BM_PostAndProcess(benchmark::State& state)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    constexpr long kRecords = 100000;
    for (auto _ : state)
    {
        g_nDelivered = 0;
        std::thread producer([&] {
            for (long i = 0; i < kRecords; ++i)
                api.PostCommandCallback(nullptr, nullptr, Count, static_cast<int>(i), nullptr, nullptr);
        });
        // The count ends the loop, not the producer: records can still be queued after the last
        // post returns.
        while (g_nDelivered < kRecords)
            api.ProcessCallback(10);
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    api.Terminate();
}
BENCHMARK(BM_PostAndProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

CQDTarget* Reply(CQDCMApi& api, int device)
{
    CQDTarget* target = api.NewTarget();
    CQDProperty* root = target->GetRootProperty();
    // The number is not padded: device 7 gives 00:1B:A9:00:00:7.
    root->FindProperty("MACAddress", true)->SetString(CQDString(("00:1B:A9:00:00:" + std::to_string(device)).c_str()));
    for (int i = 0; i < 20; ++i)
        root->FindProperty(("QDPC.Field" + std::to_string(i)).c_str(), true)->SetInt(i);
    return target;
}

void BM_MergeTargetInto50(benchmark::State& state)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    api.GetMargeConditionList()->AddNew()->SetPath("MACAddress");
    CQDTargetList* list = api.NewTargetList();
    for (int device = 0; device < 50; ++device)
    {
        CQDTarget* reply = Reply(api, device);
        list->MergeTarget(reply, nullptr);
        reply->Destroy(false);
    }
    // Repeats the address of the last device merged above, so the timed merge meets a device
    // already listed.
    CQDTarget* reply = Reply(api, 49);
    bool merged = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(list->MergeTarget(reply, &merged));
    reply->Destroy(false);
    list->Release();
    api.Terminate();
}
BENCHMARK(BM_MergeTargetInto50);
}  // namespace

BENCHMARK_MAIN();
