// modules - module drivers
// QDSock: CQDSock, the socket module's instance: the UDP and TCP transport stream of one target.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <utility>

#include "QDByteArray.h"
#include "QDLockableObject.h"
#include "QDModInstanceIF.h"
#include "QDSemaphore.h"
#include "QDSocket.h"
#include "QDSocketAddress.h"
#include "QDSocketWakeup.h"
#include "QDStream.h"
#include "QDString.h"
#include "QDThreadSync.h"

class CQDDatagramBatch;
class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDProperty;
class CQDSockRecvThread;
class CQDTarget;

// One datagram taken by a receive thread: its sender, the socket it came on (not owned) and its
// bytes (the used size is the datagram's length).
struct _QDMDSOCK_PACKET_INFO
{
    CQDSocketAddress address;
    CQDSocket* pSocket = nullptr;
    CQDByteArray data;
};

// Socket modes, protocols and cast types of the options "socketMode", "protocol", "castType".
enum : int
{
    QDSOCK_MODE_SINGLE = 0,
    QDSOCK_MODE_MULTI = 1,
    QDSOCK_MODE_MULTISELECT = 2,
    QDSOCK_PROTOCOL_UDP = 0,
    QDSOCK_PROTOCOL_TCP = 1,
    QDSOCK_PROTOCOL_IPX = 2,
    QDSOCK_CAST_UNICAST = 0,
    QDSOCK_CAST_BROADCAST = 1,
    QDSOCK_CAST_MULTICAST = 2
};

// CQDSock: the child instance through which a protocol module instance (QDPC, SNMP, SLP) reaches
// a device. It knows no packet format: its user sets "toAddress" and the other per-request values
// as module parameters, writes a finished request and reads the raw reply. Options come from the
// module mapping's constants at each opening and from the parameters (and the target's
// properties) at each opening, write and read. One socket (single mode) or one per local IPv4
// interface (multi, multiSelect). Where many devices may answer at once (a broadcast or
// multicast, several sockets, or a second destination written: an address range), every datagram
// socket gets a receive thread that only moves whole datagrams, a batch per system call, into the
// instance's queue until the closing, so that a burst of replies (a thousand devices answering
// one broadcast) finds room whatever the reader is doing; reads take them in the order they came.
// A socket that talks to one device, and a stream socket, is read directly by its reader. The
// receive buffer is the largest the system grants unprivileged, up to 4 MiB, and never less than
// 262144 bytes asked.
// With cast type unicast a read hands out only datagrams whose sender host is a destination
// written since the opening; others are dropped and the wait goes on in the same budget.
// Locks: the target lock is always taken before the instance lock (the lockable base's sync),
// never while it is held. No lock is held while a socket is polled: polls, receives and sends
// count as uses of the sockets, and a closing waits for the running uses instead. The stop flag is atomic: Stop takes no lock and ends every retry sleep
// and wait at once.
class CQDSock : public IQDModInstanceIF, public IQDStream, public CQDLockableObject
{
public:
    CQDSock();
    CQDSock(const CQDSock&) = delete;
    CQDSock& operator=(const CQDSock&) = delete;
    // Stops the receive threads and releases the sockets still listed.
    ~CQDSock() override;

    // Module instance interface.
    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    IQDStream* GetSendStream() override;
    IQDStream* GetRecvStream() override;
    // Not supported: EQDUnsupportedException, whatever the parameters.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Sets the stop flag (no lock), wakes every wait and closes.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Status 0 in mode multiSelect keeps only the socket that delivered the last reply and stores
    // its local address at "bindAddressPath"; anything else changes nothing.
    void SetLastPacketStatus(int status) override;
    // A single UDP socket without receive threads stays open for the next run: the destinations
    // written are forgotten, and the next opening reuses the socket where it would bind it alike
    // (same local address, port and TTL), after dropping what arrived since the last read.
    // Anything else cannot rewind.
    bool Rewind() override;

    // Stream interface.
    CQDString GetClassName() const override;
    const char* GetTypeName() const override;
    // The mode is ignored. Already open: only reloads the module parameters.
    void Open(int mode) override;
    bool IsOpen() const override;
    virtual bool IsStopRequested() const;
    // Closes and releases every socket, stops the receive threads, empties the datagram queue.
    void Close() override;
    // One reply into the buffer: its byte count. Nothing in time: with one open socket
    // EQDTimeoutException (EQDOpenException when closed meanwhile), with several 0.
    int Read(void* buffer, int length) override;
    // The bytes on every open socket.
    void Write(const void* data, int length) override;
    void Flush() override;
    void Seek(int position) override;
    int GetSize() override;
    void Remove() override;
    // Does not delete: the stream is the instance itself.
    void Release() override;

    // Options (constants at each opening; parameters and properties per request).
    virtual void LoadConstOptions(CQDModuleController* pController, CQDModuleInstance* pOwner,
                                  CQDModuleParamCollection* pParams);
    virtual void LoadParams(CQDModuleParamCollection* pParams);
    // The local address into the property at "bindAddressPath"; the caller holds the target lock.
    virtual void StoreBindAddress(CQDSocketAddress* pAddress);
    virtual void ClearBindAddress();

    // Steps of reading, used by the receive threads. A wait ends early when sockets are about to
    // be closed; the receives never wait.
    virtual void WaitReadable(CQDSocket* pSocket, int milliseconds);
    virtual int ReceivePacket(_QDMDSOCK_PACKET_INFO* pInfo, bool* pReceived);
    virtual void PushPacket(const _QDMDSOCK_PACKET_INFO* pInfo);
    // Every datagram waiting on a datagram socket, up to the batch's slots; *pReceived false when
    // the socket may no longer be used.
    int ReceiveBatch(CQDDatagramBatch* pBatch, CQDSocket* pSocket, bool* pReceived);
    // Queues the batch's datagrams (an empty one is no reply and is dropped), oldest first.
    void PushBatch(const CQDDatagramBatch& batch, CQDSocket* pSocket);

    // Size of the receive threads' buffers: a whole datagram.
    static constexpr int kRecvThreadBufferSize = 65535;
    // Datagrams a receive thread takes in one system call at most.
    static constexpr int kRecvBatchSlots = 16;
    // The receive buffer asked for a datagram socket.
    static int DatagramReceiveBufferSize();

protected:
    virtual int ReceiveOn(void* buffer, int length, CQDSocket* pSocket);
    // The remaining part of a read's time budget.
    class CBudget;
    // Waits until the socket is readable (or, for null, for a queued datagram) within the budget:
    // false when the budget is spent (or, for null, the instance closed).
    virtual bool WaitForReply(CQDSocket* pSocket, const CBudget& budget);
    virtual int ReadViaThreads(void* buffer, int length, const std::list<CQDSocket*>& sockets);
    virtual void StoreSenderAddress(CQDSocketAddress* pFrom);
    virtual void StartRecvThreads(int size, const std::list<CQDSocket*>& sockets);
    virtual void StopRecvThreads();
    // The oldest queued datagram into the buffer (at most length bytes); its socket, null when the
    // queue is empty. Datagrams from senders a unicast read does not accept are dropped first.
    virtual CQDSocket* PopPacket(void* buffer, int length, int* pCount);
    // Releases and deletes every socket; the caller holds the instance lock.
    virtual void CloseSockets();

private:
    // One datagram waiting in the queue: the sender's record as the system gave it (turned into an
    // address only when a read takes it), the socket it came on (not owned) and its bytes.
    struct SQueuedDatagram
    {
        sockaddr_storage sender{};
        int nSenderLength = 0;
        CQDSocket* pSocket = nullptr;
        CQDByteArray data;
    };
    class CSocketUse;
    // Held by whoever closes sockets: new uses wait, and it waits until the running ones end.
    class CSocketBarrier
    {
    public:
        explicit CSocketBarrier(CQDSock& sock);
        CSocketBarrier(const CSocketBarrier&) = delete;
        CSocketBarrier& operator=(const CSocketBarrier&) = delete;
        ~CSocketBarrier();

    private:
        CQDSock& m_Sock;
    };

    CQDTarget* Target() const;
    // The property at the path of the target's root, without creating it; null when absent.
    CQDProperty* FindTargetProperty(const CQDString& path) const;
    // One pass of socket creation over the bind addresses; true when a script asked for a retry.
    bool CreateSockets(const CQDSocketAddressList& bindAddresses);
    void ApplyCastType(CQDSocket* pSocket, const CQDSocketAddress& bindAddress);
    CQDSocketAddressList BindAddresses();
    // Sends on one socket with the retries on socket errors; false when the socket is given up.
    bool SendOn(CQDSocket* pSocket, const void* data, int length, const CQDString& savedHost, int& lastCode);
    // A definition script asked whether the system error is worth another attempt.
    bool AskRetry(const char* scriptName, int systemErrorCode);
    // Sleeps the milliseconds five times; EQDStopFunctionException as soon as a stop is asked.
    void RetrySleep();
    // Sleeps up to the milliseconds; returns early (true) when a stop is asked.
    bool SleepUnlessStopped(int milliseconds);
    // The destination just written, for the sender check of unicast reads; true when it is new
    // since the opening.
    bool NoteDestination();
    // Starts the receive threads of the open datagram sockets, unless they run.
    void StartDatagramThreads();
    // Whether a unicast read may hand out a datagram from that sender: only from an address and
    // port written to.
    bool IsAcceptedSender(CQDSocketAddress& sender);
    // Empties the datagram queue and takes every token of the semaphore.
    void ClearQueue();
    void ThrowIfStopped() const;
    // After a rewind: whether the open socket is bound as this opening would bind it; if so it
    // drops the datagrams waiting on it.
    bool ReuseOpenSocket();

protected:
    CQDModuleController* m_pController;
    CQDModuleInstance* m_pModuleInstance;
    CQDModuleParamCollection* m_pParams;
    std::list<CQDSocket*> m_SocketList;
    std::atomic<bool> m_bOpen;
    int m_nProtocol;
    int m_nCastType;
    int m_nSocketMode;
    int m_nTTL;
    int m_nCurTTL;
    CQDString m_strBindAddressPath;
    CQDString m_strBindAddress;
    CQDString m_strToAddressPath;
    CQDString m_strToAddress;
    CQDString m_strToPortPath;
    int m_nCurToPort;
    int m_nToPort;
    CQDSocketAddress m_ToAddress;
    CQDString m_strFromAddressPath;
    CQDString m_strFromPortPath;
    int m_nPort;
    int m_nCurTimeout;
    int m_nCurRetry;
    int m_nTimeout;
    int m_nRetry;
    int m_nRecvInterval;
    CQDSemaphore m_RecvSemaphore;
    std::list<SQueuedDatagram> m_PacketList;
    CQDThreadSync m_SyncPacket;
    std::atomic<bool> m_bRecvThreadStarted;
    std::list<CQDSockRecvThread*> m_RecvThreadList;
    CQDThreadSync m_SyncRecvThread;
    CQDSocket* m_pSelectSocket;
    std::atomic<bool> m_bReceiving;
    std::atomic<bool> m_bStop;
    int m_nCurError65RetryCount;
    int m_nCurError65RetryInterval;
    int m_nError65RetryCount;
    int m_nError65RetryInterval;

    // Destinations written to since the opening: host (numeric form and as given) and port,
    // guarded by m_SyncPacket.
    std::set<std::pair<CQDString, int>> m_WrittenHosts;
    // Destinations written to since the opening (counted until the receive threads start).
    std::atomic<int> m_nDestinations;
    // Uses of the sockets in progress, and closings waiting for them (see CSocketUse). The wakeup
    // is set while a closing waits, so that a receive thread's wait ends at once; the condition
    // (under m_BarrierSync) tells a closing that the last use ended, and waiting uses that the
    // closing did.
    std::atomic<int> m_nSocketUsers;
    std::atomic<int> m_nSocketBarriers;
    std::mutex m_BarrierSync;
    std::condition_variable m_BarrierCondition;
    CQDSocketWakeup m_SocketWakeup;
    // The bind address the constants give (LoadParams may replace m_strBindAddress for a run),
    // and what a single socket was opened with, for the reuse after a rewind.
    CQDString m_strConstBindAddress;
    CQDString m_strOpenedBind;
    int m_nOpenedBindPort = 0;
    int m_nOpenedTTL = 0;
    bool m_bRewound = false;
    // Wakes the retry sleeps when a stop is asked.
    std::mutex m_StopMutex;
    std::condition_variable m_StopCondition;
};
