// simulator tests
// The demo profile that run.sh seeds: loaded by the options store over the built defaults, it turns
// on the IP-range and extended searches over the five demo devices and their subnet, and the demo
// device file puts the devices there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DevSimConfig.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"

namespace
{

// Loads the demo option profile over the built defaults and parses the demo device file, then
// checks that both describe the same five addresses. The profile is first copied into a temporary
// folder, which Load is given together with the file name. Source reads from the source tree and
// returns an empty text when a file cannot be opened, so a missing resource shows up as failed
// checks.
std::string Source(const std::string& strRelative)
{
    std::ifstream in(std::string(QD_TEST_SOURCE_DIR) + "/" + strRelative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DevSimDemoProfileTest, SeedTurnsOnTheSearchesOfTheDemoDevices)
{
    // mkdtemp writes the folder's real name over the Xs, so this must be a writable array.
    char szFolder[] = "/tmp/qd_devsim_profile_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(szFolder));
    const std::string strFolder = szFolder;
    {
        // The inner block closes the stream, so the text is on disk before Load reads it.
        std::ofstream out(strFolder + "/OptionSettings.xml");
        out << Source("resources/devsim/OptionSettings.demo.xml");
    }
    chmod((strFolder + "/OptionSettings.xml").c_str(), 0600);
    CQDConfigOptions options;
    options.Load((std::string(QD_RESOURCE_DEFAULT_DIR) + "/qdres101.dat").c_str(), strFolder.c_str(), "OptionSettings.xml",
                 (strFolder + "/Operate.log").c_str(), false, true);
    EXPECT_FALSE(options.IsRecoveredFromBrokenFile());
    EXPECT_EQ(1, options.GetInt(QDCFG_KEY_PROBE_EXTEND_SEARCH, 0));
    EXPECT_TRUE(options.GetBool(QDCFG_KEY_PROBE_IPRANGE_SEARCH, false));
    EXPECT_EQ(2000, options.GetInt(QDCFG_KEY_PROBE_INTERVAL, 0)) << "the rest keeps its defaults";
    CQDSubnetInfoList subnets;
    options.GetAddressList(&subnets);
    // This has to be an ASSERT, since the next lines use the first entry.
    ASSERT_EQ(1, subnets.GetCount());
    EXPECT_STREQ("127.77.0.0", subnets.Begin().Get()->GetAddress().GetBuffer());
    EXPECT_STREQ("255.255.255.0", subnets.Begin().Get()->GetMask().GetBuffer());
    CQDSubnetInfoList addresses;
    EXPECT_EQ(0, options.ExpandIPRangeList(&addresses)) << "no range skipped";
    EXPECT_EQ(5, addresses.GetCount());

    const SDevSimConfig config = CDevSimConfig::Parse(Source("resources/devsim/devices.xml"));
    ASSERT_EQ(5u, config.m_vecDevices.size());
    for (size_t i = 0; i < config.m_vecDevices.size(); ++i)
        EXPECT_EQ("127.77.0." + std::to_string(i + 1), config.m_vecDevices[i].m_strAddress);
    EXPECT_EQ("127.77.0.0/24", config.BlockText());
    std::system(("rm -rf " + strFolder).c_str());
}

}  // namespace
