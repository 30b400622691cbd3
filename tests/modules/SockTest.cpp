// Socket module tests on the host's loopback: options and their sources, UDP and TCP exchanges
// with socat echoes, the sender check, time-outs, retries on socket errors and stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
// Runs the socket module against peers on the host's loopback and checks what a caller of its
// stream sees: the text read back, the class of exception thrown and the error numbers. A test
// builds an engine from the mapping below, adjusts constants, parameters or target properties,
// then drives the instance through Open, Write, read and Close. CSockView shows the loaded options
// and sockets behind the stream. Retry scripts leave their call counts and error codes as target
// values, which the tests read back. The order matters: settings are in place before the opening
// or load that reads them, and an engine is replaced before the instances that use it are fetched.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Plain" module="QDMDSock"/>
  <Instance name="Udp" module="QDMDSock">
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="2000"/>
    <Const name="fromAddressPath" value="Reply.Address"/>
    <Const name="fromPortPath" value="Reply.Port"/>
    <Const name="Error_65_RetryInterval" value="1"/>
  </Instance>
  <Instance name="Tcp" module="QDMDSock">
    <Const name="protocol" value="TCP"/>
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="2000"/>
    <Const name="fromAddressPath" value="Reply.Address"/>
    <Const name="Error_65_RetryInterval" value="1"/>
  </Instance>
  <Instance name="Ipx" module="QDMDSock"><Const name="protocol" value="ipx"/></Instance>
</ModuleMapping>)";

// Longer than any UDP datagram: the send fails with EMSGSIZE.
const std::string kOversized(70000, 'x');

// Fixture that holds one engine per test. Tests that loop over rows either replace the engine, so
// constants of one row can't reach the next, or keep it and release the instance at the end of
// each row.
class Sock : public ::testing::Test
{
protected:
    // Also called in the middle of tests to get a fresh engine with scripts, so it has to work
    // when an engine already exists.
    void SetUp() override { Restart(true); }
    // A new engine (the old one goes first: one facade at a time).
    void Restart(bool withScripts)
    {
        // The assignment alone would not do: its right side is evaluated first, so the new engine
        // would be built while the old one was still alive.
        m_pEngine.reset();
        m_pEngine = NewSockEngine(kMapping, withScripts);
    }

    CQDModuleInstance* Instance(const char* path) { return m_pEngine->NewInstance(path); }
    // Sets a constant for the mapping instance named by path, "Udp" unless told otherwise; a test
    // of "Tcp" has to pass the name. A null value takes the constant away again.
    void Const(const char* name, const char* value, const char* path = "Udp")
    {
        m_pEngine->Api().SetUserConst(name, value, nullptr, path);
    }
    // Unlike a constant, a parameter belongs to one instance, so a row can vary it without
    // touching the engine's configuration.
    static void Param(CQDModuleInstance* instance, const char* name, const std::string& value)
    {
        CModuleEngineFixture::SetParam(instance, name, value);
    }
    // Stores text in the target, where options such as toAddressPath point. The lock lasts until
    // the function returns, so it covers both finding the property and setting it.
    void SetProperty(const char* path, const char* text)
    {
        CQDTargetLock lock(m_pEngine->Target());
        m_pEngine->Target()->GetRootProperty()->FindProperty(path, true)->SetString(CQDString(text));
    }

    // Tests hold raw pointers to instances and streams made through this engine. After Restart or
    // SetUp they fetch new ones instead of going on with the old.
    std::unique_ptr<CModuleEngineFixture> m_pEngine;
};
} // namespace

// "Plain" has no constants in the mapping, so each option value checked here is the module's own
// default. Change a default and this test has to follow.
TEST_F(Sock, FreshInstanceDefaults)
{
    CQDModuleInstance* instance = Instance("Plain");
    CSockView* sock = SockOf(instance);
    // A fatal check, because everything after it dereferences the pointer.
    ASSERT_NE(sock, nullptr);
    sock->Open(0);
    EXPECT_TRUE(sock->IsOpen());
    EXPECT_EQ(sock->m_nSocketMode, QDSOCK_MODE_SINGLE);
    EXPECT_EQ(sock->m_nProtocol, QDSOCK_PROTOCOL_UDP);
    EXPECT_EQ(sock->m_nCastType, QDSOCK_CAST_UNICAST);
    EXPECT_EQ(sock->m_nTTL, 128);
    EXPECT_EQ(sock->m_nCurTTL, 128);
    EXPECT_EQ(sock->m_nCurTimeout, 10000);
    EXPECT_EQ(sock->m_nCurRetry, 1);
    EXPECT_EQ(sock->m_nRecvInterval, 100);
    EXPECT_EQ(sock->m_nCurError65RetryCount, 5);
    EXPECT_EQ(sock->m_nCurError65RetryInterval, 200);
    EXPECT_EQ(TextOf(sock->m_ToAddress.GetHost()), "0.0.0.0");
    EXPECT_EQ(sock->m_ToAddress.GetPort(), 0);
    EXPECT_EQ(sock->SocketCount(), 1u);
    // Opening again keeps the socket.
    sock->Open(0);
    EXPECT_EQ(sock->SocketCount(), 1u);

    EXPECT_EQ(TextOf(sock->GetClassName()), "CQDSock");
    EXPECT_STREQ(sock->GetTypeName(), "Socket");
    EXPECT_EQ(sock->GetSendStream(), static_cast<IQDStream*>(sock));
    EXPECT_EQ(sock->GetRecvStream(), static_cast<IQDStream*>(sock));
    // The stream is the instance itself: Release leaves it alive and open.
    sock->GetSendStream()->Release();
    EXPECT_TRUE(sock->IsOpen());
    EXPECT_TRUE(sock->IsReady());
}

// The module offers no callable methods. The text of the exception is compared in full, so the
// signature string, its spaces included, is part of what must stay the same.
TEST_F(Sock, CallMethodAlwaysRefuses)
{
    CQDModuleInstance* instance = Instance("Plain");
    try
    {
        SockOf(instance)->CallMethod(instance, instance->GetParams());
        // Reached only if no exception came. Without it the test would pass when CallMethod simply
        // returned, since all checks sit in the handler.
        ADD_FAILURE() << "CallMethod returned";
    }
    catch (EQDUnsupportedException* e)
    {
        // Exceptions here are thrown as pointers, so the holder gets it before the checks run.
        TQDExceptionHolder holder(e);
        EXPECT_EQ(TextOf(e->GetMethodName()),
                  "void CQDSock::CallMethod( CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)");
        EXPECT_EQ(TextOf(e->GetModule()), "QDMDSock");
        EXPECT_EQ(TextOf(e->GetFile()), "QDSock");
    }
}

// Loads the options directly, without opening a socket. Keywords match in any letter case
// ("MULTISELECT" gives mode 2, "Tcp" protocol 1), and an unknown keyword leaves the default 0.
// With TTL_MULTI 4 and TTL 9, multicast ends with 4 but broadcast with 9.
TEST_F(Sock, ConstantKeywordsAndNumbers)
{
    const struct
    {
        const char* name;
        // Room for three name and value pairs. Pairs a row leaves out are null pointers, which the
        // loop below skips; a row with a fourth pair would not compile.
        const char* constants[3][2];
        int mode, protocol, cast, ttl, toPort;
    } rows[] = {
        {"capital keyword", {{"socketMode", "MULTISELECT"}, {"protocol", "Tcp"}}, 2, 1, 0, 128, 0},
        {"unknown keyword keeps", {{"socketMode", "triple"}, {"castType", "anycast"}}, 0, 0, 0, 128, 0},
        {"TTL_MULTI with multicast", {{"castType", "multicast"}, {"TTL_MULTI", "4"}, {"TTL", "9"}}, 0, 0, 2, 4, 0},
        {"TTL_MULTI ignored for broadcast", {{"castType", "broadcast"}, {"TTL_MULTI", "4"}, {"TTL", "9"}}, 0, 0, 1, 9, 0},
        {"non-numeric port constant", {{"toPort", "http"}}, 0, 0, 0, 128, 0},
        {"numeric port constant", {{"toPort", "427"}}, 0, 0, 0, 128, 427},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Constants stay with the engine, so without a new one the "multicast" of one row would
        // still be set in the rows that expect cast type 0.
        SetUp();
        for (const auto& constant : row.constants)
            if (constant[0] != nullptr)
                Const(constant[0], constant[1]);
        CQDModuleInstance* instance = Instance("Udp");
        CSockView* sock = SockOf(instance);
        sock->LoadConstOptions(m_pEngine->Controller(), instance, nullptr);
        EXPECT_EQ(sock->m_nSocketMode, row.mode);
        EXPECT_EQ(sock->m_nProtocol, row.protocol);
        EXPECT_EQ(sock->m_nCastType, row.cast);
        EXPECT_EQ(sock->m_nTTL, row.ttl);
        EXPECT_EQ(sock->m_nToPort, row.toPort);
    }
}

TEST_F(Sock, OptionsFallBackThroughParametersAndProperties)
{
    CQDModuleInstance* instance = Instance("Udp");
    CSockView* sock = SockOf(instance);
    Const("toPort", "3289");
    Const("toAddressPath", "Net.IP");
    Const("toPortPath", "Net.Port");
    Const("bindAddressPath", "Net.Bind");
    Const("Error_65_RetryCount", "2");
    // The constants above were set after the instance was made and still count, because the
    // opening is what reads them.
    sock->Open(0);
    EXPECT_EQ(sock->m_nCurError65RetryCount, 2);
    EXPECT_EQ(TextOf(sock->m_ToAddress.GetHost()), "127.0.0.1");
    EXPECT_EQ(sock->m_nCurToPort, 3289);

    // A non-numeric "toPort" parameter keeps the configured port; a property gives the address.
    Param(instance, "toPort", "abc");
    SetProperty("Net.IP", "127.0.0.9");
    SetProperty("Net.Bind", "127.0.0.1");
    {
        CQDTargetLock lock(m_pEngine->Target());
        // No constant names a path for the TTL: the property called "TTL" directly under the root
        // is enough to replace the default 128.
        m_pEngine->Target()->GetRootProperty()->FindProperty("TTL", true)->SetInt(64);
    }
    sock->LoadParams(instance->GetParams());
    EXPECT_EQ(sock->m_nCurToPort, 3289);
    EXPECT_EQ(TextOf(sock->m_ToAddress.GetHost()), "127.0.0.9");
    EXPECT_EQ(sock->m_nCurTTL, 64);
    EXPECT_EQ(TextOf(sock->m_strBindAddress), "127.0.0.1");

    // The property path wins over the configured port once the parameter is gone; an empty
    // address property falls back to the configured address; the bind address stays.
    instance->GetParams()->RemoveAll();
    SetProperty("Net.Port", "161");
    SetProperty("Net.IP", "");
    SetProperty("Net.Bind", "");
    sock->LoadParams(instance->GetParams());
    EXPECT_EQ(sock->m_nCurToPort, 161);
    EXPECT_EQ(TextOf(sock->m_ToAddress.GetHost()), "127.0.0.1");
    EXPECT_EQ(TextOf(sock->m_strBindAddress), "127.0.0.1");

    // A constant present at one opening and absent at the next falls back to the default.
    sock->Close();
    // The null value removes the constant, so the next opening finds none and must not keep the 2
    // it loaded before.
    m_pEngine->Api().SetUserConst("Error_65_RetryCount", nullptr, nullptr, "Udp");
    sock->Open(0);
    EXPECT_EQ(sock->m_nCurError65RetryCount, 5);
    EXPECT_EQ(TextOf(sock->m_strBindAddress), "127.0.0.1");
}

// Covers the whole life of a UDP stream: reads and writes before the opening and reads after the
// closing throw EQDOpenException, and in between two requests share one opening. The sender's
// address and port land in the properties that the mapping's fromAddressPath and fromPortPath
// name.
TEST_F(Sock, UdpEchoAndSenderProperties)
{
    CSocatEcho echo(false, FreeLoopbackPort(false));
    CQDModuleInstance* instance = Instance("Udp");
    Param(instance, "toPort", std::to_string(echo.Port()));
    IQDStream* stream = instance->GetSendStream();
    EXPECT_EQ(Thrown([&] { stream->Write("x", 1); }).strName, "EQDOpenException");
    EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDOpenException");
    stream->Open(0);
    for (const std::string request : {"hello", "second request"})
    {
        stream->Write(request.data(), static_cast<int>(request.size()));
        EXPECT_EQ(ReadStreamText(stream), request);
    }
    EXPECT_EQ(TargetText(*m_pEngine, "Reply.Address"), "127.0.0.1");
    EXPECT_EQ(TargetInt(*m_pEngine, "Reply.Port"), echo.Port());

    // A reader buffer shorter than the datagram gets its head.
    stream->Write("0123456789", 10);
    EXPECT_EQ(ReadStreamText(stream, 4), "0123");
    stream->Close();
    EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDOpenException");
}

// Four datagrams answer one request, in the order "other port", "other host", an empty one,
// "real". Unicast accepts only the address and port it wrote to, so its first read gives "real".
// Broadcast takes any sender and needs three reads. The empty datagram reaches the reader in
// neither case.
TEST_F(Sock, UnicastReadDropsOtherSendersAndEmptyDatagrams)
{
    // Before its answer the responder has another port of its own host and a second host send to
    // the requester's port, then sends an empty datagram itself.
    CUdpResponder responder("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        SendDatagram("127.0.0.1", "127.0.0.1", request.nPort, "other port");
        SendDatagram("127.0.0.2", "127.0.0.1", request.nPort, "other host");
        // The strangers' datagrams use other sockets, so the pause lets them arrive ahead of the
        // answers. Without it the order expected in the broadcast row would not be certain.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<std::string>{"", "real"};
    });
    const struct
    {
        const char* castType;
        std::vector<std::string> reads;
    } rows[] = {{"unicast", {"real"}}, {"broadcast", {"other port", "other host", "real"}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.castType);
        Const("castType", row.castType);
        CQDModuleInstance* instance = Instance("Udp");
        Param(instance, "toPort", std::to_string(responder.Port()));
        IQDStream* stream = instance->GetSendStream();
        stream->Open(0);
        stream->Write("ask", 3);
        for (const std::string& expected : row.reads)
            EXPECT_EQ(ReadStreamText(stream), expected);
        // After the last read the properties name the responder again, also in the broadcast row,
        // where strangers were read before it.
        EXPECT_EQ(TargetText(*m_pEngine, "Reply.Address"), "127.0.0.1");
        EXPECT_EQ(TargetInt(*m_pEngine, "Reply.Port"), responder.Port());
        m_pEngine->ReleaseInstance(instance);
    }
}

// Between two runs a single UDP socket stays open where the next opening would bind it alike;
// what the device sent after the last read is dropped before the next request goes out.
TEST_F(Sock, RewoundSocketIsReusedWhereItWouldBindAlike)
{
    // Its late second reply to "one" is sent before the responder takes its next datagram.
    CUdpResponder responder("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        // "sync" gets no reply, so it serves as a marker and adds nothing to what the instance
        // could read.
        if (request.strData == "sync")
            return std::vector<std::string>{};
        if (request.strData == "one")
            return std::vector<std::string>{"re:one", "late"};
        return std::vector<std::string>{"re:" + request.strData};
    });
    CQDModuleInstance* instance = Instance("Udp");
    Param(instance, "toPort", std::to_string(responder.Port()));
    IQDStream* stream = instance->GetSendStream();
    // Opens on every call and does not close; between two calls the test uses Rewind, which is
    // what lets the socket live on.
    const auto ask = [&](const std::string& text) {
        stream->Open(0);
        stream->Write(text.data(), static_cast<int>(text.size()));
        return ReadStreamText(stream);
    };
    EXPECT_EQ(ask("one"), "re:one");
    SendDatagram("127.0.0.1", "127.0.0.1", responder.Port(), "sync");
    // The two datagrams are "one" and "sync". Once the responder has taken "sync", it has already
    // sent "late", so the stale reply is on its way before the rewind.
    ASSERT_TRUE(responder.WaitFor(2, 10000));

    ASSERT_TRUE(instance->Rewind());
    // A socket kept with its old contents would give "late" here.
    EXPECT_EQ(ask("two"), "re:two");
    ASSERT_TRUE(instance->Rewind());
    // Bound elsewhere now: a new socket.
    Param(instance, "bindAddress", "127.0.0.2");
    EXPECT_EQ(ask("three"), "re:three");
    ASSERT_TRUE(responder.WaitFor(4, 10000));
    const std::vector<CUdpResponder::SDatagram> received = responder.Received();
    // The responder's list is "one", "sync", "two", "three", so index 2 is compared with index 0.
    // The same source port means the same socket carried both requests; index 3 shows the new bind
    // address.
    EXPECT_EQ(received[2].nPort, received[0].nPort);
    EXPECT_EQ(received[0].strHost, "127.0.0.1");
    EXPECT_EQ(received[3].strHost, "127.0.0.2");
    m_pEngine->ReleaseInstance(instance);

    // Sockets read by receive threads are not kept.
    Const("castType", "broadcast");
    CQDModuleInstance* broadcast = Instance("Udp");
    Param(broadcast, "toPort", std::to_string(responder.Port()));
    broadcast->GetSendStream()->Open(0);
    // False tells the caller that this instance can't be reused.
    EXPECT_FALSE(broadcast->Rewind());
    m_pEngine->ReleaseInstance(broadcast);
}

// Reads on a single unicast socket, with the time-out and retry count given per instance. An empty
// expected name means that Thrown caught nothing, so the read succeeded. The first row only checks
// that the read gives up, not how long that takes.
TEST_F(Sock, DirectReadTimeOuts)
{
    CUdpResponder silent("127.0.0.1", 0, nullptr);
    CUdpResponder answering("127.0.0.1", 0, [](const CUdpResponder::SDatagram&) { return std::vector<std::string>{"late"}; });
    const struct
    {
        const char* name;
        const char* timeout;
        const char* retry;
        bool datagramFirst;
        const char* expected;
    } rows[] = {
        {"no reply within retry periods", "50", "3", false, "EQDTimeoutException"},
        {"time-out 0 takes one poll", "0", "0", false, "EQDTimeoutException"},
        {"time-out 0 takes what has arrived", "0", "1", true, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CUdpResponder& peer = row.datagramFirst ? answering : silent;
        CQDModuleInstance* instance = Instance("Udp");
        Param(instance, "toPort", std::to_string(peer.Port()));
        Param(instance, "timeout", row.timeout);
        Param(instance, "retry", row.retry);
        IQDStream* stream = instance->GetSendStream();
        stream->Open(0);
        // Taken before the write, so the wait below counts this request and not one received
        // earlier.
        const size_t before = peer.Received().size();
        stream->Write("q", 1);
        CSockView* sock = SockOf(instance);
        EXPECT_EQ(sock->m_nCurRetry, std::stoi(row.retry));
        if (row.datagramFirst)
        {
            ASSERT_TRUE(peer.WaitFor(before + 1, 2000));
            // WaitFor only shows that the request arrived. The pause gives the reply time to reach
            // the instance's socket, since a read with time-out 0 won't wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, row.expected);
        m_pEngine->ReleaseInstance(instance);
    }
}

// Stops an instance from another thread while a call is blocked in it, once in a read and once in
// the wait between two sends. The oversized write fails at once on each attempt, so that call
// spends its time in the retry wait.
TEST_F(Sock, StopEndsAReadAndARetryWait)
{
    CUdpResponder silent("127.0.0.1", 0, nullptr);
    const struct
    {
        const char* name;
        bool write;
    } rows[] = {{"read waiting 10 s", false}, {"write waiting between attempts", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDModuleInstance* instance = Instance("Udp");
        Param(instance, "toPort", std::to_string(silent.Port()));
        Param(instance, "timeout", "10000");
        // Five sleeps of 2 s between two send attempts.
        Param(instance, "Error_65_RetryInterval", "2000");
        IQDStream* stream = instance->GetSendStream();
        stream->Open(0);
        // The launch policy is needed: a deferred call would run only when the result was asked
        // for, and never be blocked when Stop comes.
        auto done = std::async(std::launch::async, [&] {
            return Thrown([&] {
                if (row.write)
                    stream->Write(kOversized.data(), static_cast<int>(kOversized.size()));
                else
                    ReadStreamText(stream);
            });
        });
        // Time for the other thread to enter its wait, so that Stop interrupts a call in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        instance->Stop();
        // Liveness, not speed: without the stop the call would wait 10 s.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(done.get().strName, "EQDStopFunctionException");
        EXPECT_FALSE(stream->IsOpen());
        // Stopped for good: a new opening works, every write and read fails.
        SockOf(instance)->Open(0);
        EXPECT_EQ(Thrown([&] { stream->Write("x", 1); }).strName, "EQDStopFunctionException");
        EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDStopFunctionException");
        m_pEngine->ReleaseInstance(instance);
    }
}

// An oversized datagram fails the same way every time, which makes the number of attempts
// countable. The script is asked after a failed send while attempts remain: count 5 gives 4 calls,
// count 1 still gives one. The mapping's retry interval of 1 keeps the waits short.
TEST_F(Sock, WriteRetriesOnSocketErrors)
{
    CUdpResponder silent("127.0.0.1", 0, nullptr);
    const struct
    {
        const char* name;
        const char* retryCount;
        bool scripts;
        int scriptCalls;
    } rows[] = {
        // Four sends and three waits, then single mode gives up with the real error number.
        {"five attempts", "5", true, 4},
        {"one attempt passes the first error on", "1", true, 1},
        {"no script: the first error passes on", "5", false, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The new engine also starts the script's call count afresh; otherwise the 4 calls of the
        // first row would add to the second.
        Restart(row.scripts);
        CQDModuleInstance* instance = Instance("Udp");
        Param(instance, "toPort", std::to_string(silent.Port()));
        Param(instance, "Error_65_RetryCount", row.retryCount);
        IQDStream* stream = instance->GetSendStream();
        stream->Open(0);
        const SThrown thrown = Thrown([&] { stream->Write(kOversized.data(), static_cast<int>(kOversized.size())); });
        EXPECT_EQ(thrown.strName, "EQDCommunicationException");
        // The caller gets the host's own error number, while the script sees the same error as 40,
        // the number used in the definitions.
        EXPECT_EQ(thrown.nCode, EMSGSIZE);
        EXPECT_EQ(TargetInt(*m_pEngine, "WriteCalls"), row.scriptCalls);
        if (row.scriptCalls > 0)
        {
            EXPECT_EQ(TargetInt(*m_pEngine, "WriteCode"), 40);
        }
        m_pEngine->ReleaseInstance(instance);
    }
}

// Two ways an opening can fail. If the script keeps asking for a retry, the attempts run out
// (count 3, so 3 calls) and EQDOpenException comes with code 65, not the 49 the script saw. If the
// script declines, Open returns normally and only IsOpen shows the failure.
TEST_F(Sock, OpeningRetriesAndGivesUp)
{
    // 192.0.2.1 is no local address: binding to it fails with EADDRNOTAVAIL, which the script retries.
    Const("bindAddress", "192.0.2.1");
    Const("Error_65_RetryCount", "3");
    CQDModuleInstance* instance = Instance("Udp");
    IQDStream* stream = instance->GetSendStream();
    const SThrown thrown = Thrown([&] { stream->Open(0); });
    EXPECT_EQ(thrown.strName, "EQDOpenException");
    EXPECT_EQ(thrown.nCode, 65);
    EXPECT_EQ(TargetInt(*m_pEngine, "OpenCalls"), 3);
    EXPECT_EQ(TargetInt(*m_pEngine, "OpenCode"), 49);
    EXPECT_FALSE(stream->IsOpen());

    // A failure the script does not retry: no exception, the instance stays closed.
    SetUp();
    // A free port has no listener, so the connection is refused.
    Const("toPort", std::to_string(FreeLoopbackPort(true)).c_str(), "Tcp");
    CQDModuleInstance* tcp = Instance("Tcp");
    IQDStream* tcpStream = tcp->GetSendStream();
    EXPECT_EQ(Thrown([&] { tcpStream->Open(0); }).strName, "");
    EXPECT_FALSE(tcpStream->IsOpen());
    // The refused connection reaches the script in the definitions' number.
    EXPECT_EQ(TargetInt(*m_pEngine, "OpenCode"), 61);
    // A caller that didn't check IsOpen learns of the failed opening here.
    EXPECT_EQ(Thrown([&] { tcpStream->Write("x", 1); }).strName, "EQDOpenException");
}

// One instance is opened twice, to an echo and then to a peer that hangs up. The port constant is
// changed while the stream is closed, and the second opening picks it up.
TEST_F(Sock, TcpEcho)
{
    CSocatEcho echo(true, FreeLoopbackPort(true));
    Const("toPort", std::to_string(echo.Port()).c_str(), "Tcp");
    CQDModuleInstance* instance = Instance("Tcp");
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    // Needed because a failed opening may throw nothing; the test would otherwise fail later with
    // a less clear message.
    ASSERT_TRUE(stream->IsOpen());
    stream->Write("over tcp", 8);
    EXPECT_EQ(ReadStreamText(stream), "over tcp");
    // No sender properties for a stream.
    EXPECT_EQ(TargetText(*m_pEngine, "Reply.Address"), "");
    stream->Close();

    // A peer that accepts and hangs up: the read reports the closed connection.
    CTcpHangUpPeer peer;
    Const("toPort", std::to_string(peer.Port()).c_str(), "Tcp");
    stream->Open(0);
    ASSERT_TRUE(stream->IsOpen());
    peer.HangUp();
    // The end of the connection is reported as EQDOpenException, so a caller can tell it from a
    // time-out.
    EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDOpenException");
}

// The "ipx" keyword is accepted and the opening raises nothing, but no data can pass. The write
// fails with code 0, as there is no system error to report, and the read throws EQDOpenException.
// On an unopened UDP stream the write throws EQDOpenException too.
TEST_F(Sock, IpxHasNoSocket)
{
    CQDModuleInstance* instance = Instance("Ipx");
    IQDStream* stream = instance->GetSendStream();
    stream->Open(0);
    const SThrown write = Thrown([&] { stream->Write("x", 1); });
    EXPECT_EQ(write.strName, "EQDCommunicationException");
    EXPECT_EQ(write.nCode, 0);
    EXPECT_EQ(Thrown([&] { ReadStreamText(stream); }).strName, "EQDOpenException");
}
