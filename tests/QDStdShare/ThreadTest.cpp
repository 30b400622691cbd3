// QDStdShare - base library tests
// CQDThread and CQDThreadController: states, stop, restart, self-stop, exceptions, Sleep.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "QDException.h"
#include "QDThread.h"
#include "support/TimingTestSupport.h"

namespace
{
using qdtest::Clock;
using qdtest::MillisSince;
using qdtest::WaitFor;


// What the body does once it runs.
enum class EBody
{
    PollStop,    // loop until IsStop
    ReturnAtOnce,
    StopSelf,    // call Stop on its own object, then go on a little
    ThrowFamily, // throw an EQDException
    ThrowOther,  // throw an int
};

// Runs the body picked by EBody and leaves its observations in public atomics, which the test
// thread polls while the body is still running.
class CTestThread : public CQDThread
{
public:
    explicit CTestThread(EBody eBody)
        : m_eBody(eBody)
    {
    }
    // Stops here and not only in the base destructor: by then the members below would be gone
    // while Run might still use them.
    ~CTestThread() override { Stop(); }

    void Run(void* pData) override
    {
        // The data pointer and the run count are stored before m_bStarted, so a test that has seen
        // the flag can read both. The flag stays set after the first run; later runs are told
        // apart by m_nRuns.
        m_pSeenData = pData;
        ++m_nRuns;
        m_bStarted = true;
        switch (m_eBody)
        {
        case EBody::PollStop:
            while (!IsStop())
                Sleep(1);
            break;
        case EBody::ReturnAtOnce:
            break;
        case EBody::StopSelf:
            Stop();
            m_bStopReturned = true;
            // Read on the running thread straight after its own Stop, so it shows that Stop did
            // the detaching and not the thread's end.
            m_bDetachedAfterSelfStop = IsDetached();
            m_bStopSeenAfterSelfStop = IsStop();
            // Keeps the body alive for a while after Stop, so that m_bFinished proves a
            // self-stopped body still runs to its end.
            Sleep(20);
            break;
        case EBody::ThrowFamily:
            // Both throwing cases leave Run here, so neither needs a break and neither gets to
            // m_bFinished.
            QD_THROW(EQDInvalidParamException, "QDTest", "ThreadTest");
        case EBody::ThrowOther:
            throw 42;
        }
        m_bFinished = true;
    }

    // Not atomic. Run reads it once, at the switch, so change it only when the body of the last
    // run has finished and before the next Start.
    EBody m_eBody;
    std::atomic<void*> m_pSeenData {nullptr};
    std::atomic<int> m_nRuns {0};
    std::atomic<bool> m_bStarted {false};
    std::atomic<bool> m_bFinished {false};
    std::atomic<bool> m_bStopReturned {false};
    std::atomic<bool> m_bStopSeenAfterSelfStop {false};
    std::atomic<bool> m_bDetachedAfterSelfStop {false};

private:
    // Whether the calling thread is detached, so its resources go when it ends.
    static bool IsDetached()
    {
        pthread_attr_t attr;
        // Starts as joinable, so a failed attribute query counts as "not detached" and fails the
        // self-stop test instead of passing it.
        int state = PTHREAD_CREATE_JOINABLE;
        if (pthread_getattr_np(pthread_self(), &attr) == 0)
        {
            pthread_attr_getdetachstate(&attr, &state);
            // pthread_getattr_np initialises attr and may allocate for it, so it is destroyed once
            // the state is read.
            pthread_attr_destroy(&attr);
        }
        return state == PTHREAD_CREATE_DETACHED;
    }
};

// A controller whose thread cannot be created, as when the system is out of threads.
class CFailingController : public CQDThreadController
{
protected:
    // Returns an error number the way pthread_create does and leaves the thread id unwritten.
    int CreateNativeThread(pthread_t*) override { return EAGAIN; }
};

// Start fails as long as m_bFail is set. The flag is read whenever a controller is created, so one
// object can go through a failed start and then a good one.
class CFailingThread : public CTestThread
{
public:
    CFailingThread()
        : CTestThread(EBody::ReturnAtOnce)
    {
    }
    CQDThreadController* CreateController() override
    {
        return m_bFail ? new CFailingController : CQDThread::CreateController();
    }
    bool m_bFail = true;
};

// Only the addresses matter. Two separate objects let a test see which Start call handed its data
// to the body.
int g_nMarker = 0;
int g_nOtherMarker = 0;
} // namespace

TEST(ThreadTest, NeverStartedIsStoppedAndNotRunning)
{
    CTestThread thread(EBody::PollStop);
    EXPECT_TRUE(thread.IsStop());
    EXPECT_FALSE(thread.IsRunning());
    // Clearing the flag has no effect before the first Start: IsStop stays true. The two Stop
    // calls that follow must return although there is no thread to wait for.
    thread.SetStop(false);
    EXPECT_TRUE(thread.IsStop());
    thread.Stop();
    thread.Stop();
}

TEST(ThreadTest, StartRunsBodyWithDataAndStopWaitsForIt)
{
    CTestThread thread(EBody::PollStop);
    thread.Start(&g_nMarker);
    ASSERT_TRUE(WaitFor([&] { return thread.m_bStarted.load(); }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStop());
    EXPECT_EQ(thread.m_pSeenData.load(), &g_nMarker);

    thread.Stop();
    // Checked without a wait, so it holds only if Stop blocked until Run had reached its last
    // statement.
    EXPECT_TRUE(thread.m_bFinished) << "Stop returned before the body ended";
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsStop());
}

TEST(ThreadTest, SetStopEndsAPollingBody)
{
    CTestThread thread(EBody::PollStop);
    thread.Start(nullptr);
    ASSERT_TRUE(WaitFor([&] { return thread.m_bStarted.load(); }));
    thread.SetStop(true);
    // SetStop is not expected to wait for the body as Stop does, so the end has to be polled for.
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.m_bFinished);
    EXPECT_TRUE(thread.IsStop());
}

TEST(ThreadTest, StartWhileRunningStartsNothing)
{
    CTestThread thread(EBody::PollStop);
    thread.Start(&g_nMarker);
    ASSERT_TRUE(WaitFor([&] { return thread.m_bStarted.load(); }));
    thread.Start(&g_nOtherMarker);
    // Gives a second body, had one been started, time to raise m_nRuns or overwrite the data
    // pointer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.m_nRuns, 1);
    EXPECT_EQ(thread.m_pSeenData.load(), &g_nMarker);
    thread.Stop();
}

TEST(ThreadTest, RestartAfterBodyEndedByItself)
{
    CTestThread thread(EBody::ReturnAtOnce);
    for (int i = 1; i <= 3; ++i)
    {
        thread.Start(&g_nMarker);
        // Both conditions are needed: the count is reached while the body is still on its way out,
        // and a Start at that moment would start nothing.
        ASSERT_TRUE(WaitFor([&] { return thread.m_nRuns == i && !thread.IsRunning(); }));
        EXPECT_FALSE(thread.IsStop()) << "ended by itself keeps the stop flag clear";
    }
    thread.Stop();
    EXPECT_TRUE(thread.IsStop());
}

TEST(ThreadTest, StopFromOwnBodyReturnsWithoutWaiting)
{
    CTestThread thread(EBody::StopSelf);
    thread.Start(nullptr);
    ASSERT_TRUE(WaitFor([&] { return thread.m_bFinished.load(); }));
    EXPECT_TRUE(thread.m_bStopReturned);
    EXPECT_TRUE(thread.m_bStopSeenAfterSelfStop);
    EXPECT_TRUE(thread.m_bDetachedAfterSelfStop) << "a self-stopped thread is never joined";
    // Also checked without a wait. The native thread may still be winding up, so the object must
    // have let go of it at its own Stop.
    EXPECT_FALSE(thread.IsRunning());
    // The detached thread cleans up after itself; a new start works at once.
    thread.m_eBody = EBody::ReturnAtOnce;
    thread.Start(nullptr);
    ASSERT_TRUE(WaitFor([&] { return thread.m_nRuns == 2; }));
    thread.Stop();
}

struct ThrowCase
{
    const char* name;
    EBody eBody;
};

class ThreadThrowTest : public testing::TestWithParam<ThrowCase>
{
};

// The exception is released inside the thread (ASan reports a leak otherwise) and the thread
// lets go of its controller as usual.
TEST_P(ThreadThrowTest, ExceptionEndsTheThreadQuietly)
{
    CTestThread thread(GetParam().eBody);
    thread.Start(nullptr);
    // m_bStarted shows that the body got as far as its switch; the second half then waits for the
    // exception to end the thread.
    ASSERT_TRUE(WaitFor([&] { return thread.m_bStarted && !thread.IsRunning(); }));
    EXPECT_FALSE(thread.m_bFinished);
    thread.Stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadThrowTest,
                         testing::Values(ThrowCase {"FamilyException", EBody::ThrowFamily},
                                         ThrowCase {"ForeignException", EBody::ThrowOther}),
                         [](const testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST(ThreadTest, StartFailureLeavesCleanableState)
{
    CFailingThread thread;
    try
    {
        thread.Start(nullptr);
        FAIL() << "no exception";
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        EXPECT_NE(dynamic_cast<EQDStartThreadException*>(pEx), nullptr);
        EXPECT_STREQ(pEx->GetFile().GetBuffer(), "QDThreadController");
    }
    EXPECT_FALSE(thread.IsRunning());
    // So a failed Start does not put the object back into its never-started state, in which IsStop
    // is true.
    EXPECT_FALSE(thread.IsStop()) << "start failed: the stop flag was never raised";
    // A later Start releases the failed controller (ASan would report it otherwise).
    thread.m_bFail = false;
    thread.Start(nullptr);
    // The count is 1 and not 2, because the failed start never reached Run.
    ASSERT_TRUE(WaitFor([&] { return thread.m_nRuns == 1; }));
    thread.Stop();
    EXPECT_TRUE(thread.IsStop());
}

// Uses CQDThread itself, since the Stop in CTestThread's destructor would hide what the base
// destructor does on its own.
TEST(ThreadTest, DestroyingAnEndedThreadReleasesIt)
{
    // No explicit Stop: the destructor releases the controller and joins (ASan checks the leak).
    auto* pThread = new CQDThread;
    pThread->Start(nullptr);
    ASSERT_TRUE(WaitFor([&] { return !pThread->IsRunning(); }));
    delete pThread;
}

// The lower limits sit one millisecond under the requested time to allow for rounding; the upper
// ones are wide to allow for a loaded machine.
struct SleepCase
{
    const char* name;
    int ms;
    long minMs;
    long maxMs;
};

class ThreadSleepTest : public testing::TestWithParam<SleepCase>
{
};

TEST_P(ThreadSleepTest, SleepsForTheGivenTime)
{
    const SleepCase& c = GetParam();
    const auto start = Clock::now();
    CQDThread::Sleep(c.ms);
    const long elapsed = MillisSince(start);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LE(elapsed, c.maxMs);
}

// Zero and negative times must both return promptly, and 1500 ms covers a delay of more than one
// whole second.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadSleepTest,
                         testing::Values(SleepCase {"Zero", 0, 0, 20}, SleepCase {"Negative", -5, 0, 20},
                                         SleepCase {"Short", 30, 29, 500},
                                         SleepCase {"SecondAndAHalf", 1500, 1499, 2500}),
                         [](const testing::TestParamInfo<SleepCase>& info) { return info.param.name; });

// Many short-lived threads started and stopped from one owner: no leak, no double delete.
TEST(ThreadTest, StartStopChurn)
{
    CTestThread thread(EBody::PollStop);
    for (int i = 0; i < 200; ++i)
    {
        thread.Start(nullptr);
        // Even rounds give the body time to get going, while odd rounds call Stop at once, perhaps
        // before Run has begun.
        if (i % 2 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        thread.Stop();
    }
    EXPECT_FALSE(thread.IsRunning());
}
