// The SNMP module instance against Debian's snmpd on the loopback (gets, walks, sets, operations,
// polling by MAC address) and against a scripted responder (divided requests, retries, odd replies).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/ModuleTestSupport.h"
#include "../CoreModule/support/BehaviorDefinitions.h"
#include "support/SNMPAgent.h"
#include "support/SNMPTestEngine.h"
#include "support/UdpTestTransport.h"
#include "VLSDK/VLFunction.h"

namespace
{
// The literal is above the largest int32_t, so it is written unsigned and cast. The result is a
// negative number with the same bits.
constexpr int32_t kInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kNull = static_cast<int32_t>(0x80000005u);

// One instance per method over the socket module (to the target's "IPAddress" and "Port"), and
// "Recorded" over the recording test transport (to the "toPort" parameter).
std::string Mapping(int nTimeout, int nRetry)
{
    // The constants are shared by the three regular instances and "Recorded". "Lower" goes without
    // them.
    const std::string consts = "<Const name=\"timeout\" value=\"" + std::to_string(nTimeout) + "\"/><Const name=\"retry\" value=\"" +
                               std::to_string(nRetry) +
                               "\"/><Const name=\"operationInterval\" value=\"10\"/><Const name=\"coldResetFlagPath\" value=\"MIB.ColdReset\"/>";
    // Address and port are read from target properties, so one mapping serves any agent or
    // responder whose port the target was given.
    const std::string sock = "<Instance name=\"UDP\" module=\"QDMDSock\"><Const name=\"toAddressPath\" value=\"IPAddress\"/>"
                             "<Const name=\"toPortPath\" value=\"Port\"/></Instance>";
    std::string mapping = "<ModuleMapping>";
    // The method name is also the instance name, so tests pick a method by the name they hand to
    // the engine.
    for (const char* method : {"Request", "Send", "Operation"})
        mapping += std::string("<Instance name=\"") + method + "\" module=\"QDMDSNMP\" method=\"" + method + "\">" + consts + sock +
                   "</Instance>";
    // Spells the method in lower case on purpose. The method is matched case-sensitively, and
    // PacketListsThatSendNothing expects this instance to be refused as unsupported.
    mapping += "<Instance name=\"Lower\" module=\"QDMDSNMP\" method=\"request\">" + sock + "</Instance>";
    // Keeps the nested instance name "UDP" and changes just the module behind it, so the SNMP
    // module takes the same path as with real sockets.
    mapping += "<Instance name=\"Recorded\" module=\"QDMDSNMP\" method=\"Request\">" + consts +
               "<Instance name=\"UDP\" module=\"QDMDTestSock\"/></Instance>";
    return mapping + "</ModuleMapping>";
}

// OIDs with parentName="kavro" are joined to its arcs, so "opType" becomes
// 1.3.6.1.4.1.32473.1.1.1. "opSetting" and "opStatus" are plain columns here, and the operation
// appends the row it has chosen.
const char* const kDefinitions = R"(<SNMP>
  <OID name="sysDescr" oid="1.3.6.1.2.1.1.1.0" type="octetString" propertyPath="MIB.sysDescr"/>
  <OID name="sysContact" oid="1.3.6.1.2.1.1.4.0" type="octetString" propertyPath="MIB.sysContact"/>
  <OID name="sysName" oid="1.3.6.1.2.1.1.5.0" type="octetString" propertyPath="MIB.sysName" timeStumpPath="MIB.sysNameTime"/>
  <OID name="missing" oid="1.3.6.1.2.1.1.99.0" type="integer" propertyPath="MIB.Missing"/>
  <OID name="ifDescr" oid="1.3.6.1.2.1.2.2.1.2" type="octetString" table="true" parentPropertyPath="MIB.ifTable" propertyPath="ifDescr"/>
  <OID name="kavro" oid="1.3.6.1.4.1.32473"/>
  <OID name="column1" parentName="kavro" oid="5.1.1" type="octetString" table="true" parentPropertyPath="MIB.T" propertyPath="c1"/>
  <OID name="mac" parentName="kavro" oid="3.1.0" type="octetString" propertyPath="MACAddress"/>
  <OID name="counter" parentName="kavro" oid="6.0" type="counter" propertyPath="MIB.Counter"/>
  <OID name="opType" parentName="kavro" oid="1.1.1" type="integer" table="true" parentPropertyPath="MIB.Op" propertyPath="type"/>
  <OID name="opSetting" parentName="kavro" oid="1.1.2" type="integer"/>
  <OID name="opStatus" parentName="kavro" oid="1.1.3" type="integer"/>
  <PacketList name="System"><PDU community="c" type="GetRequest"><OID name="sysName"/><OID name="sysDescr"/></PDU></PacketList>
  <PacketList name="Interfaces"><PDU community="c" type="GetNextRequest"><OID name="ifDescr"/></PDU></PacketList>
  <PacketList name="Contact"><PDU community="c" type="SetRequest"><OID name="sysContact"/></PDU></PacketList>
  <PacketList name="Missing"><PDU community="c" type="GetRequest"><OID name="sysName"/><OID name="missing"/></PDU></PacketList>
  <PacketList name="Column1"><PDU community="c" type="GetNextRequest"><OID name="column1"/></PDU></PacketList>
  <PacketList name="Counter"><PDU community="c" type="GetRequest"><OID name="counter"/></PDU></PacketList>
  <PacketList name="Poll"><PDU community="c" type="GetRequest"><OID name="mac"/></PDU></PacketList>
  <PacketList name="Operate"><Operation community="c" typeOID="opType" operationType="5" settingOID="opSetting" statusOID="opStatus"/></PacketList>
</SNMP>)";

struct SParams
{
    CQDModuleParamCollection params;
    // Creates the parameter if needed and returns the object, so that calls can be chained.
    SParams& Set(const char* name, const char* value)
    {
        params.FindOrCreate(name, true)->SetString(CQDString(value));
        return *this;
    }
};

class SNMPAgentTest : public ::testing::Test
{
protected:
    // The agent is started by its constructor, before this runs. A skip here keeps the test body
    // from running, so the bodies can use m_pTarget without a null check.
    void SetUp() override
    {
        if (!m_Agent.Available())
            GTEST_SKIP() << "snmpd could not be started";
        m_pTarget = m_Engine.NewTarget(m_Agent.Port());
    }
    std::string Text(const char* path) { return PropertyText(m_pTarget, path); }

    // Declared before the engine, so it is destroyed after it and the agent is still there while
    // the engine shuts down.
    CSNMPAgent m_Agent;
    CSNMPTestEngine m_Engine{Mapping(1000, 2), kDefinitions};
    CQDTarget* m_pTarget = nullptr;
};

} // namespace

TEST_F(SNMPAgentTest, GetStoresSystemValues)
{
    SParams p;
    m_Engine.Request(m_pTarget, "Request", "System", &p.params);
    EXPECT_EQ("qd-test-agent", Text("MIB.sysName"));
    EXPECT_EQ("Quindara Config test agent", Text("MIB.sysDescr"));
    // The time differs from run to run, so the test checks only that the property was written.
    EXPECT_NE("<none>", Text("MIB.sysNameTime"));
    // The flag is cleared by a request that writes nothing to the device. A set that goes out
    // turns it to "true", as SetSendsOnlyModifiedValues shows.
    EXPECT_EQ("false", Text("MIB.ColdReset"));
}

TEST_F(SNMPAgentTest, WalksTableIntoRows)
{
    SParams p;
    m_Engine.Request(m_pTarget, "Request", "Interfaces", &p.params);
    EXPECT_EQ("lo", Text("MIB.ifTable.1.ifDescr"));

    // Column ...1.1 takes its own rows only, never those of column ...1.10.
    m_Engine.Request(m_pTarget, "Request", "Column1", &p.params);
    EXPECT_EQ("one-1", Text("MIB.T.1.c1"));
    EXPECT_EQ("one-2", Text("MIB.T.2.c1"));
    // As text, "5.1.1" is also the beginning of "5.1.10", so the end of a column has to be decided
    // on whole arcs. A plain string prefix test would take the neighbour's rows too.
    EXPECT_EQ("<none>", Text("MIB.T.10"));
}

TEST_F(SNMPAgentTest, SetSendsOnlyModifiedValues)
{
    const std::string before = m_Agent.Get("1.3.6.1.2.1.1.4.0");
    {
        // The block ends the lock before the request is made, so the request does not run while
        // the test holds the target.
        CQDTargetLock lock(m_pTarget);
        CQDProperty* pContact = m_pTarget->GetRootProperty()->FindProperty("MIB.sysContact", true);
        pContact->SetString(CQDString("not sent"));
        // Takes back the modified mark that SetString has just set. The value now differs from the
        // agent's and still counts as unmodified.
        pContact->ResetModify();
    }
    // Nothing modified: no request, and the transport hears of a failed exchange.
    SParams p;
    // "Recorded" takes its port from this parameter and not from the target's property.
    p.Set("toPort", std::to_string(m_Agent.Port()).c_str());
    m_Engine.Request(m_pTarget, "Recorded", "Contact", &p.params);
    EXPECT_EQ(before, m_Agent.Get("1.3.6.1.2.1.1.4.0"));
    EXPECT_TRUE(CUdpTestTransport::Log().m_Sent.empty());
    // One status of 1 reaches the transport although no datagram was sent, so an exchange that
    // stays empty is still closed.
    EXPECT_EQ(std::vector<int>{1}, CUdpTestTransport::Log().m_Statuses);
    EXPECT_EQ("false", Text("MIB.ColdReset"));

    {
        CQDTargetLock lock(m_pTarget);
        // Setting a string marks the property as modified, which is what lets the value into the
        // next request.
        m_pTarget->GetRootProperty()->FindProperty("MIB.sysContact", true)->SetString(CQDString("ops@example.org"));
    }
    m_Engine.Request(m_pTarget, "Request", "Contact", &p.params);
    // The quotes belong to the way the agent helper prints string values, not to the stored
    // contact.
    EXPECT_EQ("\"ops@example.org\"", m_Agent.Get("1.3.6.1.2.1.1.4.0"));
    EXPECT_EQ("true", Text("MIB.ColdReset"));
}

TEST_F(SNMPAgentTest, NoSuchNameNamesThePropertyAndStoresNothing)
{
    SParams p;
    m_Engine.Request(m_pTarget, "Request", "Missing", &p.params);
    EXPECT_EQ("MIB.Missing", Text("MIB.ErrorPropertyPath"));
    // sysName stands first in the same PDU and exists on the agent, yet it is not stored: an error
    // reply rejects the whole PDU, not just the var-bind at fault.
    EXPECT_EQ("<none>", Text("MIB.sysName"));
}

TEST_F(SNMPAgentTest, LargeCounterStaysUnsigned)
{
    SParams p;
    m_Engine.Request(m_pTarget, "Request", "Counter", &p.params);
    // The value is above 2147483647. Taken as a signed 32-bit number it would come out as
    // -1294967296.
    EXPECT_EQ("3000000000", Text("MIB.Counter"));
}

TEST_F(SNMPAgentTest, OperationWalksWritesAndPolls)
{
    // Row 2 has type 5; its status reads 2 before the write and 2, 2, 0 after it.
    SParams p;
    m_Engine.Request(m_pTarget, "Operation", "Operate", &p.params, true);
    EXPECT_EQ(1, p.params.GetResult()->ToLong(0));
    // Row 2 of the setting column receives 1. Comparing the whole log also shows that nothing else
    // was written.
    EXPECT_EQ("1.3.6.1.4.1.32473.1.1.2.2 integer 1\n", m_Agent.SetLog());
    const std::vector<std::string> events = m_Engine.Events();
    EXPECT_EQ(std::vector<std::string>{"EVENT_OPERATION_ACCEPTED:0"}, events);
}

TEST_F(SNMPAgentTest, SendAndPollingRecvByMACAddress)
{
    // The first address is the one the agent reports, the second belongs to no device here, so its
    // reply arrives but must be ignored until the time runs out.
    for (const char* mac : {"00004C1122AB", "000000000001"})
    {
        SParams p;
        p.Set("RebootPollingMACAddress", mac);
        // Its address stands in as a non-null listener. There is no listener object behind it, so
        // nothing may call through that pointer. Being static, it stays valid for as long as an
        // instance might hold it.
        static int marker = 0;
        CQDModuleInstance* pInstance = m_pTarget->Request("Send", "Poll", reinterpret_cast<IQDFunctionListener*>(&marker),
                                                          nullptr, nullptr, &p.params, 0, nullptr);
        ASSERT_NE(nullptr, pInstance);
        // The same instance is switched from "Send" to "Recv", because the receiving half has to
        // know the request that was sent before.
        pInstance->GetParams()->SetMethod("Recv");
        const std::string error = ModuleExceptionName([&] { pInstance->CallMethod(); });
        if (std::string(mac) == "00004C1122AB")
        {
            EXPECT_EQ("", error);
            EXPECT_EQ("00004C1122AB", Text("MACAddress"));
        }
        else
            EXPECT_EQ("EQDTimeoutException", error) << "a reply of another device is not taken";
        // The pointer returned by Request is held by the test, so each turn gives it back, whether
        // or not the reply was taken.
        pInstance->Release();
    }
}

// ---- scripted responder -------------------------------------------------------------------------

namespace
{
// Builds definitions v1 to vN, where vN has the OID ...32473.2.N.0 and the property "MIB.V.N",
// plus the lists "Many", "One", "Walk" and "Hundreds". "One" and "Hundreds" name v1, so nCount
// must be at least 1.
std::string ManyOIDs(int nCount)
{
    std::string doc = "<SNMP>";
    std::string pdu = "<PacketList name=\"Many\"><PDU community=\"c\" type=\"GetRequest\">";
    for (int n = 1; n <= nCount; ++n)
    {
        doc += "<OID name=\"v" + std::to_string(n) + "\" oid=\"1.3.6.1.4.1.32473.2." + std::to_string(n) +
               ".0\" type=\"integer\" propertyPath=\"MIB.V." + std::to_string(n) + "\"/>";
        pdu += "<OID name=\"v" + std::to_string(n) + "\"/>";
    }
    doc += pdu + "</PDU></PacketList><PacketList name=\"One\"><PDU community=\"c\" type=\"GetRequest\"><OID name=\"v1\"/></PDU></PacketList>";
    doc += "<PacketList name=\"Walk\"><PDU community=\"c\" type=\"GetNextRequest\"><OID name=\"column\"/></PDU></PacketList>";
    doc += "<OID name=\"column\" oid=\"1.3.6.1.4.1.32473.9\" type=\"integer\" table=\"true\" parentPropertyPath=\"MIB.W\" propertyPath=\"v\"/>";
    doc += "<PacketList name=\"Hundreds\">";
    for (int n = 0; n < 300; ++n)
        doc += "<PDU community=\"c\" type=\"GetRequest\"><OID name=\"v1\"/></PDU>";
    return doc + "</PacketList></SNMP>";
}

// Echoes every var-bind with the value of its arc before the last.
std::vector<std::string> EchoValues(const vlq::IVLPacket& request, int nErrorStatus = 0)
{
    std::vector<SVarBind> binds;
    for (const std::string& name : SNMPVarBindNames(request))
    {
        // For 1.3.6.1.4.1.32473.2.77.0 the head is the name without ".0" and the value is its last
        // arc, "77". Every variable therefore gets its own number back, and a value stored under
        // the wrong property would show.
        const std::string head = name.substr(0, name.rfind('.'));
        binds.push_back({name, kInteger, head.substr(head.rfind('.') + 1)});
    }
    // The error index is 1, the first var-bind, when there is an error status, and 0 otherwise, as
    // SNMP counts var-binds from 1.
    return {SNMPResponse(request, nErrorStatus, nErrorStatus != 0 ? 1 : 0, binds)};
}
} // namespace

TEST(SNMPResponderTest, LargeGetGoesInThreeDatagramsWithConsecutiveIds)
{
    CSNMPResponder responder([](const vlq::IVLPacket& request) { return EchoValues(request); });
    CSNMPTestEngine engine(Mapping(1000, 1), ManyOIDs(150));
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    SParams p;
    engine.Request(pTarget, "Request", "Many", &p.params);
    // The PDU with 150 variables is divided, and each part is a request with an id of its own,
    // counting on from 1.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), responder.RequestIds());
    // Samples from the beginning, the middle and the end of the list, so that a part that was lost
    // or stored under the wrong variables is noticed.
    for (int n : {1, 77, 150})
        EXPECT_EQ(std::to_string(n), PropertyText(pTarget, ("MIB.V." + std::to_string(n)).c_str()));
}

TEST(SNMPResponderTest, RetryReusesTheRequestId)
{
    std::mutex mutex;
    int nSeen = 0;
    CSNMPResponder responder([&](const vlq::IVLPacket& request) {
        std::lock_guard<std::mutex> lock(mutex);
        // An empty vector means that no datagram is sent back, so the first request runs into the
        // timeout and is repeated.
        return ++nSeen == 1 ? std::vector<std::string>() : EchoValues(request);
    });
    CSNMPTestEngine engine(Mapping(300, 2), ManyOIDs(1));
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    SParams p;
    engine.Request(pTarget, "Request", "One", &p.params);
    // With the same id on both sends, a late reply to the first one would still match. A new id
    // for each try would make it look like a foreign reply.
    EXPECT_EQ((std::vector<int>{1, 1}), responder.RequestIds());
    EXPECT_EQ("1", PropertyText(pTarget, "MIB.V.1"));
}

TEST(SNMPResponderTest, OddRepliesNeverCrash)
{
    const struct
    {
        const char* szName;
        std::function<std::vector<std::string>(const vlq::IVLPacket&)> script;
        const char* szError;
        const char* szStored;
    } cases[] = {
        {"a reply with another id first is dropped",
         [](const vlq::IVLPacket& request) {
             // The reply with the wrong id carries 9 while the right one carries 1, so the stored
             // value tells which of the two was accepted.
             std::vector<std::string> out{SNMPResponse(request, 0, 0, {{"1.3.6.1.4.1.32473.2.1.0", kInteger, "9"}})};
             vlq::IVLPacket* pOther = nullptr;
             vlq::CreatePacketFromBinary(out[0], pOther, 0, nullptr);
             // The packet comes back as a raw pointer, so the unique_ptr takes it over and frees
             // it when the script returns.
             std::unique_ptr<vlq::IVLPacket> other(pOther);
             // Adding 40 to the request's id gives a well-formed reply that belongs to a request
             // nobody has sent.
             other->setField("request-id", static_cast<int64_t>(SNMPRequestId(request) + 40));
             std::string wrong;
             other->ToBinary(wrong, 0, nullptr);
             // Undecodable bytes and the foreign reply come first. Both have to be dropped while
             // the wait goes on, or the valid third datagram would not be read.
             return std::vector<std::string>{"garbage", wrong, EchoValues(request)[0]};
         },
         "", "1"},
        {"an empty datagram first is dropped",
         [](const vlq::IVLPacket& request) { return std::vector<std::string>{"", EchoValues(request)[0]}; }, "", "1"},
        {"tooBig", [](const vlq::IVLPacket& request) { return EchoValues(request, 1); }, "EQDErrorResultException SNMP 1",
         "<none>"},
        {"error-status 7", [](const vlq::IVLPacket& request) { return EchoValues(request, 7); }, "EQDErrorResultException SNMP 5",
         "<none>"},
        {"a GetRequest answered with another OID",
         [](const vlq::IVLPacket& request) {
             // The request asks for ...2.1.0 and the reply names ...2.2.0. For a GetRequest the
             // names must agree, so this ends in an error of the module's own, 1501, instead of
             // storing 2 for the wrong variable.
             return std::vector<std::string>{SNMPResponse(request, 0, 0, {{"1.3.6.1.4.1.32473.2.2.0", kInteger, "2"}})};
         },
         "EQDErrorResultException SNMP 1501", "<none>"},
        {"a NULL value", [](const vlq::IVLPacket& request) {
             // A NULL is no error here: the property is created and left empty.
             return std::vector<std::string>{SNMPResponse(request, 0, 0, {{"1.3.6.1.4.1.32473.2.1.0", kNull, ""}})};
         },
         "", ""},
    };
    for (const auto& c : cases)
    {
        // A new responder, engine and target for each case, so no stored value or request id
        // carries over from the case before.
        CSNMPResponder responder(c.script);
        CSNMPTestEngine engine(Mapping(500, 1), ManyOIDs(1));
        CQDTarget* pTarget = engine.NewTarget(responder.Port());
        SParams p;
        // The text includes the error code. Status 1 is reported as 1, but status 7, which lies
        // above the SNMPv1 range of 0 to 5, is reported as 5.
        EXPECT_EQ(c.szError, ModuleExceptionText([&] { engine.Request(pTarget, "Request", "One", &p.params); })) << c.szName;
        EXPECT_EQ(c.szStored, PropertyText(pTarget, "MIB.V.1")) << c.szName;
    }
}

TEST(SNMPResponderTest, WalkEndsWhenRepliesDoNotMoveForward)
{
    // The agent answers row 1, row 2, then row 1 again for ever: the walk stops at the step back.
    CSNMPResponder responder([](const vlq::IVLPacket& request) {
        // Plays the agent's next-object step by name: the column leads to row 1, row 1 to row 2,
        // and row 2 back to row 1.
        const std::string name = SNMPVarBindNames(request).at(0);
        const std::string next = name == "1.3.6.1.4.1.32473.9" ? "1.3.6.1.4.1.32473.9.1"
                                 : name == "1.3.6.1.4.1.32473.9.1" ? "1.3.6.1.4.1.32473.9.2"
                                                                   : "1.3.6.1.4.1.32473.9.1";
        return std::vector<std::string>{SNMPResponse(request, 0, 0, {{next, kInteger, "4"}})};
    });
    CSNMPTestEngine engine(Mapping(500, 1), ManyOIDs(1));
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    SParams p;
    EXPECT_EQ("", ModuleExceptionText([&] { engine.Request(pTarget, "Request", "Walk", &p.params); }));
    // Rows read before the step back are kept, so a walk cut short this way still counts as a
    // successful one.
    EXPECT_EQ("4", PropertyText(pTarget, "MIB.W.2.v"));
    // The three requests name the column, row 1 and row 2. The reply to the last one goes back to
    // row 1 and ends the walk.
    EXPECT_EQ(3u, responder.RequestIds().size());
}

TEST(SNMPResponderTest, ProgressOfThreeHundredPDUs)
{
    CSNMPResponder responder([](const vlq::IVLPacket& request) { return EchoValues(request); });
    CSNMPTestEngine engine(Mapping(1000, 1), ManyOIDs(1));
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    SParams p;
    engine.Request(pTarget, "Request", "Hundreds", &p.params, true);
    std::vector<std::string> expected{"EVENT_START_PACKETLIST:300"};
    // With 300 PDUs progress is reported after every second one, which makes 150 events. Short
    // lists report each PDU: the list of two in PacketListsThatSendNothing gives an event for 1
    // and for 2.
    for (int n = 2; n <= 300; n += 2)
        expected.push_back("EVENT_DONE_ONE_PACKET:" + std::to_string(n));
    expected.push_back("EVENT_END_PACKETLIST:300");
    EXPECT_EQ(expected, engine.Events());
    // The thinning concerns the events alone; each of the 300 PDUs is still sent.
    EXPECT_EQ(300u, responder.RequestIds().size());
}

TEST(SNMPResponderTest, OperationWalksWritesAndPolls)
{
    // Type column 3, 5, 7 in rows 1..3; the status of row 2 reads 2 before the write and 2, 2, 0
    // after it.
    const std::string base = "1.3.6.1.4.1.32473.1.1.";
    std::mutex mutex;
    // Reads take values from the front, and the last one stays in place, so further reads repeat
    // it instead of running off the end.
    std::vector<int> statuses{2};
    std::vector<std::string> writes;
    CSNMPResponder responder([&](const vlq::IVLPacket& request) {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string name = SNMPVarBindNames(request).at(0);
        int64_t nPduType = 0;
        request.getField("PDU Type", nPduType);
        // In SNMPv1 the PDU types are 0 for get, 1 for get-next, 2 for the response and 3 for set.
        if (nPduType == 1)
        {
            // Asking for the column itself leads to row 1, and asking for row n leads to row n +
            // 1: a name ending in 1.2 gives row 3.
            const int nRow = name == base + "1" ? 1 : std::stoi(name.substr(name.rfind('.') + 1)) + 1;
            const int kinds[] = {3, 5, 7};
            // Past the last row, the next object in OID order lies in the setting column. That is
            // how a walk learns that the type column has ended.
            if (nRow > 3)
                return std::vector<std::string>{SNMPResponse(request, 0, 0, {{base + "2.1", kInteger, "0"}})};
            return std::vector<std::string>{
                SNMPResponse(request, 0, 0, {{base + "1." + std::to_string(nRow), kInteger, std::to_string(kinds[nRow - 1])}})};
        }
        if (nPduType == 3)
        {
            writes.push_back(name);
            // The write replaces what is left of the first sequence, so reads after it see 2, 2
            // and then 0.
            statuses = {2, 2, 0};
            return std::vector<std::string>{SNMPResponse(request, 0, 0, {{name, kInteger, "1"}})};
        }
        const int nStatus = statuses.front();
        if (statuses.size() > 1)
            statuses.erase(statuses.begin());
        return std::vector<std::string>{SNMPResponse(request, 0, 0, {{name, kInteger, std::to_string(nStatus)}})};
    });
    CSNMPTestEngine engine(Mapping(1000, 1), kDefinitions);
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    SParams p;
    engine.Request(pTarget, "Operation", "Operate", &p.params, true);
    EXPECT_EQ(1, p.params.GetResult()->ToLong(0));
    // Type 5 stands in row 2, so the write goes to column 2, row 2.
    EXPECT_EQ(std::vector<std::string>{base + "2.2"}, writes);
    const std::vector<std::string> events = engine.Events();
    EXPECT_EQ(std::vector<std::string>{"EVENT_OPERATION_ACCEPTED:0"}, events);
    // walk of rows 1 and 2, status, write, three polls
    EXPECT_EQ(7u, responder.RequestIds().size());
}

namespace
{
// A device with one operation table under 1.3.6.1.4.1.32473.1.1: type column .1 (rows 1..n), setting
// column .2, status column .3. Reads of the status follow a sequence; a write switches to another.
struct SOperationDevice
{
    // Row n holds types[n - 1], and the size of the vector is the length of the table.
    std::vector<int> types{3, 5, 7};
    // Must hold at least one value, as Answer reads the front without checking. The same is true
    // of the sequence below.
    std::vector<std::string> before{"2"}; // status (or setting) reads before the write; "NULL" for none
    std::vector<std::string> after{"0"};  // and after it
    bool bLeaveAtOnce = false;            // the type walk's first reply is outside the column

    // Guards the writes, the written flag and both sequences, which Answer changes as requests
    // come in.
    std::mutex mutex;
    std::vector<std::string> writes;
    bool bWritten = false;

    // Answers by PDU type: a get-next steps through the type column, a set is recorded and echoed
    // with 1, and what remains is a read that takes the next value of the sequence in force.
    std::vector<std::string> Answer(const vlq::IVLPacket& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string base = "1.3.6.1.4.1.32473.1.1.";
        const std::string name = SNMPVarBindNames(request).at(0);
        int64_t nPduType = 0;
        request.getField("PDU Type", nPduType);
        if (nPduType == 1)
        {
            const size_t nRow = name == base + "1" ? 1 : std::stoul(name.substr(name.rfind('.') + 1)) + 1;
            if (bLeaveAtOnce || nRow > types.size())
                return {SNMPResponse(request, 0, 0, {{base + "2.1", kInteger, "0"}})};
            return {SNMPResponse(request, 0, 0, {{base + "1." + std::to_string(nRow), kInteger, std::to_string(types[nRow - 1])}})};
        }
        if (nPduType == 3)
        {
            writes.push_back(name);
            bWritten = true;
            return {SNMPResponse(request, 0, 0, {{name, kInteger, "1"}})};
        }
        // Chosen at each read, so the first read after the write already comes from the second
        // sequence, even when values of the first are left over.
        std::vector<std::string>& sequence = bWritten ? after : before;
        const std::string value = sequence.front();
        // The last value is kept, so polling may go on for any number of reads: {"2", "2", "0"}
        // gives 2, 2, 0, 0 and so on.
        if (sequence.size() > 1)
            sequence.erase(sequence.begin());
        // Sends error status 2 with error index 1 and a NULL value, which is how an SNMPv1 agent
        // says that there is no such name.
        if (value == "NULL")
            return {SNMPResponse(request, 2, 1, {{name, kNull, ""}})};
        return {SNMPResponse(request, 0, 0, {{name, kInteger, value}})};
    }
};

// The lists differ in how the row is found and whether there is a status. "ByIndex" reads the row
// from a property and has no type to walk for, and "NoStatus" leaves out the status column, so the
// setting column is read in its place.
const char* const kOperations = R"(<SNMP>
  <OID name="kavro" oid="1.3.6.1.4.1.32473"/>
  <OID name="opType" parentName="kavro" oid="1.1.1" type="integer" table="true" parentPropertyPath="MIB.Op" propertyPath="type"/>
  <OID name="opSetting" parentName="kavro" oid="1.1.2" type="integer"/>
  <OID name="opStatus" parentName="kavro" oid="1.1.3" type="integer"/>
  <PacketList name="WithStatus"><Operation community="c" typeOID="opType" operationType="5" settingOID="opSetting" statusOID="opStatus"/></PacketList>
  <PacketList name="TypeZero"><Operation community="c" typeOID="opType" operationType="0" settingOID="opSetting" statusOID="opStatus"/></PacketList>
  <PacketList name="NoStatus"><Operation community="c" typeOID="opType" operationType="5" settingOID="opSetting"/></PacketList>
  <PacketList name="ByIndex"><Operation community="c" indexPath="MIB.Index" settingOID="opSetting" statusOID="opStatus"/></PacketList>
  <PacketList name="NoOperation"/>
</SNMP>)";
} // namespace

TEST(SNMPResponderTest, OperationResults)
{
    const std::string setting = "1.3.6.1.4.1.32473.1.1.2.";
    const struct
    {
        const char* szName;
        const char* szList;
        std::vector<std::string> before;
        // Empty where no read after a write is expected. The loop then puts in a single "0", since
        // the device needs a value to read.
        std::vector<std::string> after;
        bool bLeaveAtOnce;
        // Kept as text so that "" can mean that the property does not exist, which is a different
        // case from an index of 0.
        const char* szIndex; // the "MIB.Index" property, "" for none
        // 1 stands for a finished operation. A first status of -2 or -9 is passed on as it is,
        // while -3, -4, -5 and -100 tell that there was no row to work on, that the walk left the
        // column at once, that a read failed, and that no row had the type.
        int nResult;
        // A first status of -1 means no write at all: the module goes straight to polling, reads
        // -1 and then 0, and still ends with 1.
        std::vector<std::string> writes;
        // Does not follow the result. Final status 1 gives -1 although the operation was accepted,
        // and an operation without a status column succeeds without the event.
        bool bAccepted;
    } cases[] = {
        {"status 2, then 2, 2, 0", "WithStatus", {"2"}, {"2", "2", "0"}, false, "", 1, {setting + "2"}, true},
        {"status 1 after the write", "WithStatus", {"0"}, {"1"}, false, "", -1, {setting + "2"}, true},
        {"first status -1: no write, polled", "WithStatus", {"-1", "-1", "0"}, {}, false, "", 1, {}, true},
        {"first status -2", "WithStatus", {"-2"}, {}, false, "", -2, {}, false},
        {"a device value below -2", "WithStatus", {"-9"}, {}, false, "", -9, {}, false},
        {"a NULL status is a failed read", "WithStatus", {"NULL"}, {}, false, "", -5, {}, false},
        {"a NULL status while polling", "WithStatus", {"2"}, {"NULL"}, false, "", -5, {setting + "2"}, true},
        {"type 0 matches no row", "TypeZero", {"2"}, {}, false, "", -100, {}, false},
        {"the walk leaves the column at once", "WithStatus", {"2"}, {}, true, "", -4, {}, false},
        {"without status: setting 4, written", "NoStatus", {"4"}, {}, false, "", 1, {setting + "2"}, false},
        {"without status: setting -1", "NoStatus", {"-1"}, {}, false, "", -2, {}, false},
        {"row from the index property", "ByIndex", {"2"}, {"0"}, false, "3", 1, {setting + "3"}, true},
        {"no index property", "ByIndex", {"2"}, {}, false, "", -3, {}, false},
        {"a list without operations", "NoOperation", {"2"}, {}, false, "", -3, {}, false},
    };
    for (const auto& c : cases)
    {
        // Declared before the responder, whose script holds a reference to it, so it is destroyed
        // after the responder.
        SOperationDevice device;
        device.before = c.before;
        device.after = c.after.empty() ? std::vector<std::string>{"0"} : c.after;
        device.bLeaveAtOnce = c.bLeaveAtOnce;
        CSNMPResponder responder([&device](const vlq::IVLPacket& request) { return device.Answer(request); });
        CSNMPTestEngine engine(Mapping(500, 1), kOperations);
        CQDTarget* pTarget = engine.NewTarget(responder.Port());
        // The property is left out, not set to an empty value, because its absence is what the "no
        // index property" case is about.
        if (*c.szIndex != '\0')
        {
            CQDTargetLock lock(pTarget);
            pTarget->GetRootProperty()->FindProperty("MIB.Index", true)->SetLong(std::stoi(c.szIndex));
        }
        SParams p;
        // Failed operations raise no exception. They are reported through the result parameter
        // alone, so a caller has to look at it.
        EXPECT_EQ("", ModuleExceptionText([&] { engine.Request(pTarget, "Operation", c.szList, &p.params, true); })) << c.szName;
        EXPECT_EQ(c.nResult, p.params.GetResult()->ToLong(0)) << c.szName;
        EXPECT_EQ(c.writes, device.writes) << c.szName;
        const std::vector<std::string> events = engine.Events();
        EXPECT_EQ(c.bAccepted, std::find(events.begin(), events.end(), "EVENT_OPERATION_ACCEPTED:0") != events.end()) << c.szName;
    }
}

namespace
{
// One list bears the name of the method "Request", which makes it the default when no list name is
// given. In "Premise" the first PDU is held back by its premise and the second by its condition.
const char* const kLists = R"(<SNMP>
  <OID name="v1" oid="1.3.6.1.4.1.32473.2.1.0" type="integer" propertyPath="MIB.V.1"/>
  <PacketList name="Request"><PDU community="c" type="GetRequest"><OID name="v1"/></PDU></PacketList>
  <PacketList name="Refused" condition="No"><PDU community="c" type="GetRequest"><OID name="v1"/></PDU></PacketList>
  <PacketList name="Premise"><PDU community="c" type="GetRequest" premise="P"><OID name="v1"/></PDU>
    <PDU community="c" type="GetRequest" condition="No"><OID name="v1"/></PDU></PacketList>
  <PacketList name="Secure" SNMPv1Security="true"><PDU community="c" type="GetRequest"><OID name="v1"/></PDU></PacketList>
  <PacketList name="Empty"/>
</SNMP>)";
// Script source for the function that condition="No" refers to by name.
const char* const kNo = "bool No()\n{\n    return false;\n}\n";
} // namespace

TEST(SNMPResponderTest, PacketListsThatSendNothing)
{
    // Would answer any request properly, so an empty list of request ids at the end shows that
    // nothing was sent, not that replies failed.
    CSNMPResponder responder([](const vlq::IVLPacket& request) { return EchoValues(request); });
    CSNMPTestEngine engine(Mapping(300, 1), kLists, kNo);
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    {
        CQDTargetLock lock(pTarget);
        // A text that the module does not write itself, so any change to the flag can be seen. The
        // check needs the "Refused" case to run first, as later lists overwrite it.
        pTarget->GetRootProperty()->FindProperty("MIB.ColdReset", true)->SetString(CQDString("untouched"));
    }
    const struct
    {
        const char* szName;
        const char* szInstance;
        const char* szList;
        const char* szError;
        // Skipped PDUs still count as done: the "Premise" list reports 1 and 2 without sending
        // either. The secure "Send" has no end event, since the exchange is not finished at that
        // point.
        std::vector<std::string> events;
    } cases[] = {
        {"false list condition", "Request", "Refused", "", {"EVENT_START_PACKETLIST:1", "EVENT_END_PACKETLIST:1"}},
        {"premise and false condition", "Request", "Premise", "",
         {"EVENT_START_PACKETLIST:2", "EVENT_DONE_ONE_PACKET:1", "EVENT_DONE_ONE_PACKET:2", "EVENT_END_PACKETLIST:2"}},
        {"secure list sent without waiting", "Send", "Secure", "", {"EVENT_START_PACKETLIST:1"}},
        {"unknown packet list", "Request", "Nowhere", "", {}},
        {"method in another case", "Lower", "Request", "EQDUnsupportedException", {}},
        {"Recv of a list without PDUs", "Send", "Empty", "EQDInvalidParamException", {}},
    };
    for (const auto& c : cases)
    {
        SParams p;
        std::string error;
        // True when the case name starts with "Recv", because rfind with position 0 can match only
        // at the beginning. Renaming such a case would send it down the other branch.
        if (std::string(c.szName).rfind("Recv", 0) == 0)
        {
            static int marker = 0;
            // Sending the empty list raises nothing; the exception expected for this case comes
            // from the "Recv" that follows.
            CQDModuleInstance* pInstance = pTarget->Request("Send", c.szList, reinterpret_cast<IQDFunctionListener*>(&marker),
                                                            nullptr, nullptr, &p.params, 0, nullptr);
            pInstance->GetParams()->SetMethod("Recv");
            error = ModuleExceptionName([&] { pInstance->CallMethod(); });
            pInstance->Release();
        }
        else
            error = ModuleExceptionName([&] { engine.Request(pTarget, c.szInstance, c.szList, &p.params, true); });
        EXPECT_EQ(c.szError, error) << c.szName;
        // A refused list leaves the cold-reset flag alone; the others clear it before their PDUs.
        if (std::string(c.szList) == "Refused")
        {
            EXPECT_EQ("untouched", PropertyText(pTarget, "MIB.ColdReset"));
        }
        const std::vector<std::string> events = engine.Events();
        // The engine collects events over all cases, so this holds how many were compared already.
        // The first case leaves two, and the second is compared from index 2 on.
        static size_t s_nSeen = 0;
        EXPECT_EQ(c.events, std::vector<std::string>(events.begin() + static_cast<long>(s_nSeen), events.end())) << c.szName;
        s_nSeen = events.size();
    }
    EXPECT_TRUE(responder.RequestIds().empty());

    // An empty "packetListName" selects the list named like the method.
    SParams p;
    // Also the counter-check for the cases above: with the same engine and responder, a list that
    // nothing holds back does reach the device and store its value.
    engine.Request(pTarget, "Request", "", &p.params);
    EXPECT_EQ("1", PropertyText(pTarget, "MIB.V.1"));
}

TEST(SNMPResponderTest, SecureListNeedsTheDeviceAddress)
{
    CSNMPTestEngine engine(Mapping(300, 1), kLists, kNo);
    // Made directly through the API and without the responder's port, so no device address is set
    // on it, and the test has to destroy it itself.
    CQDTarget* pTarget = engine.Api().NewTarget();
    SParams p;
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { engine.Request(pTarget, "Request", "Secure", &p.params); }));
    pTarget->Destroy(false);
}

// An independent SNMP decoder reads every kind of request the instance sends without complaint.
TEST(SNMPResponderTest, DissectorReadsOurRequests)
{
    // Both programs are needed: text2pcap wraps the bytes in a capture file and tshark decodes it.
    if (!vlqtest::HaveProgram("tshark") || !vlqtest::HaveProgram("text2pcap"))
        GTEST_SKIP() << "tshark or text2pcap is not installed";
    // Answers each var-bind with an integer whatever its declared type, which is enough here
    // because the test looks at the requests and not at the stored values.
    CSNMPResponder responder([](const vlq::IVLPacket& request) { return EchoValues(request); });
    const std::string doc = R"(<SNMP>
      <OID name="i" oid="1.3.6.1.4.1.32473.2.1.0" type="integer" propertyPath="MIB.I"/>
      <OID name="s" oid="1.3.6.1.4.1.32473.2.2.0" type="octetString" propertyPath="MIB.S"/>
      <OID name="o" oid="1.3.6.1.4.1.32473.2.3.0" type="oid" propertyPath="MIB.O"/>
      <OID name="a" oid="1.3.6.1.4.1.32473.2.4.0" type="ipAddress" propertyPath="MIB.A"/>
      <OID name="c" oid="1.3.6.1.4.1.32473.2.5.0" type="counter" propertyPath="MIB.C"/>
      <OID name="t" oid="1.3.6.1.4.1.32473.2.6" type="integer" table="true" parentPropertyPath="MIB.T" propertyPath="v"/>
      <PacketList name="Set"><PDU community="c" type="SetRequest"><OID name="i"/><OID name="s"/><OID name="o"/><OID name="a"/><OID name="c"/></PDU></PacketList>
      <PacketList name="Get"><PDU community="c" type="GetRequest"><OID name="i"/><OID name="s"/><OID name="c"/></PDU>
        <PDU community="c" type="GetNextRequest"><OID name="t"/></PDU></PacketList>
    </SNMP>)";
    CSNMPTestEngine engine(Mapping(300, 1), doc);
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    {
        CQDTargetLock lock(pTarget);
        CQDProperty* pRoot = pTarget->GetRootProperty();
        // Setting the properties also marks them as modified; otherwise the set request would
        // leave them out. The values cover a negative integer and a counter above the signed
        // 32-bit range.
        pRoot->FindProperty("MIB.I", true)->SetLong(-7);
        pRoot->FindProperty("MIB.S", true)->SetString(CQDString("text"));
        pRoot->FindProperty("MIB.O", true)->SetString(CQDString("1.3.6.1.4.1.32473.7"));
        pRoot->FindProperty("MIB.A", true)->SetString(CQDString("192.0.2.9"));
        pRoot->FindProperty("MIB.C", true)->SetULong(3000000000u);
    }
    SParams p;
    // Runs before the get, so that the first recorded request is the set examined at the end.
    EXPECT_EQ("", ModuleExceptionText([&] { engine.Request(pTarget, "Request", "Set", &p.params); }));
    EXPECT_EQ("", ModuleExceptionText([&] { engine.Request(pTarget, "Request", "Get", &p.params); }));
    const std::vector<std::string> requests = responder.Requests();
    // One set, one get and at least one get-next from the table walk.
    ASSERT_GE(requests.size(), 3u);
    for (const std::string& request : requests)
    {
        bool bOk = false;
        // Port 161 is the standard SNMP port, which makes tshark choose its SNMP decoder. The
        // source port has no such meaning.
        const std::string text = vlqtest::DissectUdp(request, 40000, 161, bOk);
        ASSERT_TRUE(bOk) << text;
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
        // The definitions say community="c", but the packets carry another string, so the
        // attribute is not put on the wire as it stands.
        EXPECT_NE(std::string::npos, text.find("community: qd-test-rw")) << text;
    }
    // The success flag is not needed again, as this request passed in the loop above. The
    // temporary bool lives until the end of the full expression, so the reference stays valid
    // during the call.
    const std::string set = vlqtest::DissectUdp(requests[0], 40000, 161, *std::make_unique<bool>().get());
    for (const char* value : {"Value (Integer32): -7", "1.3.6.1.4.1.32473.7", "192.0.2.9", "3000000000"})
        EXPECT_NE(std::string::npos, set.find(value)) << value << "\n" << set;
}
