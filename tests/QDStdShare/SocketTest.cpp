// QDStdShare - base library tests
// CQDSocket on loopback: UDP and TCP exchanges, poll time-outs, connect time-out, errors and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include "QDDatagramBatch.h"
#include "QDSocket.h"
#include "QDSocketWakeup.h"
#include "support/FamilyExceptionCapture.h"

namespace
{

constexpr const char* kLoopback = "127.0.0.1";

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set. The cast cuts off fractions, so
// 299.9 ms counts as 299; the lower bounds in the tests leave room for that.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A UDP port on loopback that nobody holds at the moment of the call.
int FreeUdpPort()
{
    // Port 0 lets the system choose. The probe closes when the function returns, which frees the
    // port for the caller to bind.
    Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress(kLoopback, 0), false);
    return probe.address().port();
}

// The socket calls take a pointer to the address, so callers store the result in a variable first.
CQDSocketAddress Loopback(int port, int protocol = QD_SOCKADDR_PROTOCOL_UDP)
{
    CQDSocketAddress address;
    address.Set(protocol, kLoopback, port);
    return address;
}

// A datagram socket bound to a fresh loopback port; the port goes to *port.
void CreateUdp(CQDSocket& socket, int* port)
{
    *port = FreeUdpPort();
    const CQDSocketAddress local = Loopback(*port);
    // A datagram socket needs only the local address, so the remote one is null. The last two
    // arguments are buffer sizes in bytes, the receive buffer first.
    socket.Create(QD_SOCKET_TYPE_DATAGRAM, &local, nullptr, 262144, 262144);
    // A failed ASSERT returns from this helper only; the calling test or SetUp goes on.
    ASSERT_TRUE(socket.IsOpen());
}

// The address field of the exception holds a host in some cases and a reason such as "Timeout" in
// others. For another exception type, or an empty holder, the cast gives null and the marker text
// makes the comparison fail legibly.
std::string CommunicationText(const TQDExceptionHolder& ex)
{
    auto* comm = dynamic_cast<EQDCommunicationException*>(ex.get());
    return comm != nullptr ? comm->GetAddress().GetBuffer() : "<not a communication exception>";
}

// Two datagram sockets on loopback ports of their own, a sending to b.
class SocketPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateUdp(a, &portA);
        CreateUdp(b, &portB);
    }
    // Runs after a failed assertion too. A test may already have called Close on one of the
    // sockets, so ReleaseSocket has to cope with a closed one.
    void TearDown() override
    {
        a.ReleaseSocket();
        b.ReleaseSocket();
    }

    CQDSocket a;
    CQDSocket b;
    int portA = 0;
    int portB = 0;
};

// A TCP listener on loopback, run by the test itself.
class SocketStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The system picks the port, which is read back below. The backlog of 1 keeps the queue
        // short, so that ConnectTimesOut can fill it with few connections.
        m_server = std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress(kLoopback, 0), 1);
        m_nPort = m_server->address().port();
    }
    void TearDown() override { m_server->close(); }

    // Connects a CQDSocket and accepts it on the server side.
    Poco::Net::StreamSocket ConnectAndAccept(CQDSocket& client)
    {
        const CQDSocketAddress remote = Loopback(m_nPort, QD_SOCKADDR_PROTOCOL_TCP);
        // Create connects at once. The system completes the handshake while the connection waits
        // in the listener's backlog, so connecting first and accepting afterwards works on a
        // single thread.
        client.Create(QD_SOCKET_TYPE_STREAM, nullptr, &remote, 0, 0);
        return m_server->acceptConnection();
    }

    std::unique_ptr<Poco::Net::ServerSocket> m_server;
    int m_nPort = 0;
};

} // namespace

TEST(SocketTest, CreateWithoutTheNeededAddressMakesNothing)
{
    // The port is never bound, since none of the three Create calls below opens a socket.
    const CQDSocketAddress local = Loopback(4000);

    CQDSocket noLocal;
    noLocal.Create(QD_SOCKET_TYPE_DATAGRAM, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(noLocal.IsOpen());
    EXPECT_STREQ(noLocal.GetAddress().GetHost().GetBuffer(), "0.0.0.0");

    CQDSocket noRemote;
    noRemote.Create(QD_SOCKET_TYPE_STREAM, &local, nullptr, 0, 0);
    EXPECT_FALSE(noRemote.IsOpen());
    // The local address is stored even though no socket was made. In the case above none was
    // given, so the default stayed.
    EXPECT_EQ(noRemote.GetAddress().GetPort(), 4000);

    CQDSocket otherType;
    // A type that is neither datagram nor stream is ignored without an exception, even with both
    // addresses given.
    otherType.Create(2, &local, &local, 0, 0);
    EXPECT_FALSE(otherType.IsOpen());
    EXPECT_FALSE(otherType.IsStream());
    EXPECT_EQ(otherType.GetAddress().GetPort(), 4000);
}

TEST(SocketTest, EmptySocket)
{
    CQDSocket socket;
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(socket.IsStream());
    const auto start = Clock::now();
    // Without a socket there is nothing to wait for, so the call has to return well before its
    // 1500 ms are over.
    EXPECT_FALSE(socket.Poll(1500));
    EXPECT_LT(MillisecondsSince(start), 100);
    char buffer[4];
    CQDSocketAddress from;
    // On a socket that was never created, the transfers and options do nothing and the transfers
    // report 0 bytes. Only Bind and Connect throw below. A socket that was opened and then closed
    // behaves differently, see ClosedDatagramSocket.
    EXPECT_EQ(socket.Send("abc", 3), 0);
    EXPECT_EQ(socket.Receive(buffer, 4), 0);
    EXPECT_EQ(socket.ReceiveFrom(buffer, 4, &from), 0);
    const CQDSocketAddress to = Loopback(9);
    socket.SendTo("abc", 3, &to);
    EXPECT_FALSE(socket.Accept().IsOpen());
    socket.Listen();
    socket.SetTTL(4, "x");
    socket.SetBroadcast(4, true);
    socket.SetMulticastTTL(4, "127.0.0.1");
    EXPECT_EQ(CatchPathError([&] { socket.Bind(&to); }).strName, "EQDOpenException");
    EXPECT_EQ(CatchPathError([&] { socket.Connect(&to); }).strName, "EQDOpenException");
    EXPECT_TRUE(CQDSocket::IsBoundOnCreate());
}

TEST(SocketTest, SendToWithoutDestinationFails)
{
    CQDSocket empty;
    // The missing destination is noticed before the missing socket: with a valid address the same
    // call on an empty socket does nothing, as EmptySocket shows.
    TQDExceptionHolder ex = CatchFamily([&] { empty.SendTo("x", 1, nullptr); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");

    CQDSocket open;
    int port = 0;
    CreateUdp(open, &port);
    EXPECT_EQ(ThrownName([&] { open.SendTo("x", 1, nullptr); }), "EQDCommunicationException");
    open.ReleaseSocket();
}

TEST_F(SocketPairTest, DatagramExchange)
{
    EXPECT_FALSE(a.IsStream());
    EXPECT_EQ(a.GetAddress().GetPort(), portA);
    a.SetTTL(64, "unicast");
    a.SetBroadcast(64, true);
    a.SetMulticastTTL(1, kLoopback);

    const CQDSocketAddress toB = Loopback(portB);
    // The explicit length keeps the leading zero byte, at which a plain C string would end: two
    // control bytes, five letters and 0xFF make 8.
    const std::string payload("\x00\x01probe\xFF", 8);
    a.SendTo(payload.data(), static_cast<int>(payload.size()), &toB);

    // Waiting with a limit comes before each receive, so a lost datagram fails the test and does
    // not block it for good.
    ASSERT_TRUE(b.Poll(2000));
    char buffer[64];
    CQDSocketAddress from;
    const int n = b.ReceiveFrom(buffer, sizeof(buffer), &from);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), payload);
    EXPECT_STREQ(from.GetHost().GetBuffer(), kLoopback);
    EXPECT_EQ(from.GetPort(), portA);

    // The sender's address is usable for the reply.
    b.SendTo("reply", 5, &from);
    ASSERT_TRUE(a.Poll(2000));
    CQDSocketAddress replyFrom;
    EXPECT_EQ(a.ReceiveFrom(buffer, sizeof(buffer), &replyFrom), 5);
    EXPECT_EQ(replyFrom.GetPort(), portB);

    // An empty datagram is a datagram like any other: 0 bytes, and its sender.
    a.SendTo("", 0, &toB);
    ASSERT_TRUE(b.Poll(2000));
    CQDSocketAddress emptyFrom;
    // An empty socket also returns 0 from ReceiveFrom, so the filled-in sender is what shows that
    // a datagram really came.
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof(buffer), &emptyFrom), 0);
    EXPECT_STREQ(emptyFrom.GetHost().GetBuffer(), kLoopback);
    EXPECT_EQ(emptyFrom.GetPort(), portA);

}

// One batch takes every datagram waiting, up to its slots, each whole with its sender, in the order
// they came; none waiting is an empty batch at once; an empty datagram is a datagram like any other.
TEST_F(SocketPairTest, BatchReceive)
{
    // Four slots of 600 bytes each. The first call finds nothing waiting and must return without
    // blocking.
    CQDDatagramBatch batch(4, 600);
    EXPECT_EQ(b.ReceiveBatch(batch), 0);
    EXPECT_EQ(batch.GetCount(), 0);

    const CQDSocketAddress toB = Loopback(portB);
    // Five datagrams do not fit four slots, so at least two batches are needed. The second fills
    // its slot exactly and must not count as truncated; the empty third must not end the batch
    // early.
    const std::vector<std::string> sent = {"first", std::string(600, 'x'), "", "fourth", "fifth"};
    for (const std::string& datagram : sent)
        a.SendTo(datagram.data(), static_cast<int>(datagram.size()), &toB);
    std::vector<std::string> received;
    while (received.size() < sent.size())
    {
        ASSERT_TRUE(b.Poll(2000));
        const int count = b.ReceiveBatch(batch);
        // A count of 0 after a successful Poll would make this loop run forever, so it ends the
        // test.
        ASSERT_GT(count, 0);
        ASSERT_LE(count, 4);
        for (int i = 0; i < count; ++i)
        {
            // The contents are copied out because the next ReceiveBatch uses the same batch again.
            // The explicit length keeps the empty datagram as an entry of its own.
            received.emplace_back(reinterpret_cast<const char*>(batch.GetData(i)), static_cast<size_t>(batch.GetLength(i)));
            EXPECT_FALSE(batch.IsTruncated(i));
            CQDSocketAddress from;
            // The batch hands out the sender as a raw record with its length; SetSockAddr turns it
            // into host and port.
            from.SetSockAddr(batch.GetSender(i), batch.GetSenderLength(i));
            EXPECT_STREQ(from.GetHost().GetBuffer(), kLoopback);
            EXPECT_EQ(from.GetPort(), portA);
        }
    }
    EXPECT_EQ(received, sent);

    // A datagram longer than a slot comes cut to the slot, and says so.
    a.SendTo(std::string(601, 'y').data(), 601, &toB);
    ASSERT_TRUE(b.Poll(2000));
    ASSERT_EQ(b.ReceiveBatch(batch), 1);
    // The length is that of the stored part, 600 and not 601, so only the truncation flag tells
    // that a byte is missing.
    EXPECT_EQ(batch.GetLength(0), 600);
    EXPECT_TRUE(batch.IsTruncated(0));

    b.Close();
    // A socket that has been closed throws, while one that was never created reports an empty
    // batch.
    EXPECT_EQ(ThrownName([&] { b.ReceiveBatch(batch); }), "EQDCommunicationException");
    CQDSocket empty;
    EXPECT_EQ(empty.ReceiveBatch(batch), 0);
}

TEST_F(SocketPairTest, WaitForDataEndsOnDataOrWakeup)
{
    CQDSocketWakeup wakeup;
    // A limit of 0 only looks at the current state, and the wakeup object may be left out.
    EXPECT_EQ(b.WaitForData(0, &wakeup), QD_SOCKET_WAIT_TIMEOUT);
    EXPECT_EQ(b.WaitForData(0, nullptr), QD_SOCKET_WAIT_TIMEOUT);

    // Set before the wait: a wait without limit ends at once, until it is cleared.
    wakeup.Signal();
    EXPECT_EQ(b.WaitForData(-1, &wakeup), QD_SOCKET_WAIT_WOKEN);
    // The wait does not use up the signal: a second wait ends the same way until Clear is called.
    // If it were used up, this call without limit would hang.
    EXPECT_EQ(b.WaitForData(-1, &wakeup), QD_SOCKET_WAIT_WOKEN);
    wakeup.Clear();
    EXPECT_EQ(b.WaitForData(0, &wakeup), QD_SOCKET_WAIT_TIMEOUT);

    const CQDSocketAddress toB = Loopback(portB);
    a.SendTo("x", 1, &toB);
    // The wakeup is cleared, so only the datagram can end this wait.
    EXPECT_EQ(b.WaitForData(-1, &wakeup), QD_SOCKET_WAIT_READABLE);

    CQDSocket empty;
    // An empty socket returns at once even with no limit, since no data could ever end the wait.
    EXPECT_EQ(empty.WaitForData(-1, &wakeup), QD_SOCKET_WAIT_TIMEOUT);
    b.Close();
    EXPECT_EQ(ThrownName([&] { b.WaitForData(0, nullptr); }), "EQDCommunicationException");
}

// What the system grants is at least what was asked up to its limit (Linux reports twice the size).
TEST(SocketTest, ReceiveBufferUpToTheSystemLimit)
{
    const int limit = CQDSocket::GetReceiveBufferLimit();
    ASSERT_GT(limit, 0) << "the system reports no receive buffer limit";
    // The sizes are a usual request, the limit itself and one byte more. In the last case the
    // request cannot be met in full, so the lower bound below is the limit and not the size asked
    // for.
    for (const int asked : {262144, limit, limit + 1})
    {
        CQDSocket socket;
        const CQDSocketAddress local = Loopback(0);
        socket.Create(QD_SOCKET_TYPE_DATAGRAM, &local, nullptr, asked, 262144);
        EXPECT_GE(socket.GetReceiveBufferSize(), std::min(asked, limit)) << asked;
        // The upper bound allows for the doubled size that Linux reports; a request above the
        // limit must not get past twice the limit either.
        EXPECT_LE(socket.GetReceiveBufferSize(), 2 * limit) << asked;
        socket.ReleaseSocket();
    }
    EXPECT_EQ(CQDSocket().GetReceiveBufferSize(), 0);
}

TEST(SocketTest, PollTimesOut)
{
    CQDSocket socket;
    int port = 0;
    CreateUdp(socket, &port);
    // Each row gives the time-out and the bounds of the measured time, all in milliseconds. The
    // lower bounds sit a little below the time-out, the upper ones leave room for a busy machine.
    // The 1100 ms row crosses a full second: if only the part beyond the second were waited for,
    // the call would be back after 100 ms and fail the bound of 1000.
    struct Row
    {
        int timeout;
        long long atLeast;
        long long atMost;
    } rows[] = {{0, 0, 200}, {300, 250, 1500}, {1100, 1000, 2500}};
    for (const Row& row : rows)
    {
        const auto start = Clock::now();
        EXPECT_FALSE(socket.Poll(row.timeout)) << row.timeout;
        const long long elapsed = MillisecondsSince(start);
        EXPECT_GE(elapsed, row.atLeast) << row.timeout;
        EXPECT_LE(elapsed, row.atMost) << row.timeout;
    }
    socket.ReleaseSocket();
}

TEST(SocketTest, BindingAnAddressInUseFails)
{
    CQDSocket first;
    int port = 0;
    CreateUdp(first, &port);

    CQDSocket second;
    const CQDSocketAddress same = Loopback(port);
    // The first socket still holds the port, so binding it again must fail.
    TQDExceptionHolder ex = CatchFamily([&] { second.Create(QD_SOCKET_TYPE_DATAGRAM, &same, nullptr, 0, 0); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    EXPECT_FALSE(second.IsOpen());
    // After a failed bind the object is as good as new and reports the default address. This
    // differs from a Create that lacks an address it needs, where the local address is kept.
    EXPECT_STREQ(second.GetAddress().GetHost().GetBuffer(), "0.0.0.0");
    EXPECT_EQ(second.GetAddress().GetPort(), 0);
    first.ReleaseSocket();
}

TEST(SocketTest, DatagramSocketIsIPv4Only)
{
    const char* hosts[] = {"::", "::1"};
    for (const char* host : hosts)
    {
        CQDSocketAddress local;
        local.Set(QD_SOCKADDR_PROTOCOL_UDP, host, 0);
        CQDSocket socket;
        EXPECT_EQ(ThrownName([&] { socket.Create(QD_SOCKET_TYPE_DATAGRAM, &local, nullptr, 0, 0); }),
                  "EQDCommunicationException")
            << host;
        // Also when the address was resolved to its IPv6 record first.
        local.Resolve(nullptr);
        // The same socket object is tried again after the first failure. Create on an open socket
        // returns quietly, so a second exception also shows that the first attempt left nothing
        // open.
        EXPECT_EQ(ThrownName([&] { socket.Create(QD_SOCKET_TYPE_DATAGRAM, &local, nullptr, 0, 0); }),
                  "EQDCommunicationException")
            << host;
        EXPECT_FALSE(socket.IsOpen()) << host;
    }
}

TEST(SocketTest, SecondCreateChangesNothing)
{
    CQDSocket socket;
    int port = 0;
    CreateUdp(socket, &port);
    // The other port is free, so binding it would succeed; only the open socket keeps Create from
    // acting.
    const CQDSocketAddress other = Loopback(FreeUdpPort());
    socket.Create(QD_SOCKET_TYPE_DATAGRAM, &other, nullptr, 0, 0);
    EXPECT_EQ(socket.GetAddress().GetPort(), port);
    EXPECT_TRUE(socket.IsOpen());

    // Still bound to the first port.
    CQDSocket sender;
    int senderPort = 0;
    CreateUdp(sender, &senderPort);
    const CQDSocketAddress to = Loopback(port);
    // GetAddress reports only what the object remembers. A datagram that arrives proves which port
    // is really bound.
    sender.SendTo("x", 1, &to);
    EXPECT_TRUE(socket.Poll(2000));
    socket.ReleaseSocket();
    sender.ReleaseSocket();
}

TEST(SocketTest, SendToUnresolvableHostFails)
{
    CQDSocket socket;
    int port = 0;
    CreateUdp(socket, &port);
    CQDSocketAddress nowhere;
    nowhere.Set(QD_SOCKADDR_PROTOCOL_UDP, "no-such-host.invalid", 3289);
    // The call must end in an exception naming the host, not in a datagram sent to some other
    // address.
    TQDExceptionHolder ex = CatchFamily([&] { socket.SendTo("secret", 6, &nowhere); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    EXPECT_EQ(CommunicationText(ex), "no-such-host.invalid");
    socket.ReleaseSocket();
}

TEST(SocketTest, ClosedDatagramSocket)
{
    CQDSocket socket;
    int port = 0;
    CreateUdp(socket, &port);
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    char buffer[8];
    CQDSocketAddress from;
    // After Close the transfers throw, whereas on a socket that was never created they return 0 or
    // do nothing. Bind throws EQDOpenException in both states.
    EXPECT_EQ(ThrownName([&] { socket.ReceiveFrom(buffer, sizeof(buffer), &from); }), "EQDCommunicationException");
    const CQDSocketAddress to = Loopback(port);
    EXPECT_EQ(ThrownName([&] { socket.SendTo("x", 1, &to); }), "EQDCommunicationException");
    EXPECT_EQ(CatchPathError([&] { socket.Bind(&to); }).strName, "EQDOpenException");
    socket.ReleaseSocket();
    EXPECT_FALSE(socket.IsOpen());
}

TEST(SocketTest, InvalidOptionArguments)
{
    CQDSocket socket;
    int port = 0;
    CreateUdp(socket, &port);
    TQDExceptionHolder ex = CatchFamily([&] { socket.SetMulticastTTL(2, "not an address"); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    // rfind with position 0 looks only at the start of the text, so whatever follows the host is
    // left open.
    EXPECT_EQ(CommunicationText(ex).rfind("not an address", 0), 0u) << CommunicationText(ex);
    // A negative value is no valid time to live, so setting it has to fail.
    EXPECT_EQ(ThrownName([&] { socket.SetTTL(-5, "ttl"); }), "EQDCommunicationException");
    // Listening and accepting need a stream socket; on an open datagram socket they throw, while
    // an empty socket ignores them.
    EXPECT_EQ(ThrownName([&] { socket.Listen(); }), "EQDUnexpectedException");
    EXPECT_EQ(ThrownName([&] { socket.Accept(); }), "EQDUnexpectedException");
    socket.ReleaseSocket();
}

// A copy shares the library socket: it receives what the owner's socket gets, and dropping the
// copy leaves the owner's socket open; releasing the owner closes it for the copy too.
TEST(SocketTest, CopiesShareTheSocket)
{
    CQDSocket owner;
    int port = 0;
    CreateUdp(owner, &port);
    CQDSocket sender;
    int senderPort = 0;
    CreateUdp(sender, &senderPort);
    const CQDSocketAddress to = Loopback(port);

    {
        // The copy is destroyed at the end of this block, before the owner is checked. It also
        // takes "one" out of the shared queue, so the owner's Poll further down can only be
        // answered by "two".
        CQDSocket copy(owner);
        EXPECT_TRUE(copy.IsOpen());
        EXPECT_EQ(copy.GetAddress().GetPort(), port);
        sender.SendTo("one", 3, &to);
        ASSERT_TRUE(copy.Poll(2000));
        char buffer[8];
        CQDSocketAddress from;
        EXPECT_EQ(copy.ReceiveFrom(buffer, sizeof(buffer), &from), 3);
    }
    EXPECT_TRUE(owner.IsOpen());
    sender.SendTo("two", 3, &to);
    ASSERT_TRUE(owner.Poll(2000));

    CQDSocket assigned;
    assigned = owner;
    assigned = owner; // the same socket again changes nothing
    EXPECT_TRUE(assigned.IsOpen());
    owner.ReleaseSocket();
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_FALSE(assigned.IsOpen());
    // The copy still has its own reference to give up, although the socket is already closed.
    assigned.ReleaseSocket();
    sender.ReleaseSocket();
}

TEST_F(SocketStreamTest, StreamExchange)
{
    CQDSocket client;
    Poco::Net::StreamSocket peer = ConnectAndAccept(client);
    ASSERT_TRUE(client.IsOpen());
    EXPECT_TRUE(client.IsStream());
    // Null addresses are ignored on a connected socket; the exchange below shows that the
    // connection is still usable.
    client.Bind(nullptr);
    client.Connect(nullptr);

    EXPECT_EQ(client.Send("request", 7), 7);
    char buffer[32];
    // A stream has no message borders; the check counts on these few bytes arriving in one piece
    // on loopback.
    const int got = peer.receiveBytes(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "request");

    // Nothing has been sent to the client yet, so this must run out before the peer answers.
    EXPECT_FALSE(client.Poll(200));
    peer.sendBytes("answer", 6);
    ASSERT_TRUE(client.Poll(2000));
    EXPECT_EQ(client.Receive(buffer, sizeof(buffer)), 6);
    EXPECT_EQ(std::string(buffer, 6), "answer");

    // The peer closes: the next receive reports it; the socket stays open until Close.
    peer.close();
    // A closed connection counts as readable, so Poll reports true. The receive then finds the end
    // of the stream and throws instead of returning 0.
    ASSERT_TRUE(client.Poll(2000));
    const SPathError closed = CatchPathError([&] { client.Receive(buffer, sizeof(buffer)); });
    EXPECT_EQ(closed.strName, "EQDOpenException");
    // Only the start of the path is compared, since the port differs from run to run.
    EXPECT_EQ(closed.strPath.rfind("127.0.0.1:", 0), 0u) << closed.strPath;
    EXPECT_TRUE(client.IsOpen());
    client.Close();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(ThrownName([&] { client.Send("x", 1); }), "EQDCommunicationException");
    client.ReleaseSocket();
}

TEST_F(SocketStreamTest, ConnectRefused)
{
    const int port = m_nPort;
    // With the listener gone, the system refuses a connection to its port at once, so this fails
    // without waiting for the connect time-out.
    m_server->close();
    CQDSocket client;
    const CQDSocketAddress remote = Loopback(port, QD_SOCKADDR_PROTOCOL_TCP);
    TQDExceptionHolder ex = CatchFamily([&] { client.Create(QD_SOCKET_TYPE_STREAM, nullptr, &remote, 0, 0); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    EXPECT_EQ(CommunicationText(ex), "Connection refused");
    EXPECT_FALSE(client.IsOpen());
}

// A listener whose backlog is full never answers: the connect gives up after its time-out.
TEST_F(SocketStreamTest, ConnectTimesOut)
{
    // Keeps the successful connections open while the client makes its attempt.
    std::vector<Poco::Net::StreamSocket> waiting;
    bool full = false;
    // Nothing is accepted, so each connection stays in the queue until one attempt runs into its
    // time-out, which means the queue is full. The limit of 64 ends the loop on a system that
    // never gets there.
    for (int i = 0; i < 64 && !full; ++i)
    {
        Poco::Net::StreamSocket s(Poco::Net::SocketAddress::IPv4);
        try
        {
            // Timespan takes seconds and microseconds, so this is 200 ms.
            s.connect(m_server->address(), Poco::Timespan(0, 200000));
            waiting.push_back(s);
        }
        catch (const Poco::TimeoutException&)
        {
            full = true;
        }
    }
    ASSERT_TRUE(full) << "the listener's backlog never filled";

    CQDSocket client;
    EXPECT_EQ(client.GetConnectTimeout(), CQDSocket::kDefaultConnectTimeoutMs);
    // The time-out has to be set before Create, because Create itself connects.
    client.SetConnectTimeout(300);
    const CQDSocketAddress remote = Loopback(m_nPort, QD_SOCKADDR_PROTOCOL_TCP);
    const auto start = Clock::now();
    TQDExceptionHolder ex = CatchFamily([&] { client.Create(QD_SOCKET_TYPE_STREAM, nullptr, &remote, 0, 0); });
    const long long elapsed = MillisecondsSince(start);
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDCommunicationException");
    EXPECT_EQ(CommunicationText(ex), "Timeout");
    // The lower bound shows that the connect really waited and was not refused at once, the upper
    // one that the wait ended near the 300 ms set above.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 2000);
    EXPECT_FALSE(client.IsOpen());
}

TEST_F(SocketStreamTest, LibraryReceiveTimeoutBecomesTimeoutException)
{
    auto* stream = new Poco::Net::StreamSocket(Poco::Net::SocketAddress::IPv4);
    stream->connect(m_server->address());
    Poco::Net::StreamSocket peer = m_server->acceptConnection();
    // The limit of 200 ms is set on the library socket, not through CQDSocket. The peer stays open
    // and silent, so the receive can end only by time-out and not by the end of the stream.
    stream->setReceiveTimeout(Poco::Timespan(0, 200000));
    CQDSocket client;
    client.SetSocket(stream);
    // The kind of socket has to be known from the attached object, as Create was never called.
    EXPECT_TRUE(client.IsStream());
    char buffer[8];
    EXPECT_EQ(ThrownName([&] { client.Receive(buffer, sizeof(buffer)); }), "EQDTimeoutException");
    client.SetSocket(nullptr);
    EXPECT_FALSE(client.IsOpen());
}

TEST(SocketTest, StreamOverIPv6Loopback)
{
    std::unique_ptr<Poco::Net::ServerSocket> server;
    try
    {
        // The pointer is declared outside the try block so that the server outlives it. Where the
        // IPv6 loopback address is missing, the constructor throws and the test is skipped.
        server = std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress("::1", 0), 1);
    }
    catch (const Poco::Exception&)
    {
        GTEST_SKIP() << "no IPv6 loopback";
    }
    CQDSocketAddress remote;
    remote.Set(QD_SOCKADDR_PROTOCOL_TCP, "::1", server->address().port());
    CQDSocket client;
    // Stream sockets take IPv6 addresses, while DatagramSocketIsIPv4Only shows that datagram
    // sockets refuse them.
    client.Create(QD_SOCKET_TYPE_STREAM, nullptr, &remote, 0, 0);
    Poco::Net::StreamSocket peer = server->acceptConnection();
    ASSERT_TRUE(client.IsOpen());
    // IPv6 has a hop limit in place of the IPv4 time to live; setting it must succeed on this
    // socket as well.
    client.SetTTL(32, "hops");
    EXPECT_EQ(client.Send("v6", 2), 2);
    char buffer[4];
    EXPECT_EQ(peer.receiveBytes(buffer, sizeof(buffer)), 2);
    client.ReleaseSocket();
    server->close();
}
