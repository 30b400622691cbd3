// QDConfig tests
// NIFSimulatorFixture: CNIFSimulatorFixture, a configuration manager over the built resources whose
// engine talks to one device of the loopback simulator, and the manager's records of it.
#pragma once

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CfgManagerFixture.h"
#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "DevSimXml.h"
#include "DevSimulator.h"
#include "QDCMApi.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTargetLock.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

inline std::string NIFText(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The test's block 127.a.b.0/24 from the process id, apart from other test programs.
inline std::string NIFSimulatorBlock()
{
    const int pid = static_cast<int>(getpid());
    return "127." + std::to_string(1 + pid % 250) + "." + std::to_string(1 + pid / 250 % 250) + ".";
}

// A manager started over the built resources whose engine talks to one simulated device; no search
// or polling route is created, so nothing leaves the test's block.
class CNIFSimulatorFixture : public CCfgManagerFixture
{
protected:
    void SetUp() override
    {
        m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        const std::string config = "<DeviceSimulator block=\"" + NIFSimulatorBlock() +
                                   "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"><Device address=\"" + NIFSimulatorBlock() +
                                   "1\" mac=\"02:00:00:61:00:01\" name=\"one.quindara.invalid\"/></DeviceSimulator>";
        m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
        m_pSimulator->Bind(false);
        QDRegisterBuiltInModules();
        CQDCMApi* pApi = m_pWrapper->GetApi();
        for (const auto& port : {std::make_pair("QDPCPort", CDevSimulator::kQDPC),
                                 std::make_pair("SNMPPort", CDevSimulator::kSNMP),
                                 std::make_pair("SLPPort", CDevSimulator::kSLP)})
            pApi->SetUserConst(port.first, std::to_string(m_pSimulator->Port(port.second)).c_str(), nullptr, nullptr);
        Start();
        CQDXmlDocument* pMapping = pApi->GetDefineDocument("ModuleMapping", false);
        for (CQDXmlElement* pTop : DevSimChildren(pMapping->GetDocumentElement(), "Instance"))
        {
            const std::string top = DevSimAttribute(pTop, "name");
            if (top != "Probe" && top != "RebootPolling")
                continue;
            for (CQDXmlElement* pRoute : DevSimChildren(pTop, "Instance"))
            {
                const std::string path = top + "." + DevSimAttribute(pRoute, "name");
                pApi->SetNotCreateInstance(path.c_str(), true);
            }
        }
        CQDSubnetInfo* pSubnet = pApi->GetSubnetInfoList()->Add(new CQDSubnetInfo());
        pSubnet->SetAddress((NIFSimulatorBlock() + "0").c_str());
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
    CQDCfgNIFInfo* Record()
    {
        CQDTarget* pTarget = m_pWrapper->GetApi()->NewTarget();
        auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pTarget);
        EXPECT_NE(pRecord, nullptr);
        m_Records.push_back(pRecord);
        pRecord->SetQDCMWrapper(m_pWrapper.get());
        pRecord->SetConfigManager(m_pManager.get());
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
};

