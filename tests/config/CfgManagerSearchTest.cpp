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
#include "DevSimXml.h"
#include "QDCfgNIFInfo.h"
#include "QDModuleController.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "../devices/support/SimulatorTestSupport.h"
#include "support/CfgManagerFixture.h"
#include "support/NIFSimulatorFixture.h"

namespace
{
const char* const kRoute = "Probe.QDPC_for_UDP_Unicast";

// A manager started with the simulator's ports in its engine; the simulator runs once the test
// has chosen the routes.
class CSimulatedManager : public CCfgManagerFixture
{
protected:
    CSimulatedManager() { m_pWrapper = std::make_unique<CLoopbackCMWrapper>(); }
    // The devices (Device elements) in the test's own block, bound; then Start.
    void StartWith(const std::string& strDevices)
    {
        m_pSimulator = NewBlockSimulator(m_Model, strDevices);
        UseSimulatorPorts(m_pWrapper->GetApi(), *m_pSimulator);
        Start();
    }
    // The simulator answers, the manager thread runs and the search starts.
    void Search()
    {
        CDevSimApiDefinitions definitions(*m_pWrapper->GetApi());
        m_pSimulator->Start(definitions);
        m_pManager->StartThread();
        m_pManager->GetProbeInstance().StartProbe();
    }
    // Waits until nCount records were reported (at most 20 s).
    std::vector<CTestCfgManager::SProbed> WaitForProbed(size_t nCount)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pManager->GetProbed().size() < nCount && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_pManager->GetProbed();
    }
    void TearDown() override
    {
        m_pManager->StopProbe();
        Stop();
        if (m_pSimulator != nullptr)
            m_pSimulator->Stop();
    }
    std::string Device(int n, const char* szMAC)
    {
        return "<Device address=\"" + SimulatorBlock() + std::to_string(n) + "\" mac=\"" + szMAC + "\"/>";
    }
    // Turns off every search and polling route the options left on, except the one named.
    void KeepOnlyRoute(const std::string& strKept)
    {
        CQDCMApi* pApi = m_pWrapper->GetApi();
        CQDXmlDocument* pMapping = pApi->GetDefineDocument("ModuleMapping", false);
        for (CQDXmlElement* pTop : DevSimChildren(pMapping->GetDocumentElement(), "Instance"))
        {
            const std::string top = DevSimAttribute(pTop, "name");
            for (CQDXmlElement* pRoute : DevSimChildren(pTop, "Instance"))
            {
                const std::string path = top + "." + DevSimAttribute(pRoute, "name");
                if ((top == "Probe" || top == "RebootPolling") && path != strKept)
                    pApi->SetNotCreateInstance(path.c_str(), false);
            }
        }
    }

    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
};

class CfgManagerSearch : public CSimulatedManager
{
protected:
    // A search with the options' SLP switch on or off, where of the search routes only SLP's
    // subnet route stays as the options left it, aimed at the block's listener instead of the
    // limited broadcast, so nothing leaves loopback whatever the switch says. Gives the number of
    // SLP requests the device saw.
    int SearchWithSLP(bool bSLP)
    {
        WriteOptions(std::string("<Probe><SLP value=\"") + (bSLP ? "1" : "0") + "\"/></Probe>");
        StartWith(Device(1, "02:00:00:60:00:11"));
        const char* const kSLPRoute = "Probe.SLP_for_Subnet";
        KeepOnlyRoute(kSLPRoute);
        CQDCMApi* pApi = m_pWrapper->GetApi();
        pApi->SetUserConst("toAddress", (SimulatorBlock() + "255").c_str(), nullptr, "Probe.SLP_for_Subnet.UDP");
        CQDSubnetInfo* pSubnet = pApi->GetSubnetInfoList()->Add(new CQDSubnetInfo());
        pSubnet->SetAddress((SimulatorBlock() + "0").c_str());
        pSubnet->SetMask("255.255.255.0");
        EXPECT_EQ(pApi->GetSubnetInfoList()->GetCount(), 1) << "only the test's block";
        Search();
        if (bSLP)
            EXPECT_EQ(WaitForProbed(1).size(), 1u) << "the device answers SLP";
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return m_pSimulator->Device(0).RequestCount("SLP");
    }
};

bool WasProbed(CDevSimDevice& device)
{
    for (const std::string& request : device.RequestLog())
        if (request == "QDPC 00/0000 P")
            return true;
    return false;
}
} // namespace

TEST_F(CfgManagerSearch, TheSimulatedDeviceArrivesAsAnApplicationRecordOverTheWholeRoad)
{
    StartWith(Device(1, "02:00:00:59:00:01"));
    // Only the unicast route of the search is created, aimed at the simulated device.
    CreateOnlyRoute(m_pWrapper->GetApi(), kRoute);
    m_pWrapper->GetApi()->GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((SimulatorBlock() + "1").c_str());
    Search();
    const std::vector<CTestCfgManager::SProbed> probed = WaitForProbed(1);
    ASSERT_FALSE(probed.empty()) << "no OnProbe within 20 s";
    EXPECT_NE(dynamic_cast<CQDCfgNIFInfo*>(probed.front().pRecord), nullptr);
    EXPECT_EQ(probed.front().strMAC, "020000590001");
    EXPECT_NE(probed.front().threadID, std::this_thread::get_id());
    EXPECT_GE(m_Window.CountOf("PostCallback"), 1);
}

TEST_F(CfgManagerSearch, TheUnicastListOfTheOptionsProbesExactlyItsDevices)
{
    WriteOptions("<Probe><UnicastSearch value=\"true\"/><UnicastAddrList><UnicastAddr addr=\"" + SimulatorBlock() +
                 "1\" mdID=\"\"/><UnicastAddr addr=\"" + SimulatorBlock() + "2\" mdID=\"\"/></UnicastAddrList></Probe>");
    StartWith(Device(1, "02:00:00:60:00:01") + Device(2, "02:00:00:60:00:02") + Device(3, "02:00:00:60:00:03"));
    // Nothing may leave loopback: every route but the unicast one, as the options left it, is off.
    KeepOnlyRoute(kRoute);
    Search();
    EXPECT_EQ(WaitForProbed(2).size(), 2u);
    EXPECT_TRUE(WasProbed(m_pSimulator->Device(0)));
    EXPECT_TRUE(WasProbed(m_pSimulator->Device(1)));
    EXPECT_FALSE(WasProbed(m_pSimulator->Device(2)));
}

// The options' SLP switch reaches the wire: on, the device sees SLP requests; off, none.
TEST_F(CfgManagerSearch, SLPOnInTheOptionsSendsSLPRequests)
{
    EXPECT_GT(SearchWithSLP(true), 0);
}

TEST_F(CfgManagerSearch, SLPOffInTheOptionsSendsNoSLPRequest)
{
    EXPECT_EQ(SearchWithSLP(false), 0);
}
