// simulator tests
// The simulator's SNMP and SLP replies as tshark dissects them: the fields it names, and no
// malformed packet.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "BehaviorDefinitions.h"
#include "DevSimSecureEnvelope.h"
#include "Poco/SharedPtr.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/Packet.h"
#include "support/DevSimTestSupport.h"

namespace
{

// One request to the device's port and its reply; empty after a second without one.
std::string Exchange(const std::string& strAddress, int nPort, const std::string& strRequest)
{
    const int nFd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(nPort));
    inet_pton(AF_INET, strAddress.c_str(), &to.sin_addr);
    sendto(nFd, strRequest.data(), strRequest.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    pollfd entry{nFd, POLLIN, 0};
    // A reply longer than 2048 bytes would be cut to that size.
    std::string strReply(2048, '\0');
    // recv runs only when poll reports the socket ready, because it would otherwise block without
    // limit.
    const ssize_t n = poll(&entry, 1, 1000) == 1 ? recv(nFd, &strReply[0], strReply.size(), 0) : -1;
    close(nFd);
    // A timeout, an error and an empty datagram all become an empty string, which the tests assert
    // against.
    strReply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return strReply;
}

// Gives each test its own engine with one device, whose name and MAC address are the values looked
// for in the dissected replies.
class DevSimDissectTest : public ::testing::Test
{
protected:
    DevSimDissectTest()
        : m_Engine("<Device address=\"" + DevSimBlockPrefix() + "1\" mac=\"02:00:00:38:50:01\" name=\"dissect.quindara.invalid\"/>", {})
    {
    }
    CDevSimEngine m_Engine;
};

TEST_F(DevSimDissectTest, SNMPReplyDissectsWithoutFault)
{
    std::string strOID;
    // A BER null is tag 5 with length 0. The size 2 is needed because the second byte is zero and
    // would end a C string.
    const std::string strNull("\x05\x00", 2);
    // 0xA0 is the tag of an SNMP GetRequest and the byte 7 its request id. The two OIDs ask for
    // sysName and for the physical address of interface 1.
    const std::string strRequest = CDevSimSecureEnvelope::BuildMessage(
        "lupin", CDevSimSecureEnvelope::BuildPDU(0xA0, std::string(1, '\x07'), 0,
                                                 {{"1.3.6.1.2.1.1.5.0", strNull}, {"1.3.6.1.2.1.2.2.1.6.1", strNull}}));
    const int nPort = m_Engine.Simulator().Port(CDevSimulator::kSNMP);
    const std::string strReply = Exchange(DevSimBlockPrefix() + "1", nPort, strRequest);
    ASSERT_FALSE(strReply.empty());
    bool bOk = false;
    // 161 is SNMP's registered port, by which tshark recognises the protocol; the simulator may
    // listen on another one.
    const std::string strText = vlqtest::DissectUdp(strReply, 161, 40000, bOk);
    // Without a dissection the test is skipped, with the returned text as the reason, rather than
    // failed.
    if (!bOk)
        GTEST_SKIP() << strText;
    EXPECT_NE(std::string::npos, strText.find("get-response")) << strText;
    EXPECT_NE(std::string::npos, strText.find("dissect.quindara.invalid")) << strText;
    // This is the fixture's MAC address 02:00:00:38:50:01 without separators.
    EXPECT_NE(std::string::npos, strText.find("020000385001")) << strText;
    EXPECT_EQ(std::string::npos, strText.find("Malformed")) << strText;
}

TEST_F(DevSimDissectTest, SLPReplyDissectsWithoutFault)
{
    Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior = new vlq::CKavroSLPBehavior();
    // Defines one attribute request under the name "P", which InitPacket then looks up to fill the
    // packet.
    ASSERT_EQ(0u, vlq::ReadProtocolDefinitions(*spBehavior, R"(<KavroSLP><AttrRqst name="P" language="en"
        url="service:x-quindara-nic://quindara.invalid"><Tag name="x-7319-p-nd:*"/><Tag name="x-7319-p-ver"/></AttrRqst></KavroSLP>)"));
    vlq::CPacket request(spBehavior);
    std::string strRequest;
    ASSERT_EQ(0u, spBehavior->InitPacket("P", request));
    // The library's own encoder builds the request, so the simulator is tested against the bytes
    // the library sends.
    ASSERT_EQ(0u, spBehavior->EncodePacket(request, strRequest, 0, nullptr));
    const int nPort = m_Engine.Simulator().Port(CDevSimulator::kSLP);
    const std::string strReply = Exchange(DevSimBlockPrefix() + "1", nPort, strRequest);
    ASSERT_FALSE(strReply.empty());
    bool bOk = false;
    // 427 is SLP's registered port, passed for the same reason as 161 in the SNMP test.
    const std::string strText = vlqtest::DissectUdp(strReply, 427, 40000, bOk);
    if (!bOk)
        GTEST_SKIP() << strText;
    EXPECT_NE(std::string::npos, strText.find("Attribute Reply")) << strText;
    // The request asked for this tag with a wildcard; the reply must give it in full, with the
    // device's MAC address.
    EXPECT_NE(std::string::npos, strText.find("x-7319-p-nd:mac=020000385001")) << strText;
    EXPECT_EQ(std::string::npos, strText.find("Malformed")) << strText;
    // The core library decodes it as well.
    vlq::CPacket reply(spBehavior);
    EXPECT_EQ(0u, spBehavior->DecodePacket(strReply, reply, 0, nullptr));
}

}  // namespace
