// devices tests
// SearchSimulatorTest: a whole search end to end against the loopback device simulator on the
// test's own 127.x block. The probe instance starts the "Probe" function of the built archive
// with only its unicast route over the to-address list; the probe and QDPC drivers find the
// simulated devices, every new record reads its list information and is matched with the
// shipped template set of the generic NIF, and each device is listed once however often it
// answers. A second search starts over with new records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "QDCMNIFInfo.h"
#include "QDCMProbeInstance.h"
#include "QDLocalizeUtility.h"
#include "QDMACKey.h"
#include "QDMargeCondition.h"
#include "QDMargeConditionList.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTargetList.h"
#include "support/DeviceTestSupport.h"
#include "support/SimulatorTestSupport.h"

namespace
{
constexpr int kDevices = 6;
// Addresses of the list beyond the devices: asked, never answered.
constexpr int kSilentAddresses = 3;
// Probe rounds of the search: the first and two repeats.
constexpr int kProbeRounds = 3;

// Records numbered as the engine makes them.
std::atomic<int> g_nMade{0};
class CNumberedRecord : public CQDCMNIFInfo
{
public:
    const int m_nNumber = ++g_nMade;
};
CQDTarget* NewRecord(CQDCMApi*) { return new CNumberedRecord; }

// The search stays on loopback: the host's other networks get no directed broadcast.
class CLoopbackWrapper : public CQDCMWrapper
{
public:
    void GetBroadcastAddresses(std::list<CQDString>& addresses) override { addresses.clear(); }
};

// Records every report and which record each first report named.
class CSearchCallback : public CRecordingCallback
{
public:
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override
    {
        {
            std::lock_guard<std::mutex> lock(m_RecordSync);
            if (!bAgain)
                m_Reported.push_back(pNIFInfo);
        }
        CRecordingCallback::OnProbe(pNIFInfo, bAgain);
    }
    std::vector<CQDCMNIFInfo*> Reported()
    {
        std::lock_guard<std::mutex> lock(m_RecordSync);
        return m_Reported;
    }
    void ClearAll()
    {
        Clear();
        std::lock_guard<std::mutex> lock(m_RecordSync);
        m_Reported.clear();
    }

private:
    std::mutex m_RecordSync;
    std::vector<CQDCMNIFInfo*> m_Reported;
};

std::string ListValue(CQDCMNIFInfo* pRecord, const char* name)
{
    CQDVariant value;
    int status = -1;
    pRecord->GetListValue(name, value, &status);
    return status == 0 ? Text(value.ToString("")) : "<status " + std::to_string(status) + ">";
}

// The simulator with its devices, and a wrapper over the built archive and the shipped template
// set whose ports are the simulator's. Of the search and polling routes only the search's
// unicast route is created; the broadcast fallbacks of the list information are not either.
class SimulatedSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        const std::string config = "<DeviceSimulator block=\"" + SimulatorBlock() +
                                   "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"><Device first=\"" + SimulatorBlock() +
                                   "1\" count=\"" + std::to_string(kDevices) +
                                   "\" mac=\"02:00:00:42:00:01\" name=\"nif\"/></DeviceSimulator>";
        m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
        m_pSimulator->Bind(false);
        QDRegisterBuiltInModules();
        CQDCMApi* pApi = m_Wrapper.GetApi();
        UseSimulatorPorts(pApi, *m_pSimulator);
        // Three rounds 300 ms apart: every device answers more than once.
        pApi->SetUserConst("Probe_RetryCount", "2", nullptr, "Probe");
        pApi->SetUserConst("Probe_RetryInterval", "300", nullptr, "Probe");
        CQDLocalizeUtility resources;
        resources.SetRootPath((std::string(QD_RESOURCE_ROOT) + "/Resources").c_str());
        resources.SetDefaultFolder("Default");
        CQDLocalizeUtility templates;
        templates.SetRootPath((std::string(QD_RESOURCE_ROOT) + "/TemplateSet").c_str());
        templates.SetDefaultFolder("Default");
        CQDCMWrapper::InisializeAPI(&resources, &templates);
        m_Wrapper.Inisialize(&NewRecord, nullptr, nullptr);
        CreateOnlyRoute(pApi, "Probe.QDPC_for_UDP_Unicast");
        for (const char* instance : {"GetPeculiar_QDPC_Broadcast", "GetPeculiar_QDPC_DirectedBroadcast",
                                     "IOData_QDPC_Broadcast", "IOData_QDPC_DirectedBroadcast"})
            pApi->SetNotCreateInstance(instance, false);
        for (int i = 1; i <= kDevices + kSilentAddresses; ++i)
            pApi->GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((SimulatorBlock() + std::to_string(i)).c_str());
        CDevSimApiDefinitions definitions(*pApi);
        m_pSimulator->Start(definitions);
        m_Probe.Inisialize(&m_Wrapper, &m_Callback);
    }
    void TearDown() override
    {
        m_Probe.StopProbe();
        m_Probe.StopAllNIFInfo();
        m_Probe.Terminate();
        m_pSimulator->Stop();
        m_Wrapper.ProcessCallback(0);
        m_Wrapper.Terminate();
    }
    // Runs one search until every device has had all its probe rounds and its first report, and
    // no list-information command runs (or a generous watchdog runs out); the search runs until
    // it is stopped, so it is stopped then and the late callbacks let through.
    void Search()
    {
        m_Callback.ClearAll();
        m_Probe.StartProbe();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto done = [&] {
            for (size_t i = 0; i < m_pSimulator->Count(); ++i)
                if (m_pSimulator->Device(i).RequestCount("QDPC 00/0000 P") < kProbeRounds)
                    return false;
            return m_Callback.Reported().size() >= static_cast<size_t>(kDevices) &&
                   m_Probe.GetRunningGetListInfo() == 0 && m_Probe.GetQueuedGetListInfo() == 0;
        };
        while (!done() && std::chrono::steady_clock::now() < end)
            m_Wrapper.ProcessCallback(20);
        // The last round's answers are on their way.
        for (int i = 0; i < 10; ++i)
            m_Wrapper.ProcessCallback(20);
        m_Probe.StopProbe();
        for (int i = 0; i < 5; ++i)
            m_Wrapper.ProcessCallback(20);
    }
    std::vector<std::string> DeviceMACs()
    {
        std::vector<std::string> macs;
        for (size_t i = 0; i < m_pSimulator->Count(); ++i)
            macs.push_back(Text(QDNormalizeMACKey(CQDString(m_pSimulator->Device(i).MAC().c_str()))));
        std::sort(macs.begin(), macs.end());
        return macs;
    }
    // Every device listed once, each with its list information read through the template set.
    void ExpectEveryDeviceOnce()
    {
        const std::vector<CQDCMNIFInfo*> reported = m_Callback.Reported();
        EXPECT_EQ(std::set<CQDCMNIFInfo*>(reported.begin(), reported.end()).size(), reported.size());
        EXPECT_EQ(reported.size(), static_cast<size_t>(kDevices));
        EXPECT_EQ(m_Probe.GetRecordCount(), kDevices);
        EXPECT_EQ(m_Probe.GetTargetList()->GetCount(), kDevices);
        for (const std::string& line : m_Callback.Lines())
            EXPECT_EQ(line.rfind("OnProbeException", 0), std::string::npos) << line;
        std::vector<std::string> macs;
        for (CQDCMNIFInfo* pRecord : reported)
        {
            const std::string mac = Text(QDNormalizeMACKey(pRecord->GetPropertyValue("MACAddress").ToString("")));
            macs.push_back(mac);
            SCOPED_TRACE(mac);
            CDevSimDevice* pDevice = nullptr;
            for (size_t i = 0; i < m_pSimulator->Count(); ++i)
                if (Text(QDNormalizeMACKey(CQDString(m_pSimulator->Device(i).MAC().c_str()))) == mac)
                    pDevice = &m_pSimulator->Device(i);
            ASSERT_NE(pDevice, nullptr);
            EXPECT_EQ(pRecord->GetProbeType(), QD_PROBE_TYPE_UNICAST);
            EXPECT_TRUE(pRecord->IsProbedByUnicastModule());
            EXPECT_EQ(pRecord->GetPropertyValue("DefaultRoute").ToInt(-9), 0);
            EXPECT_TRUE(pRecord->GetPropertyValue("DoneGetListInfo").ToBool(false));
            EXPECT_TRUE(pRecord->IsUnicast());
            EXPECT_NE(pRecord->GetVersionInfo(), nullptr);
            // The list information, read by the list-information command, through the shipped
            // list definitions.
            EXPECT_EQ(ListValue(pRecord, "Info_ModelName"), "Generic NIF");
            EXPECT_EQ(ListValue(pRecord, "TCPIP_IPAddress"), pDevice->Address());
            EXPECT_EQ(ListValue(pRecord, "General_DeviceName"), pDevice->GetValue("QDPC.01_0020.DeviceName"));
            EXPECT_GE(pDevice->RequestCount("QDPC 01/0020 Q"), 1);
        }
        std::sort(macs.begin(), macs.end());
        EXPECT_EQ(macs, DeviceMACs());
    }

    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
    CLoopbackWrapper m_Wrapper;
    CSearchCallback m_Callback;
    CQDCMProbeInstance m_Probe;
};
} // namespace

TEST_F(SimulatedSearch, EverySimulatedDeviceIsListedOnce)
{
    struct SCase
    {
        const char* szName;
        // The engine merges the replies of one device into its listed record as well.
        bool bMergeInList;
    };
    int madeBefore = 0;
    for (const SCase& c : {SCase{"merged by the probe instance", false}, SCase{"merged in the target list too", true}})
    {
        SCOPED_TRACE(c.szName);
        if (c.bMergeInList)
            m_Wrapper.GetApi()->GetMargeConditionList()->Add(new CQDMargeCondition())->SetPath("MACAddress");
        for (size_t i = 0; i < m_pSimulator->Count(); ++i)
            m_pSimulator->Device(i).ClearRequests();
        madeBefore = g_nMade;
        Search();
        // Every device was asked every round; the repeated answers were not listed again.
        for (size_t i = 0; i < m_pSimulator->Count(); ++i)
            EXPECT_EQ(m_pSimulator->Device(i).RequestCount("QDPC 00/0000 P"), kProbeRounds) << i;
        ExpectEveryDeviceOnce();
        // The second search starts with new records.
        for (CQDCMNIFInfo* pRecord : m_Callback.Reported())
            EXPECT_GT(static_cast<CNumberedRecord*>(pRecord)->m_nNumber, madeBefore);
    }
}
