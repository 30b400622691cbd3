// config tests
// CfgManagerRoadTest: the manager's callback queue and request road: order, one callback per
// dispatch, removal by instance, target and parameter, the progress event it posts itself, a
// throwing callback, and the road after shut-down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QDCallbackInfo.h"
#include "QDException.h"
#include "QDThreadLock.h"
#include "support/RecordingWindow.h"
#include "support/TestCfgManager.h"

namespace
{
// The runs of the recording function: its argument, in order.
std::vector<int>* g_pRuns = nullptr;
// Writes through g_pRuns, which must point to a live vector whenever a queued record may run; the
// fixture sets and clears it.
void RecordRun(int argument, void*, CQDCallbackInfo*) { g_pRuns->push_back(argument); }
// Throws a plain int, outside the family's exception classes, to exercise the most general error
// path.
void ThrowRun(int, void*, CQDCallbackInfo*) { throw 42; }

// Makes a heap record and leaves ownership to the manager once it is passed to OnCallback, so no
// test deletes one.
CQDCallbackInfo* FunctionRecord(int argument, CQDTarget* pTarget = nullptr, void* pParam = nullptr,
                                QD_CALLBACK_FUNC pFunction = &RecordRun)
{
    auto* pRecord = new CQDCallbackInfo();
    pRecord->SetType(QD_CALLBACK_FUNCTION);
    pRecord->SetFunction(pFunction, argument, pParam);
    pRecord->SetTarget(pTarget);
    return pRecord;
}

// The event names of the queued callbacks, oldest first.
class CQueueManager : public CTestCfgManager
{
public:
    // Copies the names under the manager's own queue lock, so the list cannot change during the
    // walk.
    std::vector<std::string> QueuedEvents()
    {
        std::vector<std::string> names;
        CQDThreadLock lock(&m_CallbackSync);
        lock.Lock();
        for (CQDCallbackInfoIterator it = m_CallbackList.Begin(); !it.IsEnd(); it.Next())
            names.push_back(it.Get()->GetEventName().GetBuffer());
        return names;
    }
    int QueuedCount() { return static_cast<int>(QueuedEvents().size()); }
};

// The manager is declared last and so destroyed first, while the window and the run list it
// reaches still exist.
class CfgManagerRoad : public ::testing::Test
{
protected:
    CfgManagerRoad()
    {
        g_pRuns = &m_Runs;
        m_Manager.SetMainWindow(&m_Window);
    }
    ~CfgManagerRoad() override
    {
        // Closes the queue before g_pRuns is cleared, so no record can run with a null list.
        m_Manager.Terminate();
        g_pRuns = nullptr;
    }

    std::vector<int> m_Runs;
    CRecordingWindow m_Window;
    CQueueManager m_Manager;
};
} // namespace

// Posting only queues a record and notifies the window; running takes one DispatchCallback per
// record.
TEST_F(CfgManagerRoad, EachCallbackIsNoticedOnceAndRunsInArrivalOrderOnePerDispatch)
{
    for (int i = 1; i <= 3; ++i)
        m_Manager.OnCallback(FunctionRecord(i));
    EXPECT_EQ(m_Window.CountOf("PostCallback"), 3);
    // Nothing may run inside OnCallback itself.
    EXPECT_TRUE(m_Runs.empty());

    for (int expected = 1; expected <= 3; ++expected)
    {
        m_Manager.DispatchCallback();
        ASSERT_EQ(m_Runs.size(), static_cast<size_t>(expected));
        EXPECT_EQ(m_Runs.back(), expected);
    }
    m_Manager.DispatchCallback();
    EXPECT_EQ(m_Runs.size(), 3u) << "a dispatch on an empty queue runs nothing";
}

// No window means no notice, but the record is kept, and an explicit dispatch still runs it.
TEST_F(CfgManagerRoad, WithoutAWindowTheCallbackWaitsInTheQueue)
{
    m_Manager.SetMainWindow(nullptr);
    m_Manager.OnCallback(FunctionRecord(7));
    EXPECT_EQ(m_Window.CountOf("PostCallback"), 0);
    m_Manager.DispatchCallback();
    EXPECT_EQ(m_Runs, std::vector<int>{7});
}

// Each record carries its number as argument, so the runs at the end tell which records survived.
TEST_F(CfgManagerRoad, RemoveCallbacksDeletesWhatMatchesAnyGivenArgumentAndNothingForAllNulls)
{
    // These integers only lend distinct addresses to compare; no target object stands behind the
    // pointers.
    int targetA = 0, targetB = 0, param = 0;
    auto* pTargetA = reinterpret_cast<CQDTarget*>(&targetA);
    auto* pTargetB = reinterpret_cast<CQDTarget*>(&targetB);
    m_Manager.OnCallback(FunctionRecord(1, pTargetA));
    m_Manager.OnCallback(FunctionRecord(2, pTargetB));
    m_Manager.OnCallback(FunctionRecord(3, pTargetA));
    m_Manager.OnCallback(FunctionRecord(4, nullptr, &param));
    m_Manager.OnCallback(FunctionRecord(5));

    // A null argument is no criterion rather than a match for null, so all five stay. Target A
    // then takes out 1 and 3, the parameter takes out 4, and 2 and 5 remain.
    m_Manager.RemoveCallbacks(nullptr, nullptr, nullptr);
    EXPECT_EQ(m_Manager.QueuedCount(), 5);
    m_Manager.RemoveCallbacks(nullptr, pTargetA, nullptr);
    EXPECT_EQ(m_Manager.QueuedCount(), 3);
    m_Manager.RemoveCallbacks(nullptr, nullptr, &param);
    EXPECT_EQ(m_Manager.QueuedCount(), 2);

    // One dispatch more than there are records left, so a removed record that was still queued
    // would run and show.
    for (int i = 0; i < 3; ++i)
        m_Manager.DispatchCallback();
    EXPECT_EQ(m_Runs, (std::vector<int>{2, 5}));
}

// The given name, even an empty one, is replaced by the fixed packet event, and each call queues
// its own record without merging.
TEST_F(CfgManagerRoad, GenerateProgressPostsOnePacketDoneWhateverTheEventName)
{
    for (const char* szEvent : {"EVENT_SETRANGE", "", "anything"})
        m_Manager.OnGenerateProgress(nullptr, szEvent);
    EXPECT_EQ(m_Manager.QueuedEvents(),
              (std::vector<std::string>{"EVENT_DONE_ONE_PACKET", "EVENT_DONE_ONE_PACKET", "EVENT_DONE_ONE_PACKET"}));
    EXPECT_EQ(m_Window.CountOf("PostCallback"), 3);
    for (int i = 0; i < 3; ++i)
        m_Manager.DispatchCallback();
    EXPECT_EQ(m_Manager.QueuedCount(), 0);
}

// The exception must stay inside the dispatch: the window hears of it once, and the next record
// still runs.
TEST_F(CfgManagerRoad, AThrowingCallbackIsReportedDeletedAndTheRoadGoesOn)
{
    m_Manager.OnCallback(FunctionRecord(1, nullptr, nullptr, &ThrowRun));
    m_Manager.OnCallback(FunctionRecord(2));
    m_Manager.DispatchCallback();
    ASSERT_EQ(m_Window.CountOf("OnException"), 1);
    // The thrown int reaches the window under the family's name for an unexpected exception.
    EXPECT_NE(m_Window.GetCallTexts().back().find("EQDUnexpectedException"), std::string::npos);
    // Only the second record is left, so the failed one is not retried.
    EXPECT_EQ(m_Manager.QueuedCount(), 1);
    m_Manager.DispatchCallback();
    EXPECT_EQ(m_Runs, std::vector<int>{2});
}

// Checks the queue on both sides of the shut-down: waiting records are dropped without running,
// and later ones are refused.
TEST_F(CfgManagerRoad, TerminateDeletesQueuedCallbacksUnrunAndTheRoadStaysClosed)
{
    for (int i = 1; i <= 3; ++i)
        m_Manager.OnCallback(FunctionRecord(i));
    m_Manager.Terminate();
    EXPECT_EQ(m_Manager.QueuedCount(), 0);

    m_Manager.OnCallback(FunctionRecord(4));
    EXPECT_EQ(m_Manager.QueuedCount(), 0) << "after shut-down a callback is deleted, not queued";
    // Still the three notices from before the shut-down; the refused record caused none.
    EXPECT_EQ(m_Window.CountOf("PostCallback"), 3);
    m_Manager.DispatchCallback();
    EXPECT_TRUE(m_Runs.empty());
    m_Manager.Terminate();
    // Counts the two explicit calls above; the fixture's destructor makes a further one after this
    // check.
    EXPECT_EQ(m_Manager.CountOf("TerminateDevices"), 2) << "a second Terminate is harmless";
}
