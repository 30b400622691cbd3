// Tests of the application's device records found by a real search: the manager's search run asks
// the simulated device over the unicast list, the record it reports is the manager's CQDCfgNIFInfo
// with its list information read through the shipped template set, and its list columns show the
// device's values.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDMACKey.h"
#include "support/NIFSimulatorFixture.h"

namespace
{
// Keeps the records the search reports; the configuration operations connect them to the manager.
class CSearchManager : public CTestCfgManager
{
public:
    using CTestCfgManager::CTestCfgManager;
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override
    {
        CTestCfgManager::OnProbe(pNIFInfo, bAgain);
        auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo);
        if (pRecord != nullptr)
            pRecord->SetConfigManager(this);
        std::lock_guard<std::mutex> lock(m_FoundMutex);
        m_Found.push_back(pRecord);
    }
    std::vector<CQDCfgNIFInfo*> Found()
    {
        std::lock_guard<std::mutex> lock(m_FoundMutex);
        return m_Found;
    }

private:
    std::mutex m_FoundMutex;
    std::vector<CQDCfgNIFInfo*> m_Found;
};

class NIFInfoSearchSimulatorTest : public CNIFSimulatorFixture
{
protected:
    NIFInfoSearchSimulatorTest()
    {
        m_pManager = std::make_unique<CSearchManager>(m_Home.Join("Operate.log"));
        m_Window.SetManager(m_pManager.get());
        m_strSearchRoute = "Probe.QDPC_for_UDP_Unicast";
    }
    void TearDown() override
    {
        m_pManager->GetProbeInstance().StopProbe();
        m_pManager->GetProbeInstance().StopAllNIFInfo();
        CNIFSimulatorFixture::TearDown();
    }
    CSearchManager& Manager() { return static_cast<CSearchManager&>(*m_pManager); }
};

TEST_F(NIFInfoSearchSimulatorTest, TheSearchReportsTheManagersRecordWithItsListColumns)
{
    m_pManager->StartThread();
    m_pWrapper->GetApi()->GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress(Device().Address().c_str());
    m_pManager->GetProbeInstance().StartProbe();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Manager().Found().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_pManager->GetProbeInstance().StopProbe();
    const std::vector<CQDCfgNIFInfo*> found = Manager().Found();
    ASSERT_FALSE(found.empty());
    CQDCfgNIFInfo* pRecord = found.front();
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(NIFText(pRecord->GetValueString("Info_MACAddress", false)),
              NIFText(QDNormalizeMACKey(CQDString(Device().MAC().c_str()))));
    EXPECT_EQ(NIFText(pRecord->GetValueString("TCPIP_IPAddress", false)), Device().Address());
    EXPECT_EQ(NIFText(pRecord->GetValueString("Info_ModelName", false)), "Generic NIF");
    EXPECT_EQ(NIFText(pRecord->GetValueString("General_SysLocation", false)), "Lab");
    EXPECT_EQ(pRecord->GetState(), m_pManager->GetRecordState(pRecord));
}
} // namespace
