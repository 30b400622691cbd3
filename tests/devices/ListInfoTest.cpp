// devices tests
// ListInfoTest: the list-information command against the recording test driver: which instances
// and packet lists it asks, the unicast and broadcast phases, the routes, the subnet check, the
// template set and the rules that derive the record's flags.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "QDCMNIFInfo.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDSubnetInfoList.h"
#include "QDTestDriver.h"
#include "support/DeviceTestSupport.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="GetPeculiar_QDPC_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_Broadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_DirectedBroadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_BSUSB_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_Broadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_DirectedBroadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_BSUSB_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_BSCOM_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_BSCOM_Unicast" module="QDMDQDPC" method="Get"/>
</ModuleMapping>)";

const char* const kPeculiar = R"(<PeculiarList xmlns:qdcmw="urn:quindara.invalid:qdcmw">
  <Condition source="QDPC.02_0000_01.ModelName" ope="==" value="QX-1">
    <PeculiarFile name="QX1.xml" templateSet="Generic"/>
  </Condition>
  <Condition source="QDPC.02_0000_01.ModelName" ope="==" value="QX-2">
    <PeculiarFile name="QX2.xml" templateSet="Generic"><qdcmw:GetListInfo packetList="GetListInfo_QX2"/></PeculiarFile>
  </Condition>
  <TemplateSet name="Generic"><Template name="strings.xml" type="StringInfo"/></TemplateSet>
  <TemplateSet name="GetListInfo"><Template name="strings.xml" type="StringInfo"/></TemplateSet>
</PeculiarList>)";

std::atomic<int> g_nLive{0};

class CCountedRecord : public CQDCMNIFInfo
{
public:
    explicit CCountedRecord(int type = 0)
        : CQDCMNIFInfo(type)
    {
        ++g_nLive;
    }
    ~CCountedRecord() override { --g_nLive; }
};

int g_nNextType = 0;
CQDTarget* NewCountedRecord(CQDCMApi*) { return new CCountedRecord(g_nNextType); }

class CRuleRecord : public CQDCMNIFInfo
{
public:
    using CQDCMNIFInfo::ApplySupportDeviceRule;
};

class ListInfo : public ::testing::Test
{
protected:
    ListInfo()
        : m_Engine({"QDMDQDPC"}, kMapping, &NewCountedRecord, std::string(), kPeculiar)
    {
    }
    void TearDown() override
    {
        for (CQDCMNIFInfo* pRecord : m_Records)
            if (m_Live.count(pRecord) != 0)
                pRecord->Destroy(false);
        m_Engine.Wrapper().GetApi()->GetSubnetInfoList()->RemoveAll();
        m_Engine.Pump(0);
    }
    // A record as a search leaves it: wrapper, probe type, "DefaultRoute" and the model.
    CQDCMNIFInfo* NewRecord(int route, const char* model, int probeType = QD_PROBE_TYPE_QDPC)
    {
        auto* pRecord = static_cast<CQDCMNIFInfo*>(m_Engine.Wrapper().GetApi()->NewTarget());
        pRecord->SetQDCMWrapper(&m_Engine.Wrapper());
        pRecord->SetProbeType(probeType);
        Set(pRecord, "DefaultRoute", route);
        if (model != nullptr)
            pRecord->GetRootProperty()->FindProperty("QDPC.02_0000_01.ModelName", true)->SetString(CQDString(model));
        m_Records.push_back(pRecord);
        m_Live.insert(pRecord);
        return pRecord;
    }
    static void Set(CQDCMNIFInfo* pRecord, const char* path, int value) { SetRecordInt(pRecord, path, value); }
    static void SetText(CQDCMNIFInfo* pRecord, const char* path, const std::string& text)
    {
        SetRecordText(pRecord, path, text);
    }
    static void Fail(const std::string& packetList)
    {
        STestAnswer answer;
        answer.m_Action = [](CQDModuleInstance*, CQDModuleParamCollection*) {
            throw new EQDTimeoutException("test", "test", 0);
        };
        CTestModule::SetAnswer("QDMDQDPC", "Get", packetList, answer);
    }
    // Runs the command and returns the callback's lines; a removed record is forgotten.
    std::vector<std::string> Run(CQDCMNIFInfo* pRecord)
    {
        const int live = g_nLive;
        m_Callback.Clear();
        CTestDriverLog::Clear();
        EXPECT_TRUE(pRecord->GetListInfo(&m_Callback));
        m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1 || g_nLive < live; });
        m_Engine.Pump(20);
        if (g_nLive < live)
            m_Live.erase(pRecord);
        return m_Callback.Lines();
    }
    bool Removed(CQDCMNIFInfo* pRecord) const { return m_Live.count(pRecord) == 0; }
    static bool Asked(const std::string& instance, const std::string& packetList)
    {
        const auto forwards = CTestDriverLog::Lines("QDMDQDPC:ForwardToEach:" + instance);
        const auto calls = CTestDriverLog::Lines("QDMDQDPC:CallMethod:Get:" + packetList);
        return !forwards.empty() && !calls.empty();
    }
    static bool AnyBroadcast()
    {
        for (const std::string& line : CTestDriverLog::Lines("QDMDQDPC:"))
            if (line.find("Broadcast") != std::string::npos)
                return true;
        return false;
    }

    CStartedWrapper m_Engine;
    CRecordingCallback m_Callback;
    std::vector<CQDCMNIFInfo*> m_Records;
    std::set<CQDCMNIFInfo*> m_Live;
};
} // namespace

TEST_F(ListInfo, AUnicastAnswerSendsNoBroadcast)
{
    CQDCMNIFInfo* pRecord = NewRecord(0, "QX-1");
    EXPECT_EQ(Run(pRecord), std::vector<std::string>{"OnGetListInfo"});
    for (const char* list : {"Peculiar", "Peculiar2", "Peculiar3", "Peculiar4"})
        EXPECT_TRUE(Asked("IOData_QDPC_Unicast", list) || Asked("GetPeculiar_QDPC_Unicast", list)) << list;
    EXPECT_TRUE(Asked("GetPeculiar_QDPC_Unicast", "SupportInformation_Unicast"));
    EXPECT_TRUE(Asked("IOData_QDPC_Unicast", "GetListInfo_Unicast"));
    EXPECT_FALSE(AnyBroadcast());
    EXPECT_TRUE(pRecord->IsUnicast());
    EXPECT_TRUE(pRecord->GetPropertyValue("UnicastFlag").ToBool(false));
    EXPECT_TRUE(pRecord->IsUnicastForUDP());
    EXPECT_EQ(pRecord->GetPropertyValue("QDPC.LockMode").ToInt(0), 80);
    EXPECT_EQ(Text(pRecord->GetPropertyValue("QDPC.02_0000_01.ModelName").ToString("")), "QX-1");
    EXPECT_TRUE(pRecord->IsLocalNIF());
    EXPECT_NE(pRecord->GetVersionInfo(), nullptr);
    // The list-property map holds the tree as it stood: a later detail is pruned.
    Set(pRecord, "QDPC.99_9999.Later", 1);
    pRecord->RefreshDetailInfoSet();
    EXPECT_EQ(pRecord->FindProperty("QDPC.99_9999", false), nullptr);
    EXPECT_NE(pRecord->FindProperty("QDPC.LockMode", false), nullptr);
}

TEST_F(ListInfo, AFailedUnicastFallsToBroadcast)
{
    Fail("Peculiar");
    struct SCase
    {
        const char* szName;
        bool bDirected;
        const char* szPeculiar;
        const char* szIO;
    };
    for (const SCase& c : {SCase{"plain", false, "GetPeculiar_QDPC_Broadcast", "IOData_QDPC_Broadcast"},
                           SCase{"directed", true, "GetPeculiar_QDPC_DirectedBroadcast", "IOData_QDPC_DirectedBroadcast"}})
    {
        SCOPED_TRACE(c.szName);
        CQDCMNIFInfo* pRecord = NewRecord(0, "QX-1");
        pRecord->SetLocalNetworkDBCEnable(c.bDirected);
        EXPECT_EQ(Run(pRecord), std::vector<std::string>{"OnGetListInfo"});
        EXPECT_TRUE(Asked(c.szPeculiar, "Peculiar_Broadcast"));
        for (const char* list : {"Peculiar_Broadcast2", "Peculiar_Broadcast3", "Peculiar_Broadcast4"})
            EXPECT_TRUE(Asked(c.szIO, list)) << list;
        EXPECT_TRUE(Asked(c.szIO, "GetListInfo_Broadcast"));
        EXPECT_FALSE(pRecord->IsUnicast());
        EXPECT_FALSE(pRecord->GetPropertyValue("UnicastFlag").ToBool(true));
        EXPECT_FALSE(pRecord->IsUnicastForUDP());
    }
    // A broadcast that fails too removes the record.
    Fail("Peculiar_Broadcast");
    CQDCMNIFInfo* pLost = NewRecord(0, "QX-1");
    EXPECT_TRUE(Run(pLost).empty());
    EXPECT_TRUE(Removed(pLost));
}

TEST_F(ListInfo, BulkUSBAndSerialRoutes)
{
    CQDCMNIFInfo* pUSB = NewRecord(1, "QX-1", QD_PROBE_TYPE_BSUSB);
    pUSB->GetRootProperty()->FindProperty("ProbedLAN", true)->SetBool(true);
    EXPECT_EQ(Run(pUSB), std::vector<std::string>{"OnGetListInfo"});
    EXPECT_TRUE(Asked("GetPeculiar_QDPC_BSUSB_Unicast", "Peculiar"));
    EXPECT_TRUE(Asked("IOData_QDPC_BSUSB_Unicast", "GetListInfo_Unicast"));
    // The same device found on the LAN answers there too.
    EXPECT_TRUE(Asked("GetPeculiar_QDPC_Unicast", "Peculiar"));
    EXPECT_TRUE(pUSB->IsUnicastForUDP());
    EXPECT_FALSE(AnyBroadcast());
    // A serial device answers on its own route only; it is never taken for a UDP one.
    CQDCMNIFInfo* pCOM = NewRecord(2, "QX-1", QD_PROBE_TYPE_BSCOM);
    pCOM->GetRootProperty()->FindProperty("ProbedLAN", true)->SetBool(true);
    EXPECT_EQ(Run(pCOM), std::vector<std::string>{"OnGetListInfo"});
    EXPECT_TRUE(Asked("GetPeculiar_QDPC_BSCOM_Unicast", "Peculiar"));
    EXPECT_TRUE(Asked("IOData_QDPC_BSCOM_Unicast", "GetListInfo_Unicast"));
    EXPECT_FALSE(Asked("GetPeculiar_QDPC_Unicast", "Peculiar"));
    EXPECT_TRUE(pCOM->IsUnicast());
    EXPECT_FALSE(pCOM->IsUnicastForUDP());
    EXPECT_FALSE(AnyBroadcast());
    // A bulk-USB or serial device that does not answer is removed; no broadcast is tried.
    Fail("Peculiar");
    for (int route : {1, 2})
    {
        SCOPED_TRACE(route);
        CQDCMNIFInfo* pSilent = NewRecord(route, "QX-1", route == 1 ? QD_PROBE_TYPE_BSUSB : QD_PROBE_TYPE_BSCOM);
        EXPECT_TRUE(Run(pSilent).empty());
        EXPECT_TRUE(Removed(pSilent));
        EXPECT_FALSE(AnyBroadcast());
    }
}

TEST_F(ListInfo, SubnetProbedDevicesMustLieInAListedSubnet)
{
    CQDSubnetInfoList* pList = m_Engine.Wrapper().GetApi()->GetSubnetInfoList();
    struct SCase
    {
        const char* szName;
        std::vector<std::pair<const char*, const char*>> subnets;
        bool bKept;
    };
    const SCase cases[] = {
        {"empty list", {}, true},
        {"other subnet", {{"192.168.0.0", "255.255.255.0"}}, false},
        {"its subnet second", {{"192.168.0.0", "255.255.255.0"}, {"10.1.2.0", "255.255.255.0"}}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        pList->RemoveAll();
        for (const auto& [address, mask] : c.subnets)
        {
            CQDSubnetInfo* pInfo = pList->AddNew();
            pInfo->SetAddress(address);
            pInfo->SetMask(mask);
        }
        CQDCMNIFInfo* pRecord = NewRecord(0, "QX-1", QD_PROBE_TYPE_QDPC_SUBNET);
        SetText(pRecord, "IPAddress", "10.1.2.3");
        const auto lines = Run(pRecord);
        EXPECT_EQ(!Removed(pRecord), c.bKept);
        EXPECT_EQ(lines.size(), c.bKept ? 1u : 0u);
    }
}

TEST_F(ListInfo, OnlyDevicesWithATemplateSetAreKept)
{
    CQDCMNIFInfo* pUnknown = NewRecord(0, "QX-9");
    EXPECT_TRUE(Run(pUnknown).empty());
    EXPECT_TRUE(Removed(pUnknown));
    // The peculiar file may name the list-information packet list.
    CQDCMNIFInfo* pMapped = NewRecord(0, "QX-2");
    EXPECT_EQ(Run(pMapped), std::vector<std::string>{"OnGetListInfo"});
    EXPECT_TRUE(Asked("IOData_QDPC_Unicast", "GetListInfo_QX2_Unicast"));
    EXPECT_NE(pMapped->GetPeculiarFileElement(), nullptr);
    // A failing list-information request removes the record too.
    Fail("GetListInfo_Unicast");
    CQDCMNIFInfo* pFailing = NewRecord(0, "QX-1");
    EXPECT_TRUE(Run(pFailing).empty());
    EXPECT_TRUE(Removed(pFailing));
}

TEST_F(ListInfo, RulesDeriveTheRecordsFlags)
{
    struct SCase
    {
        const char* szName;
        const char* szModel;
        int nHardwareType;
        bool bBSFlag;
    };
    for (const SCase& c : {SCase{"RQ-K7100 sets no BSFlag", "QX-1", 0, false},
                           SCase{"bulk hardware type", "QX-1", 0xA2, true}})
    {
        SCOPED_TRACE(c.szName);
        CQDCMNIFInfo* pRecord = NewRecord(0, c.szModel);
        if (c.nHardwareType != 0)
            Set(pRecord, "QDPC.00_0005_07.HardwareType", c.nHardwareType);
        Run(pRecord);
        EXPECT_EQ(pRecord->GetPropertyValue("BSFlag").ToBool(!c.bBSFlag), c.bBSFlag);
        if (c.nHardwareType != 0)
        {
            EXPECT_EQ(pRecord->GetPropertyValue("SupportDevice").ToInt(0), 4);
        }
    }
    // The model rule alone: the supported record's model is fixed by its template set, so the
    // rule is checked on models the set does not know (the record is removed after the rule ran).
    struct SModel
    {
        const char* szModel;
        bool bBSFlag;
    };
    for (const SModel& m : {SModel{"RQ-K7100", false}, SModel{"rq-k7100", false}, SModel{"RQ-K7200", true},
                            SModel{"XRQ-1", false}})
    {
        CRuleRecord record;
        record.GetRootProperty()->FindProperty("QDPC.02_0000_01.ModelName", true)->SetString(CQDString(m.szModel));
        record.ApplySupportDeviceRule();
        EXPECT_EQ(record.GetPropertyValue("BSFlag").ToBool(!m.bBSFlag), m.bBSFlag) << m.szModel;
    }
    // SNMP and power-management rules.
    CQDCMNIFInfo* pSNMP = NewRecord(0, "QX-1");
    SetText(pSNMP, "NICName", "QDSN-100");
    Set(pSNMP, "QDPC.00_0100.SupportPowerMgmtFunction", 1);
    Set(pSNMP, "QDPC.00_0110.PowerMgmtCommandSupport", 0x10005);
    Run(pSNMP);
    EXPECT_TRUE(pSNMP->GetPropertyValue("SNMPFlag").ToBool(false));
    EXPECT_TRUE(pSNMP->IsSupportRecoveryPowerSavingCommand());
    CQDCMNIFInfo* pNoPower = NewRecord(0, "QX-1");
    Set(pNoPower, "QDPC.00_0100.SupportPowerMgmtFunction", 1);
    Set(pNoPower, "QDPC.00_0110.PowerMgmtCommandSupport", 0x10000);
    Run(pNoPower);
    EXPECT_FALSE(pNoPower->IsSupportRecoveryPowerSavingCommand());
    EXPECT_FALSE(pNoPower->GetPropertyValue("SNMPFlag").ToBool(true));
}

TEST_F(ListInfo, BatchRecordsReadTheirOwnListAndNoDefinitionSet)
{
    g_nNextType = 1;
    CQDCMNIFInfo* pBatch = NewRecord(0, nullptr);
    g_nNextType = 2;
    CQDCMNIFInfo* pOther = NewRecord(0, nullptr);
    g_nNextType = 0;
    Set(pBatch, "MIB.kvsAdminMibAccessSupport", 2);
    Set(pBatch, "MIB.kvsAdminNicPasswordFlag", 1);
    CRecordingCallback callback;
    CTestDriverLog::Clear();
    ASSERT_TRUE(pBatch->GetListInfo(&callback));
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return callback.Count() >= 1; }));
    EXPECT_TRUE(Asked("IOData_QDPC_Unicast", "GetListInfo_BatchSetting_Unicast"));
    EXPECT_TRUE(pBatch->IsSNMPv1Security());
    EXPECT_TRUE(pBatch->IsAdminPasswordEnableFromSNMP());
    EXPECT_EQ(pBatch->GetListInfoSet().GetLength(), 0);
    // A record of another kind fails without a completion.
    EXPECT_FALSE(pOther->GetListInfo(nullptr));
    EXPECT_EQ(Text(pOther->GetLastSyncException(nullptr)), "");
}
