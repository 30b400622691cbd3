// devices tests
// CommandsSimulatorTest: a record's commands end to end through the shipped definitions, the
// protocol modules and the CM wrapper against the loopback device simulator on the test's own
// 127.x block: login (lock 240, release 0), password change, both factory resets, a setting
// inside the lock, reboot polling that finds the device by its MAC address after its silence and
// reads its list information again, and an SNMP operation that ends with the device's result;
// the instance names a record forms exist in the shipped definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "DevSimXml.h"
#include "DevSimulator.h"
#include "QDCMNIFInfo.h"
#include "QDLocalizeUtility.h"
#include "QDModuleController.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTargetLock.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DeviceTestSupport.h"
#include "support/SimulatorTestSupport.h"

namespace
{
int g_nRecordType = 0;
CQDTarget* NewRecord(CQDCMApi*) { return new CQDCMNIFInfo(g_nRecordType); }

// The simulator with one device, and a wrapper started from the built archive whose ports are
// the simulator's. Of the search and polling routes only the polling subnet route is created.
class SimulatedDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        const std::string config = "<DeviceSimulator block=\"" + SimulatorBlock() +
                                   "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"><Device address=\"" + SimulatorBlock() +
                                   "1\" mac=\"02:00:00:43:00:01\" name=\"one.quindara.invalid\" adminPassword=\"s3cret\" "
                                   "rebootDelayMs=\"2000\"/></DeviceSimulator>";
        m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
        m_pSimulator->Bind(false);
        QDRegisterBuiltInModules();
        CQDCMApi* pApi = m_Wrapper.GetApi();
        UseSimulatorPorts(pApi, *m_pSimulator);
        // The built archive, with an empty template set beside it.
        std::ifstream archive(std::string(QD_RESOURCE_DEFAULT_DIR) + "/qdres200.dat", std::ios::binary);
        m_Folder.Write("qdres200.dat", std::string(std::istreambuf_iterator<char>(archive), {}));
        m_Folder.Write("Peculiar.xml", "<PeculiarList/>");
        CQDLocalizeUtility info = m_Folder.PathInfo();
        CQDCMWrapper::InisializeAPI(&info, &info);
        m_Wrapper.Inisialize(&NewRecord, nullptr, nullptr);
        // Every search and polling route but the polling subnet route stays uncreated.
        CreateOnlyRoute(pApi, "RebootPolling.QDPC_for_UDP_Subnet");
        CQDSubnetInfo* pSubnet = pApi->GetSubnetInfoList()->Add(new CQDSubnetInfo());
        pSubnet->SetAddress((SimulatorBlock() + "0").c_str());
        pSubnet->SetMask("255.255.255.0");
        CDevSimApiDefinitions definitions(*pApi);
        m_pSimulator->Start(definitions);
    }
    void TearDown() override
    {
        m_pSimulator->Stop();
        for (CQDCMNIFInfo* pRecord : m_Records)
            pRecord->Destroy(false);
        m_Wrapper.ProcessCallback(0);
        m_Wrapper.Terminate();
    }
    CDevSimDevice& Device() { return m_pSimulator->Device(0); }
    // A record as the search leaves it: unicast, with the device's address and MAC address.
    CQDCMNIFInfo* Record(int type = 0)
    {
        g_nRecordType = type;
        auto* pRecord = static_cast<CQDCMNIFInfo*>(m_Wrapper.GetApi()->NewTarget());
        m_Records.push_back(pRecord);
        pRecord->SetQDCMWrapper(&m_Wrapper);
        pRecord->SetProbeType(QD_PROBE_TYPE_QDPC);
        SetRecordText(pRecord, "IPAddress", Device().Address());
        SetRecordText(pRecord, "MACAddress", Device().MAC());
        SetRecordInt(pRecord, "MIB.kvsAdminNicPasswordFlag", 0);
        SetRecordInt(pRecord, "MIB.kvsAdminMibAccessSupport", 1);
        pRecord->SetUnicast(true);
        return pRecord;
    }
    // Pumps the callback road until a line that is not progress arrives.
    std::vector<std::string> Finish(bool bStarted, int waitMs = 15000)
    {
        EXPECT_TRUE(bStarted);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end)
        {
            m_Wrapper.ProcessCallback(20);
            for (const std::string& line : m_Callback.Lines())
                if (line.rfind("OnCommunicationProgress", 0) != 0 && line.rfind("OnGenerateProgress", 0) != 0 &&
                    line.rfind("OnRebootPollingException", 0) != 0)
                    return Ended();
        }
        return Ended();
    }
    std::vector<std::string> Ended()
    {
        m_Wrapper.ProcessCallback(30);
        std::vector<std::string> lines;
        for (const std::string& line : m_Callback.Lines())
            if (line.rfind("OnCommunicationProgress", 0) != 0 && line.rfind("OnGenerateProgress", 0) != 0)
                lines.push_back(line);
        m_Callback.Clear();
        return lines;
    }
    std::vector<std::string> Functions()
    {
        std::vector<std::string> log = Device().RequestLog();
        Device().ClearRequests();
        return log;
    }

    CResourceFolder m_Folder;
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
    CQDCMWrapper m_Wrapper;
    CRecordingCallback m_Callback;
    std::vector<CQDCMNIFInfo*> m_Records;
};

using VS = std::vector<std::string>;
} // namespace

TEST_F(SimulatedDevice, LoginAndPasswordChange)
{
    CQDCMNIFInfo* pRecord = Record();
    EXPECT_EQ(Finish(pRecord->Login("admin", "guess", &m_Callback)), VS{"OnLoginException:EQDErrorResultException"});
    EXPECT_FALSE(Device().IsLocked());
    Functions();
    EXPECT_EQ(Finish(pRecord->Login("admin", "s3cret", &m_Callback)), VS{"OnLogin:1"});
    EXPECT_FALSE(Device().IsLocked());
    // The lock status, the lock and its release.
    EXPECT_EQ(Functions(), (VS{"QDPC 00/0201 Q", "QDPC 00/0200 C", "QDPC 00/0200 C"}));
    EXPECT_EQ(Finish(pRecord->ChangePassword("s3cret", "n3w-one", &m_Callback)), VS{"OnChangePassword:1"});
    EXPECT_EQ(Device().GetPassword(), "n3w-one");
    EXPECT_EQ(Text(pRecord->GetPassword()), "n3w-one");
    EXPECT_FALSE(Device().IsLocked());
}

TEST_F(SimulatedDevice, SettingsInsideTheLockThenRebootPolling)
{
    m_Wrapper.SetTimeout(QD_CMW_REBOOT_FIRST_WAIT, 100);
    m_Wrapper.SetTimeout(QD_CMW_REBOOT_SECOND_WAIT, 100);
    m_Wrapper.SetTimeout(QD_CMW_REBOOT_MAX, 20000);
    CQDCMNIFInfo* pRecord = Record(1);
    pRecord->SetPassword("s3cret");
    SetRecordText(pRecord, "QDPC.01_0020.SysLocation", "Room 43");
    EXPECT_EQ(Finish(pRecord->SetDetail(&m_Callback, nullptr, 1, nullptr)), VS{"OnSetDetail"});
    EXPECT_FALSE(Device().IsLocked());
    // The device commits and restarts; it is silent for 2 s.
    EXPECT_TRUE(Device().IsRebooting());
    EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Room 43");
    EXPECT_EQ(Finish(pRecord->RebootPolling(0, 0, &m_Callback), 20000), VS{"OnRebootPolling:1"});
    EXPECT_FALSE(pRecord->IsRebooting());
    EXPECT_FALSE(pRecord->IsRebootingError());
    EXPECT_EQ(Text(pRecord->GetPropertyValue("IPAddress").ToString("")), Device().Address());
    EXPECT_EQ(pRecord->GetPropertyValue("DefaultRoute").ToInt(-1), 0);
}

TEST_F(SimulatedDevice, FactoryResets)
{
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        CQDCMNIFInfo* pRecord = Record();
        pRecord->SetPassword("s3cret");
        Device().SetValue("QDPC.01_0020.SysLocation", "Moved");
        EXPECT_EQ(Finish(pRecord->FactReset(&m_Callback, mode, 1)), VS{"OnFactReset"});
        EXPECT_TRUE(Device().IsRebooting());
        EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Lab");
        EXPECT_EQ(Text(pRecord->GetPropertyValue("MACAddress").ToString("")), Device().MAC());
        EXPECT_FALSE(pRecord->FindProperty("IPAddress", false) != nullptr);
        for (int i = 0; i < 300 && Device().IsRebooting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Device().SetPassword("s3cret");
    }
}

// The instance names a record forms from its default route, with each delivery suffix, name
// instances of the shipped definitions: network (0) and bulk USB (1).
TEST_F(SimulatedDevice, EveryRouteNameOfARecordIsAShippedInstance)
{
    CQDModuleController* pController = m_Wrapper.GetApi()->GetController();
    for (int defaultRoute : {0, 1})
    {
        SCOPED_TRACE("default route " + std::to_string(defaultRoute));
        CQDCMNIFInfo* pRecord = Record();
        SetRecordInt(pRecord, "DefaultRoute", defaultRoute);
        for (const char* base : {"IOData_QDPC", "GetPeculiar_QDPC", "ExecOperation", "ExecCommand"})
        {
            int route = -1;
            const std::string name = pRecord->BuildRouteName(base, &route).GetBuffer();
            EXPECT_EQ(route, defaultRoute);
            for (const char* delivery : {"_Unicast", "_DirectedBroadcast", "_Broadcast"})
                EXPECT_NE(pController->FindInstanceInfo((name + delivery).c_str()), nullptr) << name << delivery;
        }
    }
}

// "ResetScanFolder" over SNMP, as an operation with its callback and as a built-in command: the
// type walk finds the operation's row, its setting is written, and the status the device leaves
// in that row is the result.
TEST_F(SimulatedDevice, AnOperationReachesTheDevicesResult)
{
    struct SCase
    {
        const char* szName;
        bool bBuiltIn;
        int nDeviceStatus;
        long lResult;
    };
    const SCase cases[] = {
        {"done", false, 0, 1}, {"refused", false, 1, -1}, {"status -2", false, -2, -2},
        {"a failure code of the device", false, -7, -7}, {"built in, done", true, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Device().SetValue("MIB.kvsOperation.1.Status", "0");
        Device().SetOperationResult(c.nDeviceStatus);
        const std::vector<std::string> eventsBefore = Device().Events();
        Functions();
        CQDCMNIFInfo* pRecord = Record();
        CRecordingCallback builtIn;
        if (c.bBuiltIn)
            pRecord->ExecBuiltInCommand("ResetScanFolder", &builtIn);
        else
            EXPECT_TRUE(pRecord->ExecOperation("ResetScanFolder", &m_Callback, false, 1));
        const std::string result = std::string(c.bBuiltIn ? "OnExecBuiltInCommand:" : "OnExecOperation:") +
                                   std::to_string(c.lResult);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        auto lines = [&] { return c.bBuiltIn ? builtIn.Lines() : m_Callback.Lines(); };
        auto ended = [&] {
            const VS seen = lines();
            return std::find(seen.begin(), seen.end(), result) != seen.end();
        };
        while (std::chrono::steady_clock::now() < end && !ended())
            m_Wrapper.ProcessCallback(20);
        m_Wrapper.ProcessCallback(30);
        // Accepted first (the operation's own callback only), then the device's result.
        EXPECT_EQ(lines(), c.bBuiltIn ? VS{result} : (VS{"OnExecOperation:0", result}));
        m_Callback.Clear();
        EXPECT_EQ(pRecord->GetPropertyValue("OperationResult").ToLong(0), c.lResult);
        // The device carried the operation out once: the type walk, the status before the write,
        // the write and one status read.
        VS events = eventsBefore;
        events.insert(events.end(), {"ResetScanFolder", "EVENT_OPERATION_ACCEPTED"});
        EXPECT_EQ(Device().Events(), events);
        EXPECT_EQ(Functions(), (VS{"SNMP", "SNMP", "SNMP", "SNMP"}));
        EXPECT_EQ(Device().GetValue("MIB.kvsOperation.1.Status"), std::to_string(c.nDeviceStatus));
    }
}
