// config tests
// CfgManagerSearchTest: a search of the loopback device simulator through a started manager: the
// record the engine makes is the application's, and the reply arrives as OnProbe over the whole
// road (CM API queue, manager thread, the manager's queue, a dispatch thread of the window).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "QDCfgNIFInfo.h"
#include "QDModuleController.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDVariant.h"
#include "../devices/support/SimulatorTestSupport.h"
#include "support/CfgManagerFixture.h"

namespace
{
const char* const kRoute = "Probe.QDPC_for_UDP_Unicast";

class CfgManagerSearch : public CCfgManagerFixture
{
protected:
    void SetUp() override
    {
        m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        const std::string config = "<DeviceSimulator block=\"" + SimulatorBlock() +
                                   "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"><Device address=\"" + SimulatorBlock() +
                                   "1\" mac=\"02:00:00:59:00:01\" name=\"one.quindara.invalid\"/></DeviceSimulator>";
        m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
        m_pSimulator->Bind(false);
        CQDCMApi* pApi = m_pWrapper->GetApi();
        UseSimulatorPorts(pApi, *m_pSimulator);
        Start();
        // Only the unicast route of the search is created, aimed at the simulated device.
        CreateOnlyRoute(pApi, kRoute);
        pApi->GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((SimulatorBlock() + "1").c_str());
        CDevSimApiDefinitions definitions(*pApi);
        m_pSimulator->Start(definitions);
        m_pManager->StartThread();
    }
    void TearDown() override
    {
        m_pManager->StopProbe();
        Stop();
        m_pSimulator->Stop();
    }

    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
};
} // namespace

TEST_F(CfgManagerSearch, TheSimulatedDeviceArrivesAsAnApplicationRecordOverTheWholeRoad)
{
    m_pManager->GetProbeInstance().StartProbe();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pManager->GetProbed().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<CTestCfgManager::SProbed> probed = m_pManager->GetProbed();
    ASSERT_FALSE(probed.empty()) << "no OnProbe within 20 s";
    EXPECT_NE(dynamic_cast<CQDCfgNIFInfo*>(probed.front().pRecord), nullptr);
    EXPECT_EQ(probed.front().strMAC, "020000590001");
    EXPECT_NE(probed.front().threadID, std::this_thread::get_id());
    EXPECT_GE(m_Window.CountOf("PostCallback"), 1);
}
