// Reboot polling and its driver: the answering route as the synchronous result, the time-out
// and stop of a synchronous call, the events of an asynchronous one, the time-out schedule with
// its cap and the once-a-second floor on a manual clock, and the wait for a sibling route.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDException.h"
#include "QDMDRebootPolling.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDPollingClock.h"
#include "QDRebootPolling.h"
#include "QDTarget.h"
#include "QDTestDriver.h"
#include "support/ModuleEngine.h"
#include "support/ModuleTestSupport.h"
#include "support/RecordingListener.h"

namespace
{

// Three pollings to request by name: one with two routes, one with no route beneath it so that
// nothing can answer, and one whose method differs only in the case of its first letter, which is
// refused as unsupported.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="RebootPolling" module="QDMDRebootPolling" method="RebootPolling">
    <Instance name="SLP" module="QDMDTestSLP" method="Send" methodRecv="Recv"/>
    <Instance name="QDPC" module="QDMDTestQDPC" method="Send" methodRecv="Recv"/>
  </Instance>
  <Instance name="Empty" module="QDMDRebootPolling" method="RebootPolling"/>
  <Instance name="Lower" module="QDMDRebootPolling" method="rebootPolling"/>
</ModuleMapping>)";

// A clock that moves only when someone waits on it.
class CManualClock : public IQDPollingClock
{
public:
    int64_t NowMs() override { return m_nNow; }
    // The wait is logged and added to the time instead of slept, so a budget of minutes passes in
    // moments of real time. The thread argument is ignored: a stop does not cut such a wait short.
    void WaitMs(int ms, CQDThread*) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Sync);
            m_Waits.push_back(ms);
        }
        m_nNow += ms;
        std::this_thread::yield();
    }
    std::vector<int> Waits()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        return m_Waits;
    }

private:
    std::atomic<int64_t> m_nNow{1000000};
    std::mutex m_Sync;
    std::vector<int> m_Waits;
};

// One route: each receive records its "timeout"; it answers from the cycle given on (0: never),
// after an optional pause, or fails with the exception made by fail. A route given another to
// follow holds its first receive until that one has received once: on a manual clock the first
// thread to run would otherwise spend the whole budget before the other is scheduled.
struct SRoute
{
    // Compared with m_nCycles, which counts from 1 and runs on across pollings unless a test
    // resets it. With 6, receives 1 to 5 time out and the sixth returns; with 1 the route answers
    // on whichever cycle it has reached.
    std::atomic<int> m_nAnswerFrom{0};
    std::atomic<int> m_nPauseMs{0};
    std::atomic<int> m_nCycles{0};
    std::atomic<bool> m_bFail{false};
    SRoute* m_pFollows = nullptr;
    std::mutex m_Sync;
    std::vector<int> m_Timeouts;

    // Send gets a plain answer and the whole behaviour sits in Recv. The stored action captures
    // this route's address, so the route must outlive the receives that can still run.
    void Install(const char* module)
    {
        CTestModule::SetAnswer(module, "Send", "*", STestAnswer());
        STestAnswer recv;
        recv.m_Action = [this](CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Real time is used here even under a manual clock. The wait ends when the other route
            // has begun a receive, when the polling is stopped, or after five seconds, so a route
            // that does not start cannot hang the test.
            while (m_pFollows != nullptr && m_pFollows->m_nCycles == 0 && !pInstance->IsStop() &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int cycle = ++m_nCycles;
            {
                std::lock_guard<std::mutex> lock(m_Sync);
                m_Timeouts.push_back(pParams->Find("timeout")->ToLong(-1));
            }
            // Failure is tested before the pause and the answer cycle, so it wins over both. The
            // exception is thrown as a pointer, so a handler has to catch the pointer type.
            if (m_bFail)
                throw new EQDInvalidParamException("Test", "Route", 1);
            for (int waited = 0; waited < m_nPauseMs && !pInstance->IsStop(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (m_nAnswerFrom == 0 || cycle < m_nAnswerFrom)
                throw new EQDTimeoutException("Test", "Route", 1);
        };
        CTestModule::SetAnswer(module, "Recv", "*", recv);
    }
    std::vector<int> Timeouts()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        return m_Timeouts;
    }
};

class QDRebootPollingTest : public ::testing::Test
{
protected:
    QDRebootPollingTest()
    {
        CTestModule::Reset();
        CTestModule::RegisterAs({"QDMDTestSLP", "QDMDTestQDPC"});
        m_pEngine.reset(new CModuleEngine(std::map<std::string, std::string>{{"ModuleMapping", kMapping}}));
        m_pTarget = m_pEngine->Api().NewTarget();
        m_SLP.Install("QDMDTestSLP");
        m_QDPC.Install("QDMDTestQDPC");
    }
    ~QDRebootPollingTest() override
    {
        // The target goes while the engine that made it is still alive, as the members are
        // destroyed after this body. They go in reverse order, the routes before the engine, so a
        // test has to destroy its asynchronous pollings itself.
        m_pTarget->Destroy(false);
        // A manual clock is a local of the test body and is gone by now; leaving its address set
        // would hand a dangling pointer to the pollings of the next test.
        CQDRebootPolling::SetClockForNewObjects(nullptr);
    }

    // A synchronous polling: the exception text, and the result in *pResult.
    std::string Poll(CQDModuleParamCollection& params, std::string* pResult = nullptr, const char* instance = "RebootPolling")
    {
        const std::string error = ModuleExceptionText(
            [&] { m_pTarget->Request(instance, "RebootPolling", nullptr, nullptr, nullptr, &params, 0, nullptr); });
        if (pResult != nullptr)
            *pResult = params.GetResult()->ToString(nullptr).GetBuffer();
        return error;
    }
    CQDCMApi& Api() { return m_pEngine->Api(); }

    std::unique_ptr<CModuleEngine> m_pEngine;
    CQDTarget* m_pTarget = nullptr;
    SRoute m_SLP;
    SRoute m_QDPC;
};

TEST_F(QDRebootPollingTest, TimeoutListSchedule)
{
    CQDRebootPolling::TTimeoutList list;
    // An entry is a limit on the elapsed time and the time-out to use below it; -1 sets no limit.
    // At 4999 the first entry applies and gives 1000; at 6000 it is passed over and the second
    // gives 3000, which a maximum of 2000 cuts to 2000.
    CQDRebootPolling::ParseTimeoutList(CQDString("5000,1000|-1,3000"), list);
    ASSERT_EQ((CQDRebootPolling::TTimeoutList{{5000, 1000}, {-1, 3000}}), list);
    EXPECT_EQ(1000, CQDRebootPolling::ChooseTimeout(list, 4999, 300000));
    EXPECT_EQ(3000, CQDRebootPolling::ChooseTimeout(list, 6000, 300000));
    EXPECT_EQ(2000, CQDRebootPolling::ChooseTimeout(list, 6000, 2000)) << "capped at maxTimeout";
    struct Row
    {
        const char* text;
        CQDRebootPolling::TTimeoutList list;
    } rows[] = {
        {"", {}},
        {"1000", {}},
        {"a,b|2000,", {{0, 0}, {2000, 0}}},
        {"1,2,3||4,5", {{1, 2}, {4, 5}}},
    };
    // The list is reused without clearing, so the first row also shows that parsing replaces old
    // entries. A part without a comma is dropped, a number that is missing or unreadable counts as
    // 0, and a third number is ignored.
    for (const Row& row : rows)
    {
        CQDRebootPolling::ParseTimeoutList(CQDString(row.text), list);
        EXPECT_EQ(row.list, list) << row.text;
    }
    CQDRebootPolling::ParseTimeoutList(CQDString("1000"), list);
    EXPECT_EQ(10000, CQDRebootPolling::ChooseTimeout(list, 0, 300000)) << "no entry qualifies";
}

TEST_F(QDRebootPollingTest, SynchronousResultNamesTheAnsweringRoute)
{
    m_QDPC.m_nAnswerFrom = 1;
    CQDModuleParamCollection params;
    params.AddNew("maxTimeout")->SetLong(20000);
    std::string result;
    EXPECT_EQ("", Poll(params, &result));
    EXPECT_EQ("RebootPolling.QDPC", result);

    EXPECT_EQ("EQDUnsupportedException", Poll(params, nullptr, "Lower"));
}

TEST_F(QDRebootPollingTest, ScheduleOnTheManualClock)
{
    CManualClock clock;
    CQDRebootPolling::SetClockForNewObjects(&clock);
    m_QDPC.m_pFollows = &m_SLP;
    CQDModuleParamCollection params;
    params.AddNew("timeoutList")->SetString(CQDString("5000,1000|-1,3000"));
    // The polling starts with 6000 ms counted as spent, which is past the 5000 limit, so the first
    // receive already gets the 3000 of the second entry.
    params.AddNew("allElapsedTime")->SetLong(6000);
    params.AddNew("maxTimeout")->SetLong(20000);
    EXPECT_EQ("EQDTimeoutException", Poll(params)) << "nobody answers within maxTimeout";
    ASSERT_FALSE(m_SLP.Timeouts().empty());
    EXPECT_EQ(3000, m_SLP.Timeouts()[0]) << "6000 ms already spent";

    // The cap, and the default budget of 300 s with no route at all.
    m_SLP.m_Timeouts.clear();
    // QDPC still follows SLP, and it holds back only while SLP's count is 0. Without this reset
    // QDPC would run at once and might spend the budget first.
    m_SLP.m_nCycles = 0;
    CQDModuleParamCollection capped;
    capped.AddNew("timeoutList")->SetString(CQDString("-1,3000"));
    capped.AddNew("maxTimeout")->SetLong(2000);
    EXPECT_EQ("EQDTimeoutException", Poll(capped));
    EXPECT_EQ(2000, m_SLP.Timeouts().at(0));
    CQDModuleParamCollection none;
    EXPECT_EQ("EQDTimeoutException", Poll(none, nullptr, "Empty"));
}

TEST_F(QDRebootPollingTest, ARouteSendsAtMostOncePerSecond)
{
    CManualClock clock;
    CQDRebootPolling::SetClockForNewObjects(&clock);
    Api().SetUserConst("timeoutList", "-1,10", "QDMDRebootPolling", nullptr);
    m_SLP.m_nAnswerFrom = 6;
    // QDPC fails on its first receive and adds no wait of its own, which lets the clock's log be
    // compared exactly with the five waits of SLP.
    m_QDPC.m_bFail = true;
    CRecordingListener listener;
    CQDModuleInstance* polling =
        m_pTarget->Request("RebootPolling", "RebootPolling", &listener, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, polling);
    EXPECT_TRUE(listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return calls.size() >= 2; }));
    EXPECT_EQ(10, m_SLP.Timeouts().at(0));
    EXPECT_EQ(6, m_SLP.m_nCycles.load());
    // Five receives that came back at once, each followed by the rest of its second.
    EXPECT_EQ((std::vector<int>{1000, 1000, 1000, 1000, 1000}), clock.Waits());
    // The order matters: stop the loops, deliver the callbacks still queued, then destroy the
    // instance. Listener and clock are locals of this test, so the polling must be gone before
    // they leave scope.
    polling->Stop();
    listener.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(polling);
}

TEST_F(QDRebootPollingTest, AsynchronousEventsExceptionAndEnd)
{
    m_SLP.m_nAnswerFrom = 1;
    m_QDPC.m_bFail = true;
    CRecordingListener listener;
    CQDModuleParamCollection params;
    CQDModuleInstance* polling =
        m_pTarget->Request("RebootPolling", "RebootPolling", &listener, nullptr, nullptr, &params, 0, nullptr);
    ASSERT_NE(nullptr, polling);
    EXPECT_TRUE(listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return calls.size() >= 2; }));
    polling->Stop();
    EXPECT_TRUE(listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) {
        return !calls.empty() && calls.back().m_strKind == "End";
    }));
    std::vector<std::string> kinds;
    for (const SCallback& call : listener.Calls())
        kinds.push_back(call.m_strKind + " " + call.m_strInstance + " " + call.m_strException);
    // The two routes run side by side, so their calls can come in either order and are sorted. The
    // last entry is left out of the sort because End has to be last by itself. "Event1" sorts
    // ahead of "Exception", as v precedes x.
    std::sort(kinds.begin(), kinds.end() - 1);
    EXPECT_EQ((std::vector<std::string>{"Event1 RebootPolling.SLP ", "Exception RebootPolling.QDPC EQDInvalidParamException",
                                        "End RebootPolling "}),
              kinds);
    EXPECT_EQ("RebootPolling.SLP", std::string(polling->GetParams()->GetResult()->ToString(nullptr).GetBuffer()));
    m_pEngine->Controller()->DestroyModuleInstance(polling);
}

TEST_F(QDRebootPollingTest, SynchronousStop)
{
    CQDModuleParamCollection params;
    // The instance is created and called in two steps because Stop needs its pointer while
    // CallMethod is still blocking the other thread.
    CQDModuleInstance* polling = m_pEngine->Controller()->CreateInstance(m_pTarget, "RebootPolling", &params);
    ASSERT_NE(nullptr, polling);
    std::string error;
    std::thread caller([&] { error = ModuleExceptionText([&] { polling->CallMethod(); }); });
    // Neither route answers, so the call stays busy until the stop. Waiting for SLP's first
    // receive makes the stop hit a running polling rather than one that has not begun.
    while (m_SLP.m_nCycles.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    polling->Stop();
    caller.join();
    EXPECT_EQ("EQDStopFunctionException", error);
    m_pEngine->Controller()->DestroyModuleInstance(polling);
}

TEST_F(QDRebootPollingTest, AnswerWaitsForTheNamedSibling)
{
    // QDPC waits for SLP (an earlier sibling): SLP's loop ending withdraws QDPC's answer.
    Api().SetUserConst("waitInstance", "SLP", nullptr, "RebootPolling.QDPC");
    m_SLP.m_nAnswerFrom = 1;
    // The pause keeps SLP's loop open for some 50 ms, time enough for QDPC to get its own answer
    // first, so that there is an answer to hold back.
    m_SLP.m_nPauseMs = 50;
    m_QDPC.m_nAnswerFrom = 1;
    CRecordingListener listener;
    CQDModuleInstance* polling =
        m_pTarget->Request("RebootPolling", "RebootPolling", &listener, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return !calls.empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.Drain(Api());
    polling->Stop();
    listener.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(polling);
    EXPECT_EQ(1u, listener.Count("Event1"));
    EXPECT_EQ("RebootPolling.SLP", listener.Calls().at(0).m_strInstance);

    // A sibling that never ends its loop lets the answer through after waitInstanceTimeout.
    CRecordingListener second;
    // With 0 SLP goes on timing out and its loop does not end, so the 100 ms limit below is what
    // releases QDPC's answer.
    m_SLP.m_nAnswerFrom = 0;
    CQDModuleParamCollection params;
    params.AddNew("waitInstanceTimeout")->SetLong(100);
    polling = m_pTarget->Request("RebootPolling", "RebootPolling", &second, nullptr, nullptr, &params, 0, nullptr);
    EXPECT_TRUE(second.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return !calls.empty(); }));
    polling->Stop();
    second.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(polling);
    ASSERT_EQ(1u, second.Count("Event1"));
    EXPECT_EQ("RebootPolling.QDPC", second.Calls().at(0).m_strInstance);

    // A later sibling named by "waitInstance" leaves the flag cleared.
    Api().SetUserConst("waitInstance", nullptr, nullptr, "RebootPolling.QDPC");
    Api().SetUserConst("waitInstance", "QDPC", nullptr, "RebootPolling.SLP");
    m_SLP.m_nAnswerFrom = 1;
    m_QDPC.m_nAnswerFrom = 0;
    CQDModuleParamCollection sync;
    std::string result;
    EXPECT_EQ("", Poll(sync, &result));
    EXPECT_EQ("RebootPolling.SLP", result);
}

TEST_F(QDRebootPollingTest, Driver)
{
    // NewInstance hands out a new object per call, and the same driver takes it back through
    // DeleteInstance, which here is also given a null pointer.
    CQDMDRebootPolling driver;
    IQDModInstanceIF* a = driver.NewInstance();
    IQDModInstanceIF* b = driver.NewInstance();
    EXPECT_NE(a, b);
    EXPECT_NE(nullptr, dynamic_cast<CQDRebootPolling*>(a));
    driver.DeleteInstance(a);
    driver.DeleteInstance(b);
    driver.DeleteInstance(nullptr);
    for (const char* name : {"QDMDExecFunc", "QDMDProbe", "QDMDQDPC", "QDMDRebootPolling"})
        EXPECT_EQ(name, std::string(m_pEngine->Controller()->GetModule(name)->GetName().GetBuffer()));
}

} // namespace
