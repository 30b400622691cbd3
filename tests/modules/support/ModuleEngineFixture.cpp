// Test helpers of the protocol modules: an engine with real module drivers, and loopback peers.
#include "ModuleEngineFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDTarget.h"

// Builds an engine with one target and gives tests local peers to talk to: a socat child process,
// a UDP responder thread, a TCP listener and one-shot datagrams. The fixture keeps the instances
// it makes and releases them before the target, while the engine, declared first among the
// members, is built before both and destroyed after them. The peers share the socket helpers,
// which bind first and then ask the kernel which port was given. A peer's constructor throws
// std::runtime_error when its socket, bind or fork fails.
CModuleEngineFixture::CModuleEngineFixture(const std::map<std::string, std::string>& documents,
                                           const std::string& scripts)
    : m_Engine(documents, scripts), m_pTarget(nullptr)
{
    m_pTarget = Api().NewTarget();
}

CModuleEngineFixture::~CModuleEngineFixture()
{
    QD_SILENT_BEGIN
        for (CQDModuleInstance* instance : m_Instances)
            instance->Release();
        m_Instances.clear();
        if (m_pTarget != nullptr)
            m_pTarget->Destroy(false);
    QD_SILENT_END
}

CQDModuleInstance* CModuleEngineFixture::NewInstance(const char* instancePath)
{
    CQDModuleInstance* instance = Controller()->CreateInstance(m_pTarget, instancePath, nullptr);
    if (instance != nullptr)
        m_Instances.push_back(instance);
    return instance;
}

// Looks the pointer up first, so one that the fixture does not hold is ignored. Erasing it keeps
// the destructor from releasing it a second time, and the return is needed because erase
// invalidates the iterator.
void CModuleEngineFixture::ReleaseInstance(CQDModuleInstance* pInstance)
{
    for (auto it = m_Instances.begin(); it != m_Instances.end(); ++it)
        if (*it == pInstance)
        {
            m_Instances.erase(it);
            pInstance->Release();
            return;
        }
}

// Reuses the parameter when it exists and adds it otherwise, so setting the same name twice
// overwrites the value.
void CModuleEngineFixture::SetParam(CQDModuleInstance* pInstance, const char* name, const std::string& value)
{
    CQDModuleParamCollection* params = pInstance->GetParams();
    CQDModuleParam* param = params->Find(name);
    if (param == nullptr)
        param = params->AddNew(name);
    param->SetString(CQDString(value.c_str()));
}

namespace
{
// The host must be a dotted IPv4 number, since inet_pton looks up no names. The port goes in as
// network byte order.
sockaddr_in LoopbackAddress(const std::string& host, int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return address;
}

// Returns a descriptor that the caller must close. Port 0 lets the kernel choose a port, which
// LocalPort then reads back.
int BoundSocket(int type, const std::string& host, int port)
{
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    const int on = 1;
    // Without this, a TCP port with connections still in TIME_WAIT could refuse the bind.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    sockaddr_in address = LoopbackAddress(host, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        throw std::runtime_error("bind " + host + ":" + std::to_string(port) + ": " + std::strerror(errno));
    }
    return fd;
}

int LocalPort(int fd)
{
    sockaddr_in address {};
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}
} // namespace

// Binds to port 0, notes the number and closes the socket again, so nothing reserves the port for
// the caller afterwards.
int FreeLoopbackPort(bool tcp)
{
    const int fd = BoundSocket(tcp ? SOCK_STREAM : SOCK_DGRAM, "127.0.0.1", 0);
    const int port = LocalPort(fd);
    close(fd);
    return port;
}

CBackgroundProcess::CBackgroundProcess(const std::vector<std::string>& arguments) : m_nPid(-1)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp needs a null pointer at the end. The array is built before the fork and points into
    // the caller's strings, which outlive the call.
    argv.push_back(nullptr);
    m_nPid = fork();
    if (m_nPid == 0)
    {
        // A process group of its own, so that Stop also ends the children it forks.
        setpgid(0, 0);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the constructor itself does not learn of the failure.
        _exit(127);
    }
    if (m_nPid < 0)
        throw std::runtime_error("fork");
    // Set on both sides of the fork, so the group exists whichever process runs first and Stop can
    // signal it.
    setpgid(m_nPid, m_nPid);
}

CBackgroundProcess::~CBackgroundProcess() { Stop(); }

void CBackgroundProcess::Stop()
{
    if (m_nPid <= 0)
        return;
    // The negative id addresses the whole group, and the second call reaches the child itself
    // should the group not exist.
    kill(-m_nPid, SIGTERM);
    kill(m_nPid, SIGTERM);
    int status = 0;
    // Reaps the child so that no zombie stays; this blocks until it has ended. Resetting the id
    // afterwards makes a second Stop, such as the destructor's, do nothing.
    waitpid(m_nPid, &status, 0);
    m_nPid = -1;
}

namespace
{
// With fork, socat goes on serving after the first client or datagram. For UDP, -T 2 ends a child
// that has been idle for two seconds.
std::vector<std::string> SocatArguments(bool tcp, int port)
{
    const std::string p = std::to_string(port);
    if (tcp)
        return {"socat", "TCP4-LISTEN:" + p + ",bind=127.0.0.1,reuseaddr,fork", "PIPE"};
    return {"socat", "-T", "2", "UDP4-RECVFROM:" + p + ",bind=127.0.0.1,fork", "PIPE"};
}

// Whether the echo on the port answers within the milliseconds.
bool EchoAnswers(bool tcp, int port, int milliseconds)
{
    const int fd = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in address = LoopbackAddress("127.0.0.1", port);
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && send(fd, "?", 1, 0) == 1)
    {
        pollfd entry {fd, POLLIN, 0};
        char byte = 0;
        // poll also returns 1 for a socket error such as a refused UDP port, so only a byte
        // actually read counts as an answer.
        answered = poll(&entry, 1, milliseconds) == 1 && recv(fd, &byte, 1, 0) == 1;
    }
    close(fd);
    return answered;
}
} // namespace

CSocatEcho::CSocatEcho(bool tcp, int port) : m_nPort(port), m_Process(SocatArguments(tcp, port))
{
    // Up to 100 tries of at most 50 ms polling plus 20 ms sleep, so roughly 7 seconds. If it
    // throws, m_Process is already built and its destructor stops socat.
    for (int i = 0; i < 100; ++i)
    {
        if (EchoAnswers(tcp, port, 50))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("socat echo did not start");
}

// Shared by the test and the responder thread. The mutex guards received; nFd and handler are set
// before the thread starts and stay unchanged while it runs.
struct CUdpResponder::SState
{
    int nFd = -1;
    THandler handler;
    std::atomic<bool> bStop {false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SDatagram> received;
    std::thread thread;
};

CUdpResponder::CUdpResponder(const std::string& host, int port, THandler handler)
    : m_pState(new SState), m_nPort(0)
{
    m_pState->nFd = BoundSocket(SOCK_DGRAM, host, port);
    m_nPort = LocalPort(m_pState->nFd);
    m_pState->handler = std::move(handler);
    SState* state = m_pState;
    state->thread = std::thread([state] {
        char buffer[65536];
        while (!state->bStop)
        {
            pollfd entry {state->nFd, POLLIN, 0};
            // The 10 ms limit lets the loop notice bStop even when no traffic comes.
            if (poll(&entry, 1, 10) != 1)
                continue;
            sockaddr_in from {};
            socklen_t length = sizeof(from);
            const ssize_t count =
                recvfrom(state->nFd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (count < 0)
                continue;
            char host[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof(host));
            SDatagram datagram {host, ntohs(from.sin_port), std::string(buffer, static_cast<size_t>(count))};
            {
                // Recorded before the handler runs, so a test that has seen a reply also finds its
                // request in Received. The lock ends before the handler, which may take its time
                // without blocking readers.
                std::lock_guard<std::mutex> guard(state->mutex);
                state->received.push_back(datagram);
                state->changed.notify_all();
            }
            const std::vector<std::string> replies = state->handler ? state->handler(datagram) : std::vector<std::string>();
            for (const std::string& reply : replies)
                sendto(state->nFd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    });
}

CUdpResponder::~CUdpResponder()
{
    // The thread must be joined before the socket is closed and the state deleted, because it uses
    // both until its loop ends.
    m_pState->bStop = true;
    m_pState->thread.join();
    close(m_pState->nFd);
    delete m_pState;
}

std::vector<CUdpResponder::SDatagram> CUdpResponder::Received()
{
    std::lock_guard<std::mutex> guard(m_pState->mutex);
    return m_pState->received;
}

// Counts from construction, not from the call: with two datagrams already in, WaitFor(3, ...)
// waits for one more. Returns false on timeout.
bool CUdpResponder::WaitFor(size_t count, int milliseconds)
{
    std::unique_lock<std::mutex> guard(m_pState->mutex);
    return m_pState->changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                      [&] { return m_pState->received.size() >= count; });
}

void SendDatagram(const std::string& fromHost, const std::string& host, int port, const std::string& data)
{
    const int fd = BoundSocket(SOCK_DGRAM, fromHost, 0);
    sockaddr_in address = LoopbackAddress(host, port);
    sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(fd);
}

// The port is read from m_nFd, so m_nFd must stay declared before m_nPort. Once listening, the
// kernel completes connections by itself, and a client can connect before HangUp accepts it.
CTcpHangUpPeer::CTcpHangUpPeer() : m_nFd(BoundSocket(SOCK_STREAM, "127.0.0.1", 0)), m_nPort(LocalPort(m_nFd))
{
    listen(m_nFd, 4);
}

CTcpHangUpPeer::~CTcpHangUpPeer() { close(m_nFd); }

// Waits up to 2 seconds for a client and returns quietly if none came.
void CTcpHangUpPeer::HangUp()
{
    pollfd entry {m_nFd, POLLIN, 0};
    if (poll(&entry, 1, 2000) == 1)
    {
        const int connection = accept(m_nFd, nullptr, nullptr);
        if (connection >= 0)
            close(connection);
    }
}
