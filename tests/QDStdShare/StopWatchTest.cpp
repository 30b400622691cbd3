// QDStdShare - base library tests
// CQDStopWatch: spending a budget in steps, overdraft, a clock that steps back.
#include <gtest/gtest.h>

#include "QDStopWatch.h"

namespace
{
// A watch on a clock the test moves by hand.
class CManualStopWatch : public CQDStopWatch
{
public:
    using CQDStopWatch::CQDStopWatch;
    // The tests below rely on Start and Update reading the time through this override, so elapsed
    // time is exactly what Advance adds and no test has to sleep.
    double GetCurrentTime() const override { return m_dNow; }
    void Advance(double seconds) { m_dNow += seconds; }

private:
    double m_dNow = 1000000.0;
};
} // namespace

TEST(StopWatchTest, BudgetSpentInSteps)
{
    CManualStopWatch watch(250);
    watch.Start();
    watch.Advance(0.100);
    EXPECT_EQ(watch.Update(), 150);
    EXPECT_EQ(watch.GetElapsedTime(), 100);
    EXPECT_EQ(watch.GetTimeout(), 150);
    EXPECT_FALSE(watch.IsTimeout());

    watch.Advance(0.200);
    // Update measures from the previous Update, not from Start: 200 ms have passed since then, and
    // 150 - 200 = -50. The return value shows the overdraft, while the stored timeout stops at 0.
    EXPECT_EQ(watch.Update(), -50);
    EXPECT_EQ(watch.GetElapsedTime(), 200);
    EXPECT_EQ(watch.GetTimeout(), 0);
    EXPECT_TRUE(watch.IsTimeout());
}

TEST(StopWatchTest, ClockSteppingBackMeasuresZero)
{
    CManualStopWatch watch(100);
    watch.Start();
    watch.Advance(-5.0);
    EXPECT_EQ(watch.Update(), 100);
    EXPECT_EQ(watch.GetElapsedTime(), 0);
    EXPECT_EQ(watch.GetTimeout(), 100);
}

TEST(StopWatchTest, HugeJumpClampsInsteadOfOverflowing)
{
    CManualStopWatch watch(100);
    watch.Start();
    watch.Advance(1e9);
    // 1e9 seconds are 1e12 ms, far beyond a 32-bit int, so only the sign of the result is checked.
    EXPECT_LT(watch.Update(), 0);
    EXPECT_TRUE(watch.IsTimeout());
}

TEST(StopWatchTest, SubMillisecondBudgetIsTimedOut)
{
    // The watch is never started here: IsTimeout depends on the remaining budget alone.
    CQDStopWatch watch(1);
    EXPECT_FALSE(watch.IsTimeout());
    watch.SetTimeout(0);
    EXPECT_TRUE(watch.IsTimeout());
}

TEST(StopWatchTest, RealClockAdvances)
{
    CQDStopWatch watch(10000);
    const double before = watch.GetCurrentTime();
    watch.Start();
    struct timespec ts {0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    watch.Update();
    // The bound lies 1 ms below the 20 ms sleep to allow for rounding, and the upper one leaves
    // room for a busy machine.
    EXPECT_GE(watch.GetElapsedTime(), 19);
    EXPECT_LT(watch.GetElapsedTime(), 2000);
    EXPECT_GE(watch.GetCurrentTime(), before);
}
