// bench - benchmarks
// CallbackRoadBench: requests from four producers over the whole callback road of a started
// configuration manager (CM API queue, manager thread, the manager's queue, one dispatch thread
// per callback as the window side runs them), and the wake-ups of an idle manager thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QDCMWrapper.h"
#include "QDConfigOptions.h"
#include "RecordingWindow.h"
#include "TestCfgManager.h"
#include "TestPlatform.h"

namespace
{
// Counts the manager thread's passes.
class CCountingWrapper : public CQDCMWrapper
{
public:
    void ProcessCallback(int waitMs) override
    {
        ++m_nPasses;
        CQDCMWrapper::ProcessCallback(waitMs);
    }
    std::atomic<long> m_nPasses{0};
};

// Counts the requests that reached DispatchRequest.
class CCountingManager : public CTestCfgManager
{
public:
    using CTestCfgManager::CTestCfgManager;
    void DispatchRequest(int) override { ++m_nRequests; }
    std::atomic<long> m_nRequests{0};
};

// A manager started over the built resources, with its settings in a private folder.
struct SStartedManager
{
    SStartedManager()
    {
        char pattern[] = "/tmp/qdbench-XXXXXX";
        m_strHome = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", m_strHome.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_strHome.c_str(), 1);
        m_Manager.SetMainWindow(&m_Window);
        m_Window.SetManager(&m_Manager);
        const std::string root = std::string(QD_BENCH_BINARY_DIR) + "/Resources/Settings";
        m_Manager.Initialize(root.c_str(), &m_Wrapper, &m_Options, &m_Platform, &m_Window, nullptr);
        m_Manager.StartThread();
    }
    ~SStartedManager()
    {
        m_Manager.Terminate();
        m_Window.JoinCallbackThreads();
        std::system(("rm -rf '" + m_strHome + "'").c_str());
    }

    std::string m_strHome;
    CTestPlatform m_Platform;
    CRecordingWindow m_Window;
    CQDConfigOptions m_Options;
    CCountingWrapper m_Wrapper;
    CCountingManager m_Manager{"/dev/null"};
};

void BM_CallbackRoadFourProducers(benchmark::State& state)
{
    SStartedManager started;
    constexpr int kProducers = 4;
    const long perProducer = state.range(0) / kProducers;
    for (auto _ : state)
    {
        const long target = started.m_Manager.m_nRequests + perProducer * kProducers;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&] {
                for (long i = 0; i < perProducer; ++i)
                    started.m_Manager.PostRequest(static_cast<int>(i), &CQDCfgManagerBase::RequestDispatcher,
                                                  &started.m_Manager);
            });
        for (std::thread& producer : producers)
            producer.join();
        while (started.m_Manager.m_nRequests < target)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        started.m_Window.ClearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * perProducer * kProducers);
}
BENCHMARK(BM_CallbackRoadFourProducers)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleManagerThreadWakeups(benchmark::State& state)
{
    SStartedManager started;
    for (auto _ : state)
    {
        const long before = started.m_Wrapper.m_nPasses;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["wakeups_per_s"] = static_cast<double>(started.m_Wrapper.m_nPasses - before);
    }
}
BENCHMARK(BM_IdleManagerThreadWakeups)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
