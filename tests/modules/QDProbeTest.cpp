// The device search and its driver: one thread per route, the retry schedule with the capped
// receive time-out, the condition script, merging into a target list, IsReady after a cycle,
// and nothing posted once the search is stopped; one real QDPC route over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDException.h"
#include "QDMDProbe.h"
#include "QDMargeCondition.h"
#include "QDMargeConditionList.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProbe.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "QDTestDriver.h"
#include "support/ModuleEngine.h"
#include "support/ModuleTestSupport.h"
#include "support/RecordingListener.h"
#include "support/UdpTestTransport.h"

namespace
{

// Each outer instance is one search and its inner instances are the routes. "Probe" has two routes
// and "One" a single one, which makes counts exact. "NoRoutes" has none, "Lower" differs only in
// the case of the method name, and "Net" runs the real QDPC protocol over the test socket.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Probe" module="QDMDProbe" method="Probe">
    <Instance name="R1" module="QDMDTestRoute" method="Send" methodRecv="Recv"/>
    <Instance name="R2" module="QDMDTestRoute2" method="Send" methodRecv="Recv"/>
  </Instance>
  <Instance name="One" module="QDMDProbe" method="Probe">
    <Instance name="R1" module="QDMDTestRoute" method="Send" methodRecv="Recv"/>
  </Instance>
  <Instance name="NoRoutes" module="QDMDProbe" method="Probe"/>
  <Instance name="Lower" module="QDMDProbe" method="probe"/>
  <Instance name="Net" module="QDMDProbe" method="Probe">
    <Instance name="QDPC" module="QDMDQDPC" method="Send" methodRecv="Recv">
      <Instance name="Sock" module="QDMDTestSock"/></Instance>
  </Instance>
</ModuleMapping>)";

// Tests name this function in the "condition" constant of a route. It accepts a reply only if the
// target's Answer property is exactly "yes".
const char* const kScripts = R"(
bool OnlyYes()
{
    string answer;
    answer = Properties.Answer;
    return answer == "yes";
}

)";

// The one function in the "Probe" packet list is what the route sends, and its receive format
// stores the six bytes of the reply under MACAddress.
const char* const kQDPC = R"(<QDPC>
  <PacketList name="Probe"><Function deviceType="00" function="0100" packetType="P"/></PacketList>
  <PacketFormat deviceType="00" function="0100">
    <RecvDataFormat><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/></RecvDataFormat>
  </PacketFormat>
</QDPC>)";

// A route's receive: waits the "timeout" it is given (at most 30 ms, stopping with the route)
// then times out, or answers with the next text of the list into "Answer" and "MACAddress".
struct SRoute
{
    // Guards m_nNext and m_Timeouts, which the route's thread changes while the test thread reads
    // them. m_Answers is filled before the search starts, and m_nSends is atomic and needs no
    // lock.
    std::mutex m_Sync;
    std::vector<std::string> m_Answers;
    size_t m_nNext = 0;
    std::vector<int> m_Timeouts;
    std::atomic<int> m_nSends{0};

    // Both actions capture this object, so it must outlive every search that uses the module.
    // Installing another SRoute for the same module redirects later searches to it, with counters
    // starting at zero.
    void Install(const char* module)
    {
        STestAnswer send;
        send.m_Action = [this](CQDModuleInstance*, CQDModuleParamCollection*) { ++m_nSends; };
        CTestModule::SetAnswer(module, "Send", "*", send);
        STestAnswer recv;
        recv.m_Action = [this](CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) {
            const int timeout = pParams->Find("timeout")->ToLong(-1);
            std::string answer;
            {
                // The lock covers only the shared state and is released before the wait below, so
                // Timeouts() and Served() do not block for the length of a receive.
                std::lock_guard<std::mutex> lock(m_Sync);
                // Recorded as the receive begins. The size therefore includes the receive in
                // progress, and since a route receives one at a time, a size of 5 means that the
                // four before it have been dealt with.
                m_Timeouts.push_back(timeout);
                if (m_nNext < m_Answers.size())
                    answer = m_Answers[m_nNext++];
            }
            // A reply that the route's protocol refuses with its error, or a transport that fails.
            if (answer == "!error")
                throw new EQDErrorResultException("Test", "Route", 1, "QDPC", 0xFF01);
            if (answer == "!open")
                throw new EQDOpenException("Test", "Route", 1, "socket", 0);
            // The list is used up, so from now on each receive ends in a time-out.
            if (answer.empty())
            {
                // Sleeps in steps of 5 ms, so a stopped route leaves soon. The cap of 30 ms keeps
                // tests short even when the time-out handed in is 1000.
                for (int waited = 0; waited < std::min(timeout, 30) && !pInstance->IsStop(); waited += 5)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                throw new EQDTimeoutException("Test", "Route", 1);
            }
            CQDProperty* root = pParams->GetTarget()->GetRootProperty();
            root->FindProperty("Answer", true)->SetString(CQDString(answer.c_str()));
            // Every answer has the same MAC address, so all replies look like one device to a
            // merge condition on it.
            root->FindProperty("MACAddress", true)->SetString(CQDString("02:00:00:00:00:01"));
        };
        CTestModule::SetAnswer(module, "Recv", "*", recv);
    }
    // Counts the answers handed out, the failing ones included, but not the receives that timed
    // out.
    size_t Served()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        return m_nNext;
    }
    std::vector<int> Timeouts()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        return m_Timeouts;
    }
};

// Polls every 10 ms for about five seconds at most, then returns what the condition says, so a
// search that hangs fails the check instead of blocking the run.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

class QDProbeTest : public ::testing::Test
{
protected:
    QDProbeTest()
    {
        CTestModule::Reset();
        // One test module serves both names, so each route can be given its own answers and
        // counters.
        CTestModule::RegisterAs({"QDMDTestRoute", "QDMDTestRoute2"});
        CUdpTestTransport::Register();
        m_pEngine.reset(new CModuleEngine({{"ModuleMapping", kMapping}, {"QDPC", kQDPC}}, kScripts));
        m_R1.Install("QDMDTestRoute");
        m_R2.Install("QDMDTestRoute2");
    }

    CQDModuleInstance* Search(const char* instance, CQDTargetList* pList = nullptr, CQDModuleParamCollection* pParams = nullptr)
    {
        return m_pEngine->Api().Request(&m_Listener, pList, "Probe", instance, pParams);
    }
    CQDCMApi& Api() { return m_pEngine->Api(); }

    // Declared first and so destroyed last, after the routes and the listener. A test therefore
    // has to destroy its search before it returns, or the route threads would use members that are
    // gone.
    std::unique_ptr<CModuleEngine> m_pEngine;
    SRoute m_R1;
    SRoute m_R2;
    CRecordingListener m_Listener;
};

TEST_F(QDProbeTest, EveryRouteReportsItsReplies)
{
    m_R1.m_Answers = {"yes", "yes"};
    m_R2.m_Answers = {"yes"};
    CQDModuleInstance* search = Search("Probe");
    ASSERT_NE(nullptr, search);
    // Three replies are expected in all, two from R1 and one from R2.
    EXPECT_TRUE(m_Listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return calls.size() >= 3; }));
    EXPECT_TRUE(WaitFor([&] { return search->IsReady(); }));
    // Picks up anything posted after the third call, so a surplus reply would show in the
    // comparison of routes.
    m_Listener.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(search);
    std::vector<std::string> routes;
    for (const SCallback& call : m_Listener.Calls())
    {
        EXPECT_EQ("Probe", call.m_strKind);
        EXPECT_FALSE(call.m_bMerged) << "without a target list every reply is a new target";
        routes.push_back(call.m_strInstance);
    }
    // The routes run on separate threads, so the order of their replies is not fixed.
    std::sort(routes.begin(), routes.end());
    EXPECT_EQ((std::vector<std::string>{"Probe.R1", "Probe.R1", "Probe.R2"}), routes);
    EXPECT_EQ(1, m_R1.m_nSends.load()) << "no repetition by default";
    m_Listener.DestroyOwnedTargets();
}

TEST_F(QDProbeTest, RetryScheduleCapsTheReceiveTimeout)
{
    // Two repetitions 200 ms apart make three sends in total, the first one included. The 1000 of
    // Probe_Interval is the receive time-out that applies when no repetition is pending.
    Api().SetUserConst("Probe_RetryCount", "2", nullptr, "One");
    Api().SetUserConst("Probe_RetryInterval", "200", nullptr, "One");
    Api().SetUserConst("Probe_Interval", "1000", nullptr, nullptr);
    CQDModuleInstance* search = Search("One");
    EXPECT_TRUE(WaitFor([&] { return m_R1.m_nSends.load() == 3 && m_R1.Timeouts().size() >= 12; }));
    // The search is destroyed before the time-outs are read, so the list is complete and no longer
    // grows.
    m_pEngine->Controller()->DestroyModuleInstance(search);
    const std::vector<int> timeouts = m_R1.Timeouts();
    size_t i = 0;
    // While a send is still due, a receive may wait only until then, so its time-out is at most
    // 200. The first 1000 marks the end of that phase, and the second loop demands 1000 from there
    // on.
    for (; i < timeouts.size() && timeouts[i] != 1000; ++i)
        EXPECT_LE(timeouts[i], 200) << "while a repetition is due, receive " << i;
    EXPECT_GT(i, 1u);
    for (; i < timeouts.size(); ++i)
        EXPECT_EQ(1000, timeouts[i]) << "after the last repetition, receive " << i;
    EXPECT_EQ(3, m_R1.m_nSends.load());

    // A module-scoped "Probe_Interval" is not read; a parameter is.
    CQDModuleParamCollection params;
    params.AddNew("Probe_Interval")->SetLong(40);
    // If this value were read, the receive would get 5000 instead of the 40 from the parameter.
    Api().SetUserConst("Probe_Interval", "5000", "QDMDProbe", nullptr);
    // Replaces the count of 2 set above for the same instance, so a single send proves that the
    // text was taken as 0.
    Api().SetUserConst("Probe_RetryCount", "x", nullptr, "One");
    SRoute fresh;
    fresh.Install("QDMDTestRoute");
    search = Search("One", nullptr, &params);
    EXPECT_TRUE(WaitFor([&] { return fresh.Timeouts().size() >= 2; }));
    m_pEngine->Controller()->DestroyModuleInstance(search);
    EXPECT_EQ(40, fresh.Timeouts().at(1));
    EXPECT_EQ(1, fresh.m_nSends.load()) << "a non-numeric retry count is 0";
}

TEST_F(QDProbeTest, ConditionAcceptsAndRejects)
{
    Api().SetUserConst("condition", "OnlyYes", nullptr, "One.R1");
    // Two of the four replies satisfy OnlyYes, one after each refusal, so a refused reply must not
    // end the route.
    m_R1.m_Answers = {"no", "yes", "no", "yes"};
    CQDModuleInstance* search = Search("One");
    // The fifth receive begins only after the fourth reply has been judged, so by now both
    // accepted ones can be drained.
    EXPECT_TRUE(WaitFor([&] { return m_R1.Timeouts().size() >= 5; }));
    m_Listener.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(search);
    ASSERT_EQ(2u, m_Listener.Count("Probe"));
    for (const SCallback& call : m_Listener.Calls())
        EXPECT_EQ("yes", std::string(call.m_pTarget->GetRootProperty()->FindProperty("Answer", false)
                                         ->ToString(nullptr).GetBuffer()));
    m_Listener.DestroyOwnedTargets();

    // A condition that names no script reports nothing and keeps receiving.
    Api().SetUserConst("condition", "NoSuchScript", nullptr, "One.R1");
    SRoute fresh;
    fresh.m_Answers = {"yes", "yes"};
    fresh.Install("QDMDTestRoute");
    // A separate listener, as the first one already holds the two calls of the earlier search.
    CRecordingListener none;
    search = Api().Request(&none, nullptr, "Probe", "One", nullptr);
    // Two answers and then two receives beyond them show that the route reads on although no reply
    // can be accepted.
    EXPECT_TRUE(WaitFor([&] { return fresh.Timeouts().size() >= 4; }));
    none.Drain(Api());
    m_pEngine->Controller()->DestroyModuleInstance(search);
    EXPECT_EQ(0u, none.Count("Probe"));
}

TEST_F(QDProbeTest, RepliesOfOneDeviceMergeInTheTargetList)
{
    CQDMargeCondition* condition = m_pEngine->Controller()->GetMargeConditionList()->Add(new CQDMargeCondition());
    // Targets are matched by this property. SRoute gives each reply the same address, so the
    // second reply has to join the target of the first.
    condition->SetPath("MACAddress");
    CQDTargetList* list = Api().NewTargetList();
    m_R1.m_Answers = {"yes", "yes"};
    CQDModuleInstance* search = Search("One", list);
    EXPECT_TRUE(m_Listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return calls.size() >= 2; }));
    m_pEngine->Controller()->DestroyModuleInstance(search);
    const std::vector<SCallback> calls = m_Listener.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_FALSE(calls[0].m_bMerged);
    EXPECT_TRUE(calls[1].m_bMerged);
    EXPECT_EQ(calls[0].m_pTarget, calls[1].m_pTarget);
    // With a target list the test deletes the list and does not call DestroyOwnedTargets, and it
    // does so only after the search that fills the list is destroyed.
    m_pEngine->Controller()->DeleteTargetList(list);
}

// A device's error answer is reported and the route reads on; a failing transport ends the route.
TEST_F(QDProbeTest, AnErrorReplyIsReportedAndTheRouteGoesOn)
{
    const struct
    {
        const char* failure;
        // The number of replies reported after the failure. Both rows have a "yes" waiting behind
        // it, which only a route that goes on will fetch.
        size_t probes;
    } rows[] = {{"!error", 1}, {"!open", 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.failure);
        SRoute route;
        route.m_Answers = {row.failure, "yes"};
        route.Install("QDMDTestRoute");
        CRecordingListener listener;
        CQDModuleInstance* search = Api().Request(&listener, nullptr, "Probe", "One", nullptr);
        EXPECT_TRUE(listener.ProcessUntil(Api(), [&](const std::vector<SCallback>& calls) {
            return calls.size() >= 1 + row.probes;
        }));
        // The search must become ready in both cases, so a route that has ended may not hold it
        // back.
        EXPECT_TRUE(WaitFor([&] { return search->IsReady(); }));
        listener.Drain(Api());
        m_pEngine->Controller()->DestroyModuleInstance(search);
        EXPECT_EQ(1u, listener.Count("Exception"));
        EXPECT_EQ(row.probes, listener.Count("Probe"));
        // After "!error" both entries are taken, giving 2. After "!open" it stays at 1, which
        // shows that the route did not receive again.
        EXPECT_EQ(1 + row.probes, route.Served()) << "receives after the failure";
        listener.DestroyOwnedTargets();
    }
}

TEST_F(QDProbeTest, NothingIsPostedOnceStopped)
{
    // Far more answers than the five receives awaited below, since answers come without any wait
    // and the route should still have some when it is stopped.
    for (int i = 0; i < 200; ++i)
        m_R1.m_Answers.push_back("yes");
    CQDModuleInstance* search = Search("One");
    EXPECT_TRUE(WaitFor([&] { return m_R1.Timeouts().size() >= 5; }));
    search->Stop();
    // Replies posted before the stop may still be queued, so they are collected before the count
    // is taken.
    m_Listener.Drain(Api());
    const size_t reported = m_Listener.Count("Probe");
    // Gives a route that was still running time to post, so that the second count would rise.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_Listener.Drain(Api());
    EXPECT_EQ(reported, m_Listener.Count("Probe"));
    m_pEngine->Controller()->DestroyModuleInstance(search);
    m_Listener.DestroyOwnedTargets();
}

TEST_F(QDProbeTest, MethodsRoutesAndDriver)
{
    // The mapping names the method "probe". Method names are case-sensitive, so the request is
    // refused with an exception.
    EXPECT_EQ("EQDUnsupportedException", ModuleExceptionText([&] { Search("Lower"); }));
    CQDModuleInstance* search = Search("NoRoutes");
    ASSERT_NE(nullptr, search);
    // With no route to wait for, the search is ready at once, and Stop must cope with having no
    // threads.
    EXPECT_TRUE(search->IsReady());
    search->Stop();
    m_pEngine->Controller()->DestroyModuleInstance(search);

    CQDMDProbe driver;
    // Each call gives a separate object, so searches do not share state, and each is handed back
    // to the driver that made it.
    IQDModInstanceIF* a = driver.NewInstance();
    IQDModInstanceIF* b = driver.NewInstance();
    EXPECT_NE(a, b);
    EXPECT_NE(nullptr, dynamic_cast<CQDProbe*>(a));
    driver.DeleteInstance(a);
    driver.DeleteInstance(b);
    EXPECT_EQ("QDMDProbe", std::string(m_pEngine->Controller()->GetModule("QDMDProbe")->GetName().GetBuffer()));
}

TEST_F(QDProbeTest, AQDPCRouteFindsALoopbackDevice)
{
    CLoopbackResponder device([](const TDatagram& request, int) {
        // Starts from the 14 header bytes of the request, so marker, device fields and function
        // code match what the route expects.
        TDatagram reply(request.begin(), request.begin() + 14);
        // Turns the packet type into lower case, 'P' 0x50 into 'p' 0x70, which marks the packet as
        // a reply.
        reply[5] = static_cast<unsigned char>(request[5] + 0x20);
        // The low byte of the data length, for the six address bytes added below. Without it the
        // length would not match the size of the packet.
        reply[13] = 6;
        const TDatagram mac = {0x02, 0, 0, 0x12, 0x34, 0x56};
        reply.insert(reply.end(), mac.begin(), mac.end());
        return std::vector<TDatagram>{reply};
    });
    CQDModuleParamCollection params;
    // The responder's port is known only at run time, so it is passed as a parameter and not
    // written in the mapping.
    params.AddNew("toPort")->SetLong(device.Port());
    CQDModuleInstance* search = Search("Net", nullptr, &params);
    EXPECT_TRUE(m_Listener.ProcessUntil(Api(), [](const std::vector<SCallback>& calls) { return !calls.empty(); }));
    m_pEngine->Controller()->DestroyModuleInstance(search);
    // Stops the test unless there is exactly one reply, as the next check reads the first call
    // without looking.
    ASSERT_EQ(1u, m_Listener.Count("Probe"));
    EXPECT_EQ("020000123456", std::string(m_Listener.Calls()[0].m_pTarget->GetRootProperty()
                                              ->FindProperty("MACAddress", false)->ToString(nullptr).GetBuffer()));
    m_Listener.DestroyOwnedTargets();
}

} // namespace
