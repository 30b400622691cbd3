// QDStdShare - base library tests
// CQDSemaphore: creation rules, try and time-out, first-come order, stress without lost tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "QDSemaphore.h"
#include "support/TimingTestSupport.h"

namespace
{
using qdtest::Clock;
using qdtest::MillisSince;
using qdtest::SleepMs;


// A thread that waits on the semaphore and reports its kernel id first, so the test can see
// when it has gone to sleep in the wait (queued) rather than guess with a delay.
class CWaiter
{
public:
    CWaiter(CQDSemaphore& sem, int ms)
        : m_Thread([this, &sem, ms] {
            m_nTid = static_cast<pid_t>(syscall(SYS_gettid));
            m_nResult = sem.Wait(ms);
        })
    {
    }
    CWaiter(CWaiter&&) = delete;
    ~CWaiter() { Join(); }
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    // Returns once the thread sleeps in a futex call (pthread_cond_wait), i.e. is queued.
    void WaitUntilAsleep() const
    {
        const auto start = Clock::now();
        while (m_nTid == 0 || !InFutexWait(m_nTid))
        {
            ASSERT_LT(MillisSince(start), 5000) << "waiter never went to sleep";
            std::this_thread::yield();
        }
    }
    int Result() const { return m_nResult; }

private:
    static bool InFutexWait(pid_t tid)
    {
        std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
        long number = -1;
        in >> number;
        return in && number == SYS_futex;
    }

    std::atomic<pid_t> m_nTid {0};
    std::atomic<int> m_nResult {-5};
    std::thread m_Thread;
};
} // namespace

struct CreateCase
{
    const char* name;
    int maxCount;
    int initialCount;
    bool created;
};

class SemaphoreCreateTest : public testing::TestWithParam<CreateCase>
{
};

TEST_P(SemaphoreCreateTest, CreateRules)
{
    const CreateCase& c = GetParam();
    CQDSemaphore sem;
    EXPECT_EQ(sem.Create(c.maxCount, c.initialCount), c.created);
    EXPECT_EQ(sem.IsValid(), c.created);
    if (!c.created)
    {
        EXPECT_EQ(sem.Wait(0), -1);
        EXPECT_EQ(sem.Wait(-1), -1);
        EXPECT_EQ(sem.Release(), -1);
    }
    else
    {
        EXPECT_EQ(sem.GetCount(), c.initialCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreCreateTest,
                         testing::Values(CreateCase {"Ordinary", 3, 1, true},
                                         CreateCase {"InitialAboveMaximum", 1, 5, true},
                                         CreateCase {"ZeroMaximum", 0, 0, false},
                                         CreateCase {"NegativeMaximum", -1, 0, false},
                                         CreateCase {"NegativeInitial", 2, -1, false}),
                         [](const testing::TestParamInfo<CreateCase>& info) { return info.param.name; });

TEST(SemaphoreTest, SecondCreateChangesNothing)
{
    CQDSemaphore sem(2, 1);
    ASSERT_TRUE(sem.IsValid());
    EXPECT_FALSE(sem.Create(5, 4));
    EXPECT_EQ(sem.GetCount(), 1);
    EXPECT_EQ(sem.Release(), 0);
    EXPECT_EQ(sem.Release(), -1) << "the first maximum still holds";
}

TEST(SemaphoreTest, ReleaseStopsAtTheMaximum)
{
    CQDSemaphore sem;
    ASSERT_TRUE(sem.Create(1, 0));
    EXPECT_EQ(sem.Release(), 0);
    EXPECT_EQ(sem.Release(), -1);
    EXPECT_EQ(sem.GetCount(), 1);
}

TEST(SemaphoreTest, TryAndBadArguments)
{
    CQDSemaphore sem(2, 1);
    EXPECT_EQ(sem.Wait(0), 0);
    EXPECT_EQ(sem.GetCount(), 0);
    const auto start = Clock::now();
    EXPECT_EQ(sem.Wait(0), 1);
    EXPECT_LT(MillisSince(start), 50);
    EXPECT_EQ(sem.Wait(-2), -1);
    EXPECT_EQ(sem.GetCount(), 0);
}

TEST(SemaphoreTest, TimeoutReturnsOneAndLeavesTheQueue)
{
    CQDSemaphore sem(1, 0);
    const auto start = Clock::now();
    EXPECT_EQ(sem.Wait(100), 1);
    const long elapsed = MillisSince(start);
    EXPECT_GE(elapsed, 95);
    EXPECT_LT(elapsed, 1000);

    // The timed-out caller is no longer queued: a later waiter gets the next token.
    std::atomic<int> result {-5};
    std::thread waiter([&] { result = sem.Wait(-1); });
    SleepMs(30);
    EXPECT_EQ(sem.Release(), 0);
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sem.GetCount(), 0);
}

TEST(SemaphoreTest, TimedWaitTakesATokenReleasedInTime)
{
    CQDSemaphore sem(1, 0);
    std::thread releaser([&] {
        SleepMs(50);
        sem.Release();
    });
    const auto start = Clock::now();
    EXPECT_EQ(sem.Wait(2000), 0);
    EXPECT_LT(MillisSince(start), 1500);
    releaser.join();
    EXPECT_EQ(sem.GetCount(), 0);
}

TEST(SemaphoreTest, FirstWaiterGetsTheToken)
{
    CQDSemaphore sem(5, 0);
    CWaiter first(sem, -1);
    first.WaitUntilAsleep();
    CWaiter second(sem, -1);
    second.WaitUntilAsleep();

    ASSERT_EQ(sem.Release(), 0);
    first.Join();
    EXPECT_EQ(first.Result(), 0);
    SleepMs(50);
    EXPECT_EQ(second.Result(), -5) << "the second waiter must keep waiting";

    ASSERT_EQ(sem.Release(), 0);
    second.Join();
    EXPECT_EQ(second.Result(), 0);
}

// Two releases before the woken head runs: the second in line must not sleep on a free token.
TEST(SemaphoreTest, BackToBackReleasesWakeBothWaiters)
{
    CQDSemaphore sem(5, 0);
    CWaiter first(sem, 2000);
    first.WaitUntilAsleep();
    CWaiter second(sem, 2000);
    second.WaitUntilAsleep();
    sem.Release();
    sem.Release();
    first.Join();
    second.Join();
    EXPECT_EQ(first.Result(), 0);
    EXPECT_EQ(second.Result(), 0);
    EXPECT_EQ(sem.GetCount(), 0);
}

// A timed-out head with a free token behind it must hand over to the next in line.
TEST(SemaphoreTest, QueueMovesOnWhenTheHeadTimesOut)
{
    CQDSemaphore sem(5, 0);
    CWaiter head(sem, 80);
    head.WaitUntilAsleep();
    CWaiter next(sem, 3000);
    next.WaitUntilAsleep();
    head.Join();
    EXPECT_EQ(head.Result(), 1);
    sem.Release();
    next.Join();
    EXPECT_EQ(next.Result(), 0);
}

// Waiters queue one after another. Even rounds release one token at a time and check that the
// waiters are served in the order of queueing; odd rounds release in bursts from several threads
// and check that every waiter is served exactly once. The count never goes below zero.
TEST(SemaphoreTest, StressKeepsFirstComeOrderAndLosesNoToken)
{
    constexpr int kWaiters = 12;
    constexpr int kRounds = 20;
    constexpr int kReleasers = 3;
    CQDSemaphore sem(kWaiters * kRounds, 0);

    std::atomic<bool> negativeSeen {false};

    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<std::unique_ptr<CWaiter>> waiters;
        for (int w = 0; w < kWaiters; ++w)
        {
            // A long limit instead of none: a lost wake-up fails the test instead of hanging it.
            waiters.push_back(std::make_unique<CWaiter>(sem, 10000));
            waiters.back()->WaitUntilAsleep();
        }
        const bool ordered = round % 2 == 0;
        if (ordered)
        {
            // One token at a time: it must go to the oldest waiter still queued.
            auto firstDone = [&](int from) {
                for (int i = from; i < kWaiters; ++i)
                    if (waiters[i]->Result() != -5)
                        return i;
                return -1;
            };
            for (int w = 0; w < kWaiters; ++w)
            {
                ASSERT_EQ(sem.Release(), 0);
                const auto start = Clock::now();
                while (firstDone(w) < 0 && MillisSince(start) < 5000)
                    std::this_thread::yield();
                ASSERT_EQ(firstDone(w), w) << "round " << round << ": token went out of order";
                EXPECT_EQ(waiters[w]->Result(), 0);
            }
        }
        else
        {
            std::vector<std::thread> releasers;
            for (int r = 0; r < kReleasers; ++r)
                releasers.emplace_back([&, r] {
                    for (int i = r; i < kWaiters; i += kReleasers)
                    {
                        EXPECT_EQ(sem.Release(), 0);
                        if (sem.GetCount() < 0)
                            negativeSeen = true;
                    }
                });
            for (auto& t : releasers)
                t.join();
        }
        for (auto& w : waiters)
        {
            w->Join();
            EXPECT_EQ(w->Result(), 0) << "round " << round;
        }
        EXPECT_EQ(sem.GetCount(), 0);
    }
    EXPECT_FALSE(negativeSeen);
}

// Mixed producers and consumers with time-outs: tokens taken plus tokens left equal tokens given.
TEST(SemaphoreTest, StressTokensBalance)
{
    constexpr int kConsumers = 6;
    constexpr int kProducers = 3;
    constexpr int kPerProducer = 400;
    CQDSemaphore sem(kProducers * kPerProducer, 0);
    std::atomic<int> taken {0};
    std::atomic<int> given {0};
    std::atomic<bool> producing {true};

    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            while (producing || sem.GetCount() > 0)
            {
                const int rc = sem.Wait(c % 2 == 0 ? 5 : 0);
                ASSERT_NE(rc, -1);
                if (rc == 0)
                    ++taken;
            }
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i)
                if (sem.Release() == 0)
                    ++given;
        });
    for (auto& t : producers)
        t.join();
    producing = false;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(given, kProducers * kPerProducer);
    EXPECT_EQ(taken + sem.GetCount(), given.load());
    EXPECT_GE(sem.GetCount(), 0);
}
