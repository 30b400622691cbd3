// Socket module tests of its receive threads on the host's loopback: where they start (many
// devices may answer at once) and a burst of a thousand replies that comes before the first read.
// Thread-heavy: they run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "QDModuleInstance.h"
#include "QDSocket.h"
#include "support/SockTestSupport.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Udp" module="QDMDSock">
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="2000"/>
  </Instance>
</ModuleMapping>)";

class SockBurst : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pEngine.reset();
        m_pEngine = NewSockEngine(kMapping, false);
    }
    CQDModuleInstance* Instance(const char* path) { return m_pEngine->NewInstance(path); }
    void Const(const char* name, const char* value) { m_pEngine->Api().SetUserConst(name, value, nullptr, "Udp"); }
    static void Param(CQDModuleInstance* instance, const char* name, const std::string& value)
    {
        CModuleEngineFixture::SetParam(instance, name, value);
    }

    std::unique_ptr<CModuleEngineFixture> m_pEngine;
};
} // namespace

// Receive threads where many devices may answer at once: from the opening for a broadcast or
// multicast, from the second destination for unicast (an address range); a socket that talks to
// one device is read directly.
TEST_F(SockBurst, ReceiveThreadsWhereManyMayAnswer)
{
    CUdpResponder first("127.0.0.1", 0, nullptr);
    CUdpResponder second("127.0.0.1", 0, nullptr);
    const struct
    {
        const char* name;
        const char* castType;
        size_t atOpening;
        size_t afterOneDevice;
        size_t afterTwo;
    } rows[] = {
        {"unicast", "unicast", 0, 0, 1},
        {"broadcast", "broadcast", 1, 1, 1},
        {"multicast", "multicast", 1, 1, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetUp();
        Const("castType", row.castType);
        CQDModuleInstance* instance = Instance("Udp");
        CSockView* sock = SockOf(instance);
        IQDStream* stream = instance->GetSendStream();
        stream->Open(0);
        EXPECT_EQ(sock->RecvThreadCount(), row.atOpening);
        Param(instance, "toPort", std::to_string(first.Port()));
        stream->Write("a", 1);
        stream->Write("b", 1);
        EXPECT_EQ(sock->RecvThreadCount(), row.afterOneDevice);
        Param(instance, "toPort", std::to_string(second.Port()));
        stream->Write("c", 1);
        EXPECT_EQ(sock->RecvThreadCount(), row.afterTwo);
        stream->Close();
        EXPECT_EQ(sock->RecvThreadCount(), 0u);
        m_pEngine->ReleaseInstance(instance);
    }
}

// A thousand devices answering one broadcast: the replies (600 bytes each, as a device's probe
// reply) all come before the reader reads the first. Every one is read, whole and in the order
// they came; the socket asked for at least the 262144 bytes, more where the system allows.
TEST_F(SockBurst, BurstBeforeTheFirstReadIsReadWhole)
{
    constexpr int kBurst = 1000;
    constexpr size_t kReplySize = 600;
    const int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in peerAddress{};
    peerAddress.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &peerAddress.sin_addr);
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&peerAddress), sizeof peerAddress), 0);
    socklen_t length = sizeof peerAddress;
    getsockname(peer, reinterpret_cast<sockaddr*>(&peerAddress), &length);

    // A broadcast: every device may answer at once.
    Const("castType", "broadcast");
    CQDModuleInstance* instance = Instance("Udp");
    Param(instance, "toPort", std::to_string(ntohs(peerAddress.sin_port)));
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    stream->Write("probe", 5);
    // The request tells the peer where to answer.
    pollfd entry{peer, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 5000), 1);
    char request[16];
    sockaddr_in searcher{};
    socklen_t searcherLength = sizeof searcher;
    ASSERT_EQ(recvfrom(peer, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&searcher), &searcherLength), 5);
    for (int i = 0; i < kBurst; ++i)
    {
        std::string reply = std::to_string(i) + ":";
        reply.resize(kReplySize, 'r');
        ASSERT_EQ(sendto(peer, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&searcher), searcherLength),
                  static_cast<ssize_t>(reply.size()));
    }
    int inOrder = 0;
    for (int i = 0; i < kBurst; ++i)
    {
        const std::string reply = ReadStreamText(stream);
        if (reply.size() == kReplySize && reply.compare(0, std::to_string(i).size() + 1, std::to_string(i) + ":") == 0)
            ++inOrder;
    }
    EXPECT_EQ(inOrder, kBurst);
    Param(instance, "timeout", "100");
    EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDTimeoutException") << "one reply more than sent";

    const int wanted = std::max(262144, std::min(CQDSocket::GetReceiveBufferLimit(), 4 * 1024 * 1024));
    EXPECT_EQ(CQDSock::DatagramReceiveBufferSize(), wanted);
    m_pEngine->ReleaseInstance(instance);
    close(peer);
}
