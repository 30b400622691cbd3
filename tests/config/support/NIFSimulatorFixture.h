// QDConfig tests
// NIFSimulatorFixture: CNIFSimulatorFixture, a configuration manager over the built resources whose
// engine talks to one device of the loopback simulator, and the manager's records of it.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../../devices/support/SimulatorTestSupport.h"
#include "CfgManagerFixture.h"
#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "DevSimulator.h"
#include "QDCMApi.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTargetLock.h"

inline std::string NIFText(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The host's own networks get no directed broadcast.
class CLoopbackCMWrapper : public CQDCMWrapper
{
public:
    void GetBroadcastAddresses(std::list<CQDString>& addresses) override { addresses.clear(); }
};

// A simulator of the generic model with these devices (Device elements) in the test's own block,
// on ephemeral ports, bound but not started.
inline std::unique_ptr<CDevSimulator> NewBlockSimulator(CDevSimModel& model, const std::string& strDevices)
{
    model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
    auto pSimulator = std::make_unique<CDevSimulator>(
        model, CDevSimConfig::Parse("<DeviceSimulator block=\"" + SimulatorBlock() +
                                    "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\">" + strDevices +
                                    "</DeviceSimulator>"));
    pSimulator->Bind(false);
    return pSimulator;
}

// A manager started over the built resources whose engine talks to one simulated device; of the
// search and polling routes only the one a test names is created, and directed broadcasts go to
// no network of the host, so nothing leaves the test's block.
class CNIFSimulatorFixture : public CCfgManagerFixture
{
protected:
    CNIFSimulatorFixture() { m_pWrapper = std::make_unique<CLoopbackCMWrapper>(); }
    void SetUp() override
    {
        m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        const std::string config = "<DeviceSimulator block=\"" + SimulatorBlock() +
                                   "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"><Device address=\"" + SimulatorBlock() +
                                   "1\" mac=\"02:00:00:61:00:01\" name=\"one.quindara.invalid\" " + m_strDeviceAttributes +
                                   "/></DeviceSimulator>";
        m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
        m_pSimulator->Bind(false);
        QDRegisterBuiltInModules();
        CQDCMApi* pApi = m_pWrapper->GetApi();
        UseSimulatorPorts(pApi, *m_pSimulator);
        Start();
        CreateOnlyRoute(pApi, m_strSearchRoute);
        // Nor do the list information's broadcast fallbacks.
        for (const char* instance : {"GetPeculiar_QDPC_Broadcast", "GetPeculiar_QDPC_DirectedBroadcast",
                                     "IOData_QDPC_Broadcast", "IOData_QDPC_DirectedBroadcast"})
            pApi->SetNotCreateInstance(instance, false);
        CQDSubnetInfo* pSubnet = pApi->GetSubnetInfoList()->Add(new CQDSubnetInfo());
        pSubnet->SetAddress((SimulatorBlock() + "0").c_str());
        pSubnet->SetMask("255.255.255.0");
        CDevSimApiDefinitions definitions(*pApi);
        m_pSimulator->Start(definitions);
    }
    void TearDown() override
    {
        m_pSimulator->Stop();
        for (CQDCfgNIFInfo* pRecord : m_Records)
            pRecord->Destroy(false);
        Stop();
    }
    CDevSimDevice& Device() { return m_pSimulator->Device(0); }
    // A record of the manager's target function as the search leaves it, with its list
    // information read.
    CQDCfgNIFInfo* Record() { return Record(dynamic_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget())); }
    // The same for a record the test made (the fixture destroys it).
    CQDCfgNIFInfo* Record(CQDCfgNIFInfo* pRecord)
    {
        EXPECT_NE(pRecord, nullptr);
        m_Records.push_back(pRecord);
        pRecord->SetApi(m_pWrapper->GetApi());
        pRecord->SetQDCMWrapper(m_pWrapper.get());
        pRecord->SetConfigManager(StartedManager());
        pRecord->SetProbeType(QD_PROBE_TYPE_QDPC);
        for (const auto& value : {std::make_pair("IPAddress", Device().Address()),
                                  std::make_pair("MACAddress", Device().MAC())})
        {
            CQDVariant text;
            text.SetString(CQDString(value.second.c_str()));
            pRecord->SetPropertyValue(value.first, text, true);
        }
        pRecord->SetUnicast(true);
        EXPECT_TRUE(pRecord->GetListInfo(nullptr));
        return pRecord;
    }
    std::string ESSID(CQDCfgNIFInfo* pRecord, int index)
    {
        CQDTargetLock lock(pRecord);
        CQDProperty* pName =
            pRecord->FindProperty(("MIB.kvsWlanESSList." + std::to_string(index) + ".ESSID").c_str(), false);
        return pName == nullptr ? "<missing>" : NIFText(pName->ToString(""));
    }

    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
    std::vector<CQDCfgNIFInfo*> m_Records;
    // More attributes of the device's element of the simulator's device file.
    std::string m_strDeviceAttributes;
    // The one search or polling route created ("Probe.QDPC_for_UDP_Unicast"); none when empty.
    std::string m_strSearchRoute;
};

