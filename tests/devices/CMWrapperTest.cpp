// devices tests
// CMWrapperTest: the CM wrapper's table, its start through the resource path information, the
// route switches and the directed-broadcast set-up, with the recording test driver; the host's
// interfaces are read in a private network namespace with veth pairs.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <tuple>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CMApiTestSupport.h"
#include "support/DeviceTestSupport.h"
#include "QDCMWrapper.h"
#include "QDLocalizeUtility.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTestDriver.h"

namespace
{
namespace fs = std::filesystem;

// Every instance the wrapper switches, under two top-level definitions.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Probe" module="QDMDProbe">
    <Instance name="SLP" module="QDMDSLP"/><Instance name="SLP_for_Subnet" module="QDMDSLP"/>
    <Instance name="SLP_for_Subnet1dot1" module="QDMDSLP"/>
    <Instance name="SNMP_for_UDP" module="QDMDSNMP"/><Instance name="SNMP_for_UDP_Subnet" module="QDMDSNMP"/>
    <Instance name="QDPC_for_UDP" module="QDMDQDPC"/><Instance name="QDPC_for_UDP_Subnet" module="QDMDQDPC"/>
    <Instance name="QDPC_for_UDP_Unicast" module="QDMDQDPC"/>
    <Instance name="QDPC_for_BSUSB" module="QDMDQDPC"/><Instance name="QDPC_for_BSCOM" module="QDMDQDPC"/>
    <Instance name="QDPC_for_UDP_Directed_1" module="QDMDQDPC"><Instance name="UDP" module="QDMDSock"/></Instance>
    <Instance name="QDPC_for_UDP_Directed_2" module="QDMDQDPC"><Instance name="UDP" module="QDMDSock"/></Instance>
    <Instance name="QDPC_for_UDP_Directed_3" module="QDMDQDPC"><Instance name="UDP" module="QDMDSock"/></Instance>
    <Instance name="QDPC_for_UDP_Directed_4" module="QDMDQDPC"><Instance name="UDP" module="QDMDSock"/></Instance>
    <Instance name="QDPC_for_UDP_Directed_5" module="QDMDQDPC"><Instance name="UDP" module="QDMDSock"/></Instance>
  </Instance>
  <Instance name="RebootPolling" module="QDMDRebootPolling">
    <Instance name="SLP" module="QDMDSLP"/><Instance name="SLP_for_Subnet" module="QDMDSLP"/>
    <Instance name="SNMP_for_UDP" module="QDMDSNMP"/><Instance name="SNMP_for_UDP_Subnet" module="QDMDSNMP"/>
    <Instance name="QDPC_for_UDP" module="QDMDQDPC"/><Instance name="QDPC_for_UDP_Subnet" module="QDMDQDPC"/>
    <Instance name="QDPC_for_UDP_Unicast" module="QDMDQDPC"/>
    <Instance name="QDPC_for_BSUSB" module="QDMDQDPC"/><Instance name="QDPC_for_BSCOM" module="QDMDQDPC"/>
  </Instance>
</ModuleMapping>)";

// Holds each module name that kMapping uses. An instance added there with another module needs its
// name here too, as SetUp registers the test driver under these names.
const std::vector<std::string> kModules = {"QDMDProbe", "QDMDSLP", "QDMDSNMP", "QDMDQDPC", "QDMDSock",
                                           "QDMDRebootPolling"};

// A wrapper started from a temporary archive; its host networks can be replaced.
class CTestWrapper : public CQDCMWrapper
{
public:
    // Returns the replaced networks once FakeNetworks has been called, and the host's own before
    // that. The list is cleared first, so the caller gets only the replaced ones.
    void GetBroadcastAddresses(std::list<CQDString>& addresses) override
    {
        if (!m_bFakeNetworks)
        {
            CQDCMWrapper::GetBroadcastAddresses(addresses);
            return;
        }
        addresses.clear();
        for (const std::string& text : m_Networks)
            addresses.push_back(CQDString(text.c_str()));
    }
    // The flag is separate from the list, so an empty list also counts as a replacement. The "no
    // network" case depends on this, as it would otherwise read the host's interfaces.
    void FakeNetworks(const std::vector<std::string>& networks)
    {
        m_bFakeNetworks = true;
        m_Networks = networks;
    }
    CQDModuleController* Controller() { return m_Api.GetController(); }
    // Asks the controller whether it would create the instance at a dotted path such as
    // "Probe.SLP". A path that the mapping lacks is reported as a failure with its text.
    bool IsCreated(const char* path)
    {
        CQDModInstanceInfo* pInfo = Controller()->FindInstanceInfo(path);
        EXPECT_NE(pInfo, nullptr) << path;
        return Controller()->CanCreate(pInfo);
    }

private:
    bool m_bFakeNetworks = false;
    std::vector<std::string> m_Networks;
};

class CMWrapperStarted : public ::testing::Test
{
protected:
    // The order matters: the modules are registered and both files written before InisializeAPI
    // receives the paths, and Inisialize comes last because it is called with null arguments and
    // takes its resource path from what InisializeAPI has set.
    void SetUp() override
    {
        CTestModule::Reset();
        CTestModule::RegisterAs(kModules);
        m_Folder.Write("qdres200.dat", BuildDefineArchive({{"ModuleMapping", kMapping}}));
        // A template set without entries is enough here, but the file has to exist, since
        // InisializeAPI throws when it finds none.
        m_Folder.Write("Peculiar.xml", "<PeculiarList/>");
        CQDLocalizeUtility info = m_Folder.PathInfo();
        CQDCMWrapper::InisializeAPI(&info, &info);
        m_Wrapper.Inisialize(nullptr, nullptr, nullptr);
    }
    void TearDown() override { m_Wrapper.Terminate(); }

    // Declared before the wrapper, so it is destroyed after it and the folder outlasts the wrapper
    // that was started from it.
    CResourceFolder m_Folder;
    CTestWrapper m_Wrapper;
};

// The instances whose state depends on the route number. The bulk USB and serial ones are left out
// because each EnableProbeRoute call sets them the same way, and RebootPolling has no
// SLP_for_Subnet1dot1 in the mapping.
const char* const kAllSwitched[] = {
    "Probe.SLP", "Probe.SLP_for_Subnet", "Probe.SLP_for_Subnet1dot1", "RebootPolling.SLP",
    "RebootPolling.SLP_for_Subnet", "Probe.SNMP_for_UDP", "Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP",
    "RebootPolling.SNMP_for_UDP_Subnet", "Probe.QDPC_for_UDP", "Probe.QDPC_for_UDP_Subnet",
    "RebootPolling.QDPC_for_UDP", "RebootPolling.QDPC_for_UDP_Subnet", "Probe.QDPC_for_UDP_Unicast",
    "RebootPolling.QDPC_for_UDP_Unicast"};
} // namespace

TEST(CMWrapperTable, DefaultsAndRowNames)
{
    // The wrapper is never started, which shows that the table is filled by construction alone.
    CQDCMWrapper wrapper;
    struct SRow
    {
        int nIndex;
        int nTimeout;
        int nRetry;
        const char* szName;
    };
    const SRow rows[] = {{0, 12000, 1, "UnlockBase"},        {2, 6000, 1, "GePeculiar"},
                         {8, 27000, 1, "FactResetPacket"},   {9, 6000, 0, "RebootFirstwait"},
                         {10, 6000, 1, "RebootSecondwait"},  {11, 6000, 0, "RebootUnder15"},
                         {14, 6000, 0, "RebootOver60"},      {15, 6000, 0, "RebootMax"},
                         {16, 6000, 1, "OperationPacket"},   {19, 6000, 1, "RecoveryPowerSavingMax"}};
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(wrapper.GetTimeout(row.nIndex), row.nTimeout);
        EXPECT_EQ(wrapper.GetRetry(row.nIndex), row.nRetry);
        EXPECT_EQ(wrapper.GetDefaultTimeout(row.nIndex), row.nTimeout);
        EXPECT_EQ(wrapper.GetDefaultRetry(row.nIndex), row.nRetry);
        EXPECT_STREQ(QDCMWrapperRowName(row.nIndex), row.szName);
    }
    // Indexes 20 and 400 lie past the last named row, 19. They are answered with the general
    // values, retry 1 and timeout 6000, and with an empty name.
    EXPECT_EQ(wrapper.GetDefaultRetry(20), 1);
    EXPECT_EQ(wrapper.GetDefaultRetry(400), 1);
    EXPECT_EQ(wrapper.GetDefaultTimeout(20), 6000);
    EXPECT_STREQ(QDCMWrapperRowName(20), "");
    // Changing a row affects only its current value: row 15 then reads 90000, while its default
    // stays 6000.
    wrapper.SetTimeout(15, 90000);
    wrapper.SetRetry(15, 3);
    EXPECT_EQ(wrapper.GetTimeout(15), 90000);
    EXPECT_EQ(wrapper.GetRetry(15), 3);
    EXPECT_EQ(wrapper.GetDefaultTimeout(15), 6000);
}

TEST_F(CMWrapperStarted, LoadsTheArchiveOfTheResourceFolder)
{
    EXPECT_TRUE(m_Wrapper.Controller()->IsInitialized());
    // This is the last and most deeply nested instance under Probe, so finding it shows that the
    // inner levels of the mapping were read as well.
    EXPECT_NE(m_Wrapper.Controller()->FindInstanceInfo("Probe.QDPC_for_UDP_Directed_5.UDP"), nullptr);
    EXPECT_EQ(m_Wrapper.GetApi(), static_cast<CQDCMApi*>(m_Wrapper.GetApi()));
}

TEST_F(CMWrapperStarted, UserConstantsAreDecimalTexts)
{
    m_Wrapper.SetMulticastTTL(32);
    // The four arguments become COMPortNo, COMRate, COMParity and COMFlow in this order. The -1
    // checks that a negative number keeps its sign in the text.
    m_Wrapper.SetCOMPort(3, 115200, -1, 0);
    struct SCase
    {
        const char* szName;
        const char* szValue;
    };
    for (const SCase& c : {SCase{"TTL_MULTI", "32"}, SCase{"COMPortNo", "3"}, SCase{"COMRate", "115200"},
                           SCase{"COMParity", "-1"}, SCase{"COMFlow", "0"}})
    {
        CQDString value;
        // Resolved without a target or an instance path, so the constants hold for the whole
        // controller and not for a single instance.
        EXPECT_TRUE(m_Wrapper.Controller()->ResolveConst(c.szName, value, nullptr, nullptr)) << c.szName;
        EXPECT_EQ(Text(value), c.szValue) << c.szName;
    }
}

TEST_F(CMWrapperStarted, EnableProbeRouteSwitchesTheRoutesInstances)
{
    struct SCase
    {
        int nRoute;
        bool bEnable;
        // The instances expected to be off after the call, given that all of kAllSwitched were on
        // before it.
        std::vector<std::string> off;
    };
    // Routes 3 and 6 are the uneven ones: switching them on turns the subnet instances off and
    // leaves the plain ones on, while switching route 3 off turns off both. An empty list means
    // that the call takes nothing away.
    const SCase cases[] = {
        {1, false, {"Probe.SLP", "Probe.SLP_for_Subnet", "Probe.SLP_for_Subnet1dot1", "RebootPolling.SLP",
                    "RebootPolling.SLP_for_Subnet"}},
        {1, true, {}},
        {2, false, {"Probe.SNMP_for_UDP", "Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP",
                    "RebootPolling.SNMP_for_UDP_Subnet"}},
        {3, true, {"Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP_Subnet"}},
        {3, false, {"Probe.SNMP_for_UDP", "Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP",
                    "RebootPolling.SNMP_for_UDP_Subnet"}},
        {4, false, {"Probe.QDPC_for_UDP", "Probe.QDPC_for_UDP_Subnet", "RebootPolling.QDPC_for_UDP",
                    "RebootPolling.QDPC_for_UDP_Subnet"}},
        {6, true, {"Probe.QDPC_for_UDP_Subnet", "RebootPolling.QDPC_for_UDP_Subnet"}},
        {7, false, {"Probe.QDPC_for_UDP_Unicast", "RebootPolling.QDPC_for_UDP_Unicast"}},
        {5, true, {}},
        {8, false, {}},
        {10, false, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("route " + std::to_string(c.nRoute) + (c.bEnable ? " on" : " off"));
        // Passing true allows the instance to be created, despite the method's name. Setting all
        // of them again for each case keeps the result of one route from leaking into the next.
        for (const char* path : kAllSwitched)
            m_Wrapper.GetApi()->SetNotCreateInstance(path, true);
        // Both start opposite to the expected result, bulk USB off and serial on, so the checks
        // below prove that the call itself sets them. Only the Probe pair is prepared this way.
        m_Wrapper.GetApi()->SetNotCreateInstance("Probe.QDPC_for_BSUSB", false);
        m_Wrapper.GetApi()->SetNotCreateInstance("Probe.QDPC_for_BSCOM", true);
        m_Wrapper.EnableProbeRoute(c.nRoute, c.bEnable);
        for (const char* path : kAllSwitched)
        {
            // The whole table is compared, not just the listed paths, so a route that also
            // switches another route's instance fails here.
            bool bOff = std::find(c.off.begin(), c.off.end(), path) != c.off.end();
            EXPECT_EQ(m_Wrapper.IsCreated(path), !bOff) << path;
        }
        // Every call: bulk USB on, serial off.
        EXPECT_TRUE(m_Wrapper.IsCreated("Probe.QDPC_for_BSUSB"));
        EXPECT_TRUE(m_Wrapper.IsCreated("RebootPolling.QDPC_for_BSUSB"));
        EXPECT_FALSE(m_Wrapper.IsCreated("Probe.QDPC_for_BSCOM"));
        EXPECT_FALSE(m_Wrapper.IsCreated("RebootPolling.QDPC_for_BSCOM"));
    }
}

// From every switched instance off, enabling a route creates exactly its own instances.
TEST_F(CMWrapperStarted, EnableProbeRouteCreatesOnlyTheRoutesInstances)
{
    // Complements the test above, which starts with everything on and so cannot tell an instance
    // that was switched on from one left alone. For route 3 that test shows the subnet instances
    // going off, and this one shows the plain instances coming on. Routes 5 and 8 change nothing
    // from either start.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {1, {"Probe.SLP", "Probe.SLP_for_Subnet", "Probe.SLP_for_Subnet1dot1", "RebootPolling.SLP",
             "RebootPolling.SLP_for_Subnet"}},
        {2, {"Probe.SNMP_for_UDP", "Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP",
             "RebootPolling.SNMP_for_UDP_Subnet"}},
        {3, {"Probe.SNMP_for_UDP", "RebootPolling.SNMP_for_UDP"}},
        {4, {"Probe.QDPC_for_UDP", "Probe.QDPC_for_UDP_Subnet", "RebootPolling.QDPC_for_UDP",
             "RebootPolling.QDPC_for_UDP_Subnet"}},
        {5, {}},
        {6, {"Probe.QDPC_for_UDP", "RebootPolling.QDPC_for_UDP"}},
        {7, {"Probe.QDPC_for_UDP_Unicast", "RebootPolling.QDPC_for_UDP_Unicast"}},
        {8, {}},
    };
    for (const auto& [route, created] : cases)
    {
        SCOPED_TRACE("route " + std::to_string(route));
        // False forbids creation, so whatever is on after the call was switched on by it.
        for (const char* path : kAllSwitched)
            m_Wrapper.GetApi()->SetNotCreateInstance(path, false);
        m_Wrapper.EnableProbeRoute(route, true);
        for (const char* path : kAllSwitched)
        {
            const bool bOn = std::find(created.begin(), created.end(), path) != created.end();
            EXPECT_EQ(m_Wrapper.IsCreated(path), bOn) << path;
        }
    }
}

TEST_F(CMWrapperStarted, DirectedBroadcastPerNetwork)
{
    struct SCase
    {
        const char* szName;
        std::vector<std::string> networks;
        // The number of directed instances expected. Fewer than two networks give none, three give
        // three, and six give five, because the mapping has only the slots Directed_1 to
        // Directed_5.
        int nCreated;
    };
    const SCase cases[] = {
        {"no network", {}, 0},
        {"one network", {"10.1.0.255"}, 0},
        {"three networks", {"10.1.0.255", "10.2.255.255", "192.168.7.255"}, 3},
        {"six networks", {"10.1.0.255", "10.2.0.255", "10.3.0.255", "10.4.0.255", "10.5.0.255", "10.6.0.255"}, 5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        m_Wrapper.FakeNetworks(c.networks);
        std::map<CQDString, CQDString> addressMap;
        // An entry from earlier use must be gone afterwards. With no network the expected size is
        // 0, which fails if the map is only added to.
        addressMap[CQDString("stale")] = CQDString("x");
        EXPECT_TRUE(m_Wrapper.SetupDirectedBroadcast(addressMap, "Probe", nullptr));
        EXPECT_EQ(static_cast<int>(addressMap.size()), c.nCreated);
        // Goes through all five slots in each case, so the unused ones are checked to be off as
        // well.
        for (int n = 1; n <= 5; ++n)
        {
            const std::string instance = "Probe.QDPC_for_UDP_Directed_" + std::to_string(n);
            const std::string port = instance + ".UDP";
            const bool bCreated = n <= c.nCreated;
            EXPECT_EQ(m_Wrapper.IsCreated(instance.c_str()), bCreated) << instance;
            // The nested UDP instance has to follow its parent, since it is the one that carries
            // the destination address.
            EXPECT_EQ(m_Wrapper.IsCreated(port.c_str()), bCreated) << port;
            if (!bCreated)
                continue;
            EXPECT_EQ(Text(addressMap[CQDString(instance.c_str())]), c.networks[n - 1]);
            CQDString value;
            // The same constant name has a different value for each port, so it is resolved with
            // the port's own path.
            EXPECT_TRUE(m_Wrapper.Controller()->ResolveConst("toAddress", value, nullptr, port.c_str()));
            EXPECT_EQ(Text(value), c.networks[n - 1]);
        }
    }
}

// With a record given, the addresses go into its LDBCAddress_n properties instead of the
// controller's constants, while the map is filled as before.
TEST_F(CMWrapperStarted, DirectedBroadcastIntoARecord)
{
    m_Wrapper.FakeNetworks({"10.1.0.255", "10.2.0.255"});
    CQDTarget* pRecord = m_Wrapper.GetApi()->NewTarget();
    ASSERT_NE(pRecord, nullptr);
    std::map<CQDString, CQDString> addressMap;
    EXPECT_TRUE(m_Wrapper.SetupDirectedBroadcast(addressMap, "RebootPolling", pRecord));
    EXPECT_EQ(Text(addressMap[CQDString("RebootPolling.QDPC_for_UDP_Directed_1")]), "10.1.0.255");
    EXPECT_EQ(Text(addressMap[CQDString("RebootPolling.QDPC_for_UDP_Directed_2")]), "10.2.0.255");
    CQDProperty* pFirst = pRecord->GetRootProperty()->FindProperty("LDBCAddress_1", false);
    CQDProperty* pSecond = pRecord->GetRootProperty()->FindProperty("LDBCAddress_2", false);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(Text(pFirst->ToString("")), "10.1.0.255");
    EXPECT_EQ(Text(pSecond->ToString("")), "10.2.0.255");
    // Two networks write two properties, and no empty one is left for an unused slot.
    EXPECT_EQ(pRecord->GetRootProperty()->FindProperty("LDBCAddress_3", false), nullptr);
    CQDString value;
    // The address must not be set as a constant too, since it would then apply beyond this one
    // record.
    EXPECT_FALSE(m_Wrapper.Controller()->ResolveConst("toAddress", value, nullptr,
                                                      "RebootPolling.QDPC_for_UDP_Directed_1.UDP"));
    // The test made the record through NewTarget and ends it itself, before TearDown terminates
    // the wrapper.
    pRecord->Destroy(false);
}

TEST_F(CMWrapperStarted, EmptyInstanceNameLeavesTheMapEmpty)
{
    // The cast gives both elements the type const char*, without which the list has no common type
    // to deduce.
    for (const char* name : {"", static_cast<const char*>(nullptr)})
    {
        std::map<CQDString, CQDString> addressMap;
        addressMap[CQDString("stale")] = CQDString("x");
        EXPECT_EQ(ThrownName([&] { m_Wrapper.SetupDirectedBroadcast(addressMap, name, nullptr); }),
                  "EQDUnexpectedException");
        // The map is emptied before the name is refused, so a caller that catches the exception
        // does not find old addresses in it.
        EXPECT_TRUE(addressMap.empty());
    }
}

// ---- the host's interfaces ----------------------------------------------------------------------

namespace
{
// An interface-address record with its own storage.
struct SFakeInterface
{
    // Its pointers lead to the name, address and mask in the same object, so an element must not
    // be copied or moved once it is filled.
    ifaddrs entry{};
    sockaddr_in address{};
    sockaddr_in mask{};
    std::string name;
};

std::list<SFakeInterface> MakeList(const std::vector<std::tuple<const char*, const char*, unsigned>>& rows)
{
    // A std::list keeps its elements in place while it grows and when it is returned, so the
    // pointers between and inside them stay valid. A vector would break them when it reallocates.
    std::list<SFakeInterface> list;
    for (const auto& [address, mask, flags] : rows)
    {
        SFakeInterface& item = list.emplace_back();
        item.name = "if" + std::to_string(list.size());
        item.entry.ifa_name = &item.name[0];
        item.entry.ifa_flags = flags;
        // A null address or mask leaves the pointer null, as in a real list for an interface that
        // has none.
        if (address != nullptr)
        {
            item.address.sin_family = AF_INET;
            inet_pton(AF_INET, address, &item.address.sin_addr);
            item.entry.ifa_addr = reinterpret_cast<sockaddr*>(&item.address);
        }
        if (mask != nullptr)
        {
            item.mask.sin_family = AF_INET;
            inet_pton(AF_INET, mask, &item.mask.sin_addr);
            item.entry.ifa_netmask = reinterpret_cast<sockaddr*>(&item.mask);
        }
    }
    // Links the entries in the order of the rows. The last one gets a null next pointer, which
    // ends the walk.
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        auto next = std::next(it);
        it->entry.ifa_next = next != list.end() ? &next->entry : nullptr;
    }
    return list;
}

std::vector<std::string> Collect(const std::list<SFakeInterface>& list)
{
    std::list<CQDString> addresses;
    addresses.push_back(CQDString("left over"));
    addresses.clear();
    // An empty list is passed as a null head, the form in which an interface list without entries
    // appears.
    CQDCMWrapper::CollectBroadcastAddresses(list.empty() ? nullptr : &list.front().entry, addresses);
    std::vector<std::string> texts;
    for (const CQDString& text : addresses)
        texts.push_back(Text(text));
    return texts;
}
} // namespace

TEST(CMWrapperInterfaces, BroadcastAddressesOfAnInterfaceList)
{
    const unsigned up = IFF_UP | IFF_BROADCAST;
    auto list = MakeList({
        {"127.0.0.1", "255.0.0.0", IFF_UP | IFF_LOOPBACK},
        {"10.1.2.3", "255.255.255.0", up},
        {nullptr, nullptr, up},
        {"10.1.2.9", "255.255.255.0", up},
        {"192.168.4.20", "255.255.240.0", up},
        {"172.16.0.1", nullptr, up},
        {"10.77.0.1", "255.255.0.0", up},
    });
    EXPECT_EQ(Collect(list), (std::vector<std::string>{"10.1.2.255", "192.168.15.255", "10.77.255.255"}));
    EXPECT_TRUE(Collect({}).empty());
}

// The real interface list, read inside a private network namespace (user namespaces) that holds
// veth pairs with test addresses; nothing is sent. The test program runs itself there.
TEST(CMWrapperInterfaces, HostInterfacesInANetworkNamespace)
{
    // The variable marks the inner run and carries the text it has to find. This branch returns
    // before the part that starts processes, so the program does not start itself endlessly.
    if (const char* marker = std::getenv("QD_CMWRAPPER_IN_NETNS"))
    {
        CQDCMWrapper wrapper;
        std::list<CQDString> addresses;
        wrapper.GetBroadcastAddresses(addresses);
        std::string joined;
        // A space follows each address, including the last, which is why the expected texts end
        // with one.
        for (const CQDString& text : addresses)
            joined += Text(text) + " ";
        EXPECT_EQ(joined, std::string(marker)) << joined;
        return;
    }
    // Tries the same namespaces with a command that does nothing, so a host that forbids them
    // skips the test instead of failing it.
    if (system("unshare -rn true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user network namespaces here";
    char self[4096];
    // readlink does not terminate the text, so one byte is kept free for the zero written below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    struct SCase
    {
        const char* szName;
        const char* szSetup;
        const char* szExpected;
    };
    // Interfaces come in index order; the peer of a veth pair is made first, so it has the lower index.
    const SCase cases[] = {
        {"one network", "ip link add a0 type veth peer name a1; ip addr add 10.9.0.5/24 dev a0",
         "10.9.0.255 "},
        {"three networks, two addresses on one",
         "ip link add a0 type veth peer name a1; ip link add b0 type veth peer name b1;"
         "ip addr add 10.9.0.5/24 dev a0; ip addr add 10.9.0.6/24 dev a0; ip addr add 172.20.1.1/16 dev a1;"
         "ip addr add 192.168.50.2/28 dev b0",
         "172.20.255.255 10.9.0.255 192.168.50.15 "},
        {"six networks",
         "ip link add a0 type veth peer name a1; ip link add b0 type veth peer name b1;"
         "ip link add c0 type veth peer name c1; ip addr add 10.1.0.1/24 dev a1; ip addr add 10.2.0.1/24 dev a0;"
         "ip addr add 10.3.0.1/24 dev b1; ip addr add 10.4.0.1/24 dev b0; ip addr add 10.5.0.1/24 dev c1;"
         "ip addr add 10.6.0.1/24 dev c0",
         "10.1.0.255 10.2.0.255 10.3.0.255 10.4.0.255 10.5.0.255 10.6.0.255 "},
    };
    // The process id keeps runs at the same time from writing to one log.
    const std::string logPath = "/tmp/qd-cmwrapper-netns-" + std::to_string(getpid()) + ".log";
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // The set-up stands inside single quotes and so must not contain any itself, while the
        // double quotes keep the spaces of the expected text. With exec the test program takes the
        // shell's place, so its exit status reaches system(). The filter limits the inner run to
        // this test.
        std::string command = "unshare -rn sh -c 'ip link set lo up; " + std::string(c.szSetup) +
                              " && QD_CMWRAPPER_IN_NETNS=\"" + c.szExpected + "\" exec \"" + self +
                              "\" --gtest_filter=CMWrapperInterfaces.HostInterfacesInANetworkNamespace'"
                              " >" + logPath + " 2>&1";
        int status = system(command.c_str());
        if (status != 0)
        {
            // The inner run's output went to the log, so it is copied into the failure message, as
            // nothing else would show why the case failed. The remaining cases still run.
            std::ifstream log(logPath);
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            ADD_FAILURE() << text;
        }
    }
    std::remove(logPath.c_str());
}
