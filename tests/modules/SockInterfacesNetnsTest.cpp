// Socket module tests in a private loopback network whose lo carries two more interface
// addresses (127.0.1.1/24, 127.0.2.1/24) and no 255.255.255.255 route: modes multi and
// multiSelect, the receive threads and their queue, and broadcasts.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "QDCMApi.h"
#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/SockTestSupport.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Multi" module="QDMDSock">
    <Const name="socketMode" value="multi"/>
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="300"/>
    <Const name="fromAddressPath" value="Reply.Address"/>
    <Const name="bindAddressPath" value="Net.Bind"/>
    <Const name="Error_65_RetryInterval" value="1"/>
  </Instance>
  <Instance name="Single" module="QDMDSock">
    <Const name="castType" value="broadcast"/>
    <Const name="toAddress" value="255.255.255.255"/>
    <Const name="timeout" value="300"/>
    <Const name="Error_65_RetryInterval" value="1"/>
  </Instance>
</ModuleMapping>)";

const char* const kInterfaces[] = {"127.0.1.1", "127.0.2.1"};

class SockInterfaces : public ::testing::Test
{
protected:
    void SetUp() override { m_pEngine = NewSockEngine(kMapping); }

    CQDModuleInstance* Instance(const char* path, int port)
    {
        CQDModuleInstance* instance = m_pEngine->NewInstance(path);
        CModuleEngineFixture::SetParam(instance, "toPort", std::to_string(port));
        return instance;
    }
    void Const(const char* name, const char* value, const char* path = "Multi")
    {
        m_pEngine->Api().SetUserConst(name, value, nullptr, path);
    }
    static std::set<std::string> Senders(CUdpResponder& responder)
    {
        std::set<std::string> hosts;
        for (const auto& datagram : responder.Received())
            hosts.insert(datagram.strHost);
        return hosts;
    }

    std::unique_ptr<CModuleEngineFixture> m_pEngine;
};

CUdpResponder::THandler Echo()
{
    return [](const CUdpResponder::SDatagram& request) { return std::vector<std::string>{request.strData}; };
}
} // namespace

TEST_F(SockInterfaces, MultiWritesOnEveryInterfaceAndReadsThroughThreads)
{
    CUdpResponder responder("127.0.0.1", 0, Echo());
    CQDModuleInstance* instance = Instance("Multi", responder.Port());
    CSockView* sock = SockOf(instance);
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    ASSERT_EQ(sock->SocketCount(), 2u);
    stream->Write("both", 4);
    ASSERT_TRUE(responder.WaitFor(2, 2000));
    EXPECT_EQ(Senders(responder), (std::set<std::string>{kInterfaces[0], kInterfaces[1]}));

    // The first read starts one thread per socket; both echoes are handed out in turn.
    EXPECT_EQ(ReadStreamText(stream), "both");
    EXPECT_EQ(sock->RecvThreadCount(), 2u);
    EXPECT_EQ(ReadStreamText(stream), "both");
    EXPECT_EQ(TargetText(*m_pEngine, "Reply.Address"), "127.0.0.1");
    // Nothing more: a threaded read returns 0 after the time-out; no new threads.
    EXPECT_EQ(ReadStreamText(stream), "");
    EXPECT_EQ(sock->RecvThreadCount(), 2u);

    // A reader buffer shorter than a queued datagram gets its head.
    const std::string large(1000, 'L');
    stream->Write(large.data(), static_cast<int>(large.size()));
    EXPECT_EQ(ReadStreamText(stream, 10), std::string(10, 'L'));
    stream->Close();
    EXPECT_EQ(sock->RecvThreadCount(), 0u);
}

// An empty datagram ahead of each answer neither ends a receive thread nor reaches the reader.
TEST_F(SockInterfaces, ThreadsDropEmptyDatagrams)
{
    CUdpResponder responder("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        return std::vector<std::string>{"", request.strData};
    });
    CQDModuleInstance* instance = Instance("Multi", responder.Port());
    CSockView* sock = SockOf(instance);
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    ASSERT_EQ(sock->SocketCount(), 2u);
    stream->Write("one", 3);
    EXPECT_EQ(ReadStreamText(stream), "one");
    EXPECT_EQ(ReadStreamText(stream), "one");
    EXPECT_EQ(sock->RecvThreadCount(), 2u);
    stream->Write("two", 3);
    EXPECT_EQ(ReadStreamText(stream), "two");
    EXPECT_EQ(ReadStreamText(stream), "two");
    EXPECT_EQ(ReadStreamText(stream), "");
    stream->Close();
}

TEST_F(SockInterfaces, NoStaleDatagramAfterCloseAndOpen)
{
    CUdpResponder responder("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        return request.strHost == kInterfaces[0] ? std::vector<std::string>{"one", "two"} : std::vector<std::string>();
    });
    CQDModuleInstance* instance = Instance("Multi", responder.Port());
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    stream->Write("q", 1);
    EXPECT_EQ(ReadStreamText(stream), "one");
    // "two" reaches the queue; the closing drops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stream->Close();
    stream->Open(0);
    EXPECT_EQ(ReadStreamText(stream), "");
}

TEST_F(SockInterfaces, MultiSelectKeepsTheAnsweringSocket)
{
    // Only the second interface gets an answer.
    CUdpResponder responder("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        return request.strHost == kInterfaces[1] ? std::vector<std::string>{"answer"} : std::vector<std::string>();
    });
    Const("socketMode", "multiSelect");
    {
        CQDTargetLock lock(m_pEngine->Target());
        m_pEngine->Target()->GetRootProperty()->FindProperty("Net.Bind", true)->SetString(CQDString("127.0.9.9"));
    }
    CQDModuleInstance* instance = Instance("Multi", responder.Port());
    CSockView* sock = SockOf(instance);
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    // The opening empties the stored bind address and binds every interface.
    EXPECT_EQ(TargetText(*m_pEngine, "Net.Bind"), "");
    ASSERT_EQ(sock->SocketCount(), 2u);
    stream->Write("who", 3);
    EXPECT_EQ(ReadStreamText(stream), "answer");

    sock->SetLastPacketStatus(1);
    EXPECT_EQ(sock->OpenSocketCount(), 2u);
    sock->SetLastPacketStatus(0);
    EXPECT_EQ(sock->OpenSocketCount(), 1u);
    EXPECT_EQ(TargetText(*m_pEngine, "Net.Bind"), kInterfaces[1]);

    const size_t before = responder.Received().size();
    stream->Write("again", 5);
    EXPECT_EQ(ReadStreamText(stream), "answer");
    const auto received = responder.Received();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back().strHost, kInterfaces[1]);
}

TEST_F(SockInterfaces, BroadcastOnEveryInterface)
{
    CUdpResponder responder("0.0.0.0", 0, [](const CUdpResponder::SDatagram&) {
        return std::vector<std::string>{"seen"};
    });
    Const("castType", "broadcast");
    Const("toAddress", "255.255.255.255");
    CQDModuleInstance* instance = Instance("Multi", responder.Port());
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    stream->Write("all", 3);
    ASSERT_TRUE(responder.WaitFor(2, 2000));
    EXPECT_EQ(Senders(responder), (std::set<std::string>{kInterfaces[0], kInterfaces[1]}));
    // Broadcast replies come from any host.
    EXPECT_EQ(ReadStreamText(stream), "seen");
}

TEST_F(SockInterfaces, UnboundBroadcastWithoutRouteFails)
{
    // No route for 255.255.255.255 here: the send fails, the script is asked (ENETUNREACH in the
    // definitions' number), and an unbound socket has no interface netmask for the fallback.
    CUdpResponder responder("0.0.0.0", 0, nullptr);
    CQDModuleInstance* instance = Instance("Single", responder.Port());
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    const SThrown thrown = Thrown([&] { stream->Write("all", 3); });
    EXPECT_EQ(thrown.strName, "EQDCommunicationException");
    EXPECT_EQ(thrown.nCode, ENETUNREACH);
    EXPECT_EQ(TargetInt(*m_pEngine, "WriteCode"), 51);
    EXPECT_EQ(TargetInt(*m_pEngine, "WriteCalls"), 1);
}

TEST_F(SockInterfaces, StopEndsAThreadedRead)
{
    CUdpResponder silent("127.0.0.1", 0, nullptr);
    Const("timeout", "10000");
    CQDModuleInstance* instance = Instance("Multi", silent.Port());
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    stream->Write("q", 1);
    auto done = std::async(std::launch::async, [&] { return Thrown([&] { ReadStreamText(stream); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    instance->Stop();
    // Liveness, not speed: without the stop the read would wait 10 s.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(done.get().strName, "EQDStopFunctionException");
    EXPECT_EQ(SockOf(instance)->RecvThreadCount(), 0u);
}
