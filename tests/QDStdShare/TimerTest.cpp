// QDStdShare - base library tests
// CQDTimer: fires once after the delay, stops before firing, restarts, rejects bad arguments.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "QDException.h"
#include "QDTimer.h"
#include "support/TimingTestSupport.h"

namespace
{
using qdtest::Clock;
using qdtest::MillisSince;

struct CFireRecord
{
    std::atomic<int> nCalls {0};
    std::atomic<long> nFiredAtMs {-1};
    Clock::time_point start = Clock::now();
    CQDTimer* pTimer = nullptr;
};

void OnFire(void* pParam)
{
    auto* pRecord = static_cast<CFireRecord*>(pParam);
    pRecord->nFiredAtMs = MillisSince(pRecord->start);
    ++pRecord->nCalls;
}

void OnFireStopSelf(void* pParam)
{
    OnFire(pParam);
    static_cast<CFireRecord*>(pParam)->pTimer->Stop();
}

void OnFireThrow(void* pParam)
{
    OnFire(pParam);
    QD_THROW(EQDInvalidCallException, "QDTest", "TimerTest");
}

// The limits below only end a test that went wrong; every wait ends on its event.
constexpr int kEventLimitMs = 60000;

bool WaitForCalls(CFireRecord& record, int n)
{
    return qdtest::WaitFor([&] { return record.nCalls >= n; }, kEventLimitMs);
}

// Waits until the timer's thread has ended (after its firing or its Stop).
bool WaitForThreadEnd(CQDTimer& timer)
{
    return qdtest::WaitFor([&] { return !timer.IsRunning(); }, kEventLimitMs);
}

// A delay no test waits for: a firing of an arming made with it is a fault.
constexpr int kNeverMs = 600000;
} // namespace

TEST(TimerTest, FiresOnceAfterTheDelay)
{
    CQDTimer timer;
    EXPECT_FALSE(timer.IsStopped());
    CFireRecord record;
    timer.Start(&OnFire, &record, 1000, 100);
    EXPECT_FALSE(timer.IsStopped());
    ASSERT_TRUE(WaitForCalls(record, 1));
    // Never early; how late depends on the machine's load.
    EXPECT_GE(record.nFiredAtMs, 1000);
    // The thread ends after the one firing.
    ASSERT_TRUE(WaitForThreadEnd(timer));
    EXPECT_EQ(record.nCalls, 1);
    EXPECT_TRUE(timer.IsStopped());
}

TEST(TimerTest, StopBeforeFiringDisarmsAndWaitsForTheThread)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, kNeverMs, 100);
    EXPECT_TRUE(timer.IsRunning());
    const auto stopStart = Clock::now();
    timer.Stop();
    // Stop returned without waiting for the delay, and its thread is gone.
    EXPECT_LT(MillisSince(stopStart), kNeverMs / 2);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_EQ(record.nCalls, 0);
}

TEST(TimerTest, StartOnArmedTimerReplacesTheArming)
{
    CQDTimer timer;
    CFireRecord first;
    timer.Start(&OnFire, &first, kNeverMs, 10);
    CFireRecord second;
    timer.Start(&OnFire, &second, 300, 10);
    ASSERT_TRUE(WaitForCalls(second, 1));
    // The delay counts from the second Start, and the first arming never fires.
    EXPECT_GE(second.nFiredAtMs, 300);
    ASSERT_TRUE(WaitForThreadEnd(timer));
    EXPECT_EQ(second.nCalls, 1);
    EXPECT_EQ(first.nCalls, 0);
}

TEST(TimerTest, SpanLongerThanTimeFiresAfterTheFirstSleep)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, 50, 300);
    ASSERT_TRUE(WaitForCalls(record, 1));
    EXPECT_GE(record.nFiredAtMs, 300);
}

TEST(TimerTest, RearmAfterFiring)
{
    CQDTimer timer;
    CFireRecord record;
    for (int i = 1; i <= 3; ++i)
    {
        timer.Start(&OnFire, &record, 20, 5);
        ASSERT_TRUE(WaitForCalls(record, i));
    }
    ASSERT_TRUE(WaitForThreadEnd(timer));
    EXPECT_EQ(record.nCalls, 3);
}

TEST(TimerTest, CallbackMayStopItsTimer)
{
    CQDTimer timer;
    CFireRecord record;
    record.pTimer = &timer;
    timer.Start(&OnFireStopSelf, &record, 20, 5);
    ASSERT_TRUE(WaitForCalls(record, 1));
    ASSERT_TRUE(WaitForThreadEnd(timer));
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_EQ(record.nCalls, 1);
}

// A throwing callback still leaves the timer marked as stopped.
TEST(TimerTest, ThrowingCallbackLeavesTimerStopped)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFireThrow, &record, 20, 5);
    ASSERT_TRUE(WaitForCalls(record, 1));
    ASSERT_TRUE(WaitForThreadEnd(timer));
    EXPECT_TRUE(timer.IsStopped());
}

namespace
{
struct BadStartCase
{
    const char* name;
    bool nullCallBack;
    int timeMs;
    int spanMs;
    bool expectNullObject;
};

class TimerBadStartTest : public testing::TestWithParam<BadStartCase>
{
};

TEST_P(TimerBadStartTest, RejectedAndRunningTimerKeepsRunning)
{
    const BadStartCase& c = GetParam();
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, 150, 5);
    try
    {
        timer.Start(c.nullCallBack ? nullptr : &OnFire, &record, c.timeMs, c.spanMs);
        FAIL() << "no exception";
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        if (c.expectNullObject)
            EXPECT_NE(dynamic_cast<EQDNullObjectException*>(pEx), nullptr);
        else
            EXPECT_NE(dynamic_cast<EQDInvalidParamException*>(pEx), nullptr);
        EXPECT_STREQ(pEx->GetModule().GetBuffer(), "QDStd");
        EXPECT_STREQ(pEx->GetFile().GetBuffer(), "QDTimer");
    }
    // The arming made before fires as it was set: neither dropped nor restarted.
    ASSERT_TRUE(WaitForCalls(record, 1));
    EXPECT_GE(record.nFiredAtMs, 150);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerBadStartTest,
                         testing::Values(BadStartCase {"NullCallBack", true, 100, 10, true},
                                         BadStartCase {"ZeroSpan", false, 100, 0, false},
                                         BadStartCase {"NegativeSpan", false, 100, -1, false},
                                         BadStartCase {"ZeroTime", false, 0, 10, false},
                                         BadStartCase {"NegativeTime", false, -5, 10, false}),
                         [](const testing::TestParamInfo<BadStartCase>& info) { return info.param.name; });

TEST(TimerTest, DestroyingAnArmedTimerDisarmsIt)
{
    CFireRecord record;
    {
        CQDTimer timer;
        timer.Start(&OnFire, &record, kNeverMs, 10);
    }
    EXPECT_EQ(record.nCalls, 0);
}
} // namespace
