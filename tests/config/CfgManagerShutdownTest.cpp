// config tests
// CfgManagerShutdownTest: Terminate while a thousand requests are on their way through the CM API,
// the manager's queue and the window's dispatch threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/CfgManagerFixture.h"

namespace
{
class CfgManagerShutdown : public CCfgManagerFixture
{
};
} // namespace

TEST_F(CfgManagerShutdown, TerminateWithAThousandCallbacksInFlightEndsPromptlyAndRunsNothingAfter)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 250;
    // A first thread lets a sanitizer start its own helper thread before the count.
    std::thread([] {}).join();
    const int threads = ThreadCount();
    Start();
    m_pManager->StartThread();
    m_pManager->SetRequestDelay(1);

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([this, p] {
            for (int i = 0; i < kPerProducer; ++i)
                m_pManager->PostRequest(p * kPerProducer + i, &CQDCfgManagerBase::RequestDispatcher, m_pManager.get());
        });
    for (std::thread& producer : producers)
        producer.join();
    ASSERT_TRUE(m_Window.WaitForCount("PostCallback", 1, 10000));

    const auto start = std::chrono::steady_clock::now();
    m_pManager->Terminate();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 5000);
    const size_t ran = m_pManager->GetRequests().size();
    EXPECT_LT(ran, static_cast<size_t>(kProducers * kPerProducer)) << "some were still in flight";

    m_Window.JoinCallbackThreads();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_pManager->GetRequests().size(), ran) << "nothing runs after Terminate";
    m_bStarted = false;
    EXPECT_EQ(ThreadCount(), threads);
}
