// The function executor and its driver: children in definition order with fresh parameters and
// their own methods, the last child's result, "onTimeout" by scope, and the listener mode on
// the executor's own thread with its posted failures and end.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDExecFunc.h"
#include "QDMDExecFunc.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDTarget.h"
#include "QDTestDriver.h"
#include "support/ModuleEngine.h"
#include "support/ModuleTestSupport.h"
#include "support/RecordingListener.h"

namespace
{

// Runs small trees of scripted steps through the function executor and reads the outcome from
// three places: the driver log, the parameter collection and a recording listener. The mapping
// below gives the executor three children of a test driver, whose answers each test sets per
// method before it sends a request. Without a listener the request runs to its end in the calling
// thread and a failure reaches the caller as an exception. With a listener the request returns
// early, and failures and the end arrive as callbacks that the test has to process.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Exec" module="QDMDExecFunc" method="ExecFunction">
    <Instance name="A" module="QDMDTestStep" method="MA"/>
    <Instance name="B" module="QDMDTestStep" method="MB"/>
    <Instance name="C" module="QDMDTestStep" method="MC"/>
  </Instance>
  <Instance name="Empty" module="QDMDExecFunc" method="ExecFunction"/>
  <Instance name="Wrong" module="QDMDExecFunc" method="execFunction"/>
</ModuleMapping>)";

// The action is optional; with the default the step only reports its result value.
STestAnswer Result(int value, std::function<void(CQDModuleInstance*, CQDModuleParamCollection*)> action = nullptr)
{
    STestAnswer answer;
    answer.m_bSetResult = true;
    answer.m_nResult = value;
    answer.m_Action = std::move(action);
    return answer;
}

template <class TException>
STestAnswer Failing()
{
    STestAnswer answer;
    // The exception is thrown as a pointer to a heap object, so only a handler for a pointer type
    // can catch it; a handler by reference would not match.
    answer.m_Action = [](CQDModuleInstance*, CQDModuleParamCollection*) { throw new TException("Test", "Step", 1); };
    return answer;
}

class QDExecFuncTest : public ::testing::Test
{
protected:
    QDExecFuncTest()
    {
        // The driver's state is static and outlives a test, so it is reset first. The step module
        // is then registered before the engine is built, because the mapping refers to it by name.
        CTestModule::Reset();
        CTestModule::RegisterAs({"QDMDTestStep"});
        m_pEngine.reset(new CModuleEngine(std::map<std::string, std::string>{{"ModuleMapping", kMapping}}));
        m_pTarget = m_pEngine->Api().NewTarget();
    }
    // The target goes in the destructor body, while the engine is still alive; the engine member
    // is destroyed only after this body ends.
    ~QDExecFuncTest() override { m_pTarget->Destroy(false); }

    // The log lines have the form module:call:method:function, so this prefix picks the step calls
    // alone, in the order they were made.
    std::vector<std::string> Steps() { return CTestDriverLog::Lines("QDMDTestStep:CallMethod"); }

    // Passes no listener, so the whole run happens inside the request. Returns the class name of
    // the exception, or an empty text when none was thrown.
    std::string Run(const char* instance, CQDModuleParamCollection* pParams = nullptr)
    {
        return ModuleExceptionText(
            [&] { m_pTarget->Request(instance, "List", nullptr, nullptr, nullptr, pParams, 0, nullptr); });
    }

    std::unique_ptr<CModuleEngine> m_pEngine;
    CQDTarget* m_pTarget = nullptr;
};

TEST_F(QDExecFuncTest, RunsTheChildrenInOrderWithFreshParameters)
{
    bool bSawMark = false;
    // The first child leaves a mark in its own collection, which the second child then looks for.
    CTestModule::SetAnswer("QDMDTestStep", "MA", "*", Result(1, [](CQDModuleInstance*, CQDModuleParamCollection* p) {
                               p->AddNew("mark")->SetLong(1);
                           }));
    CTestModule::SetAnswer("QDMDTestStep", "MB", "*", Result(2, [&](CQDModuleInstance*, CQDModuleParamCollection* p) {
                               bSawMark = p->Find("mark") != nullptr;
                           }));
    CTestModule::SetAnswer("QDMDTestStep", "MC", "*", Result(3));
    CQDModuleParamCollection params;
    params.AddNew("input")->SetLong(7);
    EXPECT_EQ("", Run("Exec", &params));
    // This list also backs the check below: the flag would stay false if MB had never run, and the
    // list proves that it did.
    EXPECT_EQ((std::vector<std::string>{"QDMDTestStep:CallMethod:MA:List", "QDMDTestStep:CallMethod:MB:List",
                                        "QDMDTestStep:CallMethod:MC:List"}),
              Steps());
    EXPECT_FALSE(bSawMark) << "each child gets a fresh copy of the request's parameters";
    EXPECT_EQ(3, params.GetResult()->ToLong(0)) << "the last child's result";

    CQDModuleParamCollection empty;
    empty.GetResult()->SetLong(42);
    EXPECT_EQ("", Run("Empty", &empty));
    // The mapped method differs from ExecFunction only in the case of its first letter, so the
    // method name is matched with case.
    EXPECT_EQ("EQDUnsupportedException", Run("Wrong"));
}

TEST_F(QDExecFuncTest, TimeoutsFollowOnTimeoutByScope)
{
    CTestModule::SetAnswer("QDMDTestStep", "MB", "*", Failing<EQDTimeoutException>());
    // Two steps mean that MA ran and MB ended the run with its timeout; three mean that the
    // timeout was passed over and MC ran too.
    struct Row
    {
        const char* name;
        const char* constant;
        const char* value;
        const char* module;
        const char* path;
        std::string error;
        size_t steps;
    } rows[] = {
        {"no constant", nullptr, nullptr, nullptr, nullptr, "EQDTimeoutException", 2},
        {"child false", "onTimeout", "false", nullptr, "Exec.B", "", 3},
        {"executor's module 0", "onTimeout", "0", "QDMDExecFunc", nullptr, "", 3},
        {"child true over executor false", "onTimeout", "true", nullptr, "Exec.B", "EQDTimeoutException", 2},
    };
    // All rows share one engine and nothing takes a constant back, so their order matters: the
    // last row sets true for Exec.B while the executor's 0 from the row before still stands.
    for (const Row& row : rows)
    {
        CTestDriverLog::Clear();
        if (row.constant != nullptr)
            m_pEngine->Api().SetUserConst(row.constant, row.value, row.module, row.path);
        EXPECT_EQ(row.error, Run("Exec")) << row.name;
        EXPECT_EQ(row.steps, Steps().size()) << row.name;
    }
}

TEST_F(QDExecFuncTest, FailuresWithoutAListenerEndTheRun)
{
    CTestModule::SetAnswer("QDMDTestStep", "MB", "*", Failing<EQDInvalidParamException>());
    EXPECT_EQ("EQDInvalidParamException", Run("Exec"));
    // MA and the failing MB are logged, and MC is not reached.
    EXPECT_EQ(2u, Steps().size());
}

TEST_F(QDExecFuncTest, WithAListenerTheRunIsItsOwnThread)
{
    // MA blocks until the promise is set. If the request ran the steps in the calling thread, it
    // would never return to the line that sets it. The future is shared because the action is
    // stored in a std::function, which needs a copyable callable.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    CTestModule::SetAnswer("QDMDTestStep", "MA", "*", Result(1, [released](CQDModuleInstance*, CQDModuleParamCollection*) {
                               released.wait();
                           }));
    CTestModule::SetAnswer("QDMDTestStep", "MB", "*", Failing<EQDInvalidParamException>());
    CRecordingListener listener;
    CQDModuleInstance* running = m_pTarget->Request("Exec", "List", &listener, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, running);
    // The request returned while the first child still waits.
    release.set_value();
    // Waits for the end and not for the first callback, since the posted exception comes before
    // it.
    EXPECT_TRUE(listener.ProcessUntil(m_pEngine->Api(), [](const std::vector<SCallback>& calls) {
        return !calls.empty() && calls.back().m_strKind == "End";
    }));
    const std::vector<SCallback> calls = listener.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("Exception", calls[0].m_strKind);
    EXPECT_EQ("EQDInvalidParamException", calls[0].m_strException);
    EXPECT_EQ(3u, Steps().size()) << "the walk goes on after a posted failure";

    // A timeout that ends the run is posted as its failure.
    CTestModule::SetAnswer("QDMDTestStep", "MB", "*", Failing<EQDTimeoutException>());
    // MA still has its waiting answer, but the promise is already set, so the wait returns at
    // once. A new listener starts with an empty record, which keeps the first run's two calls out
    // of the count.
    CRecordingListener second;
    m_pEngine->Controller()->DestroyModuleInstance(running);
    running = m_pTarget->Request("Exec", "List", &second, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(second.ProcessUntil(m_pEngine->Api(), [](const std::vector<SCallback>& calls) { return !calls.empty(); }));
    ASSERT_EQ(1u, second.Calls().size());
    EXPECT_EQ("EQDTimeoutException", second.Calls()[0].m_strException);
    m_pEngine->Controller()->DestroyModuleInstance(running);
}

TEST_F(QDExecFuncTest, OneRunAtATime)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    CTestModule::SetAnswer("QDMDTestStep", "MA", "*", Result(1, [released](CQDModuleInstance*, CQDModuleParamCollection*) {
                               released.wait();
                           }));
    CRecordingListener listener;
    CQDModuleInstance* running = m_pTarget->Request("Exec", "List", &listener, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, running);
    // Made before the promise is set, so the first run cannot have finished and the second call on
    // the same instance must be refused.
    EXPECT_EQ("EQDUnsupportedException", ModuleExceptionText([&] { running->CallMethod(); }));
    release.set_value();
    EXPECT_TRUE(listener.ProcessUntil(m_pEngine->Api(), [](const std::vector<SCallback>& calls) { return !calls.empty(); }));
    m_pEngine->Controller()->DestroyModuleInstance(running);

    CQDMDExecFunc driver;
    // Two calls give two separate executor objects, so the state of one run is not shared with
    // another instance. Deleting null is accepted.
    IQDModInstanceIF* a = driver.NewInstance();
    IQDModInstanceIF* b = driver.NewInstance();
    EXPECT_NE(a, b);
    EXPECT_NE(nullptr, dynamic_cast<CQDExecFunc*>(a));
    driver.DeleteInstance(a);
    driver.DeleteInstance(b);
    driver.DeleteInstance(nullptr);
}

} // namespace
