// simulator tests
// The simulator's SNMP agent against Debian's snmp tools: snmpwalk shows the model's values, an
// snmpset of sysName shows in a QDPC GetDetail through the engine, a wrong community gets no reply.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "QDTarget.h"
#include "support/DevSimTestSupport.h"

namespace
{

// Runs external SNMP command line programs against one simulated device and judges them by the
// text they print. The fixture starts an engine with a single device and notes the address and
// port of its SNMP agent; Tool puts the shared options, community and peer before a test's own
// arguments, and RunTool hands the line to a shell and returns the output. Exit codes are dropped,
// so the tests look for value lines or error names in that text.
std::string RunTool(const std::string& strCommand)
{
    std::string strOut;
    // The tools report timeouts and refused sets on stderr, so it is merged into the pipe;
    // otherwise the searches for Timeout or noSuchName would find nothing.
    FILE* pPipe = popen((strCommand + " 2>&1").c_str(), "r");
    if (pPipe == nullptr)
        return strOut;
    char aBuffer[4096];
    for (size_t n; (n = fread(aBuffer, 1, sizeof aBuffer, pPipe)) > 0;)
        strOut.append(aBuffer, n);
    pclose(pPipe);
    return strOut;
}

class DevSimSNMPToolsTest : public ::testing::Test
{
protected:
    DevSimSNMPToolsTest()
        : m_Engine("<Device address=\"" + DevSimBlockPrefix() + "1\" mac=\"02:00:00:38:20:01\" name=\"tools.quindara.invalid\"/>", {})
    {
        m_strPeer = DevSimBlockPrefix() + "1:" + std::to_string(m_Engine.Simulator().Port(CDevSimulator::kSNMP));
    }
    std::string Tool(const std::string& strTool, const std::string& strCommunity, const std::string& strRest)
    {
        // Numeric names (-On) keep the printed names independent of installed MIB files, and one
        // try of one second makes an unanswered request end quickly in a Timeout.
        return RunTool(strTool + " -v1 -On -t 1 -r 0 -c " + strCommunity + " " + m_strPeer + " " + strRest);
    }
    CDevSimEngine m_Engine;
    std::string m_strPeer;
};

TEST_F(DevSimSNMPToolsTest, WalkShowsTheModel)
{
    // Starting at .1 takes the walk beyond the tool's default subtree, so the enterprise rows are
    // included.
    const std::string strWalk = Tool("snmpwalk", "lupin", ".1");
    const char* const kLines[] = {
        ".1.3.6.1.2.1.1.1.0 = STRING: \"Quindara generic network interface\"",
        ".1.3.6.1.2.1.1.2.0 = OID: .1.3.6.1.4.1.32473.99.10.1",
        ".1.3.6.1.2.1.1.5.0 = STRING: \"tools.quindara.invalid\"",
        ".1.3.6.1.2.1.1.6.0 = STRING: \"Lab\"",
        ".1.3.6.1.2.1.2.2.1.6.1 = Hex-STRING: 02 00 00 38 20 01",
        ".1.3.6.1.4.1.32473.99.1.1.1.2.2 = STRING: \"MainBody\"",
        ".1.3.6.1.4.1.32473.99.2.1.1.2.4 = IpAddress: 0.0.0.0",
        ".1.3.6.1.4.1.32473.99.4.1.1.2.1 = STRING: \"quindara-lab\"",
        ".1.3.6.1.4.1.32473.99.4.1.1.2.3 = \"\"",
        ".1.3.6.1.4.1.32473.99.5.1.1.4.1 = INTEGER: 0",
    };
    for (const char* szLine : kLines)
        EXPECT_NE(std::string::npos, strWalk.find(szLine)) << szLine << "\n" << strWalk;
    // Uptime differs from run to run, so only its name and type are matched.
    EXPECT_NE(std::string::npos, strWalk.find(".1.3.6.1.2.1.1.3.0 = Timeticks:")) << strWalk;
}

TEST_F(DevSimSNMPToolsTest, SetOfSysNameShowsInQDPC)
{
    EXPECT_NE(std::string::npos, Tool("snmpset", "lupin", ".1.3.6.1.2.1.1.5.0 s renamed-by-snmp").find("renamed-by-snmp"));
    CQDTarget* pTarget = m_Engine.TargetOf(0);
    ASSERT_EQ("", m_Engine.Command(pTarget, "IOData_QDPC_Unicast", "GetDetail_Unicast"));
    EXPECT_EQ("renamed-by-snmp", m_Engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    // A read-only object and a wrong type are refused by status.
    EXPECT_NE(std::string::npos, Tool("snmpset", "lupin", ".1.3.6.1.2.1.1.1.0 s x").find("noSuchName"));
    EXPECT_NE(std::string::npos, Tool("snmpset", "lupin", ".1.3.6.1.2.1.1.5.0 i 5").find("badValue"));
    // Status 5 is genErr in SNMPv1. The set that follows is valid in itself, like the first one in
    // this test, so the error can only come from this refusal.
    m_Engine.Device(0).RefuseSets(5, 1);
    EXPECT_NE(std::string::npos, Tool("snmpset", "lupin", ".1.3.6.1.2.1.1.5.0 s again").find("genErr"));
}

TEST_F(DevSimSNMPToolsTest, WrongCommunityGetsNoReply)
{
    EXPECT_NE(std::string::npos, Tool("snmpget", "not-the-community", ".1.3.6.1.2.1.1.5.0").find("Timeout"));
    EXPECT_NE(std::string::npos, Tool("snmpget", "public", ".1.3.6.1.2.1.1.5.0").find("tools.quindara.invalid"))
        << "public reads while the public community is enabled";
    EXPECT_NE(std::string::npos, Tool("snmpset", "public", ".1.3.6.1.2.1.1.5.0 s x").find("Timeout"));
    // The get with the unknown community and the set with public both went unanswered, which makes
    // at least two drops.
    EXPECT_GE(m_Engine.Device(0).DroppedCount(), 2);
}

}  // namespace
