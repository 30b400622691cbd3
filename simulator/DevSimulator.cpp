// simulator - loopback device simulator
// CDevSimulator: sockets, the poll thread and the dispatch to the devices.
#include "DevSimulator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <set>

#include "DevSimDefinitions.h"
#include "DevSimQDPCCoder.h"
#include "DevSimSLPResponder.h"
#include "DevSimSNMPAgent.h"
#include "QDException.h"

namespace
{
// Plays a set of devices over UDP from a single thread. Binding fills the socket table and fixes
// the ports; starting builds the three protocol handlers and then the thread. Each round of the
// thread ticks the devices, moves those whose address changed, sends the delayed replies that are
// due, then polls a copy of the table and hands datagrams to the devices. A reply goes out at once
// or waits in a map ordered by due time. One mutex guards the table, the waiting replies and the
// delay settings, and is released during the poll.
const char* const kModule = "QDDevSim";
const char* const kFile = "DevSimulator";
// The longest wait of one poll, and so also roughly how long Stop waits for an idle thread and how
// late a changed address is noticed.
constexpr int kPollMs = 10;
// Larger than any UDP payload over IPv4, so a datagram is not cut short and its length can be
// compared with the limit below.
constexpr size_t kReceiveBuffer = 65536;
// A datagram above this never comes from a client of ours: dropped unread.
constexpr size_t kMaxDatagram = 1472;
constexpr int kEphemeralAttempts = 20;

// The address must be dotted IPv4 text, as inet_pton resolves no host names.
sockaddr_in SocketAddress(const std::string& strAddress, int nPort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    inet_pton(AF_INET, strAddress.c_str(), &address.sin_addr);
    return address;
}
} // namespace

// The generator is seeded anew for each simulator, so delays and orders differ from run to run. No
// socket is opened yet.
CDevSimulator::CDevSimulator(const CDevSimModel& model, const SDevSimConfig& config)
    : m_Config(config),
      m_nReplySpreadMs(config.m_nReplySpreadMs),
      m_bShuffleReplies(config.m_bShuffleReplies),
      m_Random(std::random_device()())
{
    // A device's index here is its number elsewhere too: in SSocket, SPending and m_vecBound.
    for (const SDevSimDeviceConfig& device : config.m_vecDevices)
        m_vecDevices.emplace_back(new CDevSimDevice(model, device, config.m_nBlock, config.m_nMask));
}

CDevSimulator::~CDevSimulator() { Stop(); }

bool CDevSimulator::IsLoopbackOnly()
{
    ifaddrs* pList = nullptr;
    // When the interfaces cannot be listed the answer is no, which keeps broadcast off.
    if (getifaddrs(&pList) != 0)
        return false;
    bool bOnlyLo = true;
    // The loop runs to its end without an early return, so that the list is freed in one place.
    for (ifaddrs* p = pList; p != nullptr; p = p->ifa_next)
        if ((p->ifa_flags & IFF_LOOPBACK) == 0)
            bOnlyLo = false;
    freeifaddrs(pList);
    return bOnlyLo;
}

int CDevSimulator::Bind(const std::string& strAddress, int nPort, bool bThrow)
{
    // The exceptions name the address with the port, "127.77.0.1:3289".
    const std::string strWhere = strAddress + ":" + std::to_string(nPort);
    // Non-blocking, because Dispatch reads until recvfrom fails; a blocking socket would hold the
    // thread there with the mutex taken. A failure to create the socket throws even when bThrow is
    // false.
    const int nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (nFd < 0)
        QD_THROW_ARGS(EQDCommunicationException, kModule, kFile, errno, strWhere.c_str());
    const int nOn = 1;
    setsockopt(nFd, SOL_SOCKET, SO_BROADCAST, &nOn, sizeof nOn);
    const sockaddr_in address = SocketAddress(strAddress, nPort);
    if (bind(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        // Saved first, since close may overwrite errno.
        const int nError = errno;
        close(nFd);
        if (bThrow)
            QD_THROW_ARGS(EQDCommunicationException, kModule, kFile, nError, strWhere.c_str());
        return -1;
    }
    return nFd;
}

void CDevSimulator::BindAll()
{
    const int aWanted[kProtocolCount] = {m_Config.m_nQDPCPort, m_Config.m_nSNMPPort, m_Config.m_nSLPPort};
    for (int p = 0; p < kProtocolCount; ++p)
    {
        const EProtocol eProtocol = static_cast<EProtocol>(p);
        std::vector<std::pair<std::string, int>> vecAddresses;
        for (size_t i = 0; i < m_vecDevices.size(); ++i)
            vecAddresses.emplace_back(m_vecBound[i], static_cast<int>(i));
        // Device number -1 marks a listener, whose datagrams go to all devices.
        vecAddresses.emplace_back(m_Config.ListenerAddress(), -1);
        if (m_bBroadcast)
            vecAddresses.emplace_back(kLimitedBroadcast, -1);
        if (m_bBroadcast && p == kSLP)
            vecAddresses.emplace_back(kSLPMulticastGroup, -1);
        // All addresses of one protocol must share one port. With a wanted port of 0 the system
        // picks it for the first address and the others ask for the same; if one of them is taken,
        // the whole set is released and the next attempt starts with a new port.
        for (int nAttempt = 0;; ++nAttempt)
        {
            std::vector<SSocket> vecBound;
            int nPort = aWanted[p];
            bool bFailed = false;
            for (const auto& entry : vecAddresses)
            {
                // A fixed port throws on the first failure, as trying again would ask for the same
                // port. A free choice fails quietly in attempts 0 to 18 and throws in attempt 19,
                // so the loop always ends.
                const bool bLast = aWanted[p] != 0 || nAttempt + 1 >= kEphemeralAttempts;
                const int nFd = Bind(entry.first, nPort, bLast);
                if (nFd < 0)
                {
                    bFailed = true;
                    break;
                }
                // Only the first address of a set gets here with 0; the port read back is then
                // used for the rest.
                if (nPort == 0)
                {
                    sockaddr_in local{};
                    socklen_t nLength = sizeof local;
                    getsockname(nFd, reinterpret_cast<sockaddr*>(&local), &nLength);
                    nPort = ntohs(local.sin_port);
                }
                vecBound.push_back(SSocket{nFd, eProtocol, entry.second, entry.first});
            }
            // The sockets enter the table only when the whole set is bound, so a failed attempt
            // can be undone by closing its own list.
            if (!bFailed)
            {
                m_aPorts[p] = nPort;
                m_vecSockets.insert(m_vecSockets.end(), vecBound.begin(), vecBound.end());
                break;
            }
            for (const SSocket& socket : vecBound)
                close(socket.m_nFd);
        }
    }
    if (m_bBroadcast)
    {
        // The SLP group joined on lo, the only interface.
        ip_mreqn request{};
        inet_pton(AF_INET, kSLPMulticastGroup, &request.imr_multiaddr);
        request.imr_ifindex = static_cast<int>(if_nametoindex("lo"));
        for (const SSocket& socket : m_vecSockets)
            if (socket.m_strAddress == kSLPMulticastGroup)
                setsockopt(socket.m_nFd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    }
}

void CDevSimulator::Bind(bool bBroadcast)
{
    // The old sockets must be closed first, or a fixed port would still be in use by this
    // simulator; the thread must also have ended before m_vecBound is rewritten.
    Stop();
    // A request for broadcast on a machine with other interfaces is dropped without an error;
    // IsBroadcasting tells the outcome.
    m_bBroadcast = bBroadcast && IsLoopbackOnly();
    // Filled before BindAll, which reads it by device index.
    m_vecBound.clear();
    for (auto& spDevice : m_vecDevices)
        m_vecBound.push_back(spDevice->Address());
    {
        std::lock_guard<std::mutex> hold(m_Sync);
        try
        {
            BindAll();
        }
        catch (...)
        {
            CloseAll();
            throw;
        }
    }
}

void CDevSimulator::Start(IDevSimDefinitions& definitions)
{
    // The table is also empty after Stop, so a restart without a new Bind runs without broadcast.
    if (m_vecSockets.empty())
        Bind(false);
    // The three handlers must exist before the thread does, because Dispatch uses them without a
    // test.
    m_spCoder.reset(new CDevSimQDPCCoder(definitions.GetDocumentRoot("QDPC")));
    m_spAgent.reset(new CDevSimSNMPAgent(definitions.GetDocumentRoot("SNMP")));
    m_spResponder.reset(new CDevSimSLPResponder(definitions.GetDocumentRoot("SLP")));
    // Stop leaves the flag set, and Bind calls Stop, so without this line the new thread would end
    // at once. A second Start needs a Stop before it: assigning to a std::thread that is still
    // joinable terminates the program.
    m_bStop = false;
    m_Thread = std::thread([this] { Run(); });
}

void CDevSimulator::Stop()
{
    m_bStop = true;
    // Joined before the mutex is taken: the thread locks it in each round, and holding it here
    // would leave both waiting for each other.
    if (m_Thread.joinable())
        m_Thread.join();
    std::lock_guard<std::mutex> hold(m_Sync);
    CloseAll();
}

void CDevSimulator::SetReplySpread(int nMs)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // A negative spread counts as 0. Replies already waiting keep the time drawn for them.
    m_nReplySpreadMs = std::max(nMs, 0);
}

void CDevSimulator::SetShuffleReplies(bool bShuffle)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_bShuffleReplies = bShuffle;
}

size_t CDevSimulator::PendingReplies()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_mapPending.size();
}

void CDevSimulator::CloseAll()
{
    // The caller holds m_Sync. Waiting replies are dropped, as the sockets they would leave from
    // are closed here.
    m_mapPending.clear();
    for (const SSocket& socket : m_vecSockets)
        close(socket.m_nFd);
    for (const SSocket& socket : m_vecExtra)
        close(socket.m_nFd);
    m_vecSockets.clear();
    m_vecExtra.clear();
}

CDevSimDevice* CDevSimulator::FindByMAC(const std::string& strMAC)
{
    unsigned char aWanted[6] = {};
    if (!CDevSimQDPCCoder::ParseMAC(strMAC, aWanted))
        return nullptr;
    for (auto& spDevice : m_vecDevices)
    {
        unsigned char aMAC[6] = {};
        // The six parsed bytes are compared, not the text, so two notations of one address match.
        // A device whose own address does not parse is passed over.
        if (CDevSimQDPCCoder::ParseMAC(spDevice->MAC(), aMAC) && std::equal(aMAC, aMAC + 6, aWanted))
            return spDevice.get();
    }
    return nullptr;
}

std::string CDevSimulator::ReadyText()
{
    // The ports read 0 until Bind has succeeded, so the text is of use only after it.
    std::string strText = "block " + m_Config.BlockText() + "\n";
    strText += "qdpc " + std::to_string(m_aPorts[kQDPC]) + "\n";
    strText += "snmp " + std::to_string(m_aPorts[kSNMP]) + "\n";
    strText += "slp " + std::to_string(m_aPorts[kSLP]) + "\n";
    strText += std::string("broadcast ") + (m_bBroadcast ? "on" : "off") + "\n";
    for (auto& spDevice : m_vecDevices)
        strText += "device " + spDevice->Address() + " " + spDevice->MAC() + " " + spDevice->Config().m_strName + "\n";
    return strText;
}

int CDevSimulator::SocketOf(size_t nDevice, EProtocol eProtocol) const
{
    // A listener's -1 equals no device index, so a reply never leaves from a listener.
    for (const SSocket& socket : m_vecSockets)
        if (socket.m_nDevice == static_cast<int>(nDevice) && socket.m_eProtocol == eProtocol)
            return socket.m_nFd;
    return -1;
}

void CDevSimulator::Send(size_t nDevice, EProtocol eProtocol, const std::string& strReply, const void* pTo, unsigned nToLength)
{
    // An empty reply means that the device stays silent.
    if (strReply.empty())
        return;
    int nFd = SocketOf(nDevice, eProtocol);
    const std::string strFrom = m_vecDevices[nDevice]->AnswerAddress();
    if (!strFrom.empty())
    {
        // With an answer address set, the device's own socket is no fallback: if the other address
        // cannot be bound, nothing is sent.
        nFd = -1;
        for (const SSocket& socket : m_vecExtra)
            if (socket.m_strAddress == strFrom && socket.m_eProtocol == eProtocol)
                nFd = socket.m_nFd;
        // Opened on first use, on the protocol's port, and kept until CloseAll; after a failed
        // bind the next reply tries again.
        if (nFd < 0 && (nFd = Bind(strFrom, m_aPorts[eProtocol], false)) >= 0)
            m_vecExtra.push_back(SSocket{nFd, eProtocol, static_cast<int>(nDevice), strFrom});
    }
    if (nFd >= 0)
        sendto(nFd, strReply.data(), strReply.size(), 0, static_cast<const sockaddr*>(pTo), nToLength);
}

std::vector<size_t> CDevSimulator::Answerers(const SSocket& socket)
{
    if (socket.m_nDevice >= 0)
        return {static_cast<size_t>(socket.m_nDevice)};
    std::vector<size_t> vecOrder(m_vecDevices.size());
    // Without shuffling the devices answer in the order of the configuration: 0, 1, 2 for three
    // devices.
    std::iota(vecOrder.begin(), vecOrder.end(), size_t{0});
    if (m_bShuffleReplies)
        std::shuffle(vecOrder.begin(), vecOrder.end(), m_Random);
    return vecOrder;
}

void CDevSimulator::Dispatch(const SSocket& socket)
{
    // Allocated once per thread and reused, as each datagram is copied out before it is handled.
    static thread_local std::string strBuffer(kReceiveBuffer, '\0');
    // Reads everything that is waiting; the loop ends when the empty socket makes recvfrom fail.
    for (;;)
    {
        sockaddr_in from{};
        socklen_t nFromLength = sizeof from;
        const ssize_t n = recvfrom(socket.m_nFd, &strBuffer[0], strBuffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &nFromLength);
        if (n < 0)
            return;
        if (static_cast<size_t>(n) > kMaxDatagram)
            continue;
        const std::string strDatagram(strBuffer.data(), static_cast<size_t>(n));
        char aFrom[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, aFrom, sizeof aFrom);
        // Taken once per datagram, so that the delays of all answering devices count from the same
        // moment.
        const TClock::time_point tNow = TClock::now();
        // Both ends are included: a spread of 50 draws from 0 to 50 ms, for each device anew.
        std::uniform_int_distribution<int> delay(0, m_nReplySpreadMs);
        for (size_t i : Answerers(socket))
        {
            CDevSimDevice& device = *m_vecDevices[i];
            std::string strReply;
            if (socket.m_eProtocol == kQDPC)
                strReply = device.HandleQDPC(strDatagram, aFrom, *m_spCoder);
            else if (socket.m_eProtocol == kSNMP)
                strReply = device.HandleSNMP(strDatagram, *m_spAgent);
            else
                strReply = device.HandleSLP(strDatagram, *m_spResponder);
            if (m_nReplySpreadMs == 0)
            {
                Send(i, socket.m_eProtocol, strReply, &from, nFromLength);
                continue;
            }
            // Silence is not queued, so PendingReplies counts only replies that have something to
            // send.
            if (strReply.empty())
                continue;
            SPending pending;
            pending.m_nDevice = i;
            pending.m_eProtocol = socket.m_eProtocol;
            pending.m_strReply = std::move(strReply);
            pending.m_To = from;
            // A multimap, because two replies may fall due at the same moment; those keep the
            // order in which they were added.
            m_mapPending.emplace(tNow + std::chrono::milliseconds(delay(m_Random)), std::move(pending));
        }
    }
}

int CDevSimulator::SendDue()
{
    const TClock::time_point tNow = TClock::now();
    while (!m_mapPending.empty() && m_mapPending.begin()->first <= tNow)
    {
        const SPending& pending = m_mapPending.begin()->second;
        // The socket is looked up now, not when the reply was made, so a device that moved
        // meanwhile answers from its new address. The entry is erased only afterwards, as pending
        // refers into it.
        Send(pending.m_nDevice, pending.m_eProtocol, pending.m_strReply, &pending.m_To, sizeof pending.m_To);
        m_mapPending.erase(m_mapPending.begin());
    }
    if (m_mapPending.empty())
        return -1;
    const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(m_mapPending.begin()->first - tNow).count();
    // The cast cuts fractions: 0.4 ms left becomes 0, and a poll with 0 would return at once and
    // spin until the reply is due. It is raised to 1.
    return static_cast<int>(std::max<int64_t>(nLeft, 1));
}

void CDevSimulator::Rebind()
{
    for (size_t i = 0; i < m_vecDevices.size(); ++i)
    {
        CDevSimDevice& device = *m_vecDevices[i];
        // A rebooting device keeps its old sockets; the move waits for a round after the reboot.
        if (device.IsRebooting())
            continue;
        const std::string strAddress = device.Address();
        if (strAddress == m_vecBound[i])
            continue;
        std::vector<SSocket> vecNew;
        for (int p = 0; p < kProtocolCount; ++p)
        {
            // The new sockets are bound before the old ones are closed, so a failure leaves the
            // device reachable where it was.
            const int nFd = Bind(strAddress, m_aPorts[p], false);
            if (nFd >= 0)
                vecNew.push_back(SSocket{nFd, static_cast<EProtocol>(p), static_cast<int>(i), strAddress});
        }
        // All three protocols move or none: with two of three bound, both are closed again.
        if (vecNew.size() != kProtocolCount)
        {
            // The address is taken: the device stays where it is.
            for (const SSocket& socket : vecNew)
                close(socket.m_nFd);
            device.SetValue("IPAddress", m_vecBound[i]);
            continue;
        }
        for (auto it = m_vecSockets.begin(); it != m_vecSockets.end();)
        {
            // Listeners carry -1 and stay; erase gives the next position, so the iterator advances
            // only in the other branch.
            if (it->m_nDevice == static_cast<int>(i))
            {
                close(it->m_nFd);
                it = m_vecSockets.erase(it);
            }
            else
                ++it;
        }
        m_vecSockets.insert(m_vecSockets.end(), vecNew.begin(), vecNew.end());
        m_vecBound[i] = strAddress;
    }
}

void CDevSimulator::Run()
{
    // Named for profilers and for benchmarks that leave the simulator's CPU time out of theirs.
    pthread_setname_np(pthread_self(), kThreadName);
    std::vector<pollfd> vecPoll;
    std::vector<SSocket> vecSockets;
    while (!m_bStop)
    {
        int nWaitMs = kPollMs;
        {
            // Held only for this block, so that callers of the setters do not wait for the poll.
            std::lock_guard<std::mutex> hold(m_Sync);
            for (auto& spDevice : m_vecDevices)
                spDevice->Tick();
            // Comes before the table is copied, because it may close descriptors that the poll
            // would otherwise still hold.
            Rebind();
            const int nNextMs = SendDue();
            // A reply due in 3 ms shortens the wait to 3; one due in 25, or none at all, leaves it
            // at 10.
            if (nNextMs >= 0)
                nWaitMs = std::min(nWaitMs, nNextMs);
            // The copy stays valid without the mutex: while the thread runs only Rebind changes
            // the table, on this same thread, and Stop joins before it closes.
            vecSockets = m_vecSockets;
        }
        vecPoll.clear();
        for (const SSocket& socket : vecSockets)
            vecPoll.push_back(pollfd{socket.m_nFd, POLLIN, 0});
        // A timeout and an interrupted poll both just start the next round.
        if (poll(vecPoll.data(), vecPoll.size(), nWaitMs) <= 0)
            continue;
        std::lock_guard<std::mutex> hold(m_Sync);
        // vecPoll was built from vecSockets in the same order, so one index names the same socket
        // in both.
        for (size_t i = 0; i < vecPoll.size(); ++i)
            if ((vecPoll[i].revents & POLLIN) != 0)
                Dispatch(vecSockets[i]);
    }
}
