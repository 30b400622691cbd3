// QDStdShare - base library
// QDSocket: CQDSocket, one datagram or stream socket of the network library behind a small fixed interface.
//
// A datagram socket (type 0) is created and bound to its local address in one step; a stream
// socket (type 1) is created and connected to its remote address in one step, with a time-out.
// There are no listening sockets. Errors of the network library become exceptions of the
// EQDException family with module "QDStd" and file "QDSocket".
#pragma once

#include <cstdint>
#include <memory>

#include "QDSocketAddress.h"

namespace Poco
{
namespace Net
{
class Socket;
}
} // namespace Poco

class CQDDatagramBatch;
class CQDSocketWakeup;

// Socket types of CQDSocket::Create.
enum : int
{
    QD_SOCKET_TYPE_DATAGRAM = 0,
    QD_SOCKET_TYPE_STREAM = 1
};

// Results of CQDSocket::WaitForData.
enum : int
{
    QD_SOCKET_WAIT_TIMEOUT = 0,
    QD_SOCKET_WAIT_READABLE = 1,
    QD_SOCKET_WAIT_WOKEN = 2
};

// CQDSocket: holds one handle of a library socket. The object whose Create made the socket owns
// it; copies (copy constructor, operator=) hold handles of their own on the same socket, so a
// copy stays safe to destroy whenever it is destroyed. ReleaseSocket on the owner closes the
// socket for every holder; a copy's ReleaseSocket or destructor only drops its handle.
// No lock is taken: one sender and one receiver (on a copy) may use the socket at a time.
// The order of the virtual operations is fixed.
class CQDSocket
{
public:
    // Default connect time-out of a stream socket, in milliseconds.
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;

    // The default address and no library socket.
    CQDSocket();
    // The default state, then operator=.
    CQDSocket(const CQDSocket& other);

    // The other's address, and a handle on the other's library socket.
    virtual CQDSocket& operator=(const CQDSocket& other);
    // Drops this object's handle; the socket closes when its last handle goes.
    virtual ~CQDSocket();
    // Makes the library socket when none is held: type 0 a datagram socket bound to local
    // (with the buffer sizes above 0 applied), type 1 a stream socket connected to remote
    // within the connect time-out. A NULL address makes nothing. A library failure raises
    // EQDCommunicationException (code errno, text the library's error name) and leaves the
    // object empty. When local is given and nothing failed, the address becomes a copy of it.
    virtual void Create(int type, const CQDSocketAddress* local, const CQDSocketAddress* remote,
                        int receiveBufferSize, int sendBufferSize);
    // A library socket is held and its descriptor is not closed.
    virtual bool IsOpen() const;
    // A library socket is held and it is not a datagram socket.
    virtual bool IsStream() const;
    // Closes the descriptor (the handle stays until ReleaseSocket) and drops the address's
    // cached resolution.
    virtual void Close();
    // Create has already bound: EQDOpenException when the socket is not open.
    virtual void Bind(const CQDSocketAddress* address);
    virtual CQDSocketAddress GetAddress() const;
    // The outgoing multicast interface (when interfaceAddress is not NULL) and the multicast TTL
    // or hop limit by the family of the socket's own address.
    virtual void SetMulticastTTL(int ttl, const char* interfaceAddress);
    // The unicast TTL or hop limit by the family of the socket's own address; text goes into
    // the error text only.
    virtual void SetTTL(int ttl, const char* text);
    // SO_BROADCAST on or off, then the IPv4 TTL.
    virtual void SetBroadcast(int ttl, bool enable);
    // Create has already connected: EQDOpenException when the socket is not open.
    virtual void Connect(const CQDSocketAddress* address);
    // Server sockets are not supported: EQDUnexpectedException while a library socket is held.
    virtual void Listen();
    // A socket without library socket; EQDUnexpectedException while a library socket is held.
    virtual CQDSocket Accept();
    // Stream send of all length bytes; returns the count (0 without a library socket).
    virtual int Send(const void* data, int length);
    // Stream receive; returns the count (0 without a library socket). A peer that closed the
    // connection raises EQDOpenException, a library time-out EQDTimeoutException.
    virtual int Receive(void* buffer, int length);
    // Datagram send to an address; EQDCommunicationException when to is NULL.
    virtual void SendTo(const void* data, int length, const CQDSocketAddress* to);
    // Datagram receive; from takes the sender's address. Returns the count: 0 for an empty
    // datagram (from then holds its sender), without a library socket, and when the peer reset
    // the connection (from unchanged).
    virtual int ReceiveFrom(void* buffer, int length, CQDSocketAddress* from);
    // Whether data can be read within timeout milliseconds; false without a library socket.
    virtual bool Poll(int timeout);
    // Drops the library socket; on the owner this also closes its descriptor.
    virtual void ReleaseSocket();

    // Datagram receive of every datagram waiting, up to the batch's slots, in one call that never
    // waits: the count taken (0 when none is waiting, without a library socket, and when the peer
    // reset the connection). EQDCommunicationException (errno) on a closed socket or a failure.
    int ReceiveBatch(CQDDatagramBatch& batch);
    // Waits up to timeout milliseconds (below 0: without limit) until data can be read or the
    // wakeup (when not NULL) is set: QD_SOCKET_WAIT_READABLE, _WOKEN (also when both hold) or
    // _TIMEOUT (also without a library socket, at once). EQDCommunicationException on a failure.
    int WaitForData(int timeout, const CQDSocketWakeup* wakeup);
    // The receive buffer the system granted, as it reports it (Linux: twice the size asked).
    int GetReceiveBufferSize() const;
    // The largest receive buffer the system grants without privileges; 0 when it does not say.
    static int GetReceiveBufferLimit();

    // Holds the given library socket object (taking ownership of it); NULL releases the held one.
    void SetSocket(Poco::Net::Socket* socket);
    // The connect time-out of later Create calls of type 1, in milliseconds; 0 or less waits
    // as long as the system does.
    void SetConnectTimeout(int32_t milliseconds);
    int32_t GetConnectTimeout() const;

    static void InitializeNetwork();
    static void UninitializeNetwork();
    // Create binds and connects, so callers skip Bind and Connect.
    static bool IsBoundOnCreate();

private:
    // Replaces the held handle by socket; owner tells whether this object closes it on release.
    void HoldSocket(Poco::Net::Socket* socket, bool owner);
    // The socket's own address as the library writes it ("host:port"), empty when unavailable.
    CQDString OwnAddressText() const;

    CQDSocketAddress m_address;
    std::unique_ptr<Poco::Net::Socket> m_spSocket;
    bool m_bOwnSocket;
    int32_t m_nConnectTimeout;
};
