// Test helpers of the protocol modules: a datagram transport over loopback UDP and a responder.
#include "UdpTestTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>

#include "QDCMApi.h"
#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDStream.h"

namespace
{
// Guards g_Log, which is shared by all transport objects of the process. ClearLog() therefore has
// to run before a test that wants to see only its own traffic.
std::mutex g_LogSync;
STransportLog g_Log;

// Leaves sin_port at 0, so the kernel picks a free port; getsockname then tells which one. pPort
// may be null when the caller doesn't need the number. The caller owns the descriptor and closes
// it.
int BoundSocket(const char* address, int* pPort)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    if (pPort != nullptr)
        *pPort = ntohs(local.sin_port);
    return fd;
}

void SendDatagram(int fd, const char* host, int port, const void* data, int length)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &to.sin_addr);
    sendto(fd, data, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// One transport object: its socket and its two streams (the same object).
class CTransportObject : public IQDModInstanceIF, public IQDStream
{
public:
    // One socket serves both directions, so a peer that answers to the sender's port reaches this
    // object's Read().
    CTransportObject() { m_nSocket = BoundSocket("127.0.0.1", nullptr); }
    ~CTransportObject() override { close(m_nSocket); }

    // Keeps the instance whose parameters Write() and Param() look up, so this call has to come
    // before the first Write().
    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection*) override { m_pInstance = pInstance; }
    void Terminate(CQDModuleInstance*, CQDModuleParamCollection*) override {}
    void CallMethod(CQDModuleInstance*, CQDModuleParamCollection*) override {}
    void Stop(CQDModuleInstance*, CQDModuleParamCollection*) override { m_bStop = true; }
    IQDStream* GetSendStream() override { return this; }
    IQDStream* GetRecvStream() override { return this; }
    void SetLastPacketStatus(int status) override
    {
        std::lock_guard<std::mutex> lock(g_LogSync);
        g_Log.m_Statuses.push_back(status);
    }

    CQDString GetClassName() const override { return "CTransportObject"; }
    void Open(int) override { m_bOpen = true; }
    bool IsOpen() const override { return m_bOpen; }
    void Close() override { m_bOpen = false; }
    // Waits in slices of 10 ms, checking for a stop before the timeout. With a timeout of 30 it
    // polls at 0, 10 and 20 and throws at 30; with 0 it throws without polling. The exceptions are
    // thrown as pointers.
    int Read(void* buffer, int length) override
    {
        const int timeout = Param("timeout", 10000);
        for (int waited = 0;; waited += 10)
        {
            if (m_bStop)
                throw new EQDStopFunctionException("Test", "UdpTestTransport", __LINE__);
            if (waited >= timeout)
                throw new EQDTimeoutException("Test", "UdpTestTransport", __LINE__);
            pollfd entry{m_nSocket, POLLIN, 0};
            if (poll(&entry, 1, 10) > 0)
                return static_cast<int>(recv(m_nSocket, buffer, static_cast<size_t>(length), 0));
        }
    }
    void Write(const void* data, int length) override
    {
        CQDModuleParam* to = m_pInstance->GetParams()->Find("toAddress");
        const std::string host = to != nullptr ? to->ToString(nullptr).GetBuffer() : "127.0.0.1";
        const int port = Param("toPort", 0);
        {
            // The datagram is logged before the address check below, so a test can also see what
            // would have gone to a refused address. m_Sent and m_SentAt grow together, which keeps
            // their indexes matched. The lock ends before the send.
            std::lock_guard<std::mutex> lock(g_LogSync);
            g_Log.m_Sent.emplace_back(host + ":" + std::to_string(port),
                                      TDatagram(static_cast<const unsigned char*>(data),
                                                static_cast<const unsigned char*>(data) + length));
            g_Log.m_SentAt.push_back(std::chrono::steady_clock::now());
        }
        if (host.rfind("127.", 0) != 0)
            throw new EQDInvalidParamException("Test", "UdpTestTransport", __LINE__);
        SendDatagram(m_nSocket, host.c_str(), port, data, length);
    }
    void Flush() override {}
    void Seek(int) override {}
    int GetSize() override { return 0; }
    void Remove() override {}
    const char* GetTypeName() const override { return "UDP"; }

private:
    // Gives the default when no instance is set yet or when the parameter is missing.
    int Param(const char* name, int def) const
    {
        const CQDModuleParam* p = m_pInstance != nullptr ? m_pInstance->GetParams()->Find(name) : nullptr;
        return p != nullptr ? p->ToLong(def) : def;
    }

    int m_nSocket;
    bool m_bOpen = false;
    // Atomic, because Stop() may be called from another thread while Read() is waiting.
    std::atomic<bool> m_bStop{false};
    CQDModuleInstance* m_pInstance = nullptr;
};

// With nothrow, a failed allocation gives the factory's caller a null pointer instead of an
// exception.
CQDModule* NewTransport() { return new (std::nothrow) CUdpTestTransport(); }
} // namespace

void CUdpTestTransport::Register() { QDRegisterModuleFactory(kModuleName, NewTransport); }

// Returns a copy taken under the lock, so the caller can examine it while transports go on
// logging.
STransportLog CUdpTestTransport::Log()
{
    std::lock_guard<std::mutex> lock(g_LogSync);
    return g_Log;
}

void CUdpTestTransport::ClearLog()
{
    std::lock_guard<std::mutex> lock(g_LogSync);
    g_Log = STransportLog();
}

IQDModInstanceIF* CUdpTestTransport::NewInstance() { return new CTransportObject(); }

// Counterpart of NewInstance(): deleting the object also closes its socket.
void CUdpTestTransport::DeleteInstance(IQDModInstanceIF* pInstance) { delete pInstance; }

CLoopbackResponder::CLoopbackResponder(THandler handler, const char* address) : m_Handler(std::move(handler))
{
    // The port is known before the thread starts, so it can be put into a target's settings as
    // soon as the constructor returns.
    m_nSocket = BoundSocket(address, &m_nPort);
    m_Thread = std::thread([this] { Run(); });
}

CLoopbackResponder::~CLoopbackResponder()
{
    m_bStop = true;
    // The thread is joined before the descriptor is closed; otherwise Run() could poll a closed
    // number, or one already reused for another file.
    m_Thread.join();
    close(m_nSocket);
}

std::vector<TDatagram> CLoopbackResponder::Received()
{
    std::lock_guard<std::mutex> lock(m_Sync);
    return m_Received;
}

// Sends from the responder's own socket, so the receiver sees the same source port as on a normal
// reply. This lets a test send a datagram that no request asked for.
void CLoopbackResponder::SendTo(int port, const TDatagram& datagram)
{
    SendDatagram(m_nSocket, "127.0.0.1", port, datagram.data(), static_cast<int>(datagram.size()));
}

void CLoopbackResponder::Run()
{
    while (!m_bStop)
    {
        pollfd entry{m_nSocket, POLLIN, 0};
        // The 10 ms limit bounds how long the destructor waits for an idle thread.
        if (poll(&entry, 1, 10) <= 0)
            continue;
        unsigned char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_nSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Only errors are skipped; an empty datagram (n is 0) is recorded and handed to the
        // handler like any other.
        if (n < 0)
            continue;
        const TDatagram request(buffer, buffer + n);
        {
            // The request is recorded before the handler runs, so Received() includes it by the
            // time a reply arrives.
            std::lock_guard<std::mutex> lock(m_Sync);
            m_Received.push_back(request);
        }
        // The handler runs without the lock and may call Received(). It gets the sender's port in
        // host byte order, the form that SendTo() takes, and each datagram it returns goes back to
        // that sender in order.
        for (const TDatagram& reply : m_Handler(request, ntohs(from.sin_port)))
            sendto(m_nSocket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}
