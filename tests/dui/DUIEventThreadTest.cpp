// dui tests: the event thread's pane gate, order, closing, idle wait and dump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DUIEventThread.h"
#include "DUIPane.h"
#include "QDException.h"
#include "support/TestDUIManager.h"

namespace
{
// Records the events that reach the manager; the first event can be held until the test lets go.
class CEventManager : public CTestDUIManager
{
public:
    bool ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams*) override
    {
        // Runs on the event thread. The wait comes before m_Mutex is taken, so the test can still
        // call Events while the event is held. The flag is cleared first because a second pass
        // would set m_Entered again, and a promise takes a value just once.
        if (m_bHoldFirst)
        {
            m_bHoldFirst = false;
            m_Entered.set_value();
            m_Release.get_future().wait();
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded before the throw below, so an event that fails still shows up in the list.
        m_Events.push_back(pNode->GetName().GetBuffer() + std::string(":") + szEvent);
        if (m_bThrow)
            throw new EQDUnexpectedException("test", "DUIEventThreadTest", __LINE__);
        return true;
    }
    void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEvent, CQDScriptParams*) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Hooks.push_back(std::to_string(hControl) + ":" + szEvent);
    }
    // Returns a copy made under the lock, since the event thread may append while the test
    // compares.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    std::vector<std::string> Hooks()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Hooks;
    }

    // Set this and m_bThrow before Start: the event thread reads them, and the test's writes are
    // not locked.
    bool m_bHoldFirst = false;
    bool m_bThrow = false;
    std::promise<void> m_Entered;
    std::promise<void> m_Release;

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::vector<std::string> m_Hooks;
};

// A pane "P" with the controls "A" and "B"; a started thread with the owner's reference.
class EventThreadTest : public ::testing::Test
{
protected:
    // The thread is created but not started, so a test can first set the manager's flags or look
    // at a queue that nothing empties. SetPane ties each control to the pane whose opening lets
    // its events through.
    void SetUp() override
    {
        m_Pane.SetName("P");
        m_Pane.SetKind(DUI_NODE_KIND_PANE);
        m_pA = m_Pane.AddChild("A");
        m_pA->SetKind(DUI_NODE_KIND_CTRL);
        m_pA->SetPane(&m_Pane);
        m_pB = m_Pane.AddChild("B");
        m_pB->SetKind(DUI_NODE_KIND_CTRL);
        m_pB->SetPane(&m_Pane);
        m_pThread = (new CDUIEventThread())->AddRef();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the event thread ends while the
        // manager and the nodes it works with still exist.
        if (m_pThread != nullptr)
            CDUIEventThread::TerminateAndRelease(m_pThread);
    }
    void Start() { m_pThread->Start(&m_Manager); }

    CEventManager m_Manager;
    CDUIPane m_Pane;
    CDUINode* m_pA = nullptr;
    CDUINode* m_pB = nullptr;
    CDUIEventThread* m_pThread = nullptr;
};

TEST_F(EventThreadTest, ControlEventsWaitUntilTheirPaneIsOpened)
{
    Start();
    // The pane is not open yet, so this click is dropped and not kept for later. Both waits
    // succeed because nothing is pending, and after the pane opens the list holds one A:Click
    // although two were posted.
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 7);
    EXPECT_TRUE(m_pThread->WaitEventLeave(-1));
    EXPECT_TRUE(m_pThread->WaitEventLeave(0));
    EXPECT_TRUE(m_Manager.Events().empty());

    // Lower case opens the pane as well; the pane's own event is queued.
    m_pThread->PostDUIEvent(&m_Pane, "initialize", nullptr, 0);
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 7);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), (std::vector<std::string>{"P:initialize", "A:Click"}));
    // The hook gets the control handle passed to PostDUIEvent: 0 for the pane's event and 7 for
    // the click.
    EXPECT_EQ(m_Manager.Hooks(), (std::vector<std::string>{"0:initialize", "7:Click"}));
}

TEST_F(EventThreadTest, FirstActiveOfAControlOpensThePaneButIsNotQueued)
{
    Start();
    m_pThread->PostDUIEvent(m_pA, "FirstActive", nullptr, 3);
    // B gets through although the opening event came from A: the gate belongs to the pane, not to
    // the single control.
    m_pThread->PostDUIEvent(m_pB, "Changed", nullptr, 4);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), std::vector<std::string>{"B:Changed"});
}

TEST_F(EventThreadTest, EventsPostedDuringAnActionRunAfterItInOrderOnce)
{
    m_Manager.m_bHoldFirst = true;
    std::future<void> entered = m_Manager.m_Entered.get_future();
    Start();
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    entered.wait();
    // The queue is not taken as done while an event is still being handled, so a wait of 0 fails
    // here.
    EXPECT_FALSE(m_pThread->WaitEventLeave(0));
    m_pThread->PostDUIEvent(m_pA, "One", nullptr, 1);
    m_pThread->PostDUIEvent(m_pB, "Two", nullptr, 2);
    m_pThread->PostDUIEvent(m_pA, "Three", nullptr, 3);
    // Must come before the wait below, or the first event would still block the event thread and
    // the wait would run out.
    m_Manager.m_Release.set_value();
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), (std::vector<std::string>{"P:Initialize", "A:One", "B:Two", "A:Three"}));
}

TEST_F(EventThreadTest, PostersOnManyThreadsAreEachHandledOnce)
{
    Start();
    // Opens the pane before the posters start; their events would otherwise be dropped.
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    std::vector<std::future<void>> posters;
    for (int t = 0; t < 4; ++t)
        posters.push_back(std::async(std::launch::async, [this, t] {
            for (int i = 0; i < 50; ++i)
                m_pThread->PostDUIEvent(m_pA, CQDString(("E" + std::to_string(t) + "_" + std::to_string(i)).c_str()),
                                        nullptr, 0);
        }));
    // Waiting for the posters first matters: the queue may run empty between two posts, and a wait
    // that returned then would miss later events.
    for (auto& poster : posters)
        poster.get();
    ASSERT_TRUE(m_pThread->WaitEventLeave(10000));
    const std::vector<std::string> events = m_Manager.Events();
    // 4 posters with 50 events each, plus the pane's Initialize.
    ASSERT_EQ(events.size(), 201u);
    // Per poster, its events come in its own order.
    for (int t = 0; t < 4; ++t)
    {
        // Next number expected from this poster. A lost, repeated or swapped event breaks the
        // match: if E2_3 were missing, E2_4 would be compared with E2_3. The final check for 50
        // catches events missing at the end.
        int next = 0;
        for (const std::string& strEvent : events)
            if (strEvent.rfind("A:E" + std::to_string(t) + "_", 0) == 0)
            {
                EXPECT_EQ(strEvent, "A:E" + std::to_string(t) + "_" + std::to_string(next++));
            }
        EXPECT_EQ(next, 50);
    }
}

TEST_F(EventThreadTest, AFailingEventIsTracedAndTheNextOneRuns)
{
    // Makes each event throw after it is recorded. Seeing the click as well shows that the
    // exception from Initialize did not end the event thread.
    m_Manager.m_bThrow = true;
    Start();
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 0);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), (std::vector<std::string>{"P:Initialize", "A:Click"}));
}

TEST_F(EventThreadTest, TheFirstReleaseClosesTheThread)
{
    Start();
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000)); // the body runs and holds its reference
    // Brings the count to three: owner, body and this one. The Release that follows closes the
    // thread although two references remain.
    m_pThread->AddRef();
    EXPECT_EQ(m_pThread->Release(), 2); // the owner's and the body's references remain
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 0);
    // False although the empty dump shows that nothing is queued: after the closing Release the
    // post is discarded and the wait reports failure.
    EXPECT_FALSE(m_pThread->WaitEventLeave(0));
    EXPECT_EQ(m_pThread->Dump().GetBuffer(), std::string());
    CDUIEventThread::TerminateAndRelease(m_pThread);
    EXPECT_EQ(m_Manager.Events(), std::vector<std::string>{"P:Initialize"});
}

TEST_F(EventThreadTest, HeldWakeUpsRunTheEventsInOrderOnceTheLastHoldGoes)
{
    Start();
    {
        // Holds nest, and each lasts for its scope. Posts made meanwhile are queued without waking
        // the body until the outer scope ends.
        const CDUIEventThread::CWakeHold outer(m_pThread);
        {
            const CDUIEventThread::CWakeHold inner(m_pThread);
            m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
            m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 1);
        }
        // The inner hold went, the outer one still holds: the body sleeps and the events stay queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(m_Manager.Events().empty());
        // Shows that the held events are in the queue and were not dropped by the pane gate.
        EXPECT_NE(m_pThread->Dump().GetBuffer(), std::string());
        m_pThread->PostDUIEvent(m_pB, "Changed", nullptr, 2);
    }
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), (std::vector<std::string>{"P:Initialize", "A:Click", "B:Changed"}));
    // Without a hold every post wakes the body again.
    m_pThread->PostDUIEvent(m_pA, "Again", nullptr, 3);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events().back(), "A:Again");
}

TEST_F(EventThreadTest, WaitingForTheQueueUnderAHoldDoesNotWaitOnTheHeldWakeUp)
{
    Start();
    // Lives until the end of the test body, which is before TearDown releases the thread. Both
    // waits below therefore run under the hold and have to let the body work, or they could not
    // succeed.
    const CDUIEventThread::CWakeHold hold(m_pThread);
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    EXPECT_EQ(m_Manager.Events(), std::vector<std::string>{"P:Initialize"});
    // The hold stays: later posts are held again until it goes or someone waits.
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 1);
    ASSERT_TRUE(m_pThread->WaitEventLeave(-1));
    EXPECT_EQ(m_Manager.Events().back(), "A:Click");
}

TEST_F(EventThreadTest, AnIdleBodyAskedToStopRunsNothingMoreAndHasEndedAfterTheFinish)
{
    Start();
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    ASSERT_TRUE(m_pThread->WaitEventLeave(5000));
    // Needs the wait above: while an event is running the call refuses and returns false. After it
    // returns true, the click posted next is not run.
    ASSERT_TRUE(m_pThread->StopUnlessBusy());
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 1);
    // A pane letting go of the thread meanwhile does not wait for the body.
    m_pThread->AddRef();
    // A separate pointer gives up the extra reference, so m_pThread stays in use for the owner's
    // calls below.
    CDUIEventThread* pPaneReference = m_pThread;
    CDUIEventThread::TerminateAndRelease(pPaneReference);
    // Returns once the body has ended, which makes the reference count below predictable.
    m_pThread->FinishStop();
    // The body has let its own reference go: only the owner's is left.
    m_pThread->AddRef();
    // AddRef followed by Release is a way to read the count: one owner's reference goes to two and
    // back to one.
    EXPECT_EQ(m_pThread->Release(), 1);
    EXPECT_EQ(m_Manager.Events(), std::vector<std::string>{"P:Initialize"});
    EXPECT_EQ(m_pThread->Dump().GetBuffer(), std::string());
}

TEST_F(EventThreadTest, ABusyBodyIsNotAskedToStopAndTerminateWaitsForItsEvent)
{
    m_Manager.m_bHoldFirst = true;
    Start();
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    // Waits until the body is inside the event, so StopUnlessBusy is sure to find it busy.
    m_Manager.m_Entered.get_future().wait();
    EXPECT_FALSE(m_pThread->StopUnlessBusy());
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 1);
    // Runs on another thread because Terminate blocks until the held event ends, and this thread
    // is the one that has to release it. Called here directly, it would wait forever.
    auto terminated = std::async(std::launch::async, [this] { m_pThread->Terminate(); });
    EXPECT_EQ(terminated.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    m_Manager.m_Release.set_value();
    terminated.get();
    // The event that was running ended; the one posted after the refusal was not taken.
    EXPECT_EQ(m_Manager.Events(), std::vector<std::string>{"P:Initialize"});
}

TEST_F(EventThreadTest, DumpListsTheQueuedEvents)
{
    // Not started: the events stay queued.
    EXPECT_EQ(m_pThread->Dump().GetBuffer(), std::string());
    // Posting alone opens the pane: the click after it is accepted although no body has handled
    // Initialize.
    m_pThread->PostDUIEvent(&m_Pane, "Initialize", nullptr, 0);
    m_pThread->PostDUIEvent(m_pA, "Click", nullptr, 0);
    char szExpected[160];
    // The dump shows the low 32 bits of each node address as eight hex digits. The pane is cast to
    // CDUINode first because the address of a base part can differ from that of the whole object.
    std::snprintf(szExpected, sizeof szExpected, "\n  event[0] node: 0x%08x name:\"Initialize\"\n  event[1] node: 0x%08x name:\"Click\"",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(static_cast<CDUINode*>(&m_Pane))),
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(m_pA)));
    EXPECT_EQ(m_pThread->Dump().GetBuffer(), std::string(szExpected));
    EXPECT_FALSE(m_pThread->WaitEventLeave(0));
    // Terminate drops them.
    m_pThread->Terminate();
    EXPECT_EQ(m_pThread->Dump().GetBuffer(), std::string());
    EXPECT_TRUE(m_pThread->WaitEventLeave(0));
}
} // namespace
