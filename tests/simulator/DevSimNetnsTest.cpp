// simulator tests
// Inside a private loopback-only namespace (tools/loopback-netns.sh): the archive unchanged, on
// its own ports, and the simulator with broadcast on: the plain broadcast search finds every
// device once, so does SLP multicast and SLP polling asks by MAC address, reboot polling over
// broadcast finds a device after its reset, and the secure
// SNMPv1 lists log in on port 161 with the device's password. Outside such a namespace the cases
// are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "QDTarget.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "support/DevSimTestSupport.h"

namespace
{

const std::string kDevices = "<Device first=\"127.77.0.1\" count=\"3\" mac=\"02:00:00:38:30:01\" rebootDelayMs=\"500\"/>";

TEST(DevSimNetnsTest, PlainBroadcastFindsEveryDevice)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace";
    CDevSimEngine engine(kDevices, {"Probe.QDPC_for_UDP"}, true);
    ASSERT_TRUE(engine.Simulator().IsBroadcasting());
    EXPECT_EQ(3289, engine.Simulator().Port(CDevSimulator::kQDPC));
    std::vector<std::string> found = engine.Search("Probe", 2500);
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<std::string>{"020000383001", "020000383002", "020000383003"}), found);
}

// Twelve upper-case hex digits, whatever separators the route stored.
std::string Plain(std::string strMAC)
{
    strMAC.erase(std::remove(strMAC.begin(), strMAC.end(), ':'), strMAC.end());
    std::transform(strMAC.begin(), strMAC.end(), strMAC.begin(), ::toupper);
    return strMAC;
}

TEST(DevSimNetnsTest, SLPMulticastAndItsMACItem)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace";
    {
        CDevSimEngine engine(kDevices, {"Probe.SLP"}, true);
        std::vector<std::string> found;
        for (const std::string& strMAC : engine.Search("Probe", 2500))
            found.push_back(Plain(strMAC));
        std::sort(found.begin(), found.end());
        EXPECT_EQ((std::vector<std::string>{"020000383001", "020000383002", "020000383003"}), found);
    }
    // Reboot polling asks by MAC address: only that device answers.
    CDevSimEngine engine(kDevices, {"RebootPolling.SLP"}, true);
    CQDTarget* pTarget = engine.TargetOf(2);
    const std::vector<std::string> polled = engine.Search("RebootPolling", 5000, pTarget);
    ASSERT_EQ(1u, polled.size());
    EXPECT_EQ("020000383003", Plain(polled[0]));
}

TEST(DevSimNetnsTest, RebootPollingOverBroadcastAfterAReset)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace";
    CDevSimEngine engine(kDevices, {"RebootPolling.QDPC_for_UDP"}, true);
    CQDTarget* pTarget = engine.TargetOf(1);
    engine.SetValue(pTarget, "QDPC.00_0300.NICResetCmd", "1");
    ASSERT_EQ("", engine.Command(pTarget, "IOData_QDPC_Unicast", "NICReset_Unicast"));
    EXPECT_TRUE(engine.Device(1).IsRebooting());
    EXPECT_EQ(std::vector<std::string>{"020000383002"}, engine.Search("RebootPolling", 8000, engine.TargetOf(1)));
    EXPECT_FALSE(engine.Device(1).IsRebooting()) << "found only once it answers again";
}

// The secure session logs in on port 161, the archive's SNMP port, so it runs here.
TEST(DevSimNetnsTest, SecureSNMPv1ListsLogInWithThePassword)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace";
    // The session's AES cipher comes from the crypto library, loaded as the application loads it.
    ASSERT_TRUE(vlq::CVLOpenSSLWrapper::Load());
    CDevSimEngine engine("<Device address=\"127.77.0.9\" mac=\"02:00:00:38:30:09\" adminPassword=\"v1-secret\" v1Security=\"true\"/>",
                         {}, true);
    struct SCase
    {
        const char* m_szName;
        const char* m_szPassword;
        bool m_bAnswered;
    };
    const SCase cases[] = {{"right password", "v1-secret", true}, {"wrong password", "guess", false}};
    for (const SCase& c : cases)
    {
        CQDTarget* pTarget = engine.TargetOf(0);
        pTarget->SetPassword(c.m_szPassword);
        const std::string strError = engine.Command(pTarget, "IOData_QDPC_Unicast", "GetDetail_v1Sec_Unicast", 30000);
        EXPECT_EQ(c.m_bAnswered, strError.empty()) << c.m_szName << ": " << strError;
        EXPECT_EQ(c.m_bAnswered, engine.Value(pTarget, "MIB.kvsAdminNicPasswordFlag") == "1") << c.m_szName;
    }
    EXPECT_EQ(1, engine.Device(0).RequestCount("SNMP Login"));
    EXPECT_EQ(1, engine.Device(0).RequestCount("SNMP Logout"));
}

}  // namespace
