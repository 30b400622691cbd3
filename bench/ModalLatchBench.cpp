// bench - benchmarks
// ModalLatchBench: the window side's modal hand-off: a requester arms the latch, hands its request
// to another thread (the main thread in the application) and waits; that thread ends the wait. One
// iteration is 100,000 such cycles. Beside it, the same two-thread round trip over two plain
// mailboxes (mutex and condition variable), which is the least a hand-off between two threads costs.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "QDModalLatch.h"

namespace
{

constexpr int kCycles = 100000;
// Ends the serving thread.
constexpr int kStop = -1;

// A queue of numbers between two threads.
class CMailbox
{
public:
    void Post(int nValue)
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Values.push_back(nValue);
        }
        m_Posted.notify_one();
    }
    int Take()
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        m_Posted.wait(hold, [this] { return !m_Values.empty(); });
        const int nValue = m_Values.front();
        m_Values.pop_front();
        return nValue;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Posted;
    std::deque<int> m_Values;
};

// The requester arms, posts the request and waits in the latch; the other thread takes each request
// and ends the wait with it.
void BM_ModalLatchHandOff(benchmark::State& state)
{
    CQDModalLatch latch;
    CMailbox requests;
    std::thread server([&] {
        for (int nRequest = requests.Take(); nRequest != kStop; nRequest = requests.Take())
            latch.End(nRequest);
    });
    long nWrong = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCycles; ++i)
        {
            latch.Arm();
            requests.Post(i);
            if (latch.Wait() != i)
                ++nWrong;
        }
    }
    requests.Post(kStop);
    server.join();
    if (nWrong != 0)
        state.SkipWithError("a wait returned another request's result");
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_ModalLatchHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same round trip with a mailbox for the answer in place of the latch.
void BM_MailboxRoundTrip(benchmark::State& state)
{
    CMailbox requests;
    CMailbox answers;
    std::thread server([&] {
        for (int nRequest = requests.Take(); nRequest != kStop; nRequest = requests.Take())
            answers.Post(nRequest);
    });
    long nWrong = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCycles; ++i)
        {
            requests.Post(i);
            if (answers.Take() != i)
                ++nWrong;
        }
    }
    requests.Post(kStop);
    server.join();
    if (nWrong != 0)
        state.SkipWithError("an answer of another request");
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_MailboxRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
