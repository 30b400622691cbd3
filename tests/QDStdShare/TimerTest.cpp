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
using qdtest::SleepMs;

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

bool WaitForCalls(CFireRecord& record, int n, int limitMs)
{
    return qdtest::WaitFor([&] { return record.nCalls >= n; }, limitMs);
}
} // namespace

TEST(TimerTest, FiresOnceAfterTheDelay)
{
    CQDTimer timer;
    EXPECT_FALSE(timer.IsStopped());
    CFireRecord record;
    timer.Start(&OnFire, &record, 1000, 100);
    EXPECT_FALSE(timer.IsStopped());
    ASSERT_TRUE(WaitForCalls(record, 1, 3000));
    EXPECT_GE(record.nFiredAtMs, 1000);
    EXPECT_LT(record.nFiredAtMs, 1400);
    SleepMs(250);
    EXPECT_EQ(record.nCalls, 1);
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_FALSE(timer.IsRunning());
}

TEST(TimerTest, StopBeforeFiringReturnsWithinASpan)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, 1000, 100);
    SleepMs(500);
    const auto stopStart = Clock::now();
    timer.Stop();
    EXPECT_LT(MillisSince(stopStart), 300);
    EXPECT_TRUE(timer.IsStopped());
    SleepMs(700);
    EXPECT_EQ(record.nCalls, 0);
}

TEST(TimerTest, StartOnArmedTimerRestartsTheDelay)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, 300, 10);
    SleepMs(200);
    record.start = Clock::now();
    timer.Start(&OnFire, &record, 300, 10);
    ASSERT_TRUE(WaitForCalls(record, 1, 2000));
    EXPECT_GE(record.nFiredAtMs, 300) << "the first arming fired";
    SleepMs(100);
    EXPECT_EQ(record.nCalls, 1);
}

TEST(TimerTest, SpanLongerThanTimeFiresAfterTheFirstSleep)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFire, &record, 50, 300);
    ASSERT_TRUE(WaitForCalls(record, 1, 2000));
    EXPECT_GE(record.nFiredAtMs, 300);
}

TEST(TimerTest, RearmAfterFiring)
{
    CQDTimer timer;
    CFireRecord record;
    for (int i = 1; i <= 3; ++i)
    {
        timer.Start(&OnFire, &record, 20, 5);
        ASSERT_TRUE(WaitForCalls(record, i, 2000));
    }
    EXPECT_EQ(record.nCalls, 3);
}

TEST(TimerTest, CallbackMayStopItsTimer)
{
    CQDTimer timer;
    CFireRecord record;
    record.pTimer = &timer;
    timer.Start(&OnFireStopSelf, &record, 20, 5);
    ASSERT_TRUE(WaitForCalls(record, 1, 2000));
    SleepMs(50);
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_FALSE(timer.IsRunning());
}

// A throwing callback still leaves the timer marked as stopped.
TEST(TimerTest, ThrowingCallbackLeavesTimerStopped)
{
    CQDTimer timer;
    CFireRecord record;
    timer.Start(&OnFireThrow, &record, 20, 5);
    ASSERT_TRUE(WaitForCalls(record, 1, 2000));
    SleepMs(50);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(timer.IsStopped());
}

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
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(WaitForCalls(record, 1, 2000));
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
        timer.Start(&OnFire, &record, 5000, 10);
        SleepMs(20);
    }
    EXPECT_EQ(record.nCalls, 0);
}
