// bench - benchmarks
// CallbackRoadBench: requests from four producers over the whole callback road of a started
// configuration manager (CM API queue, manager thread, the manager's queue, one dispatch thread
// per callback as the window side runs them), and the wake-ups of an idle manager thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// The window side as the shell runs it: every notice dispatches one callback on a new thread
// (detached: Terminate waits for the dispatches still running).
class CThreadPerCallbackWindow : public CRecordingWindow
{
public:
    explicit CThreadPerCallbackWindow(CQDCfgManagerBase& manager) : m_Manager(manager) {}
    void PostCallback() override
    {
        CQDCfgManagerBase* pManager = &m_Manager;
        std::thread([pManager] { pManager->DispatchCallback(); }).detach();
    }

private:
    CQDCfgManagerBase& m_Manager;
};

// The window side with a fixed set of dispatch threads, one notice each: the manager's own
// share of the road without the cost of starting threads.
class CPooledWindow : public CRecordingWindow
{
public:
    CPooledWindow(CQDCfgManagerBase& manager, int nThreads) : m_Manager(manager)
    {
        for (int i = 0; i < nThreads; ++i)
            m_Threads.emplace_back([this] { Work(); });
    }
    ~CPooledWindow() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    void PostCallback() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_nNotices;
        }
        m_Wake.notify_one();
    }

private:
    void Work()
    {
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_bStop || m_nNotices > 0; });
                if (m_nNotices == 0)
                    return;
                --m_nNotices;
            }
            m_Manager.DispatchCallback();
        }
    }

    CQDCfgManagerBase& m_Manager;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    long m_nNotices = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_Threads;
};

// Counts the requests that reached DispatchRequest.
class CCountingManager : public CTestCfgManager
{
public:
    using CTestCfgManager::CTestCfgManager;
    void DispatchRequest(int) override { ++m_nRequests; }
    std::atomic<long> m_nRequests{0};
};

// A manager started over the built resources, with its settings in a private folder; the
// window dispatches on a new thread per callback, or on nPooled threads.
struct SStartedManager
{
    explicit SStartedManager(int nPooled = 0)
    {
        if (nPooled > 0)
            m_pWindow = std::make_unique<CPooledWindow>(m_Manager, nPooled);
        else
            m_pWindow = std::make_unique<CThreadPerCallbackWindow>(m_Manager);
        char pattern[] = "/tmp/qdbench-XXXXXX";
        m_strHome = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", m_strHome.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_strHome.c_str(), 1);
        const std::string root = std::string(QD_BENCH_BINARY_DIR) + "/Resources/Settings";
        m_Manager.Initialize(root.c_str(), &m_Wrapper, &m_Options, &m_Platform, m_pWindow.get(), nullptr);
        m_Manager.StartThread();
    }
    ~SStartedManager()
    {
        m_Manager.Terminate();
        m_pWindow.reset();
        std::system(("rm -rf '" + m_strHome + "'").c_str());
    }

    std::string m_strHome;
    CTestPlatform m_Platform;
    CQDConfigOptions m_Options;
    CCountingWrapper m_Wrapper;
    CCountingManager m_Manager{"/dev/null"};
    std::unique_ptr<CRecordingWindow> m_pWindow;
};

// Arguments: callbacks per iteration, dispatch threads of the window (0: one new thread each).
void BM_CallbackRoadFourProducers(benchmark::State& state)
{
    SStartedManager started(static_cast<int>(state.range(1)));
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
    }
    state.SetItemsProcessed(state.iterations() * perProducer * kProducers);
}
BENCHMARK(BM_CallbackRoadFourProducers)
    ->Args({20000, 0})
    ->Args({20000, 4})
    ->ArgNames({"callbacks", "pooled"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
