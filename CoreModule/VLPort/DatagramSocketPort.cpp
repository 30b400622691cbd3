// CoreModule - core communication library
// CDatagramSocketPort: the port of type "UDP": single datagrams to one destination address.
#include "VLPort/DatagramSocketPort.h"

#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>
#include <Poco/Timestamp.h>

#include "VLLog/VLLog.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Sends datagrams to one fixed destination and waits for answers in short polls, so that a waiting
// read can notice a cancel or a new time-out set from another thread. The socket's kind is chosen
// once, from the destination: CUDPPortCreator casts it to a multicast socket on the strength of
// the same isMulticast test. The time-out and the cancel flag are atomic because they are shared
// between the reading thread and its controllers.
std::unique_ptr<Poco::Net::DatagramSocket> MakeSocket(const Poco::Net::SocketAddress& destination, bool bUnicast)
{
    if (destination.host().isMulticast())
        return std::make_unique<Poco::Net::MulticastSocket>(destination.family());
    auto pSocket = std::make_unique<Poco::Net::DatagramSocket>(destination.family());
    pSocket->setBroadcast(!bUnicast);
    return pSocket;
}

} // namespace

// MakeSocket uses m_destination, so that member must stay declared before m_pSocket; members are
// initialised in declaration order.
CDatagramSocketPort::CDatagramSocketPort(const std::string& strDestination, bool bUnicast, int nTimeoutMs)
    : m_destination(strDestination), m_pSocket(MakeSocket(m_destination, bUnicast)), m_nTimeoutMs(nTimeoutMs),
      m_bUnicast(bUnicast)
{
}

CDatagramSocketPort::~CDatagramSocketPort()
{
    try
    {
        m_pSocket->close();
    }
    catch (...)
    {
        // Closing never fails the destruction.
    }
}

uint32_t CDatagramSocketPort::IsUnicast(bool& bUnicast)
{
    bUnicast = m_bUnicast;
    return VL_OK;
}

uint32_t CDatagramSocketPort::Write(const std::string& strMessage, uint32_t& nWritten)
{
    if (strMessage.empty())
        return VL_E_NOTHING_SENT;
    const int nSent = m_pSocket->sendTo(strMessage.data(), static_cast<int>(strMessage.size()), m_destination);
    if (nSent <= 0)
        return VL_E_NOTHING_SENT;
    nWritten = static_cast<uint32_t>(nSent);
    return VL_OK;
}

uint32_t CDatagramSocketPort::Read(std::string& strMessage, std::string* pstrFrom)
{
    const Poco::Timestamp start;
    const Poco::Timespan pollSpan(static_cast<Poco::Timespan::TimeDiff>(kVLDatagramPollMs) * 1000);
    for (;;)
    {
        bool bReadable = false;
        try
        {
            bReadable = m_pSocket->poll(pollSpan, Poco::Net::Socket::SELECT_READ);
        }
        catch (const Poco::Net::NetException& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return VL_E_PORT_NETWORK;
        }
        catch (const Poco::Exception& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return VL_E_PORT_NETWORK_LAYER;
        }
        // Checked after each poll and before any datagram is received. With a time-out of 120 ms
        // and idle polls of 50 ms the read ends after about 150 ms. The value is loaded on each
        // round, so SetTimeout also affects a read in progress.
        if (start.elapsed() / 1000 >= m_nTimeoutMs.load())
            return VL_E_TIMEOUT;
        // Nothing in this class clears the flag, so once cancelled, later reads end here too
        // unless their time-out has passed.
        if (m_bCanceled.load())
            return VL_E_PORT_CANCELLED;
        if (!bReadable)
            continue;

        char buffer[kVLDatagramReadSize];
        Poco::Net::SocketAddress sender;
        const int nReceived = m_pSocket->receiveFrom(buffer, static_cast<int>(sizeof(buffer)), sender);
        // A unicast exchange answers only from the host the request went to; anything else is
        // dropped and the wait goes on.
        if (m_bUnicast && sender.host() != m_destination.host())
            continue;
        // An empty datagram is a valid answer: it gives an empty message and VL_OK.
        strMessage.assign(buffer, nReceived > 0 ? static_cast<size_t>(nReceived) : 0);
        if (pstrFrom != nullptr)
            *pstrFrom = sender.toString();
        return VL_OK;
    }
}

void CDatagramSocketPort::Cancel()
{
    // Only sets the flag; a read that is waiting sees it when its current poll ends, after at most
    // about 50 ms.
    m_bCanceled.store(true);
}

bool CDatagramSocketPort::IsCanceled()
{
    return m_bCanceled.load();
}

uint32_t CDatagramSocketPort::SetTimeout(int nMilliseconds)
{
    m_nTimeoutMs.store(nMilliseconds);
    return VL_OK;
}

uint32_t CDatagramSocketPort::QueryFeature(int nQuestion, bool& bAnswer)
{
    bAnswer = (nQuestion == kVLPortFeatureResendOnTimeout);
    return VL_OK;
}

void CDatagramSocketPort::Bind(const Poco::Net::IPAddress& address)
{
    // Port 0 lets the system choose a free port.
    m_pSocket->bind(Poco::Net::SocketAddress(address, 0));
}

} // namespace vlq
