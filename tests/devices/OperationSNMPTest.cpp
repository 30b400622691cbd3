// devices tests
// OperationSNMPTest: a record's ExecOperation end to end through the SNMP module and the socket
// module against Debian's snmpd with the test subtree (the operation table of the module tests):
// the operation is accepted, written and polled, and its result and progress reach the callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QDBuiltInDefinitionSettings.h"
#include "QDCMNIFInfo.h"
#include "QDRegisterBuiltInModules.h"
#include "SNMPAgent.h"
#include "support/DeviceTestSupport.h"

// The community of snmpd's configuration in the SNMP test agent.
extern const char* const kSNMPTestCommunity;
const char* const kSNMPTestCommunity = "qd-test-rw";

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="ExecOperation" module="QDMDSNMP" method="Operation">
    <Const name="timeout" value="1000"/><Const name="retry" value="2"/><Const name="operationInterval" value="10"/>
    <Instance name="UDP" module="QDMDSock"><Const name="toAddressPath" value="IPAddress"/><Const name="toPortPath" value="Port"/></Instance>
  </Instance>
</ModuleMapping>)";

const char* const kSNMP = R"(<SNMP>
  <OID name="kavro" oid="1.3.6.1.4.1.32473"/>
  <OID name="opType" parentName="kavro" oid="1.1.1" type="integer" table="true" parentPropertyPath="MIB.Op" propertyPath="type"/>
  <OID name="opSetting" parentName="kavro" oid="1.1.2" type="integer"/>
  <OID name="opStatus" parentName="kavro" oid="1.1.3" type="integer"/>
  <PacketList name="Operate"><Operation community="c" typeOID="opType" operationType="5" settingOID="opSetting" statusOID="opStatus"/></PacketList>
</SNMP>)";

CQDTarget* NewRecord(CQDCMApi*) { return new CQDCMNIFInfo(0); }
} // namespace

TEST(OperationSNMP, AnOperationOfTheAgentsTable)
{
    CSNMPAgent agent;
    if (!agent.Available())
        GTEST_SKIP() << "snmpd could not be started";
    QDRegisterBuiltInModules();
    CQDBuiltInDefinitionSettings::SetCommunity(kSNMPTestCommunity);
    CStartedWrapper engine({}, kMapping, &NewRecord, std::string(), "<PeculiarList/>", {{"SNMP", kSNMP}});
    auto* pRecord = static_cast<CQDCMNIFInfo*>(engine.Wrapper().GetApi()->NewTarget());
    pRecord->SetQDCMWrapper(&engine.Wrapper());
    SetRecordText(pRecord, "IPAddress", "127.0.0.1");
    SetRecordInt(pRecord, "Port", agent.Port());

    CRecordingCallback callback;
    ASSERT_TRUE(pRecord->ExecOperation("Operate", &callback, true, 1));
    auto isResult = [&] {
        for (const std::string& line : callback.Lines())
            if (line.rfind("OnExecOperation:", 0) == 0 && line != "OnExecOperation:0")
                return true;
        return false;
    };
    EXPECT_TRUE(engine.PumpUntil(isResult));
    engine.Pump(30);
    // Row 2 has type 5: its setting is written, its status polled until done.
    EXPECT_EQ(agent.SetLog(), "1.3.6.1.4.1.32473.1.1.2.2 integer 1\n");
    const std::vector<std::string> lines = callback.Lines();
    const auto accepted = std::find(lines.begin(), lines.end(), "OnExecOperation:0");
    const auto result = std::find(lines.begin(), lines.end(), "OnExecOperation:1");
    ASSERT_NE(accepted, lines.end());
    ASSERT_NE(result, lines.end());
    EXPECT_LT(accepted, result);
    std::vector<std::string> queued;
    for (const std::string& line : lines)
        if (line != "OnExecOperation:0")
            queued.push_back(line);
    EXPECT_EQ(queued, (std::vector<std::string>{"OnCommunicationProgress:EVENT_SETRANGE:3",
                                                "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:2",
                                                "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:3", "OnExecOperation:1"}));
    EXPECT_EQ(pRecord->GetPropertyValue("OperationResult").ToInt(0), 1);
    pRecord->Destroy(false);
}
