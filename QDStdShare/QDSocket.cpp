// QDStdShare - base library
// QDSocket: CQDSocket, one datagram or stream socket of the network library behind a small fixed interface.
#include "QDSocket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include <Poco/Exception.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/Net.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/SocketImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include "QDDatagramBatch.h"
#include "QDException.h"
#include "QDSocketWakeup.h"

namespace
{

// Wraps one Poco datagram or stream socket and reports its failures as EQD exceptions. Create
// makes the socket, binds or connects it and passes it to HoldSocket, which together with
// ReleaseSocket governs m_spSocket and the ownership flag m_bOwnSocket. Copies get their own
// handle on the same descriptor without owning it, so Close on one closes it for all. Most library
// calls run through Translated, which turns Poco exceptions into EQDCommunicationException. Sends
// and receives on an object without a socket return quietly, while CheckNotClosed makes them fail
// on a socket that was closed.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSocket";
// The name of the library's time-out exception.
constexpr const char* kTimeoutName = "Timeout";
constexpr const char* kNoServerSocketText = "Need ServerSocket, but it's not be maked";
constexpr int kMicrosecondsPerMillisecond = 1000;
constexpr int kMillisecondsPerSecond = 1000;

// The system error code of a caught library exception.
int ErrorCode(const Poco::Exception& e)
{
    // errno counts only when the exception carries no code: code 111 gives 111, code 0 with errno
    // 104 gives 104.
    const int saved = errno;
    return e.code() != 0 ? e.code() : saved;
}

// EQDCommunicationException for a caught library exception: text is prefix followed by its name.
[[noreturn]] void ThrowCommunication(int line, const Poco::Exception& e, const CQDString& prefix)
{
    const int code = ErrorCode(e);
    CQDString text(prefix);
    text += e.name();
    // Thrown as a pointer, so a handler must name a pointer type; a catch by reference does not
    // match it.
    throw new EQDCommunicationException(kModule, kFile, line, code, text.GetBuffer());
}

// Runs one call into the network library: its exceptions become EQDCommunicationException, the
// text being prefix() (computed only then) followed by the exception's name.
template <typename TPrefix, typename TCall>
auto Translated(int line, TPrefix prefix, TCall call) -> decltype(call())
{
    try
    {
        return call();
    }
    catch (const Poco::Exception& e)
    {
        ThrowCommunication(line, e, prefix());
    }
}

const auto kNoPrefix = [] { return CQDString(); };

// A new handle of the same kind on the same library socket.
Poco::Net::Socket* NewHandle(const Poco::Net::Socket& socket)
{
    // The copy keeps the dynamic type because IsStream tests it: a datagram socket copied as a
    // plain Socket would count as a stream. Copying a Poco socket shares its descriptor instead of
    // duplicating it.
    if (const auto* datagram = dynamic_cast<const Poco::Net::DatagramSocket*>(&socket))
        return new Poco::Net::DatagramSocket(*datagram);
    if (const auto* stream = dynamic_cast<const Poco::Net::StreamSocket*>(&socket))
        return new Poco::Net::StreamSocket(*stream);
    return new Poco::Net::Socket(socket);
}

// The library would quietly make a new, unbound socket for a send on a closed datagram socket:
// a closed socket is refused here, as the library refuses it for the other operations.
// The prefix (an address text, which may take a system call) is made only for the failure.
template <class TPrefix>
void CheckNotClosed(const Poco::Net::Socket& socket, int line, TPrefix prefix)
{
    // The InvalidSocketException is never thrown itself; it lends its name to the text of the
    // EQDCommunicationException.
    if (socket.impl()->sockfd() == POCO_INVALID_SOCKET)
        ThrowCommunication(line, Poco::Net::InvalidSocketException(), prefix());
}

CQDString TextOrEmpty(const char* text) { return CQDString(text != nullptr ? text : ""); }

} // namespace

CQDSocket::CQDSocket() : m_bOwnSocket(false), m_nConnectTimeout(kDefaultConnectTimeoutMs) {}

CQDSocket::CQDSocket(const CQDSocket& other) : CQDSocket() { *this = other; }

CQDSocket& CQDSocket::operator=(const CQDSocket& other)
{
    if (this == &other)
        return *this;
    m_address = other.m_address;
    m_nConnectTimeout = other.m_nConnectTimeout;
    // The new handle never owns the socket. It is made before HoldSocket drops the old one, which
    // is closed if this object owned it.
    if (!other.m_spSocket)
        HoldSocket(nullptr, false);
    else if (other.m_spSocket != m_spSocket)
        HoldSocket(NewHandle(*other.m_spSocket), false);
    return *this;
}

// ReleaseSocket is not called here: Poco closes the descriptor when the last handle on it goes, so
// a copy stays usable after its owner is destroyed.
CQDSocket::~CQDSocket() = default;

void CQDSocket::HoldSocket(Poco::Net::Socket* socket, bool owner)
{
    // Must come first: ReleaseSocket reads the old m_bOwnSocket to decide whether the previous
    // socket is closed explicitly.
    ReleaseSocket();
    m_spSocket.reset(socket);
    m_bOwnSocket = socket != nullptr && owner;
}

void CQDSocket::Create(int type, const CQDSocketAddress* local, const CQDSocketAddress* remote, int receiveBufferSize,
                       int sendBufferSize)
{
    // Close keeps m_spSocket, so even a closed socket turns Create into a no-op until
    // SetSocket(nullptr) drops it.
    if (m_spSocket)
        return;
    if (type == QD_SOCKET_TYPE_DATAGRAM && local == nullptr)
        return;

    if (type == QD_SOCKET_TYPE_DATAGRAM)
    {
        CQDSocketAddress bindAddress(*local);
        const Poco::Net::SocketAddress address = bindAddress.ToSocketAddress();
        Translated(__LINE__, kNoPrefix, [&] {
            // An IPv4 socket: an address of another family fails to bind.
            auto socket = std::make_unique<Poco::Net::DatagramSocket>(Poco::Net::SocketAddress::IPv4);
            // false means no address reuse: a port already in use makes Create throw.
            socket->bind(address, false);
            if (receiveBufferSize > 0)
                socket->setReceiveBufferSize(receiveBufferSize);
            if (sendBufferSize > 0)
                socket->setSendBufferSize(sendBufferSize);
            // The object takes the socket only after each step has succeeded. If one throws, the
            // unique_ptr destroys the socket, m_spSocket stays empty and Create can be tried
            // again.
            HoldSocket(socket.release(), true);
        });
    }
    else if (type == QD_SOCKET_TYPE_STREAM && remote != nullptr)
    {
        CQDSocketAddress peer(*remote);
        const Poco::Net::SocketAddress address = peer.ToSocketAddress();
        Translated(__LINE__, kNoPrefix, [&] {
            auto socket = std::make_unique<Poco::Net::StreamSocket>(address.family());
            // Zero or a negative value connects without a limit of its own. The cast widens before
            // multiplying: 3000000 ms become 3000000000 microseconds, which would overflow a
            // 32-bit int.
            if (m_nConnectTimeout > 0)
                socket->connect(address, Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(m_nConnectTimeout) *
                                                        kMicrosecondsPerMillisecond));
            else
                socket->connect(address);
            HoldSocket(socket.release(), true);
        });
    }

    // For a stream the local address is only remembered; it takes no part in the connect.
    if (local != nullptr)
        m_address = *local;
}

bool CQDSocket::IsOpen() const
{
    return m_spSocket && m_spSocket->impl()->sockfd() != POCO_INVALID_SOCKET;
}

bool CQDSocket::IsStream() const
{
    // Decided by exclusion, so a plain Poco Socket handed to SetSocket counts as a stream too.
    return m_spSocket && dynamic_cast<const Poco::Net::DatagramSocket*>(m_spSocket.get()) == nullptr;
}

void CQDSocket::Close()
{
    // Closes the shared descriptor whether or not this object owns it. The handle stays, so later
    // sends and receives throw instead of returning 0.
    if (m_spSocket)
        m_spSocket->close();
    m_address.ReleaseResolved();
}

void CQDSocket::Bind(const CQDSocketAddress* address)
{
    // The address is not used: Create has already bound a datagram socket, so only openness is
    // checked.
    if (!IsOpen())
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, nullptr, 0);
}

CQDSocketAddress CQDSocket::GetAddress() const { return m_address; }

void CQDSocket::SetMulticastTTL(int ttl, const char* interfaceAddress)
{
    if (!m_spSocket)
        return;
    Translated(__LINE__, [&] { return TextOrEmpty(interfaceAddress); }, [&] {
        if (interfaceAddress != nullptr)
            m_spSocket->setOption(IPPROTO_IP, IP_MULTICAST_IF, Poco::Net::IPAddress(interfaceAddress));
        // The family of the socket's local address picks the option, since IPv6 has a hop limit
        // where IPv4 has a TTL; other families are left unchanged.
        const Poco::Net::SocketAddress::Family family = m_spSocket->address().family();
        if (family == Poco::Net::SocketAddress::IPv4)
            m_spSocket->setOption(IPPROTO_IP, IP_MULTICAST_TTL, ttl);
        else if (family == Poco::Net::SocketAddress::IPv6)
            m_spSocket->setOption(IPPROTO_IPV6, IPV6_MULTICAST_HOPS, ttl);
    });
}

void CQDSocket::SetTTL(int ttl, const char* text)
{
    if (!m_spSocket)
        return;
    // The text goes only into the error message; it has no influence on the option.
    Translated(__LINE__, [&] { return TextOrEmpty(text); }, [&] {
        const Poco::Net::SocketAddress::Family family = m_spSocket->address().family();
        if (family == Poco::Net::SocketAddress::IPv4)
            m_spSocket->setOption(IPPROTO_IP, IP_TTL, ttl);
        else if (family == Poco::Net::SocketAddress::IPv6)
            m_spSocket->setOption(IPPROTO_IPV6, IPV6_UNICAST_HOPS, ttl);
    });
}

void CQDSocket::SetBroadcast(int ttl, bool enable)
{
    if (!m_spSocket)
        return;
    Translated(__LINE__, kNoPrefix, [&] {
        // The TTL below is set even when enable is false.
        m_spSocket->setOption(SOL_SOCKET, SO_BROADCAST, enable ? 1 : 0);
        m_spSocket->setOption(IPPROTO_IP, IP_TTL, ttl);
    });
}

void CQDSocket::Connect(const CQDSocketAddress* address)
{
    // As in Bind, the address is ignored; a stream socket was connected by Create.
    if (!IsOpen())
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, nullptr, 0);
}

void CQDSocket::Listen()
{
    if (m_spSocket)
        QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile, kNoServerSocketText);
}

CQDSocket CQDSocket::Accept()
{
    // Only an object without a socket gets past this check, and its caller receives an empty
    // CQDSocket.
    if (m_spSocket)
        QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile, kNoServerSocketText);
    return CQDSocket();
}

CQDString CQDSocket::OwnAddressText() const
{
    // This runs while an error text is being built, so a Poco failure here must not replace the
    // error being reported. A closed socket has no address and gives an empty text.
    try
    {
        if (m_spSocket)
            return CQDString(m_spSocket->address().toString().c_str());
    }
    catch (const Poco::Exception&)
    {
    }
    return CQDString();
}

int CQDSocket::Send(const void* data, int length)
{
    if (!m_spSocket)
        return 0;
    CheckNotClosed(*m_spSocket, __LINE__, [this] { return OwnAddressText(); });
    const auto ownAddress = [this] { return OwnAddressText(); };
    const int sent = Translated(__LINE__, ownAddress, [&] { return m_spSocket->impl()->sendBytes(data, length, 0); });
    // The unsigned comparison lets a negative result through: -1 becomes 4294967295, which is not
    // below a length of 1500, and is returned as it is. A partial send, such as 1000 of 1500
    // bytes, throws.
    if (static_cast<unsigned>(sent) < static_cast<unsigned>(length))
    {
        // Saved first, because OwnAddressText makes a system call that may change errno.
        const int code = errno;
        QD_THROW_ARGS(EQDCommunicationException, kModule, kFile, code, OwnAddressText().GetBuffer());
    }
    return sent;
}

int CQDSocket::Receive(void* buffer, int length)
{
    if (!m_spSocket)
        return 0;
    CheckNotClosed(*m_spSocket, __LINE__, [this] { return OwnAddressText(); });
    const auto ownAddress = [this] { return OwnAddressText(); };
    const int received = Translated(__LINE__, ownAddress, [&] {
        try
        {
            return m_spSocket->impl()->receiveBytes(buffer, length, 0);
        }
        catch (const Poco::Exception& e)
        {
            // The library's time-out has an exception of its own here.
            if (std::strcmp(e.name(), kTimeoutName) != 0)
                throw;
            // Translated handles only Poco exceptions, so the time-out keeps its own type on the
            // way to the caller.
            QD_THROW(EQDTimeoutException, kModule, kFile);
        }
    });
    // On a stream, 0 bytes mean that the peer has closed the connection. An empty datagram ends
    // here too, unlike in ReceiveFrom.
    if (received == 0)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, OwnAddressText().GetBuffer(), 0);
    if (received < 0)
        QD_THROW(EQDTimeoutException, kModule, kFile);
    return received;
}

void CQDSocket::SendTo(const void* data, int length, const CQDSocketAddress* to)
{
    // Checked before the socket, so a null destination throws even when there is no socket;
    // ReceiveFrom checks in the opposite order.
    if (to == nullptr)
        QD_THROW_ARGS(EQDCommunicationException, kModule, kFile, 0, nullptr);
    if (!m_spSocket)
        return;
    CQDSocketAddress destination(*to);
    CheckNotClosed(*m_spSocket, __LINE__, [&] { return destination.GetHost(); });
    const Poco::Net::SocketAddress address = destination.ToSocketAddress();
    Translated(__LINE__, [&] { return destination.GetHost(); },
               [&] { m_spSocket->impl()->sendTo(data, length, address, 0); });
}

int CQDSocket::ReceiveFrom(void* buffer, int length, CQDSocketAddress* from)
{
    if (!m_spSocket)
        return 0;
    if (from == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The error text names the host that the caller's from held on entry, as no sender is known
    // yet.
    CheckNotClosed(*m_spSocket, __LINE__, [&] { return from->GetHost(); });
    Poco::Net::SocketAddress sender;
    bool reset = false;
    const int received = Translated(__LINE__, [&] { return from->GetHost(); }, [&] {
        try
        {
            return m_spSocket->impl()->receiveFrom(buffer, length, sender, 0);
        }
        catch (const Poco::Net::ConnectionResetException&)
        {
            // An earlier datagram was refused by its peer: nothing is received this time.
            reset = true;
            return 0;
        }
    });
    if (reset)
        return 0;
    // A datagram may be empty: its sender is known, and the caller judges it as it judges any other.
    if (received < 0)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, nullptr, 0);
    // from changes only when a datagram arrived. A result of 0 with from untouched means no socket
    // or a reset; an empty datagram also returns 0 but fills in its sender.
    from->SetSockAddr(sender.addr(), static_cast<int>(sender.length()));
    return received;
}

int CQDSocket::ReceiveBatch(CQDDatagramBatch& batch)
{
    if (!m_spSocket)
        return 0;
    const auto ownAddress = [this] { return OwnAddressText(); };
    CheckNotClosed(*m_spSocket, __LINE__, ownAddress);
    mmsghdr* headers = batch.Prepare();
    // Takes up to GetSlotCount datagrams in one system call and never blocks, even on a blocking
    // socket. It bypasses Poco, so errors come from errno and not through Translated.
    const int count = recvmmsg(m_spSocket->impl()->sockfd(), headers, static_cast<unsigned>(batch.GetSlotCount()),
                               MSG_DONTWAIT, nullptr);
    if (count >= 0)
    {
        batch.SetCount(count);
        return count;
    }
    // Read before ownAddress, whose system call may overwrite it.
    const int code = errno;
    // Nothing waiting, or an earlier datagram refused by its peer: nothing received this time.
    if (code == EAGAIN || code == EWOULDBLOCK || code == EINTR || code == ECONNREFUSED)
        return 0;
    CQDString text = ownAddress();
    text += std::strerror(code);
    throw new EQDCommunicationException(kModule, kFile, __LINE__, code, text.GetBuffer());
}

int CQDSocket::WaitForData(int timeout, const CQDSocketWakeup* wakeup)
{
    if (!m_spSocket)
        return QD_SOCKET_WAIT_TIMEOUT;
    CheckNotClosed(*m_spSocket, __LINE__, [this] { return OwnAddressText(); });
    // poll skips entries with a negative descriptor, so the second one stays inert until a wakeup
    // supplies its handle.
    pollfd entries[2] = {{m_spSocket->impl()->sockfd(), POLLIN, 0}, {-1, POLLIN, 0}};
    if (wakeup != nullptr)
        entries[1].fd = wakeup->GetHandle();
    const int ready = poll(entries, wakeup != nullptr ? 2 : 1, timeout < 0 ? -1 : timeout);
    if (ready < 0)
    {
        const int code = errno;
        // A signal ends the wait early and looks like a time-out, so callers cannot take that
        // result as proof that the full time has passed.
        if (code == EINTR)
            return QD_SOCKET_WAIT_TIMEOUT;
        throw new EQDCommunicationException(kModule, kFile, __LINE__, code, std::strerror(code));
    }
    // The wakeup wins when both are ready. Waiting data is not lost: it stays in the socket for
    // the next wait or receive.
    if (wakeup != nullptr && (entries[1].revents & POLLIN) != 0)
        return QD_SOCKET_WAIT_WOKEN;
    // An error or hang-up is also something to read: the receive reports it.
    return entries[0].revents != 0 ? QD_SOCKET_WAIT_READABLE : QD_SOCKET_WAIT_TIMEOUT;
}

int CQDSocket::GetReceiveBufferSize() const
{
    if (!m_spSocket)
        return 0;
    // Linux reports twice the size that was set, so this value is not directly comparable with
    // GetReceiveBufferLimit.
    return Translated(__LINE__, kNoPrefix, [&] { return m_spSocket->getReceiveBufferSize(); });
}

int CQDSocket::GetReceiveBufferLimit()
{
    // The system's limit for an unprivileged SO_RCVBUF; it is read once.
    static const int limit = [] {
        std::ifstream file("/proc/sys/net/core/rmem_max");
        long value = 0;
        // 0 stands for an unknown limit, and it is kept for the rest of the process like a real
        // one.
        if (!(file >> value) || value < 0)
            return 0;
        // Clamped to the largest int: 3000000000 becomes 2147483647.
        return static_cast<int>(std::min<long>(value, 0x7FFFFFFF));
    }();
    return limit;
}

bool CQDSocket::Poll(int timeout)
{
    if (!m_spSocket)
        return false;
    // Splits the milliseconds into seconds and microseconds: 2500 gives 2 s and 500 * 1000 =
    // 500000 microseconds.
    const Poco::Timespan span(timeout / kMillisecondsPerSecond,
                              (timeout % kMillisecondsPerSecond) * kMicrosecondsPerMillisecond);
    return Translated(__LINE__, kNoPrefix, [&] { return m_spSocket->poll(span, Poco::Net::Socket::SELECT_READ); });
}

void CQDSocket::ReleaseSocket()
{
    if (!m_spSocket)
        return;
    if (m_bOwnSocket)
    {
        // A failing close must not stop the release, or the old handle would stay in place and
        // HoldSocket could not store the new one.
        try
        {
            m_spSocket->close();
        }
        catch (const Poco::Exception&)
        {
        }
    }
    m_spSocket.reset();
    m_bOwnSocket = false;
}

void CQDSocket::SetSocket(Poco::Net::Socket* socket)
{
    // Takes ownership of the socket. Passing the pointer already held must do nothing, since
    // HoldSocket would destroy that object and then store the dangling pointer.
    if (socket == nullptr)
        ReleaseSocket();
    else if (socket != m_spSocket.get())
        HoldSocket(socket, true);
}

// Read only when Create connects a stream, so a change does not affect a socket already held.
void CQDSocket::SetConnectTimeout(int32_t milliseconds) { m_nConnectTimeout = milliseconds; }

int32_t CQDSocket::GetConnectTimeout() const { return m_nConnectTimeout; }

void CQDSocket::InitializeNetwork()
{
    Translated(__LINE__, kNoPrefix, [] { Poco::Net::initializeNetwork(); });
}

void CQDSocket::UninitializeNetwork() { Poco::Net::uninitializeNetwork(); }

bool CQDSocket::IsBoundOnCreate() { return true; }
