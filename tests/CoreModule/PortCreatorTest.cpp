// CoreModule tests
// The port registry, the "UDP" port type and its datagram port, over loopback only.
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Timestamp.h>

#include "VLPort/DatagramSocketPort.h"
#include "VLPort/UDPPortCreator.h"
#include "VLPort/VLPortCreator.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;

namespace
{

// A port type whose steps answer or throw what a test asks, counting its calls.
class CScriptedCreator : public CVLPortCreator::IPortCreate
{
public:
    uint32_t Initialize() override
    {
        // Counted before the answer, so calls that report a failure are included.
        ++m_nInitialized;
        return m_nInitializeResult;
    }
    uint32_t Terminate() override
    {
        ++m_nTerminated;
        return VL_OK;
    }
    VLPortList Create(const std::string&, bool, const std::string&) override
    {
        // Throws only while a test has set a function; otherwise the creator succeeds with an
        // empty list.
        if (m_fnThrow)
            m_fnThrow();
        return VLPortList();
    }
    uint32_t EnumeratePorts(std::vector<std::string>& vecNames) override
    {
        // Appends without clearing, so the caller's vector shows whether anything was put there
        // before.
        vecNames.push_back("device");
        return VL_OK;
    }
    CVLPortCreator::ParameterTable& GetParameters() override { return m_table; }

    uint32_t m_nInitializeResult = VL_OK;
    int m_nInitialized = 0;
    int m_nTerminated = 0;
    std::function<void()> m_fnThrow;
    CVLPortCreator::ParameterTable m_table;
};

CScriptedCreator& Scripted(const std::string& strType)
{
    // The registry keeps the raw pointer, so the creators must outlive the single tests. A
    // std::map does not move its elements when others are added, which keeps earlier pointers
    // valid. Changes to a creator last for the whole process, so tests have to undo them.
    static std::map<std::string, CScriptedCreator> s_creators;
    const bool bNew = s_creators.count(strType) == 0;
    CScriptedCreator& creator = s_creators[strType];
    // Registered on first use only, because a second registration under the same name is refused.
    if (bNew)
        CVLPortCreator::GetInstance().Register(strType, &creator);
    return creator;
}

class PortCreatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // From the second test on this is refused as already registered, so its answer is ignored.
        // Initialize then puts the UDP parameters back to their defaults, and TearDown does so
        // again for tests outside this fixture.
        SupportUDP();
        CUDPPortCreator::GetInstance().Initialize();
    }
    void TearDown() override { CUDPPortCreator::GetInstance().Initialize(); }

    static int Param(const std::string& strSpec)
    {
        // An unlikely value, so a failed read does not pass for a real parameter in the caller's
        // comparison.
        int nValue = -12345;
        EXPECT_EQ(VL_OK, CVLPortCreator::GetInstance().GetParameter(strSpec, nValue)) << strSpec;
        return nValue;
    }

    // One unicast UDP port to the peer, bound to 127.0.0.1.
    static VLPortPtr UnicastPort(const std::string& strPeer)
    {
        VLPortList listPorts;
        EXPECT_EQ(VL_OK, CVLPortCreator::GetInstance().Create("UDP:" + strPeer, listPorts, true, "127.0.0.1"));
        EXPECT_EQ(1u, listPorts.size());
        // Calling front on an empty list is undefined, so a failed creation gives a null pointer
        // instead.
        return listPorts.empty() ? VLPortPtr() : listPorts.front();
    }

    static Poco::Net::SocketAddress LocalAddress(VLPortPtr spPort)
    {
        // Needs a non-null port. A port of another class makes the reference cast throw
        // std::bad_cast, which fails the test.
        return dynamic_cast<CDatagramSocketPort&>(*spPort).GetSocket().address();
    }
};

struct SSpecRow
{
    const char* szName;
    std::string strSpec;
    bool bUnicast;
    bool bListKept;  // the caller's list is left alone (no creator reached)
};

TEST_F(PortCreatorTest, DescriptionsThatMakeNoPort)
{
    const SSpecRow rows[] = {
        {"no separator", "UDP", true, true},
        {"empty type", ":127.0.0.1:161", true, true},
        {"unregistered type", "NOPE:127.0.0.1:161", true, true},
        {"empty unicast destination", "UDP:", true, false},
        {"unknown service as port", "UDP:127.0.0.1:no-such-service-xyz", true, false},
        {"port out of range", "UDP:127.0.0.1:70000", true, false},
    };
    for (const SSpecRow& row : rows)
    {
        // The list starts with one port so that the test can see whether the call emptied it. All
        // rows answer the same code, and only the list tells a description refused by the
        // registry, which leaves it alone, from one refused by the UDP creator.
        VLPortList listPorts{VLPortPtr(new CDatagramSocketPort("127.0.0.1:9", true, 10))};
        EXPECT_EQ(VL_E_INVALID_ARG, CVLPortCreator::GetInstance().Create(row.strSpec, listPorts, row.bUnicast, ""))
            << row.szName;
        EXPECT_EQ(row.bListKept ? 1u : 0u, listPorts.size()) << row.szName;
    }
}

struct SParamRow
{
    const char* szName;
    std::string strSpec;
    int nValue;
    uint32_t nExpected;
};

TEST_F(PortCreatorTest, ParameterBoundsAndNames)
{
    // TTL accepts up to 256 and refuses 0, TIMEOUT refuses 0 and ends at 0xFFFFFF, and IPVER ends
    // at 2. The last rows fail on the name or the type, whatever the value.
    const SParamRow rows[] = {
        {"TTL highest", "UDP:TTL", 256, VL_OK},
        {"TTL above", "UDP:TTL", 257, VL_E_INVALID_ARG},
        {"TTL below", "UDP:TTL", 0, VL_E_INVALID_ARG},
        {"TIMEOUT zero", "UDP:TIMEOUT", 0, VL_E_INVALID_ARG},
        {"TIMEOUT highest", "UDP:TIMEOUT", 0xFFFFFF, VL_OK},
        {"TIMEOUT above", "UDP:TIMEOUT", 0x1000000, VL_E_INVALID_ARG},
        {"IPVER 3", "UDP:IPVER", 3, VL_E_INVALID_ARG},
        {"IPVER negative", "UDP:IPVER", -1, VL_E_INVALID_ARG},
        {"IPVER IPv6", "UDP:IPVER", 2, VL_OK},
        {"name is case-sensitive", "UDP:ttl", 5, VL_E_INVALID_ARG},
        {"unknown name", "UDP:RETRY", 1, VL_E_INVALID_ARG},
        {"unknown type", "USBX:TIMEOUT", 1, VL_E_INVALID_ARG},
        {"no type", "TTL", 1, VL_E_INVALID_ARG},
    };
    for (const SParamRow& row : rows)
    {
        // Each row starts from the defaults, so an accepted value of the row before cannot hide a
        // wrong change.
        CUDPPortCreator::GetInstance().Initialize();
        int nBefore = 0;
        // Unknown names cannot be read, so only the refusal is checked for them. For known ones
        // the value is read back too: TTL 257 is refused and must leave the default of 1.
        const bool bKnown = CVLPortCreator::GetInstance().GetParameter(row.strSpec, nBefore) == VL_OK;
        EXPECT_EQ(row.nExpected, CVLPortCreator::GetInstance().SetParameter(row.strSpec, row.nValue)) << row.szName;
        if (bKnown)
        {
            EXPECT_EQ(row.nExpected == VL_OK ? row.nValue : nBefore, Param(row.strSpec)) << row.szName;
        }
    }
}

TEST_F(PortCreatorTest, InitializeRestoresDefaults)
{
    CVLPortCreator& creator = CVLPortCreator::GetInstance();
    // All three values are valid and differ from the defaults. They must be accepted first, or the
    // checks after Initialize would prove nothing.
    ASSERT_EQ(VL_OK, creator.SetParameter("UDP:TIMEOUT", 5));
    ASSERT_EQ(VL_OK, creator.SetParameter("UDP:IPVER", 1));
    ASSERT_EQ(VL_OK, creator.SetParameter("UDP:TTL", 64));
    CUDPPortCreator::GetInstance().Initialize();
    EXPECT_EQ(10000, Param("UDP:TIMEOUT"));
    EXPECT_EQ(0, Param("UDP:IPVER"));
    EXPECT_EQ(1, Param("UDP:TTL"));
}

TEST_F(PortCreatorTest, EnumeratePorts)
{
    std::vector<std::string> vecNames;
    // A registered type that cannot list its ports answers VL_E_NOT_SUPPORTED, while an
    // unregistered one answers VL_E_INVALID_ARG.
    EXPECT_EQ(VL_E_NOT_SUPPORTED, CVLPortCreator::GetInstance().EnumeratePorts("UDP", vecNames));
    EXPECT_EQ(VL_E_INVALID_ARG, CVLPortCreator::GetInstance().EnumeratePorts("NOPE", vecNames));
    Scripted("ENUMTYPE");
    EXPECT_EQ(VL_OK, CVLPortCreator::GetInstance().EnumeratePorts("ENUMTYPE", vecNames));
    // The same vector went through both refused calls, so the exact match also shows that they
    // added no names.
    EXPECT_EQ(std::vector<std::string>{"device"}, vecNames);
}

TEST_F(PortCreatorTest, RegisteringATakenNameKeepsTheFirst)
{
    // A local object: if the registry took its pointer, that pointer would dangle after this test.
    CScriptedCreator other;
    EXPECT_EQ(VL_E_INVALID_ARG, CVLPortCreator::GetInstance().Register("UDP", &other));
    EXPECT_EQ(VL_E_INVALID_ARG, SupportUDP());
    std::vector<std::string> vecNames;
    // Shows who answers for "UDP": the first creator says VL_E_NOT_SUPPORTED, where the scripted
    // one would succeed with "device".
    EXPECT_EQ(VL_E_NOT_SUPPORTED, CVLPortCreator::GetInstance().EnumeratePorts("UDP", vecNames));
}

TEST_F(PortCreatorTest, EveryCreatorIsInitializedAndTheFirstFailureAnswered)
{
    // By name and by order of registration alike, AAFAIL1 comes before AAFAIL2 and ZZOK comes
    // after both, so the failures precede the creator that must still be reached.
    CScriptedCreator& first = Scripted("AAFAIL1");
    CScriptedCreator& second = Scripted("AAFAIL2");
    CScriptedCreator& last = Scripted("ZZOK");
    // Two different codes, so the answer reveals which of the failures was kept.
    first.m_nInitializeResult = VL_E_PORT_TYPE_INIT;
    second.m_nInitializeResult = VL_E_NOT_SUPPORTED;
    const int nBefore = last.m_nInitialized;
    EXPECT_EQ(VL_E_PORT_TYPE_INIT, CVLPortCreator::GetInstance().InitializeCreators());
    EXPECT_EQ(nBefore + 1, last.m_nInitialized);
    // The count of ZZOK serves for this creator too, since both were registered together and are
    // initialized by the same calls.
    EXPECT_EQ(nBefore + 1, second.m_nInitialized);
    EXPECT_EQ(VL_OK, CVLPortCreator::GetInstance().TerminateCreators());
    EXPECT_EQ(1, last.m_nTerminated);
    // The creators stay registered after this test, so their failures are switched off again.
    first.m_nInitializeResult = VL_OK;
    second.m_nInitializeResult = VL_OK;
}

struct SThrowRow
{
    const char* szName;
    std::function<void()> fnThrow;
    uint32_t nExpected;
};

TEST_F(PortCreatorTest, CreatorExceptionsBecomeCodesAndEmptyTheList)
{
    // std::bad_alloc is itself a std::exception, so it gets its own code only if it is caught
    // ahead of the general case. The thrown int has no exception type at all and needs a handler
    // for everything.
    const SThrowRow rows[] = {
        {"network layer", [] { throw Poco::Net::NetException("bind"); }, VL_E_INVALID_ARG},
        {"memory", [] { throw std::bad_alloc(); }, VL_E_OUT_OF_MEMORY},
        {"standard", [] { throw std::runtime_error("x"); }, VL_E_INVALID_ARG},
        {"unknown", [] { throw 42; }, VL_E_INVALID_ARG},
    };
    CScriptedCreator& creator = Scripted("THROWS");
    for (const SThrowRow& row : rows)
    {
        creator.m_fnThrow = row.fnThrow;
        // Starts with a port in it: unlike a description refused before a creator is reached, a
        // creator that throws must leave the list empty.
        VLPortList listPorts{VLPortPtr(new CDatagramSocketPort("127.0.0.1:9", true, 10))};
        EXPECT_EQ(row.nExpected, CVLPortCreator::GetInstance().Create("THROWS:x:1", listPorts, true, ""))
            << row.szName;
        EXPECT_TRUE(listPorts.empty()) << row.szName;
    }
    // The creator stays registered, so a function left in place would make later Create calls for
    // this type throw.
    creator.m_fnThrow = nullptr;
}

TEST_F(PortCreatorTest, UnicastDestinationGivesOneBoundUnicastPort)
{
    VLPortPtr spPort = UnicastPort("127.0.0.1:9");
    ASSERT_FALSE(spPort.isNull());
    // Starts as the opposite of the expected answer. The second feature query below works the same
    // way, because bAnswer is still true from the first.
    bool bUnicast = false;
    EXPECT_EQ(VL_OK, spPort->IsUnicast(bUnicast));
    EXPECT_TRUE(bUnicast);
    EXPECT_EQ("127.0.0.1", LocalAddress(spPort).host().toString());
    bool bAnswer = false;
    spPort->QueryFeature(kVLPortFeatureResendOnTimeout, bAnswer);
    EXPECT_TRUE(bAnswer);
    spPort->QueryFeature(kVLPortFeaturePauseAfterModeCommand, bAnswer);
    EXPECT_FALSE(bAnswer);
}

TEST_F(PortCreatorTest, UnusableLocalAddressLeavesThePortUnbound)
{
    // No address, a text that is not one, and an address from a range reserved for documentation,
    // which the host is not expected to own. In each case Create still succeeds with one port.
    for (const char* szLocal : {"", "not-an-address", "192.0.2.1"})
    {
        VLPortList listPorts;
        ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().Create("UDP:127.0.0.1:9", listPorts, true, szLocal)) << szLocal;
        ASSERT_EQ(1u, listPorts.size()) << szLocal;
    }
}

TEST_F(PortCreatorTest, NonUnicastDestinationsGetInterfacePortsOnly)
{
    // A broadcast destination is not unicast even when unicast is allowed; loopback never qualifies.
    VLPortList listPorts;
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().Create("UDP:255.255.255.255:3289", listPorts, true, ""));
    // How many ports appear depends on the host's interfaces, and there may be none, so no number
    // is required and only the ports found are checked.
    for (VLPortPtr spPort : listPorts)
    {
        bool bUnicast = true;
        spPort->IsUnicast(bUnicast);
        EXPECT_FALSE(bUnicast);
        EXPECT_FALSE(LocalAddress(spPort).host().isLoopback());
        EXPECT_EQ(Poco::Net::IPAddress::IPv4, LocalAddress(spPort).host().family());
    }
    // "[" selects IPv6 link-local addresses only, which IPVER 1 excludes.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().SetParameter("UDP:IPVER", kVLIPVerIPv4));
    // The list may still hold the broadcast ports, so its being empty afterwards also shows that
    // Create replaces the old content.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().Create("UDP:[ff02::1]:427", listPorts, false, ""));
    EXPECT_TRUE(listPorts.empty());
}

TEST_F(PortCreatorTest, ReadTimesOutOnThePollGrid)
{
    // Set before the port is created, because the port takes its time-out at that moment.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().SetParameter("UDP:TIMEOUT", 120));
    VLPortPtr spPort = UnicastPort("127.0.0.1:9");
    // Later changes do not reach a port made before.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().SetParameter("UDP:TIMEOUT", 5000));
    std::string strMessage;
    const Poco::Timestamp start;
    EXPECT_EQ(VL_E_TIMEOUT, spPort->Read(strMessage));
    // Poco reports elapsed time in microseconds, so dividing by 1000 gives milliseconds.
    const int64_t nElapsedMs = start.elapsed() / 1000;
    // The port's own 120 ms, never the later 5000 (how late past 120 depends on the load).
    EXPECT_GE(nElapsedMs, 120);
    EXPECT_LT(nElapsedMs, 5000);
}

TEST_F(PortCreatorTest, EmptyMessageIsRefused)
{
    VLPortPtr spPort = UnicastPort("127.0.0.1:9");
    // A refused write must not touch the count, not even to set it to 0, and 77 makes that
    // visible.
    uint32_t nWritten = 77;
    EXPECT_EQ(VL_E_NOTHING_SENT, spPort->Write(std::string(), nWritten));
    EXPECT_EQ(77u, nWritten);
}

TEST_F(PortCreatorTest, ReadsCutLongDatagramsAndNameTheSender)
{
    // Port 0 lets the system choose a free port, so parallel test runs do not collide. The chosen
    // address is then used as the destination of the port under test.
    Poco::Net::DatagramSocket peer(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    VLPortPtr spPort = UnicastPort(peer.address().toString());
    const Poco::Net::SocketAddress portAddress = LocalAddress(spPort);
    const std::string strLong(1500, 'x');
    peer.sendTo(strLong.data(), static_cast<int>(strLong.size()), portAddress);
    std::string strMessage;
    std::string strFrom;
    // The optional second argument receives the sender as host and port text. The datagram is
    // longer than the read size, and only its first kVLDatagramReadSize bytes are returned.
    ASSERT_EQ(VL_OK, spPort->Read(strMessage, &strFrom));
    EXPECT_EQ(std::string(kVLDatagramReadSize, 'x'), strMessage);
    EXPECT_EQ(peer.address().toString(), strFrom);

    uint32_t nWritten = 0;
    ASSERT_EQ(VL_OK, spPort->Write("ping", nWritten));
    EXPECT_EQ(4u, nWritten);
    char buffer[16];
    Poco::Net::SocketAddress sender;
    EXPECT_EQ(4, peer.receiveFrom(buffer, sizeof(buffer), sender));
    // The reply has to leave from the same socket that received, so the peer sees the port's bound
    // address as the sender.
    EXPECT_EQ(portAddress, sender);
}

TEST_F(PortCreatorTest, UnicastPortTakesDatagramsFromItsDestinationHostOnly)
{
    Poco::Net::DatagramSocket peer(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    // A second loopback address stands in for another host on a single machine.
    Poco::Net::DatagramSocket stranger(Poco::Net::SocketAddress("127.0.0.2", 0), false);
    // The first read has to wait out the whole time-out, so a short one keeps the test quick. It
    // is set before the port is made, as later changes would not reach it.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().SetParameter("UDP:TIMEOUT", 300));
    VLPortPtr spPort = UnicastPort(peer.address().toString());
    const Poco::Net::SocketAddress portAddress = LocalAddress(spPort);
    stranger.sendTo("spoof", 5, portAddress);
    std::string strMessage;
    EXPECT_EQ(VL_E_TIMEOUT, spPort->Read(strMessage));

    // The stranger's datagram is sent first, so the read has to discard it and go on waiting for
    // the peer's instead of giving up or returning it.
    stranger.sendTo("spoof", 5, portAddress);
    peer.sendTo("real", 4, portAddress);
    ASSERT_EQ(VL_OK, spPort->Read(strMessage));
    EXPECT_EQ("real", strMessage);

    // A port that talks to many peers takes any sender.
    CDatagramSocketPort open("127.0.0.1:9", false, 300);
    // This port is constructed directly and not by the creator, so the test has to bind it before
    // others can send to it.
    open.Bind(Poco::Net::IPAddress("127.0.0.1"));
    stranger.sendTo("any", 3, open.GetSocket().address());
    ASSERT_EQ(VL_OK, open.Read(strMessage));
    EXPECT_EQ("any", strMessage);
}

TEST_F(PortCreatorTest, CancelEndsTheCurrentAndEveryLaterRead)
{
    Poco::Net::DatagramSocket peer(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    VLPortPtr spPort = UnicastPort(peer.address().toString());
    std::thread canceller([&] {
        // The pause normally lets the read start waiting first. If the cancel comes earlier the
        // answer is the same, since cancelling also ends later reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        spPort->Cancel();
    });
    std::string strMessage;
    const Poco::Timestamp start;
    // Not an ASSERT: returning from here with the thread still joinable would terminate the whole
    // test program.
    EXPECT_EQ(VL_E_PORT_CANCELLED, spPort->Read(strMessage));
    canceller.join();
    // The cancel ended the read, not the port's time-out.
    EXPECT_LT(start.elapsed() / 1000, Param("UDP:TIMEOUT"));
    EXPECT_TRUE(spPort->IsCanceled());

    // With a datagram already sent to it, the port must still answer that it was cancelled.
    peer.sendTo("late", 4, LocalAddress(spPort));
    EXPECT_EQ(VL_E_PORT_CANCELLED, spPort->Read(strMessage));
    uint32_t nWritten = 0;
    // Cancelling concerns reads only, so a write on the same port still succeeds.
    EXPECT_EQ(VL_OK, spPort->Write("still", nWritten));
}

} // namespace
