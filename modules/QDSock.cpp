// modules - module drivers
// QDSock: CQDSock.
#include "QDSock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "QDDatagramBatch.h"
#include "QDException.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDScriptParams.h"
#include "QDSockRecvThread.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDThread.h"
#include "QDThreadLock.h"

namespace
{
// Carries a module instance's data over one or several sockets. Open loads the options, creates
// the sockets and, where many answers may come, starts threads that read into a queue. Write sends
// on the listed sockets and notes who was asked; Read takes from the one socket directly or from
// the queue, and drops unicast datagrams from hosts that were not asked. Close marks the instance
// closed, wakes the waits, lets running socket uses end, and only then closes and deletes. The
// target lock is taken before m_ThreadSync, never while that is held.
constexpr const char* kModule = "QDMDSock";
constexpr const char* kFile = "QDSock";
constexpr const char* kPath = "CQDSock";
constexpr const char* kWaitPath = "CQDSock:waitRecv";
constexpr const char* kCallMethodName =
    "void CQDSock::CallMethod( CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)";
// Scripts that the controller runs when an opening or a send fails; a true result asks for another
// try.
constexpr const char* kOpenRetryScript = "IsRetryForOpenError";
constexpr const char* kWriteRetryScript = "IsRetryForWriteError";
constexpr const char* kLimitedBroadcast = "255.255.255.255";

constexpr int kDefaultTTL = 128;
constexpr int kDefaultError65RetryCount = 5;
constexpr int kDefaultError65RetryInterval = 200;
constexpr int kDefaultTimeout = 10000;
constexpr int kDefaultRetry = 1;
constexpr int kDefaultRecvInterval = 100;
// The semaphore counts one for each queued packet, so its maximum leaves the queue's length
// practically unbounded.
constexpr int kSemaphoreMax = 2147483647;
constexpr int kSocketBufferSize = 262144;
// The receive buffer a datagram socket asks for when the system allows it: room for a burst of
// several thousand replies while its receive thread is held up (a reply of about 600 bytes takes
// about 2 KiB of the buffer's accounting).
constexpr int kWantedReceiveBufferSize = 4 * 1024 * 1024;
// A receive thread's wait is never shorter: a time-out of 0 must not make it spin.
constexpr int kLeastRecvWaitMs = 10;
// The opening's retries give up with this error code (no route to host in the definitions' numbers).
constexpr int kOpenRetryErrorCode = 65;
// Waits poll in slices this long, so that a stop or a closing is seen at once.
constexpr int kWaitSliceMs = 5;
// Longest wait of a closing for a read in progress on another thread.
constexpr int kReceivingWaitMs = 200;
// Each retry wait is this many sleeps of the retry interval.
constexpr int kRetrySleeps = 5;
// A reused socket drops at most this many late datagrams before it is opened anew instead.
constexpr int kMostDropped = 64;

#define QD_SOCK_WRAP_END QD_WRAP_END(kModule, kFile)

// The definition scripts test socket errors in the BSD numbers; others keep their own number.
int ToDefinitionErrorCode(int systemErrorCode)
{
    // The system's numbers differ by platform: on Linux EHOSTUNREACH is 113, and the scripts get
    // 65 for it.
    static const struct
    {
        int nSystem;
        int nDefinition;
    } kTable[] = {{EHOSTUNREACH, 65}, {ENETUNREACH, 51}, {ENETDOWN, 50},      {ECONNREFUSED, 61},
                  {EHOSTDOWN, 64},    {EADDRNOTAVAIL, 49}, {EADDRINUSE, 48}, {ENOBUFS, 55},
                  {ETIMEDOUT, 60},    {EMSGSIZE, 40}};
    for (const auto& row : kTable)
        if (row.nSystem == systemErrorCode)
            return row.nDefinition;
    return systemErrorCode;
}

// Sets the member to the index of the keyword the text names (case ignored); unknown text keeps it.
void SetKeyword(const CQDString& text, int& member, std::initializer_list<const char*> keywords)
{
    // The index itself becomes the option's value, so each keyword list must follow the numbering
    // of its QDSOCK_ constants. With "udp", "tcp", "ipx" the text "TCP" sets 1.
    int index = 0;
    for (const char* keyword : keywords)
    {
        if (text.CompareNoCase(keyword) == 0)
        {
            member = index;
            return;
        }
        ++index;
    }
}

// Exceptions are heap objects thrown by pointer: a handler that does not throw one on has to
// delete it, through Delete or a holder.
[[noreturn]] void ThrowOpen(int line, const char* path, int code)
{
    throw new EQDOpenException(kModule, kFile, line, path, code);
}

[[noreturn]] void ThrowCommunication(int line, int code)
{
    throw new EQDCommunicationException(kModule, kFile, line, code, nullptr);
}
} // namespace

// The time budget of one read: retry periods of the time-out (retry 0: no limit, time-out 0:
// what has arrived, one poll).
class CQDSock::CBudget
{
public:
    // A time-out of 10000 gives 10 s with retry 1, 30 s with retry 3 and no limit with retry 0.
    // With time-out 0 the deadline is the present moment whatever the retry count. The product is
    // formed in 64 bits, so large values do not overflow an int.
    CBudget(int timeout, int periods)
        : m_bUnlimited(periods <= 0 && timeout > 0),
          m_Deadline(std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int64_t>(std::max(timeout, 0)) * std::max(periods, 1)))
    {
    }

    // The next wait slice in milliseconds (0 once the budget is spent).
    int NextSlice() const { return m_bUnlimited ? kWaitSliceMs : std::min(Left(), kWaitSliceMs); }

    bool IsSpent() const { return !m_bUnlimited && std::chrono::steady_clock::now() >= m_Deadline; }

    // The milliseconds left, 0 once spent; -1 without a limit.
    int Left() const
    {
        // Goes to WaitForData as a wait without limit. NextSlice tests m_bUnlimited for itself,
        // since the smaller of -1 and the slice would be -1.
        if (m_bUnlimited)
            return -1;
        // The cast cuts off fractions: with 0.4 ms left this gives 0 while IsSpent is still false,
        // so a caller may poll once more before it gives up.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_Deadline - std::chrono::steady_clock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(left, 0, 0x7FFFFFFF));
    }

private:
    bool m_bUnlimited;
    std::chrono::steady_clock::time_point m_Deadline;
};

// One use of the instance's sockets (a poll, a receive, a send) by any thread. A use is refused
// once the instance is closed; while someone is about to close sockets it waits for that to end.
// The sockets are closed only when no use is in progress, so a wait never holds a lock; a wait
// inside a use ends as soon as a closing sets the instance's wakeup.
class CQDSock::CSocketUse
{
public:
    // A thread that holds a barrier on an open instance must not begin a use, and a thread inside
    // a use must not raise a barrier: each would wait for itself.
    explicit CSocketUse(CQDSock& sock) : m_Sock(sock), m_bAllowed(false)
    {
        for (;;)
        {
            // Counted before the barrier is looked at. A closing raises its barrier before it
            // looks at this count, so at least one of the two sees the other.
            ++m_Sock.m_nSocketUsers;
            // Leaves the loop still counted and not allowed; the destructor takes the count back
            // in either case.
            if (!m_Sock.m_bOpen)
                break;
            if (m_Sock.m_nSocketBarriers == 0)
            {
                m_bAllowed = true;
                break;
            }
            // The count must go down before the wait, or the closing would wait for this use while
            // this use waits for the closing. Afterwards the loop starts over, because another
            // barrier may have come up or the instance may have closed.
            Leave();
            std::unique_lock<std::mutex> guard(m_Sock.m_BarrierSync);
            m_Sock.m_BarrierCondition.wait(guard, [this] { return m_Sock.m_nSocketBarriers == 0 || !m_Sock.m_bOpen; });
        }
    }
    CSocketUse(const CSocketUse&) = delete;
    CSocketUse& operator=(const CSocketUse&) = delete;
    ~CSocketUse() { Leave(); }

    // The instance is open and its sockets may be used.
    bool IsAllowed() const { return m_bAllowed; }

private:
    // The last use to end while a closing waits tells it so.
    void Leave()
    {
        // Taking the mutex before the notification matters: the closing tests the count under it,
        // so it is either already waiting or will see the zero.
        if (--m_Sock.m_nSocketUsers == 0 && m_Sock.m_nSocketBarriers > 0)
        {
            std::lock_guard<std::mutex> guard(m_Sock.m_BarrierSync);
            m_Sock.m_BarrierCondition.notify_all();
        }
    }

    CQDSock& m_Sock;
    bool m_bAllowed;
};

// The m_nCur members are the values in force for the present call and are filled by LoadParams;
// their counterparts without Cur hold the configured values.
CQDSock::CQDSock()
    : m_pController(nullptr),
      m_pModuleInstance(nullptr),
      m_pParams(nullptr),
      m_bOpen(false),
      m_nProtocol(QDSOCK_PROTOCOL_UDP),
      m_nCastType(QDSOCK_CAST_UNICAST),
      m_nSocketMode(QDSOCK_MODE_SINGLE),
      m_nTTL(kDefaultTTL),
      m_nCurTTL(kDefaultTTL),
      m_nCurToPort(0),
      m_nToPort(0),
      m_nPort(0),
      m_nCurTimeout(0),
      m_nCurRetry(0),
      m_nTimeout(kDefaultTimeout),
      m_nRetry(kDefaultRetry),
      m_nRecvInterval(kDefaultRecvInterval),
      m_RecvSemaphore(kSemaphoreMax, 0),
      m_bRecvThreadStarted(false),
      m_pSelectSocket(nullptr),
      m_bReceiving(false),
      m_bStop(false),
      m_nCurError65RetryCount(0),
      m_nCurError65RetryInterval(0),
      m_nError65RetryCount(kDefaultError65RetryCount),
      m_nError65RetryInterval(kDefaultError65RetryInterval),
      m_nDestinations(0),
      m_nSocketUsers(0),
      m_nSocketBarriers(0)
{
}

CQDSock::~CQDSock()
{
    // The receive threads were given pointers to the listed sockets, so they end before
    // CloseSockets deletes these.
    QD_SILENT_BEGIN
        StopRecvThreads();
    QD_SILENT_END
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    QD_SILENT_BEGIN
        CloseSockets();
    QD_SILENT_END
}

// ---- module instance interface --------------------------------------------------------------

void CQDSock::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        m_pModuleInstance = pInstance;
        // Kept as a plain pointer and read again by LoadParams at each opening, write and read, so
        // the collection has to outlive those calls.
        m_pParams = pParams;
        m_pController = pParams != nullptr ? pParams->GetModuleController() : nullptr;
    QD_SOCK_WRAP_END
}

void CQDSock::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
        Close();
        // Close returns at once on an instance that is not open, so the list is emptied here
        // whatever the state was.
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        CloseSockets();
    QD_SOCK_WRAP_END
}

IQDStream* CQDSock::GetSendStream() { return this; }

IQDStream* CQDSock::GetRecvStream() { return this; }

void CQDSock::CallMethod(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
        QD_THROW_ARGS(EQDUnsupportedException, kModule, kFile, kCallMethodName);
    QD_SOCK_WRAP_END
}

void CQDSock::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
        {
            std::lock_guard<std::mutex> guard(m_StopMutex);
            m_bStop = true;
        }
        // The flag was set under the mutex that the sleepers wait with: a sleeper either sees it
        // before it waits or gets this wake-up. Close then ends the waits on the sockets and on
        // the queue.
        m_StopCondition.notify_all();
        Close();
    QD_SOCK_WRAP_END
}

void CQDSock::SetLastPacketStatus(int status)
{
    QD_WRAP_BEGIN
        if (m_nSocketMode != QDSOCK_MODE_MULTISELECT || status != 0)
            return;
        // Target before instance: the one lock order of this class.
        CQDTargetLock targetLock(Target());
        // Waits for running uses to end, and so comes before the instance lock. The target lock is
        // already held here, so code inside a CSocketUse must not ask for the target lock: this
        // wait would never end.
        CSocketBarrier barrier(*this);
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock() || m_pSelectSocket == nullptr)
            return;
        // After a good packet in multiSelect mode only the socket that delivered it stays open,
        // and its address goes to the bind path. The others are closed but remain listed, which is
        // why Read and SendOn test IsOpen for each socket.
        for (CQDSocket* socket : m_SocketList)
        {
            QD_SILENT_BEGIN
                if (socket == m_pSelectSocket)
                {
                    CQDSocketAddress own = socket->GetAddress();
                    StoreBindAddress(&own);
                }
                else
                {
                    socket->Close();
                }
            QD_SILENT_END
        }
    QD_SOCK_WRAP_END
}

// ---- stream interface -----------------------------------------------------------------------

CQDString CQDSock::GetClassName() const { return CQDString("CQDSock"); }

const char* CQDSock::GetTypeName() const { return "Socket"; }

bool CQDSock::IsOpen() const { return m_bOpen; }

bool CQDSock::IsStopRequested() const { return m_bStop; }

// A socket has no position, size or stored content, so this and the next stream calls do nothing.
void CQDSock::Flush() {}

void CQDSock::Seek(int /*position*/) {}

int CQDSock::GetSize() { return 0; }

void CQDSock::Remove() {}

void CQDSock::Release() {}

// Called on entry and again after waits, so that a stop shows as its own exception and not as a
// time-out or a closed socket.
void CQDSock::ThrowIfStopped() const
{
    if (m_bStop)
        QD_THROW(EQDStopFunctionException, kModule, kFile);
}

// ---- options --------------------------------------------------------------------------------

CQDTarget* CQDSock::Target() const { return m_pParams != nullptr ? m_pParams->GetTarget() : nullptr; }

// Gives null without a target or a path, and does not ask for a missing property to be created.
// The caller holds the target lock, as LoadParams and ClearBindAddress do.
CQDProperty* CQDSock::FindTargetProperty(const CQDString& path) const
{
    CQDTarget* target = Target();
    if (target == nullptr || path.GetLength() == 0)
        return nullptr;
    return target->GetRootProperty()->FindProperty(path.GetBuffer(), false);
}

void CQDSock::LoadConstOptions(CQDModuleController* pController, CQDModuleInstance* pOwner,
                               CQDModuleParamCollection* /*pParams*/)
{
    if (pController == nullptr)
        return;
    CQDModInstanceInfo* info = pOwner != nullptr ? pOwner->GetModInstanceInfo() : nullptr;
    const char* moduleName = info != nullptr ? info->GetModuleName().GetBuffer() : nullptr;
    const char* instancePath = info != nullptr ? info->GetName().GetBuffer() : nullptr;
    CQDString value;
    // The shared text is emptied before each constant, so nothing is carried over from the one
    // before. A constant that is not resolved leaves its member as it was.
    const auto resolve = [&](const char* name) {
        value.Empty();
        return pController->ResolveConst(name, value, moduleName, instancePath);
    };
    const auto number = [&](const char* name, int& member) {
        if (resolve(name))
            member = value.ToLong(0);
    };
    const auto text = [&](const char* name, CQDString& member) {
        if (resolve(name))
            member = value;
    };

    if (resolve("socketMode"))
        SetKeyword(value, m_nSocketMode, {"single", "multi", "multiSelect"});
    number("recvInterval", m_nRecvInterval);
    if (resolve("protocol"))
        SetKeyword(value, m_nProtocol, {"udp", "tcp", "ipx"});
    if (resolve("castType"))
        SetKeyword(value, m_nCastType, {"unicast", "broadcast", "multicast"});

    // The TTL and the two retry values go back to their defaults first, so a constant resolved at
    // an earlier opening does not linger. The cast type has to be known by now, because it chooses
    // the TTL constant's name.
    m_nTTL = kDefaultTTL;
    number(m_nCastType == QDSOCK_CAST_MULTICAST ? "TTL_MULTI" : "TTL", m_nTTL);
    m_nError65RetryCount = kDefaultError65RetryCount;
    number("Error_65_RetryCount", m_nError65RetryCount);
    m_nError65RetryInterval = kDefaultError65RetryInterval;
    number("Error_65_RetryInterval", m_nError65RetryInterval);

    // LoadParams overwrites m_strBindAddress with a parameter or a property. This second copy
    // keeps the constant alone, and Rewind goes back to it.
    m_strConstBindAddress.Empty();
    if (resolve("bindAddress"))
        m_strBindAddress = m_strConstBindAddress = value;
    text("bindAddressPath", m_strBindAddressPath);
    text("toAddressPath", m_strToAddressPath);
    text("toPortPath", m_strToPortPath);
    text("toAddress", m_strToAddress);
    number("toPort", m_nToPort);
    text("fromAddressPath", m_strFromAddressPath);
    text("fromPortPath", m_strFromPortPath);
    number("port", m_nPort);
    number("timeout", m_nTimeout);
    number("retry", m_nRetry);
}

// Runs at each opening, write and read, so parameters and properties changed in between take
// effect. It takes the target lock and therefore must not be called with m_ThreadSync held.
void CQDSock::LoadParams(CQDModuleParamCollection* pParams)
{
    const auto find = [pParams](const char* name) -> CQDModuleParam* {
        return pParams != nullptr ? pParams->Find(name) : nullptr;
    };
    const auto number = [&](const char* name, int configured) {
        CQDModuleParam* param = find(name);
        return param != nullptr ? param->ToLong(configured) : configured;
    };
    const auto paramText = [&](const char* name) {
        CQDModuleParam* param = find(name);
        return param != nullptr ? param->ToString("") : CQDString();
    };

    m_nCurTimeout = number("timeout", m_nTimeout);
    m_nCurRetry = number("retry", m_nRetry);
    m_nCurError65RetryCount = number("Error_65_RetryCount", m_nError65RetryCount);
    m_nCurError65RetryInterval = number("Error_65_RetryInterval", m_nError65RetryInterval);

    CQDTargetLock targetLock(Target());
    const char* ttlName = m_nCastType == QDSOCK_CAST_MULTICAST ? "TTL_MULTI" : "TTL";
    // First the call's parameter, then the target's property, then the configured value; toPort
    // below follows the same order. With a parameter of 4, a property of 64 and a configured 128
    // the TTL is 4.
    if (CQDModuleParam* param = find(ttlName))
        m_nCurTTL = param->ToLong(m_nTTL);
    else if (CQDProperty* property = FindTargetProperty(CQDString("TTL")))
        m_nCurTTL = property->ToLong(0);
    else
        m_nCurTTL = m_nTTL;

    if (CQDModuleParam* param = find("toPort"))
        m_nCurToPort = param->ToLong(m_nToPort);
    else if (CQDProperty* property = FindTargetProperty(m_strToPortPath))
        m_nCurToPort = property->ToLong(0);
    else
        m_nCurToPort = m_nToPort;

    CQDString bind = paramText("bindAddress");
    if (bind.GetLength() == 0)
        if (CQDProperty* property = FindTargetProperty(m_strBindAddressPath))
            bind = property->ToString("");
    // With neither a parameter nor a property the member keeps its earlier value, such as the
    // constant.
    if (bind.GetLength() != 0)
        m_strBindAddress = bind;

    CQDString to = paramText("toAddress");
    if (to.GetLength() == 0)
        if (CQDProperty* property = FindTargetProperty(m_strToAddressPath))
            to = property->ToString("");
    if (to.GetLength() == 0)
        to = m_strToAddress;
    // The earlier resolution is given up before host and port change, so that it cannot stand for
    // the new destination.
    m_ToAddress.ReleaseResolved();
    m_ToAddress.Set(m_nProtocol, to.GetBuffer(), m_nCurToPort);
}

// Takes the target lock itself, so callers have left m_ThreadSync before. Both paths are optional,
// and a missing property is created. Stream data is left out, as its peer is the destination
// already known.
void CQDSock::StoreSenderAddress(CQDSocketAddress* pFrom)
{
    QD_WRAP_BEGIN
        CQDTarget* target = Target();
        if (m_nProtocol != QDSOCK_PROTOCOL_UDP || target == nullptr || pFrom == nullptr)
            return;
        CQDTargetLock targetLock(target);
        if (m_strFromAddressPath.GetLength() != 0)
            target->GetRootProperty()->FindProperty(m_strFromAddressPath.GetBuffer(), true)->SetString(pFrom->GetHost());
        if (m_strFromPortPath.GetLength() != 0)
            target->GetRootProperty()->FindProperty(m_strFromPortPath.GetBuffer(), true)->SetLong(pFrom->GetPort());
    QD_SOCK_WRAP_END
}

// Takes no lock itself: SetLastPacketStatus calls it with the target lock held, and with the
// instance lock too, under which the target lock must not be taken.
void CQDSock::StoreBindAddress(CQDSocketAddress* pAddress)
{
    QD_WRAP_BEGIN
        CQDTarget* target = Target();
        if (m_strBindAddressPath.GetLength() == 0 || target == nullptr || pAddress == nullptr)
            return;
        target->GetRootProperty()->FindProperty(m_strBindAddressPath.GetBuffer(), true)->SetSocketAddress(*pAddress);
    QD_SOCK_WRAP_END
}

void CQDSock::ClearBindAddress()
{
    QD_WRAP_BEGIN
        if (m_strBindAddressPath.GetLength() == 0 || Target() == nullptr)
            return;
        CQDTargetLock targetLock(Target());
        if (CQDProperty* property = FindTargetProperty(m_strBindAddressPath))
            property->ClearTree();
    QD_SOCK_WRAP_END
}

// ---- opening --------------------------------------------------------------------------------

void CQDSock::Open(int /*mode*/)
{
    QD_WRAP_BEGIN
        if (IsOpen())
        {
            LoadParams(m_pParams);
            // The mark is used up here, so one Rewind allows one reuse. An instance that is open
            // without the mark just gets its parameters read again.
            const bool bRewound = std::exchange(m_bRewound, false);
            if (!bRewound || ReuseOpenSocket())
                return;
            // The open socket does not fit or could not be emptied, so the call goes on as a first
            // opening.
            Close();
        }
        m_bRewound = false;
        if (m_pController == nullptr && m_pParams != nullptr)
            m_pController = m_pParams->GetModuleController();
        // The options and the property reads come before the instance lock: they take the
        // target lock, which is never taken while the instance lock is held.
        LoadConstOptions(m_pController, m_pModuleInstance, m_pParams);
        LoadParams(m_pParams);
        // The bind path may hold the address that SetLastPacketStatus stored for the socket chosen
        // in an earlier run. It is cleared because a new choice among all local addresses begins.
        if (m_nSocketMode == QDSOCK_MODE_MULTISELECT)
        {
            ClearBindAddress();
            m_strBindAddress.Empty();
        }
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (!lock.Lock())
                return;
            CloseSockets();
            m_bRecvThreadStarted = false;
        }
        // Also forgets the hosts written to, so answers to an earlier session's requests are not
        // accepted in this one.
        ClearQueue();

        const CQDSocketAddressList bindAddresses = BindAddresses();
        int attempts = m_nCurError65RetryCount;
        for (;;)
        {
            const bool retry = CreateSockets(bindAddresses);
            if (!retry)
                break;
            // The count covers the creations, not the waits: with 5 the sockets are created up to
            // five times with four waits between, and the fifth failure throws. A count of 1 or 0
            // throws after the first failure.
            if (--attempts <= 0)
                ThrowOpen(__LINE__, kPath, kOpenRetryErrorCode);
            RetrySleep();
            // Some addresses may have got their sockets in this round. All are given up, since the
            // next round goes through the whole address list again. Close does nothing if none was
            // created, hence the CloseSockets after it.
            Close();
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            CloseSockets();
        }
        // Many devices may answer at once: the sockets are read by their threads from now on,
        // so that replies which come before the first read wait in the queue, not in the
        // system's buffer.
        size_t count = 0;
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            count = m_SocketList.size();
        }
        if (m_nCastType != QDSOCK_CAST_UNICAST || count > 1)
            StartDatagramThreads();
        if (!bindAddresses.empty())
        {
            // ReuseOpenSocket compares these with the addresses of the next run. The first address
            // is enough, as reuse is limited to single mode with its one socket.
            CQDSocketAddress opened(bindAddresses.front());
            m_strOpenedBind = opened.GetHost();
            m_nOpenedBindPort = opened.GetPort();
            m_nOpenedTTL = m_nCurTTL;
        }
    QD_SOCK_WRAP_END
}

bool CQDSock::Rewind()
{
    // True means only that the next Open will try to keep the socket. It is refused once receive
    // threads run, because they could still add datagrams to the queue cleared here.
    QD_WRAP_BEGIN
        if (m_bStop || m_nProtocol != QDSOCK_PROTOCOL_UDP || m_nSocketMode != QDSOCK_MODE_SINGLE || m_bRecvThreadStarted)
            return false;
        ClearQueue();
        m_strBindAddress = m_strConstBindAddress;
        m_bRewound = true;
        return true;
    QD_SOCK_WRAP_END
}

bool CQDSock::ReuseOpenSocket()
{
    // Worked out anew from the parameters just loaded: another bind host, bind port or TTL needs a
    // new socket.
    CQDSocketAddressList bindAddresses = BindAddresses();
    if (bindAddresses.size() != 1 || bindAddresses.front().GetHost().Compare(m_strOpenedBind) != 0 ||
        bindAddresses.front().GetPort() != m_nOpenedBindPort || m_nCurTTL != m_nOpenedTTL)
        return false;
    CQDSocket socket;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (m_SocketList.size() != 1 || !m_SocketList.front()->IsOpen())
            return false;
        // The copy shares the system socket, so the polls below run without the instance lock.
        socket = *m_SocketList.front();
    }
    // Whatever waits now came before this run's request: a fresh socket would never see it.
    try
    {
        char discard[512];
        // A zero wait only asks whether something is there. Up to 64 datagrams are read away; if a
        // 65th is waiting the socket is given up. The small buffer is enough because the content
        // is not used.
        for (int i = 0; socket.WaitForData(0, nullptr) == QD_SOCKET_WAIT_READABLE; ++i)
        {
            if (i == kMostDropped)
                return false;
            CQDSocketAddress sender;
            socket.ReceiveFrom(discard, sizeof discard, &sender);
        }
    }
    catch (EQDException* pEx)
    {
        // An error while emptying is no failure of the opening; it only means that a new socket is
        // made.
        pEx->Delete();
        return false;
    }
    return true;
}

// Can be called repeatedly: Open calls it for broadcast, multicast or several sockets, Write when
// a second destination appears. Streams are left to ReadViaThreads.
void CQDSock::StartDatagramThreads()
{
    if (m_bRecvThreadStarted || m_nProtocol != QDSOCK_PROTOCOL_UDP)
        return;
    std::list<CQDSocket*> datagramSockets;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        for (CQDSocket* socket : m_SocketList)
            if (socket->IsOpen() && !socket->IsStream())
                datagramSockets.push_back(socket);
    }
    if (datagramSockets.empty())
        return;
    // Set before the start, so that ReadViaThreads does not start a second set of threads on the
    // same sockets.
    m_bRecvThreadStarted = true;
    StartRecvThreads(kRecvThreadBufferSize, datagramSockets);
}

CQDSocketAddressList CQDSock::BindAddresses()
{
    CQDSocketAddressList addresses;
    if (m_nSocketMode == QDSOCK_MODE_SINGLE)
    {
        // Without a bind address the wildcard of the destination's family is taken, with port 0 so
        // that the system chooses one. A host that is not an IPv4 address, such as a name, gets
        // "::". The configured port counts only together with a bind address.
        const bool ipv4 = CQDSocketAddress::GetAddressType(m_ToAddress.GetHost()) == QD_ADDRESS_TYPE_IPV4;
        CQDSocketAddress any(m_nProtocol, ipv4 ? "0.0.0.0" : "::", 0, false);
        if (m_strBindAddress.GetLength() != 0)
            any.Set(m_nProtocol, m_strBindAddress.GetBuffer(), m_nPort);
        addresses.push_back(any);
        return addresses;
    }
    // In the other modes there is one address, and so one socket, for each local address; port 0
    // again leaves the choice to the system.
    CQDSocketAddress::GetLocalAddresses(addresses, CQDSocketAddress::GetIPMode(), 0);
    for (CQDSocketAddress& address : addresses)
        address.SetProtocol(m_nProtocol);
    return addresses;
}

// Returns true when at least one address failed and the script wants another try. Sockets for the
// other addresses are still created and listed, so the caller has to clear them before it calls
// again.
bool CQDSock::CreateSockets(const CQDSocketAddressList& bindAddresses)
{
    bool retry = false;
    std::list<CQDSocket*> created;
    for (const CQDSocketAddress& bind : bindAddresses)
    {
        std::unique_ptr<CQDSocket> socket(QD_NEW(kModule, kFile, CQDSocket));
        try
        {
            switch (m_nProtocol)
            {
            case QDSOCK_PROTOCOL_TCP:
                // A stream gets the destination as well, because it is connected to its peer; a
                // datagram socket is given the destination with each send.
                socket->Create(QD_SOCKET_TYPE_STREAM, &bind, &m_ToAddress, 0, 0);
                break;
            case QDSOCK_PROTOCOL_IPX:
                // The base library makes datagram and stream sockets only: this one stays closed.
                socket->Create(QDSOCK_PROTOCOL_IPX, &bind, nullptr, 0, kSocketBufferSize);
                break;
            default:
                socket->Create(QD_SOCKET_TYPE_DATAGRAM, &bind, nullptr, DatagramReceiveBufferSize(), kSocketBufferSize);
                break;
            }
            ApplyCastType(socket.get(), bind);
        }
        catch (EQDCommunicationException* e)
        {
            TQDExceptionHolder holder(e);
            socket->ReleaseSocket();
            // The script may read the target's properties: no instance lock is held here.
            if (AskRetry(kOpenRetryScript, e->GetSystemErrorCode()))
                retry = true;
            // The remaining addresses are still tried. If the script wants no retry, this address
            // simply goes without a socket.
            continue;
        }
        catch (...)
        {
            // Another kind of exception ends the whole call: the sockets made so far are not
            // listed yet, so nobody else would delete them.
            socket->ReleaseSocket();
            for (CQDSocket* other : created)
                delete other;
            throw;
        }
        created.push_back(socket.release());
    }
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    // The whole set and the open mark appear under one lock, so other threads never see part of
    // it. One socket is enough for the instance to count as open.
    m_SocketList.splice(m_SocketList.end(), created);
    if (!m_SocketList.empty())
        m_bOpen = true;
    return retry;
}

void CQDSock::ApplyCastType(CQDSocket* pSocket, const CQDSocketAddress& bindAddress)
{
    CQDSocketAddress bind(bindAddress);
    // Runs before the socket is listed, so no other thread can reach it and no lock is needed.
    // What the calls throw goes to the handlers of CreateSockets.
    switch (m_nCastType)
    {
    case QDSOCK_CAST_BROADCAST:
        pSocket->SetBroadcast(m_nTTL, true);
        break;
    case QDSOCK_CAST_MULTICAST:
        pSocket->SetMulticastTTL(m_nCurTTL, bind.GetHost().GetBuffer());
        break;
    default:
        pSocket->SetTTL(m_nCurTTL, bind.GetHost().GetBuffer());
        break;
    }
}

int CQDSock::DatagramReceiveBufferSize()
{
    // A system limit of 212992 gives 262144, a limit of 1048576 gives just that, and a limit of 16
    // MiB gives 4194304.
    return std::max(kSocketBufferSize, std::min(CQDSocket::GetReceiveBufferLimit(), kWantedReceiveBufferSize));
}

bool CQDSock::AskRetry(const char* scriptName, int systemErrorCode)
{
    // Without a controller no script can be asked, and the first error is final. Callers hold
    // neither the instance lock nor a socket use here, since the script may take the target lock.
    if (m_pController == nullptr)
        return false;
    CQDScriptParams args;
    args.AddNew()->SetLong(ToDefinitionErrorCode(systemErrorCode));
    return m_pController->RunScript(scriptName, m_pModuleInstance, m_pParams, &args);
}

bool CQDSock::SleepUnlessStopped(int milliseconds)
{
    std::unique_lock<std::mutex> guard(m_StopMutex);
    // True means stopped, false that the time has passed. The predicate also covers a stop that
    // came before the wait and wake-ups without a cause.
    return m_StopCondition.wait_for(guard, std::chrono::milliseconds(std::max(milliseconds, 0)),
                                    [this] { return m_bStop.load(); });
}

void CQDSock::RetrySleep()
{
    // With the default interval of 200 ms the five sleeps make one second. A stop ends the sleep
    // in progress and leaves through the exception.
    for (int i = 0; i < kRetrySleeps; ++i)
        if (SleepUnlessStopped(m_nCurError65RetryInterval))
            QD_THROW(EQDStopFunctionException, kModule, kFile);
    ThrowIfStopped();
}

// ---- writing --------------------------------------------------------------------------------

void CQDSock::Write(const void* data, int length)
{
    QD_WRAP_BEGIN
        if (!IsOpen())
            ThrowOpen(__LINE__, kPath, 0);
        ThrowIfStopped();
        LoadParams(m_pParams);
        // Remembered because SendOn may switch to another broadcast host and has to come back to
        // this one.
        const CQDString savedHost = m_ToAddress.GetHost();
        // A second device asked (an address range) will answer with the first: from now on the
        // socket is read by its thread, before the request goes out.
        if (NoteDestination() && ++m_nDestinations > 1)
            StartDatagramThreads();
        // Copies share the sockets, so the sends and the retry waits run without the instance
        // lock: a Stop or Close from another thread is never kept waiting by them.
        std::list<CQDSocket> sockets;
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (!lock.Lock())
                return;
            for (CQDSocket* socket : m_SocketList)
                sockets.push_back(*socket);
        }
        int lastCode = 0;
        bool sent = false;
        // Each socket gets the data, and one successful send is enough. An exception from SendOn
        // ends the loop at once, while false moves on to the next socket.
        for (CQDSocket& socket : sockets)
            if (SendOn(&socket, data, length, savedHost, lastCode))
                sent = true;
        if (!sent)
            ThrowCommunication(__LINE__, lastCode);
    QD_SOCK_WRAP_END
}

bool CQDSock::SendOn(CQDSocket* pSocket, const void* data, int length, const CQDString& savedHost, int& lastCode)
{
    CQDSocketAddress to(m_ToAddress);
    to.SetHost(savedHost.GetBuffer());
    int attempts = m_nCurError65RetryCount;
    for (;;)
    {
        try
        {
            // The use lives only inside the try block. It has ended before the handler runs, so
            // neither the script nor the retry wait holds up a closing.
            CSocketUse use(*this);
            if (!use.IsAllowed())
            {
                // A refused use means the instance was closed: after a stop this throws, after a
                // plain closing the socket counts as not sent.
                ThrowIfStopped();
                return false;
            }
            if (!pSocket->IsOpen())
                return false;
            if (m_nProtocol == QDSOCK_PROTOCOL_TCP)
                pSocket->Send(data, length);
            else
                pSocket->SendTo(data, length, &to);
            return true;
        }
        catch (EQDCommunicationException* e)
        {
            TQDExceptionHolder holder(e);
            if (IsStopRequested())
                QD_THROW(EQDStopFunctionException, kModule, kFile);
            const int code = e->GetSystemErrorCode();
            if (!AskRetry(kWriteRetryScript, code) || --attempts <= 0)
            {
                // The exception is thrown on, so the holder must let go of it first or it would be
                // deleted on the way out.
                holder.release();
                throw e;
            }
            lastCode = code;
        }
        if (to.GetHost() == kLimitedBroadcast)
        {
            // Once at once to the directed broadcast address of the socket's own interface.
            CQDSocketAddress own = pSocket->GetAddress();
            CQDString mask;
            if (CQDSocketAddress::GetNetmask(own.GetHost(), mask) != 0)
                ThrowCommunication(__LINE__, lastCode);
            // The host bits of the interface's own address are all set: a last part of 20 under a
            // mask part of 0 becomes 255, while parts under 255 stay. The repeat follows without a
            // wait but has used up one attempt.
            to.SetHost(own.GetHost().GetBuffer());
            to.OrNotMask(mask.GetBuffer());
            continue;
        }
        // If the directed broadcast failed too, the next round begins with the original host
        // again.
        to.SetHost(savedHost.GetBuffer());
        // For an ordinary host and a count of 5, four sends fail with three waits between them,
        // and here the count has come down to 1. Single mode reports the error; otherwise false
        // leaves the job to the other sockets.
        if (attempts == 1)
        {
            if (m_nSocketMode == QDSOCK_MODE_SINGLE)
                ThrowCommunication(__LINE__, lastCode);
            return false;
        }
        RetrySleep();
    }
}

bool CQDSock::NoteDestination()
{
    CQDSocketAddress destination(m_ToAddress);
    CQDThreadLock lock(&m_SyncPacket);
    lock.Lock();
    const int port = destination.GetPort();
    // True for a host and port not yet written to since the queue was last cleared. Write counts
    // only these: A, A, B makes two destinations, and the threads start before the request to B
    // goes out.
    const bool bNew = m_WrittenHosts.emplace(destination.GetHost(), port).second;
    // Replies carry a numeric sender, so a destination given by name is entered under its numeric
    // address as well. This second entry does not affect the result.
    if (destination.Resolve(nullptr) != nullptr)
        m_WrittenHosts.emplace(destination.GetNumericHost(), port);
    return bNew;
}

bool CQDSock::IsAcceptedSender(CQDSocketAddress& sender)
{
    if (m_nCastType != QDSOCK_CAST_UNICAST || m_nProtocol != QDSOCK_PROTOCOL_UDP)
        return true;
    CQDThreadLock lock(&m_SyncPacket);
    lock.Lock();
    // Host and port must both match a destination written to, so an answer from another port of
    // the same device is dropped.
    return m_WrittenHosts.count(std::make_pair(sender.GetHost(), sender.GetPort())) != 0;
}

// ---- reading --------------------------------------------------------------------------------

int CQDSock::Read(void* buffer, int length)
{
    QD_WRAP_BEGIN
        if (!IsOpen())
            ThrowOpen(__LINE__, kPath, 0);
        ThrowIfStopped();
        LoadParams(m_pParams);
        // Tells Close that a reader is at work, so it can wait a short time. The guard below
        // clears the flag on every way out, exceptions included.
        m_bReceiving = true;
        struct SReceivingGuard
        {
            std::atomic<bool>& bFlag;
            ~SReceivingGuard() { bFlag = false; }
        } receiving{m_bReceiving};

        std::list<CQDSocket*> sockets;
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (lock.Lock())
                for (CQDSocket* socket : m_SocketList)
                    if (socket->IsOpen())
                        sockets.push_back(socket);
        }
        // A stop closes the sockets, so it is tested before an empty list is reported as an
        // instance that is not open.
        ThrowIfStopped();
        size_t threads = 0;
        {
            CQDThreadLock lock(&m_SyncRecvThread);
            lock.Lock();
            threads = m_RecvThreadList.size();
        }
        if (sockets.empty())
            ThrowOpen(__LINE__, kPath, 0);
        // A direct read is allowed only while no receive thread runs, or both would take datagrams
        // from the same socket.
        if (sockets.size() == 1 && threads == 0)
            return ReceiveOn(buffer, length, sockets.front());
        return ReadViaThreads(buffer, length, sockets);
    QD_SOCK_WRAP_END
}

int CQDSock::ReceiveOn(void* buffer, int length, CQDSocket* pSocket)
{
    ThrowIfStopped();
    try
    {
        // A copy that shares the socket: a concurrent Close deletes the listed object, not this.
        CQDSocket socket;
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            // The pointer is only compared, not followed, until it is found in the list: a closing
            // since the caller's snapshot may have deleted the socket.
            if (!m_bOpen || std::find(m_SocketList.begin(), m_SocketList.end(), pSocket) == m_SocketList.end())
                ThrowOpen(__LINE__, kPath, 0);
            socket = *pSocket;
        }
        // One budget covers the whole loop, so datagrams that are turned away do not lengthen the
        // wait.
        const CBudget budget(m_nCurTimeout, m_nCurRetry);
        for (;;)
        {
            if (!WaitForReply(&socket, budget))
                QD_THROW(EQDTimeoutException, kModule, kFile);
            CQDSocketAddress sender;
            int count = 0;
            {
                // The wait's own use has ended by now and a closing may have come in between, so
                // the state is tested again inside a new use.
                CSocketUse use(*this);
                ThrowIfStopped();
                if (!use.IsAllowed())
                    ThrowOpen(__LINE__, kPath, 0);
                if (m_nProtocol == QDSOCK_PROTOCOL_TCP)
                    count = socket.Receive(buffer, length);
                else
                    count = socket.ReceiveFrom(buffer, length, &sender);
            }
            // An empty datagram is no reply, whoever sent it: the wait goes on.
            if (!IsAcceptedSender(sender) || (count == 0 && m_nProtocol != QDSOCK_PROTOCOL_TCP))
                continue;
            if (m_nSocketMode == QDSOCK_MODE_MULTISELECT)
            {
                // The pointer is kept only while the instance is open: Close sets it to null and
                // deletes the sockets later.
                CQDThreadLock lock(&m_ThreadSync);
                lock.Lock();
                if (m_bOpen)
                    m_pSelectSocket = pSocket;
            }
            StoreSenderAddress(&sender);
            return count;
        }
    }
    catch (EQDCommunicationException* e)
    {
        // After a stop, a communication error is taken as the result of the closing, and the
        // caller gets the stop exception in its place.
        if (!IsStopRequested())
            throw;
        e->Delete();
        QD_THROW(EQDStopFunctionException, kModule, kFile);
    }
}

// Without a socket the wait is for the queue's semaphore, otherwise for the socket itself. False
// means the budget is spent or, in the queue case, that the instance was closed; a closed instance
// throws in the socket case.
bool CQDSock::WaitForReply(CQDSocket* pSocket, const CBudget& budget)
{
    for (;;)
    {
        ThrowIfStopped();
        if (!IsOpen())
        {
            if (pSocket == nullptr)
                return false;
            ThrowOpen(__LINE__, kPath, 0);
        }
        const int slice = budget.NextSlice();
        if (pSocket == nullptr)
        {
            // A count taken does not prove that a datagram is there, since Close releases one just
            // to wake the reader. PopPacket therefore copes with an empty queue.
            if (m_RecvSemaphore.Wait(slice) == CQDSemaphore::WAIT_TAKEN)
                break;
        }
        else
        {
            CSocketUse use(*this);
            // Goes back to the top, where a stop and a plain closing are told apart.
            if (!use.IsAllowed())
                continue;
            if (!pSocket->IsOpen())
                ThrowOpen(__LINE__, kWaitPath, 0);
            // The budget's whole rest in one wait: a stop or a closing ends it through the wakeup.
            if (pSocket->WaitForData(budget.Left(), &m_SocketWakeup) == QD_SOCKET_WAIT_READABLE)
                break;
        }
        // Tested after the wait, so that a time-out of 0 still polls once.
        if (budget.IsSpent())
            return false;
    }
    ThrowIfStopped();
    return true;
}

int CQDSock::ReadViaThreads(void* buffer, int length, const std::list<CQDSocket*>& sockets)
{
    QD_WRAP_BEGIN
        ThrowIfStopped();
        // Reached without threads when several sockets are read that Open started none for, such
        // as streams.
        if (!m_bRecvThreadStarted)
        {
            m_bRecvThreadStarted = true;
            StartRecvThreads(kRecvThreadBufferSize, sockets);
        }
        // A read waits one time-out for a datagram that it accepts. With one socket it reads as a
        // direct read does: for the retry periods of the time-out, and a time-out when none came.
        const bool bOneSocket = sockets.size() == 1;
        // With a time-out of 10000 and a retry of 3, one socket waits up to 30 s and several
        // sockets wait up to 10 s.
        const CBudget budget(m_nCurTimeout, bOneSocket ? m_nCurRetry : 1);
        while (WaitForReply(nullptr, budget))
        {
            int count = 0;
            // Null stands for a mere wake-up or a sender that was not asked; the wait then goes on
            // within the same budget.
            if (PopPacket(buffer, length, &count) != nullptr)
                return count;
        }
        // With several sockets silence is a normal end of the answers and is returned as 0, not
        // thrown.
        if (!bOneSocket)
            return 0;
        // WaitForReply returns false for a closing as well as for a spent budget, so the two are
        // separated here.
        if (!IsOpen())
            ThrowOpen(__LINE__, kPath, 0);
        QD_THROW(EQDTimeoutException, kModule, kFile);
    QD_SOCK_WRAP_END
}

void CQDSock::StartRecvThreads(int size, const std::list<CQDSocket*>& sockets)
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_SyncRecvThread);
        lock.Lock();
        // A closing on another thread (a stop) stops the threads under this lock after it has
        // marked the instance closed, and only then releases the sockets: threads are started
        // only while it has not begun.
        if (!IsOpen() || IsStopRequested())
            return;
        // The defaults 10000 and 100 give waits of 100 ms; a time-out of 0 gives 10 ms.
        const int slice = std::max(std::min(m_nCurTimeout, m_nRecvInterval), kLeastRecvWaitMs);
        for (CQDSocket* socket : sockets)
        {
            CQDSockRecvThread* thread = QD_NEW(kModule, kFile, CQDSockRecvThread, this, socket, slice, size);
            // Listed before it starts, so StopRecvThreads finds the thread even if Start throws.
            m_RecvThreadList.push_back(thread);
            thread->Start(nullptr);
        }
    QD_SOCK_WRAP_END
}

void CQDSock::StopRecvThreads()
{
    // Holding the list lock throughout keeps StartRecvThreads from adding a thread meanwhile. A
    // second call finds an empty list and does nothing.
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_SyncRecvThread);
        lock.Lock();
        for (CQDSockRecvThread* thread : m_RecvThreadList)
        {
            thread->Stop();
            delete thread;
        }
        m_RecvThreadList.clear();
    QD_SOCK_WRAP_END
}

// Returns normally only when data is waiting; a stop, a closed instance or socket and a spent
// time-out all leave as exceptions.
void CQDSock::WaitReadable(CQDSocket* pSocket, int milliseconds)
{
    QD_WRAP_BEGIN
        CBudget budget(milliseconds, 1);
        for (;;)
        {
            ThrowIfStopped();
            int state = QD_SOCKET_WAIT_TIMEOUT;
            {
                CSocketUse use(*this);
                if (!use.IsAllowed() || pSocket == nullptr || !pSocket->IsOpen())
                    ThrowOpen(__LINE__, kWaitPath, 0);
                // The whole remaining time in one wait: a closing ends it through the wakeup.
                state = pSocket->WaitForData(budget.Left(), &m_SocketWakeup);
            }
            if (state == QD_SOCKET_WAIT_READABLE)
            {
                ThrowIfStopped();
                return;
            }
            // A wake-up before the end leads round again. If only a barrier of SetLastPacketStatus
            // caused it, the next CSocketUse waits until that is over, and then the wait goes on
            // or, if this socket was closed, throws.
            if (budget.IsSpent())
                QD_THROW(EQDTimeoutException, kModule, kFile);
        }
    QD_SOCK_WRAP_END
}

// The flag tells a receive that returned 0 from one that did not take place because the instance
// or the socket was closed.
int CQDSock::ReceivePacket(_QDMDSOCK_PACKET_INFO* pInfo, bool* pReceived)
{
    CSocketUse use(*this);
    *pReceived = false;
    if (!use.IsAllowed() || pInfo->pSocket == nullptr || !pInfo->pSocket->IsOpen())
        return 0;
    *pReceived = true;
    CQDByteArray& data = pInfo->data;
    const int count = pInfo->pSocket->IsStream()
                          ? pInfo->pSocket->Receive(data.GetData(), data.GetCapacity())
                          : pInfo->pSocket->ReceiveFrom(data.GetData(), data.GetCapacity(), &pInfo->address);
    // The bytes were written straight into the reserved capacity; only now does the array's size
    // match them.
    data.SetSize(count);
    return count;
}

int CQDSock::ReceiveBatch(CQDDatagramBatch* pBatch, CQDSocket* pSocket, bool* pReceived)
{
    CSocketUse use(*this);
    *pReceived = false;
    if (!use.IsAllowed() || pBatch == nullptr || pSocket == nullptr || !pSocket->IsOpen())
        return 0;
    *pReceived = true;
    return pSocket->ReceiveBatch(*pBatch);
}

void CQDSock::PushBatch(const CQDDatagramBatch& batch, CQDSocket* pSocket)
{
    int queued = 0;
    {
        CQDThreadLock lock(&m_SyncPacket);
        lock.Lock();
        for (int i = 0; i < batch.GetCount(); ++i)
        {
            // The sender length is checked as well, because it sets how much is copied into the
            // entry's fixed address storage.
            const int size = batch.GetLength(i);
            const int senderLength = batch.GetSenderLength(i);
            // An empty datagram is no reply: it is read and dropped.
            if (size <= 0 || senderLength <= 0 || senderLength > static_cast<int>(sizeof(sockaddr_storage)))
                continue;
            m_PacketList.emplace_back();
            SQueuedDatagram& entry = m_PacketList.back();
            std::memcpy(&entry.sender, batch.GetSender(i), static_cast<size_t>(senderLength));
            entry.nSenderLength = senderLength;
            entry.pSocket = pSocket;
            entry.data.Allocate(size);
            entry.data.Write(0, batch.GetData(i), size);
            ++queued;
        }
    }
    // One count for each queued datagram, released after the queue lock is left: a batch of 8 with
    // 2 empty ones releases 6, and each count lets a reader take one entry.
    for (int i = 0; i < queued; ++i)
        m_RecvSemaphore.Release();
}

void CQDSock::PushPacket(const _QDMDSOCK_PACKET_INFO* pInfo)
{
    {
        CQDThreadLock lock(&m_SyncPacket);
        lock.Lock();
        m_PacketList.emplace_back();
        SQueuedDatagram& entry = m_PacketList.back();
        // Only a stream socket's data comes this way, and its sender is the connected peer.
        entry.pSocket = pInfo->pSocket;
        // An empty block of stream data is queued too, so the reader gets a count of 0; empty
        // datagrams are dropped in PushBatch instead.
        const int size = pInfo->data.GetSize();
        entry.data.Allocate(size);
        if (size > 0)
            entry.data.Write(0, pInfo->data.GetData(), size);
    }
    m_RecvSemaphore.Release();
}

CQDSocket* CQDSock::PopPacket(void* buffer, int length, int* pCount)
{
    *pCount = 0;
    SQueuedDatagram packet;
    {
        CQDThreadLock lock(&m_SyncPacket);
        lock.Lock();
        if (m_PacketList.empty())
            return nullptr;
        SQueuedDatagram& front = m_PacketList.front();
        packet.sender = front.sender;
        packet.nSenderLength = front.nSenderLength;
        packet.pSocket = front.pSocket;
        // Swapped rather than copied, so the queue lock is held only briefly even for a large
        // datagram.
        std::swap(packet.data, front.data);
        m_PacketList.pop_front();
    }
    CQDSocketAddress sender;
    // Stream data has no stored sender address, and the empty one passes the check below because
    // only unicast UDP is filtered.
    if (packet.nSenderLength > 0)
        sender.SetSockAddr(reinterpret_cast<const sockaddr*>(&packet.sender), packet.nSenderLength);
    // The entry has already left the queue, so a datagram from a host that was not asked is lost
    // here.
    if (!IsAcceptedSender(sender))
        return nullptr;
    // What does not fit is dropped: a datagram of 600 bytes read into 512 gives 512, and the other
    // 88 do not come with the next read. A negative length counts as 0.
    const int count = std::min(std::max(length, 0), packet.data.GetSize());
    if (count > 0)
        std::memcpy(buffer, packet.data.GetData(), count);
    *pCount = count;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (m_bOpen)
            m_pSelectSocket = packet.pSocket;
    }
    StoreSenderAddress(&sender);
    return packet.pSocket;
}

// ---- closing --------------------------------------------------------------------------------

CQDSock::CSocketBarrier::CSocketBarrier(CQDSock& sock) : m_Sock(sock)
{
    {
        std::unique_lock<std::mutex> guard(m_Sock.m_BarrierSync);
        // Raised before the wake-up and the wait, so that a use ended by the signal cannot begin
        // again before the sockets are dealt with.
        ++m_Sock.m_nSocketBarriers;
        // Ends the waits of the receive threads: their uses end, and new ones wait for this.
        m_Sock.m_SocketWakeup.Signal();
        // The wait releases the mutex, which Leave needs in order to report the last use.
        m_Sock.m_BarrierCondition.wait(guard, [this] { return m_Sock.m_nSocketUsers == 0; });
    }
}

CQDSock::CSocketBarrier::~CSocketBarrier()
{
    std::lock_guard<std::mutex> guard(m_Sock.m_BarrierSync);
    // Barriers may overlap: only the last one to go clears the wake-up and lets uses in, or a
    // closing still in progress would face new waits.
    if (--m_Sock.m_nSocketBarriers == 0)
    {
        m_Sock.m_SocketWakeup.Clear();
        m_Sock.m_BarrierCondition.notify_all();
    }
}

void CQDSock::Close()
{
    QD_WRAP_BEGIN
        if (!IsOpen())
            return;
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            m_pSelectSocket = nullptr;
            // Must come first: from here on new uses are refused, so the barrier below waits only
            // for those already running.
            m_bOpen = false;
        }
        // Wakes a threaded read waiting for a datagram.
        m_RecvSemaphore.Release();
        {
            CSocketBarrier barrier(*this);
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            // Closed but not yet deleted, since the receive threads still hold pointers to these
            // objects.
            for (CQDSocket* socket : m_SocketList)
            {
                QD_SILENT_BEGIN
                    socket->Close();
                QD_SILENT_END
            }
        }
        // The threads' waits have been ended and their sockets closed by now, and they have to be
        // gone before the objects are deleted below.
        StopRecvThreads();
        // A read on another thread sees the closing within one wait slice. The wait is bounded:
        // a reader never touches a listed socket once the instance is closed, so deleting them
        // below is safe even if the reader is held up elsewhere (by a lock its caller holds).
        for (int waited = 0; m_bReceiving && waited < kReceivingWaitMs; ++waited)
            CQDThread::Sleep(1);
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            CloseSockets();
            m_bOpen = false;
            m_bRecvThreadStarted = false;
        }
        // Comes after the threads have stopped, so that none of them can add to the queue again.
        ClearQueue();
    QD_SOCK_WRAP_END
}

// The caller holds m_ThreadSync and has stopped the receive threads. An error on one socket must
// not keep the others from being released, hence the guard around each single release.
void CQDSock::CloseSockets()
{
    for (CQDSocket* socket : m_SocketList)
    {
        QD_SILENT_BEGIN
            socket->ReleaseSocket();
        QD_SILENT_END
        delete socket;
    }
    m_SocketList.clear();
    m_pSelectSocket = nullptr;
}

void CQDSock::ClearQueue()
{
    {
        CQDThreadLock lock(&m_SyncPacket);
        lock.Lock();
        m_PacketList.clear();
        m_WrittenHosts.clear();
        m_nDestinations = 0;
    }
    // The counts go back to 0 together with the queue, including the one Close released to wake a
    // reader. A count left over would wake the next read for nothing.
    while (m_RecvSemaphore.Wait(0) == CQDSemaphore::WAIT_TAKEN)
    {
    }
}
