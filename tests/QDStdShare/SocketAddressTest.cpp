// QDStdShare - base library tests
// CQDSocketAddress: defaults, masks, ordering, sameness, records, unresolvable hosts, local interfaces.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <Poco/Net/NetworkInterface.h>
#include <Poco/Net/SocketAddress.h>

#include "QDBoostWrapper.h"
#include "QDSocketAddress.h"
#include "support/FamilyExceptionCapture.h"

namespace
{

// A name that no resolver answers (RFC 6761).
constexpr const char* kUnresolvable = "no-such-host.invalid";

// The text is copied into a std::string before the full expression ends, so it stays usable
// whatever GetHost returns.
std::string Host(CQDSocketAddress& address) { return address.GetHost().GetBuffer(); }

std::string RawText(CQDSocketAddress& address)
{
    if (address.GetRawAddressLength() != 4)
        return "<none>";
    const unsigned char* p = address.GetRawAddress();
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
           std::to_string(p[3]);
}

// Leaves the family to the three-argument Set. Nothing is looked up on purpose here: tests that
// need a resolved address call Resolve or an accessor that does it.
CQDSocketAddress Address(const char* host, int port = 0, int protocol = QD_SOCKADDR_PROTOCOL_UDP)
{
    CQDSocketAddress address;
    address.Set(protocol, host, port);
    return address;
}

} // namespace

TEST(SocketAddressTest, DefaultAddress)
{
    CQDSocketAddress address;
    EXPECT_EQ(address.GetFamily(), QD_SOCKADDR_FAMILY_IP);
    EXPECT_EQ(address.GetProtocol(), QD_SOCKADDR_PROTOCOL_UDP);
    EXPECT_EQ(address.GetPort(), 0);
    EXPECT_EQ(Host(address), "0.0.0.0");
    // 16 is the size of a sockaddr_in, reported even though no host was set.
    EXPECT_EQ(address.GetSockAddrLength(), 16);
    EXPECT_EQ(RawText(address), "0.0.0.0");
    EXPECT_EQ(CQDSocketAddress::GetIPMode(), 0);
}

TEST(SocketAddressTest, FieldsAndHostDefaults)
{
    CQDSocketAddress address;
    // An empty host and a null host both stand for the IPv4 wildcard in the IP family.
    address.SetHost("");
    EXPECT_EQ(Host(address), "0.0.0.0");
    address.SetHost(nullptr);
    EXPECT_EQ(Host(address), "0.0.0.0");

    address.Set(QD_SOCKADDR_FAMILY_DERIVE, QD_SOCKADDR_PROTOCOL_IPX, "", 5);
    EXPECT_EQ(address.GetFamily(), QD_SOCKADDR_FAMILY_IPX);
    EXPECT_EQ(Host(address), "");
    EXPECT_EQ(address.Resolve(nullptr), nullptr);
    EXPECT_EQ(address.GetRawAddressLength(), 0);
    EXPECT_EQ(address.GetRawAddress(), nullptr);

    // The same object returns to the IP family, so nothing of the IPX setting may survive a new
    // Set.
    address.Set(QD_SOCKADDR_PROTOCOL_TCP, "10.1.2.3", 80);
    EXPECT_EQ(address.GetFamily(), QD_SOCKADDR_FAMILY_IP);
    address.SetPort("161");
    EXPECT_EQ(address.GetPort(), 161);
    // Text that is not a number sets the port to 0; the earlier 161 is not kept.
    address.SetPort("not a number");
    EXPECT_EQ(address.GetPort(), 0);

    // For a null host the last argument picks the wildcard: true gives the IPv6 one, false the
    // IPv4 one.
    CQDSocketAddress anyV6(QD_SOCKADDR_PROTOCOL_UDP, nullptr, 427, true);
    EXPECT_EQ(Host(anyV6), "::");
    CQDSocketAddress anyV4(QD_SOCKADDR_PROTOCOL_UDP, nullptr, 427, false);
    EXPECT_EQ(Host(anyV4), "0.0.0.0");
    EXPECT_EQ(anyV4.GetPort(), 427);
}

TEST(SocketAddressTest, Masks)
{
    struct Row
    {
        const char* name;
        const char* host;
        const char* mask;
        const char* network;
        const char* broadcast;
    } rows[] = {
        {"class C", "192.168.1.77", "255.255.255.0", "192.168.1.0", "192.168.1.255"},
        {"/20", "172.16.37.200", "255.255.240.0", "172.16.32.0", "172.16.47.255"},
        {"empty mask is 0.0.0.0", "192.168.1.77", "", "0.0.0.0", "255.255.255.255"},
        {"host mask", "10.0.0.1", "255.255.255.255", "10.0.0.1", "10.0.0.1"},
        {"unresolvable mask leaves the host", "10.0.0.1", kUnresolvable, "10.0.0.1", "10.0.0.1"},
    };
    for (const Row& row : rows)
    {
        CQDSocketAddress network = Address(row.host, 3289);
        network.AndMask(row.mask);
        // Host text and raw bytes are checked separately, since masking has to change both; if
        // only one followed, the address would print as one host and be used as another. The port
        // is not touched by the mask.
        EXPECT_EQ(Host(network), row.network) << row.name;
        EXPECT_EQ(RawText(network), row.network) << row.name;
        EXPECT_EQ(network.GetPort(), 3289) << row.name;

        // Masking changes the object in place, so each operation starts from a freshly built
        // address.
        CQDSocketAddress broadcast = Address(row.host);
        broadcast.OrNotMask(row.mask);
        EXPECT_EQ(Host(broadcast), row.broadcast) << row.name;
        EXPECT_EQ(RawText(broadcast), row.broadcast) << row.name;

        // The same with the mask as an address.
        CQDSocketAddress byAddress = Address(row.host);
        byAddress.OrNotMask(Address(row.mask));
        EXPECT_EQ(Host(byAddress), row.broadcast) << row.name;
    }
}

// A host that does not resolve never turns into an address, least of all a broadcast one.
TEST(SocketAddressTest, UnresolvableHost)
{
    CQDSocketAddress address = Address(kUnresolvable, 3289);
    // The accessors report a failed lookup by length 0 or a null pointer and do not throw. Callers
    // have to check for null before they use the record.
    EXPECT_EQ(address.GetRawAddressLength(), 0);
    EXPECT_EQ(address.GetRawAddress(), nullptr);
    EXPECT_EQ(address.GetSockAddr(), nullptr);

    CQDSocketAddress other = Address("no-such-host-either.invalid");
    // An address without bytes sorts before one that has them, and two such addresses compare as
    // equal although their names differ. IsSameAddress still tells them apart, so a Compare result
    // of 0 does not mean the same host.
    EXPECT_LT(address.Compare(Address("10.0.0.1")), 0);
    EXPECT_GT(Address("10.0.0.1").Compare(address), 0);
    EXPECT_EQ(address.Compare(other), 0);
    EXPECT_FALSE(address.IsSameAddress(other));

    // Unlike the accessors above, ToSocketAddress has no empty result to return, so it throws. The
    // exception carries the host name that failed.
    TQDExceptionHolder ex = CatchFamily([&] { address.ToSocketAddress(); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    auto* comm = dynamic_cast<EQDCommunicationException*>(ex.get());
    ASSERT_NE(comm, nullptr);
    EXPECT_STREQ(comm->GetAddress().GetBuffer(), kUnresolvable);

    CQDSocketAddress broadcast = Address(kUnresolvable);
    broadcast.OrNotMask("255.255.255.0");
    EXPECT_EQ(Host(broadcast), "0.0.0.0");
}

TEST(SocketAddressTest, OrderingByAddressBytesOnly)
{
    // Ports 80 and 161 compare as equal, and in the next line so do UDP and TCP: only the address
    // bytes count for the operators and for Compare.
    EXPECT_TRUE(Address("10.0.0.1", 80) == Address("10.0.0.1", 161));
    EXPECT_EQ(Address("10.0.0.1", 80).Compare(Address("10.0.0.1", 80, QD_SOCKADDR_PROTOCOL_TCP)), 0);
    EXPECT_TRUE(Address("10.0.0.2") < Address("10.0.0.10"));
    EXPECT_TRUE(Address("9.255.255.255") < Address("10.0.0.0"));
    EXPECT_TRUE(Address("192.168.0.1") >= Address("192.168.0.1"));
    EXPECT_TRUE(Address("192.168.0.1") != Address("192.168.0.2"));

    std::vector<CQDSocketAddress> list = {Address("10.0.0.10"), Address("10.0.0.2"), Address("1.2.3.4"),
                                          Address(kUnresolvable)};
    // Sorting uses operator<, so the host without bytes comes first and the others follow by
    // numeric value.
    std::sort(list.begin(), list.end());
    std::vector<std::string> hosts;
    for (CQDSocketAddress& a : list)
        hosts.push_back(Host(a));
    EXPECT_EQ(hosts, (std::vector<std::string>{kUnresolvable, "1.2.3.4", "10.0.0.2", "10.0.0.10"}));
}

TEST(SocketAddressTest, Sameness)
{
    // IsSameAddress is stricter than Compare: port and protocol must match as well. The second and
    // third rows would both give 0 from Compare, yet they are not the same address here.
    struct Row
    {
        const char* name;
        CQDSocketAddress a;
        CQDSocketAddress b;
        bool same;
    } rows[] = {
        {"same address and port", Address("10.0.0.1", 80), Address("10.0.0.1", 80), true},
        {"other port", Address("10.0.0.1", 80), Address("10.0.0.1", 161), false},
        {"other protocol", Address("10.0.0.1", 80), Address("10.0.0.1", 80, QD_SOCKADDR_PROTOCOL_TCP), false},
        {"other address", Address("10.0.0.1", 80), Address("10.0.0.2", 80), false},
    };
    for (Row& row : rows)
        EXPECT_EQ(row.a.IsSameAddress(row.b), row.same) << row.name;
}

TEST(SocketAddressTest, AssignmentTakesTheSourceAddress)
{
    CQDSocketAddress a = Address("10.0.0.1", 80);
    ASSERT_EQ(RawText(a), "10.0.0.1");
    CQDSocketAddress b = Address("192.168.5.6", 161, QD_SOCKADDR_PROTOCOL_TCP);
    ASSERT_EQ(RawText(b), "192.168.5.6");
    a = b;
    EXPECT_EQ(RawText(a), "192.168.5.6");
    EXPECT_EQ(a.GetPort(), 161);
    EXPECT_EQ(a.GetProtocol(), QD_SOCKADDR_PROTOCOL_TCP);

    // The copy has a resolution of its own: masking it leaves the source alone.
    a.AndMask("255.255.0.0");
    EXPECT_EQ(Host(a), "192.168.0.0");
    EXPECT_EQ(RawText(b), "192.168.5.6");

    const CQDSocketAddress& same = a;  // a self-assignment, as through an alias
    // The address must keep its host and bytes when it is its own source; dropping the old
    // resolution before copying would leave nothing to copy.
    a = same;
    EXPECT_EQ(RawText(a), "192.168.0.0");
}

TEST(SocketAddressTest, IPv4RecordRoundTrip)
{
    CQDSocketAddress address;
    {
        // The record lives only in this block and is overwritten before the block ends. Had the
        // address kept a pointer instead of the contents, the checks below would not find the host
        // and port.
        sockaddr_in record{};
        record.sin_family = AF_INET;
        // The record holds the port in network byte order, while GetPort returns it in host order,
        // so 3289 has to come back as 3289.
        record.sin_port = htons(3289);
        inet_pton(AF_INET, "192.168.1.20", &record.sin_addr);
        address.SetSockAddr(reinterpret_cast<const sockaddr*>(&record), sizeof(record));
        std::memset(&record, 0xEE, sizeof(record)); // the address keeps its own copy
    }
    EXPECT_EQ(Host(address), "192.168.1.20");
    EXPECT_EQ(address.GetPort(), 3289);
    EXPECT_EQ(RawText(address), "192.168.1.20");
    EXPECT_EQ(std::string(address.GetNumericHost().GetBuffer()), "192.168.1.20");
    EXPECT_EQ(address.ToSocketAddress().toString(), "192.168.1.20:3289");

    // The copy is made from an address that was filled from a record and not by Set, so host, port
    // and bytes all have to be carried over from there.
    CQDSocketAddress copy(address);
    EXPECT_EQ(RawText(copy), "192.168.1.20");
    EXPECT_EQ(copy.GetPort(), 3289);

    CQDSocketAddress fixed;
    sockaddr_in record{};
    record.sin_family = AF_INET;
    record.sin_port = htons(161);
    inet_pton(AF_INET, "10.9.8.7", &record.sin_addr);
    // Without a length argument the record must be a complete sockaddr_in, as it is here.
    fixed.SetSockAddr(reinterpret_cast<const sockaddr*>(&record));
    EXPECT_EQ(Host(fixed), "10.9.8.7");
    EXPECT_EQ(fixed.GetPort(), 161);
}

TEST(SocketAddressTest, IPv6RecordCarriesHostAndPort)
{
    sockaddr_in6 record{};
    record.sin6_family = AF_INET6;
    record.sin6_port = htons(427);
    inet_pton(AF_INET6, "::1", &record.sin6_addr);
    CQDSocketAddress address;
    // The length passed is that of a sockaddr_in6, which is larger than the 16 bytes of an IPv4
    // record.
    address.SetSockAddr(reinterpret_cast<const sockaddr*>(&record), sizeof(record));
    EXPECT_EQ(Host(address), "::1");
    EXPECT_EQ(address.GetPort(), 427);
    // The resolver entry has to keep the family of the record and not fall back to IPv4.
    const addrinfo* entry = address.Resolve(nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ai_family, AF_INET6);
    // The brackets separate the colons of the address from the one before the port.
    EXPECT_EQ(address.ToSocketAddress().toString(), "[::1]:427");
    // No IPv4 raw bytes for an IPv6 address.
    EXPECT_EQ(address.GetRawAddressLength(), 0);
}

TEST(SocketAddressTest, BadRecordLengthIsRefused)
{
    sockaddr_in record{};
    record.sin_family = AF_INET;
    CQDSocketAddress address = Address("10.0.0.1", 5);
    // 4096 bytes is far more than the record holds. The length has to be refused before anything
    // is copied, and the next check shows that the address keeps its old host after the exception.
    EXPECT_EQ(ThrownName([&] { address.SetSockAddr(reinterpret_cast<const sockaddr*>(&record), 4096); }),
              "EQDInvalidParamException");
    EXPECT_EQ(Host(address), "10.0.0.1");
    // A null record is ignored without an exception, even with a plausible length.
    address.SetSockAddr(nullptr, 16);
    EXPECT_EQ(Host(address), "10.0.0.1");
}

TEST(SocketAddressTest, GetSockAddrBuildsIPv4Record)
{
    struct Row
    {
        const char* name;
        const char* host;
        const char* expected;
    } rows[] = {
        {"dotted", "127.0.0.1", "127.0.0.1"},
        {"name", "localhost", "127.0.0.1"},
        {"limited broadcast given on purpose", "255.255.255.255", "255.255.255.255"},
    };
    for (const Row& row : rows)
    {
        CQDSocketAddress address = Address(row.host, 3289);
        // No Resolve call comes first, so GetSockAddr has to do the lookup itself. The null check
        // and the family check must both pass before the cast below, which reads the record as a
        // sockaddr_in.
        const sockaddr* record = address.GetSockAddr();
        ASSERT_NE(record, nullptr) << row.name;
        ASSERT_EQ(record->sa_family, AF_INET) << row.name;
        const auto* in = reinterpret_cast<const sockaddr_in*>(record);
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        EXPECT_STREQ(text, row.expected) << row.name;
        EXPECT_EQ(ntohs(in->sin_port), 3289) << row.name;
        EXPECT_EQ(address.GetSockAddrLength(), 16) << row.name;
    }
}

TEST(SocketAddressTest, ToSocketAddress)
{
    struct Row
    {
        const char* host;
        int port;
        const char* text;
    } rows[] = {
        {"127.0.0.1", 3289, "127.0.0.1:3289"},
        {"localhost", 80, "127.0.0.1:80"},
        {"::1", 427, "[::1]:427"},
        {"", 69, "0.0.0.0:69"},
    };
    for (const Row& row : rows)
    {
        CQDSocketAddress address = Address(row.host, row.port);
        EXPECT_EQ(address.ToSocketAddress().toString(), row.text) << row.host;
        // The conversion is tried on an untouched address and on one resolved beforehand. Both
        // ways have to give the same text, so a stored resolution must not lose the port or change
        // the host.
        CQDSocketAddress resolvedFirst = Address(row.host, row.port);
        resolvedFirst.Resolve(nullptr);
        EXPECT_EQ(resolvedFirst.ToSocketAddress().toString(), row.text) << row.host;
    }
}

TEST(SocketAddressTest, AddressType)
{
    // The type depends on what the text resolves to, not on its look alone: a well-formed name
    // without an address gives QD_ADDRESS_TYPE_NONE.
    struct Row
    {
        const char* text;
        unsigned char type;
    } rows[] = {
        {"", QD_ADDRESS_TYPE_IPV4}, // the empty host is 0.0.0.0
        {"127.0.0.1", QD_ADDRESS_TYPE_IPV4},
        {"::1", QD_ADDRESS_TYPE_IPV6},
        {"fe80::1", QD_ADDRESS_TYPE_IPV6},
        {kUnresolvable, QD_ADDRESS_TYPE_NONE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CQDSocketAddress::GetAddressType(CQDString(row.text)), row.type) << '"' << row.text << '"';
}

TEST(SocketAddressTest, NumericHostNeverResolves)
{
    CQDSocketAddress address = Address("127.0.0.1", 9);
    // GetNumericHost only reports an earlier resolution. It is empty here although the host is
    // already written in digits, and it is filled once Resolve has run.
    EXPECT_STREQ(address.GetNumericHost().GetBuffer(), "");
    address.Resolve(nullptr);
    EXPECT_STREQ(address.GetNumericHost().GetBuffer(), "127.0.0.1");
}

// The machine's interface addresses, cross-checked with the network library's own list.
TEST(SocketAddressTest, LocalAddresses)
{
    std::set<std::string> expected;
    // Both filters are off, so interfaces without an IP address and those that are down are listed
    // too. The set merges an address that appears on more than one interface.
    for (const Poco::Net::NetworkInterface& nif : Poco::Net::NetworkInterface::list(false, false))
    {
        for (const auto& entry : nif.addressList())
        {
            const Poco::Net::IPAddress& ip = entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>();
            if (ip.family() == Poco::Net::IPAddress::IPv4 && ip.toString() != "127.0.0.1")
                expected.insert(ip.toString());
        }
    }
    // A machine without other IPv4 addresses still gets one entry, the wildcard.
    if (expected.empty())
        expected.insert("0.0.0.0");

    CQDSocketAddressList list;
    CQDSocketAddress::GetLocalAddresses(list, 1, 0);
    std::set<std::string> found;
    for (CQDSocketAddress& a : list)
    {
        // insert reports false in its second member when the host was already there, so comparing
        // the sets alone would hide a duplicate that this line catches.
        EXPECT_TRUE(found.insert(Host(a)).second) << "duplicate " << Host(a);
        EXPECT_EQ(a.GetRawAddressLength(), 4);
    }
    EXPECT_EQ(found, expected);

    // Addresses already in the list are not added again; when nothing new is found, 0.0.0.0 is.
    const size_t before = list.size();
    CQDSocketAddress::GetLocalAddresses(list, 2, 1);
    if (expected.count("0.0.0.0") == 0)
    {
        ASSERT_EQ(list.size(), before + 1);
        EXPECT_EQ(Host(list.back()), "0.0.0.0");
    }
}

TEST(SocketAddressTest, Netmask)
{
    // The starting text shows whether the call writes the mask at all, on success as well as on
    // failure.
    CQDString mask("unchanged");
    EXPECT_EQ(CQDSocketAddress::GetNetmask(CQDString("127.0.0.1"), mask), 0);
    EXPECT_STREQ(mask.GetBuffer(), "255.0.0.0");

    mask = "unchanged";
    // The address is from a range reserved for documentation, so no local interface is expected to
    // hold it. Failure gives -1 and clears the mask, so a caller cannot go on with an old one.
    EXPECT_EQ(CQDSocketAddress::GetNetmask(CQDString("203.0.113.77"), mask), -1);
    EXPECT_STREQ(mask.GetBuffer(), "");

    // The netmask turns a local address into its directed broadcast address.
    CQDSocketAddressList list;
    CQDSocketAddress::GetLocalAddresses(list, 1, 0);
    for (CQDSocketAddress& local : list)
    {
        // This entry stands for "no address found" and belongs to no interface, so there is no
        // netmask to ask for.
        if (Host(local) == "0.0.0.0")
            continue;
        ASSERT_EQ(CQDSocketAddress::GetNetmask(local.GetHost(), mask), 0) << Host(local);
        // OrNotMask works in place, so it is applied to a copy and the local address stays
        // available for the comparison.
        CQDSocketAddress broadcast(local);
        broadcast.OrNotMask(mask.GetBuffer());
        EXPECT_EQ(CQDSocketAddress::GetAddressType(broadcast.GetHost()), QD_ADDRESS_TYPE_IPV4);
        EXPECT_EQ(broadcast.Compare(local) >= 0, true) << Host(broadcast);
    }
}

TEST(SocketAddressTest, TextChecksAndNormalising)
{
    // GTEST_SKIP returns from the test, so none of the text functions below is called without the
    // library.
    if (!CQDBoostWrapper::IsLoaded())
        GTEST_SKIP() << "libQDBoost is not available";

    // Leading zeros are accepted in a plain IPv4 address but not in the IPv4 tail of an IPv6 one.
    // The refused rows each break one rule: 256 does not fit a byte, "1.2.3" lacks a part, nine
    // groups are one too many, a second "::" would leave the gaps ambiguous, and 12345 has more
    // than four hex digits.
    struct Row
    {
        const char* text;
        bool ipv4;
        bool ipv6;
    } rows[] = {
        {"192.168.1.77", true, false},
        {"192.168.001.010", true, false},
        {"256.1.1.1", false, false},
        {"1.2.3", false, false},
        {"::", false, true},
        {"2001:db8::1", false, true},
        {"::ffff:192.168.0.1", false, true},
        {"::ffff:192.168.0.01", false, false},
        {"1:2:3:4:5:6:7:8", false, true},
        {"1:2:3:4:5:6:7:8:9", false, false},
        {"1::2::3", false, false},
        {"12345::1", false, false},
        {"", false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(CQDSocketAddress::IsIPv4Address(row.text), row.ipv4) << '"' << row.text << '"';
        EXPECT_EQ(CQDSocketAddress::IsIPv6Address(row.text), row.ipv6) << '"' << row.text << '"';
    }
    EXPECT_FALSE(CQDSocketAddress::IsIPv4Address(nullptr));
    EXPECT_FALSE(CQDSocketAddress::IsIPv6Address(nullptr));

    EXPECT_STREQ(CQDSocketAddress::NormalizeIPv4("192.168.001.010").GetBuffer(), "192.168.1.10");
    EXPECT_STREQ(CQDSocketAddress::NormalizeIPv4("256.1.1.1").GetBuffer(), "0.0.0.0");
    EXPECT_STREQ(CQDSocketAddress::NormalizeIPv4(nullptr).GetBuffer(), "0.0.0.0");
    EXPECT_STREQ(CQDSocketAddress::GetIPv4NetworkAddress("192.168.1.77", "255.255.255.0").GetBuffer(),
                 "192.168.1.0");
    EXPECT_STREQ(CQDSocketAddress::GetIPv4NetworkAddress("010.001.002.003", "255.255.000.000").GetBuffer(),
                 "10.1.0.0");

    EXPECT_STREQ(CQDSocketAddress::NormalizeIPv6("2001:0DB8:0000:0000:0000:0000:0000:0001").GetBuffer(),
                 "2001:db8::1");
    EXPECT_STREQ(CQDSocketAddress::NormalizeIPv6("not an address").GetBuffer(), "::");
    // The mask covers the first three groups, 48 bits, so 2001:db8:1 stays and the other five
    // groups become zero.
    EXPECT_STREQ(CQDSocketAddress::GetIPv6NetworkAddress("2001:db8:1:2:3:4:5:6", "ffff:ffff:ffff::").GetBuffer(),
                 "2001:db8:1::");
    // An invalid mask gives the wildcard, whereas AndMask leaves the host as it was when its mask
    // does not resolve.
    EXPECT_STREQ(CQDSocketAddress::GetIPv6NetworkAddress("2001:db8::1", "x").GetBuffer(), "::");
}
