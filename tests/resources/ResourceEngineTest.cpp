// resources tests
// ResourceEngineTest: the module engine started from the built qdres200.dat with a recording
// driver under each of the eight module names: every driver is initialised, every search and
// polling route and every command instance with its route and delivery suffixes exists, the
// ports of every socket child resolve from its protocol's common constant (or from a user
// constant set first), and the socket module's retry scripts answer the error numbers its table
// hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "QDCMApi.h"
#include "QDCMApiConfig.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDScriptParams.h"
#include "QDTestDriver.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/ResourceTestSupport.h"

namespace
{

const std::vector<std::string> kDrivers = {"QDMDExecFunc", "QDMDProbe", "QDMDQDPC", "QDMDSLP",
                                           "QDMDSNMP", "QDMDSock", "QDMDRebootPolling", "QDMDBSUSB"};

class CBuiltEngine
{
public:
    // userConstants: (name, value) pairs set as common user constants before Initialize.
    explicit CBuiltEngine(const std::vector<std::pair<std::string, std::string>>& userConstants = {})
    {
        CTestModule::Reset();
        CTestModule::RegisterAs(kDrivers);
        for (const auto& constant : userConstants)
            m_Api.SetUserConst(constant.first.c_str(), constant.second.c_str(), nullptr, nullptr);
        CQDCMApiConfig config;
        config.SetDefineFilePath(BuiltArchivePath().c_str());
        m_Api.Initialize(&config, nullptr);
    }
    ~CBuiltEngine() { m_Api.Terminate(); }
    CQDModuleController* Controller() { return m_Api.GetController(); }
    std::string Module(const std::string& path)
    {
        CQDModInstanceInfo* info = Controller()->FindInstanceInfo(path.c_str());
        return info != nullptr ? info->GetModuleName().GetBuffer() : "<none>";
    }
    std::string Const(const char* name, const std::string& path)
    {
        return m_Api.ResolveConst(name, "QDMDSock", path.c_str()).GetBuffer();
    }
    CQDCMApi m_Api;
};

TEST(ResourceEngineTest, InitialisesEveryDriverFromTheArchive)
{
    CBuiltEngine engine;
    const std::vector<std::string> lines = CTestDriverLog::Lines();
    for (const std::string& driver : kDrivers)
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), driver + ":OnInitialize")) << driver;
}

// The routes of the search and of reboot polling, by the instance paths the device layer
// switches, with the driver that runs each.
TEST(ResourceEngineTest, EverySearchAndPollingRouteExists)
{
    CBuiltEngine engine;
    struct SRoute
    {
        const char* m_szPath;
        const char* m_szModule;
    };
    std::vector<SRoute> routes = {
        {"Probe", "QDMDProbe"},
        {"RebootPolling", "QDMDRebootPolling"},
        {"Probe.SLP", "QDMDSLP"},
        {"Probe.SLP_for_Subnet", "QDMDSLP"},
        {"Probe.SLP_for_Subnet1dot1", "QDMDSLP"},
        {"RebootPolling.SLP", "QDMDSLP"},
        {"RebootPolling.SLP_for_Subnet", "QDMDSLP"},
        {"Probe.SNMP_for_UDP", "QDMDSNMP"},
        {"Probe.SNMP_for_UDP_Subnet", "QDMDSNMP"},
        {"RebootPolling.SNMP_for_UDP", "QDMDSNMP"},
        {"RebootPolling.SNMP_for_UDP_Subnet", "QDMDSNMP"},
        {"Probe.QDPC_for_UDP", "QDMDQDPC"},
        {"Probe.QDPC_for_UDP_Subnet", "QDMDQDPC"},
        {"RebootPolling.QDPC_for_UDP", "QDMDQDPC"},
        {"RebootPolling.QDPC_for_UDP_Subnet", "QDMDQDPC"},
        {"Probe.QDPC_for_UDP_Unicast", "QDMDQDPC"},
        {"RebootPolling.QDPC_for_UDP_Unicast", "QDMDQDPC"},
        {"Probe.QDPC_for_USB", "QDMDQDPC"},
        {"Probe.QDPC_for_BSUSB", "QDMDQDPC"},
        {"RebootPolling.QDPC_for_BSUSB", "QDMDQDPC"},
        {"Probe.QDPC_for_BSCOM", "QDMDQDPC"},
        {"RebootPolling.QDPC_for_BSCOM", "QDMDQDPC"},
        {"Probe.QDPC_for_BSUSB.USB", "QDMDBSUSB"},
    };
    // Directed broadcast: the instance and its socket, as the wrapper switches them.
    for (const char* top : {"Probe", "RebootPolling"})
    {
        for (int n = 1; n <= 5; ++n)
        {
            static std::vector<std::string> keep;
            keep.push_back(std::string(top) + ".QDPC_for_UDP_Directed_" + std::to_string(n));
            routes.push_back({keep.back().c_str(), "QDMDQDPC"});
            keep.push_back(keep.back() + ".UDP");
            routes.push_back({keep.back().c_str(), "QDMDSock"});
        }
    }
    for (const SRoute& route : routes)
        EXPECT_EQ(route.m_szModule, engine.Module(route.m_szPath)) << route.m_szPath;
}

// The command instances as the device records name them: the base name, the route suffix
// ("_BSUSB" for route 1, nothing for the network) and the delivery suffix; each protocol step has
// its own transport.
TEST(ResourceEngineTest, EveryCommandInstanceExistsWithItsSuffixes)
{
    CBuiltEngine engine;
    for (const char* base : {"IOData_QDPC", "GetPeculiar_QDPC", "ExecOperation", "ExecCommand"})
    {
        for (const char* route : {"", "_BSUSB"})
        {
            for (const char* delivery : {"_Unicast", "_DirectedBroadcast", "_Broadcast"})
            {
                const std::string path = std::string(base) + route + delivery;
                EXPECT_EQ("QDMDExecFunc", engine.Module(path)) << path;
                EXPECT_EQ("QDMDQDPC", engine.Module(path + ".QDPC")) << path;
                EXPECT_EQ(*route != 0 ? "QDMDBSUSB" : "QDMDSock",
                          engine.Module(path + ".QDPC." + (*route != 0 ? "USB" : "UDP"))) << path;
            }
        }
    }
    // The plain request of a built-in operation names no delivery.
    EXPECT_EQ("QDMDExecFunc", engine.Module("ExecOperation"));
    EXPECT_EQ("QDMDExecFunc", engine.Module("ExecOperation_BSUSB"));
    EXPECT_EQ("QDMDSNMP", engine.Module("IOData_QDPC_Unicast.SNMP"));
    EXPECT_EQ("QDMDSock", engine.Module("IOData_QDPC_Unicast.SNMP.UDP"));
}

TEST(ResourceEngineTest, PortsComeFromTheCommonConstants)
{
    CBuiltEngine engine;
    EXPECT_EQ("3289", engine.Const("toPort", "Probe.QDPC_for_UDP.UDP"));
    EXPECT_EQ("3289", engine.Const("toPort", "RebootPolling.QDPC_for_UDP_Unicast.UDP"));
    EXPECT_EQ("3289", engine.Const("toPort", "IOData_QDPC_Unicast.QDPC.UDP"));
    EXPECT_EQ("427", engine.Const("toPort", "Probe.SLP.UDP"));
    EXPECT_EQ("161", engine.Const("toPort", "Probe.SNMP_for_UDP.UDP"));
    EXPECT_EQ("161", engine.Const("toPort", "IOData_QDPC_Unicast.SNMP.UDP"));
    EXPECT_EQ("239.255.255.253", engine.Const("toAddress", "Probe.SLP.UDP"));
    EXPECT_EQ("IPAddress", engine.Const("toAddressPath", "IOData_QDPC_Unicast.QDPC.UDP"));
}

TEST(ResourceEngineTest, AUserConstantSetFirstMovesAProtocolsRoutes)
{
    CBuiltEngine engine({{"QDPCPort", "40001"}, {"SNMPPort", "40002"}});
    EXPECT_EQ("40001", engine.Const("toPort", "Probe.QDPC_for_UDP_Subnet.UDP"));
    EXPECT_EQ("40001", engine.Const("toPort", "ExecCommand_Broadcast.QDPC.UDP"));
    EXPECT_EQ("40002", engine.Const("toPort", "RebootPolling.SNMP_for_UDP.UDP"));
    EXPECT_EQ("427", engine.Const("toPort", "RebootPolling.SLP.UDP"));
}

// Every socket child of the mapping, by its instance path, with the module of the protocol
// instance above it.
void CollectSockets(CQDXmlElement* element, const std::string& path, const std::string& parentModule,
                    std::vector<std::pair<std::string, std::string>>& out)
{
    for (CQDXmlElement* instance : ChildElements(element, "Instance"))
    {
        const std::string name = path.empty() ? Attribute(instance, "name") : path + "." + Attribute(instance, "name");
        if (Attribute(instance, "module") == "QDMDSock")
            out.emplace_back(name, parentModule);
        CollectSockets(instance, name, Attribute(instance, "module"), out);
    }
}

// Every socket child sends to its protocol's port, and a user constant set first moves every
// route of that protocol.
TEST(ResourceEngineTest, EverySocketChildTakesItsProtocolsPortConstant)
{
    const std::map<std::string, std::pair<std::string, std::string>> ports = {
        {"QDMDQDPC", {"3289", "40001"}}, {"QDMDSLP", {"427", "40002"}}, {"QDMDSNMP", {"161", "40003"}}};
    std::vector<std::pair<std::string, std::string>> sockets;
    {
        CBuiltEngine engine;
        CQDXmlDocument* mapping = engine.m_Api.GetDefineDocument("ModuleMapping", false);
        ASSERT_NE(nullptr, mapping);
        CollectSockets(mapping->GetDocumentElement(), "", "", sockets);
        ASSERT_GT(sockets.size(), 40u);
        for (const auto& socket : sockets)
        {
            ASSERT_EQ(1u, ports.count(socket.second)) << socket.first << " below " << socket.second;
            EXPECT_EQ(ports.at(socket.second).first, engine.Const("toPort", socket.first)) << socket.first;
        }
    }
    CBuiltEngine moved({{"QDPCPort", "40001"}, {"SLPPort", "40002"}, {"SNMPPort", "40003"}});
    for (const auto& socket : sockets)
        EXPECT_EQ(ports.at(socket.second).second, moved.Const("toPort", socket.first)) << socket.first;
}

// The socket module hands the scripts the number of its own table for the system error: 113 (no
// route to host) becomes 65 and 105 (no buffer space) 55. Both are worth another attempt; a
// refused broadcast (13) and an unreachable network (101) are not.
TEST(ResourceEngineTest, RetryScriptsAnswerTheSocketModulesNumbers)
{
    CBuiltEngine engine;
    struct SCase
    {
        int m_nErrno;
        long m_lCode;
        bool m_bRetry;
    };
    const SCase cases[] = {{113, 65, true}, {105, 55, true}, {13, 13, false}, {101, 101, false}, {0, 0, false}};
    for (const char* script : {"IsRetryForOpenError", "IsRetryForWriteError"})
    {
        for (const SCase& c : cases)
        {
            CQDScriptParams args;
            args.AddNew()->SetLong(c.m_lCode);
            EXPECT_EQ(c.m_bRetry, engine.Controller()->RunScript(script, nullptr, nullptr, &args))
                << script << " errno " << c.m_nErrno;
        }
    }
}

}  // namespace
