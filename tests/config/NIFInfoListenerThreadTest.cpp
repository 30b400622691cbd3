// config tests
// NIFInfoListenerThreadTest: device-list rows attach to and detach from a record from several
// threads at once (the search's replies, the list's refreshes); the record's listener list stays
// whole and tells exactly the listeners still attached when it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QDCfgNIFInfo.h"

namespace
{
class CCountingListener : public CQDCfgNIFInfo::IDeleteListener
{
public:
    void OnDeleteNIFInfo(CQDCfgNIFInfo*) override { ++m_nTold; }
    std::atomic<int> m_nTold{0};
};

TEST(NIFInfoListenerThreadTest, ListenersComingAndGoingOnSeveralThreadsAreToldOnceEach)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    auto* pRecord = new CQDCfgNIFInfo(0);
    std::vector<CCountingListener> listeners(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([pRecord, &listeners, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                pRecord->AddListener(&listeners[t]);
                pRecord->RemoveListener(&listeners[t]);
            }
            // Even threads stay attached.
            if (t % 2 == 0)
                pRecord->AddListener(&listeners[t]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    delete pRecord;
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(listeners[t].m_nTold.load(), t % 2 == 0 ? 1 : 0) << "listener " << t;
}
} // namespace
