// Window side: the modal latch between a requester that waits and the thread that ends its wait,
// with no window code (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "QDModalLatch.h"

namespace
{

// A one-shot signal between two threads.
class CSignal
{
public:
    void Raise()
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_bRaised = true;
        }
        m_Raised.notify_all();
    }
    void WaitRaised()
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        m_Raised.wait(hold, [this] { return m_bRaised; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Raised;
    bool m_bRaised = false;
};

TEST(ModalLatchTest, AnEndBeforeTheWaitIsKeptAndTheWaitReturnsAtOnce)
{
    CQDModalLatch latch;
    EXPECT_FALSE(latch.IsArmed());
    ASSERT_TRUE(latch.Arm());
    EXPECT_TRUE(latch.IsArmed());
    EXPECT_EQ(latch.GetResult(), 0);
    latch.End(7);
    EXPECT_TRUE(latch.IsArmed());
    EXPECT_EQ(latch.GetResult(), 7);
    EXPECT_EQ(latch.Wait(), 7);
    EXPECT_FALSE(latch.IsArmed());
    EXPECT_EQ(latch.GetResult(), 7);
}

TEST(ModalLatchTest, AnEndWithNoWaitArmedOnlyStoresItsResult)
{
    CQDModalLatch latch;
    latch.End(3);
    EXPECT_FALSE(latch.IsArmed());
    EXPECT_EQ(latch.GetResult(), 3);
    // The next wait does not take it: arming clears the result, and only an end after it counts.
    ASSERT_TRUE(latch.Arm());
    EXPECT_EQ(latch.GetResult(), 0);
    std::thread ender([&latch] { latch.End(4); });
    EXPECT_EQ(latch.Wait(), 4);
    ender.join();
}

TEST(ModalLatchTest, ASecondArmFailsUntilTheWaiterHasWoken)
{
    CQDModalLatch latch;
    ASSERT_TRUE(latch.Arm());
    EXPECT_FALSE(latch.Arm());
    latch.End(1);
    // Ended, but the waiter has not woken: still armed.
    EXPECT_FALSE(latch.Arm());
    EXPECT_EQ(latch.Wait(), 1);
    EXPECT_TRUE(latch.Arm());
    latch.End(2);
    EXPECT_EQ(latch.Wait(), 2);
}

TEST(ModalLatchTest, AWaitWithoutArmingWaitsForTheNextEnd)
{
    CQDModalLatch latch;
    latch.End(9);
    std::atomic<bool> bWaiting{false};
    std::thread waiter([&] {
        bWaiting = true;
        EXPECT_EQ(latch.Wait(), 5);
    });
    // The waiter arms the latch itself; the end is made once it is armed.
    while (!latch.IsArmed())
        std::this_thread::yield();
    latch.End(5);
    waiter.join();
    EXPECT_TRUE(bWaiting);
    EXPECT_FALSE(latch.IsArmed());
}

TEST(ModalLatchTest, NoEndIsLostWhateverTheOrderOfEndAndWait)
{
    // The requester arms, hands the request over and waits; the other thread ends the wait as soon
    // as it has the request, racing with the requester's Wait.
    constexpr int kRounds = 1000;
    CQDModalLatch latch;
    std::vector<CSignal> requests(kRounds);
    std::thread ender([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            requests[i].WaitRaised();
            latch.End(i + 1);
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        ASSERT_TRUE(latch.Arm()) << "round " << i;
        requests[i].Raise();
        if (i % 2 == 1)
            std::this_thread::yield();
        ASSERT_EQ(latch.Wait(), i + 1) << "round " << i;
    }
    ender.join();
    EXPECT_FALSE(latch.IsArmed());
}

TEST(ModalLatchTest, OfTwoRequestersAtOnceExactlyOneWaits)
{
    constexpr int kRounds = 1000;
    CQDModalLatch latch;
    for (int i = 0; i < kRounds; ++i)
    {
        std::atomic<int> nArmed{0};
        CSignal start;
        std::vector<std::thread> requesters;
        for (int n = 0; n < 2; ++n)
        {
            requesters.emplace_back([&] {
                start.WaitRaised();
                if (latch.Arm())
                    ++nArmed;
            });
        }
        start.Raise();
        for (std::thread& requester : requesters)
            requester.join();
        ASSERT_EQ(nArmed.load(), 1) << "round " << i;
        latch.End(i);
        ASSERT_EQ(latch.Wait(), i);
    }
}

} // namespace
