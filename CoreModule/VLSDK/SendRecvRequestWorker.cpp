// CoreModule - core communication library
// CSendRecvRequestWorker: sends a request through one port, matches its replies and posts them.
#include "VLSDK/SendRecvRequestWorker.h"

#include <Poco/Exception.h>
#include <Poco/Thread.h>
#include <Poco/ThreadPool.h>

#include "VLLog/VLLog.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/CallbackRequest.h"
#include "VLSDK/CallbackWorker.h"
#include "VLSDK/ReplyReceiver.h"
#include "VLSDK/Signal.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Runs one pass; a send or receive error of the network layer becomes a network failure code.
template <typename TPass>
uint32_t GuardedPass(TPass pass)
{
    try
    {
        // Exceptions that are not Poco's pass through to run(), which logs them and ends the
        // worker.
        return pass();
    }
    catch (const Poco::Exception& e)
    {
        CVLLog::Exception(e, __FILE__, __LINE__);
        return VL_E_PORT_NETWORK;
    }
}

// How often WaitForAll looks.
constexpr int kWaitStepMs = 5;

} // namespace

std::atomic<int> CSendRecvRequestWorker::s_nWorkers{0};

// The context is held as a plain pointer and used in the send and receive passes, so it must
// outlive the worker.
CSendRecvRequestWorker::CSendRecvRequestWorker(const VLPortPtr& spPort, const VLPacketList& listPackets, int nRetries,
                                               int nIntervalMs, const Poco::SharedPtr<CReplyReceiver>& spReceiver,
                                               const Poco::SharedPtr<CSignal>& spStop, uint32_t nSecurityMode,
                                               SecureSNMPContext* pContext)
    : m_spPort(spPort), m_listPackets(listPackets), m_nRetries(nRetries), m_spReceiver(spReceiver), m_spStop(spStop),
      m_nIntervalMs(nIntervalMs), m_nSecurityMode(nSecurityMode), m_pContext(pContext)
{
    ++s_nWorkers;
}

CSendRecvRequestWorker::~CSendRecvRequestWorker()
{
    // Holds a packet only if the stop signal came between matching a reply and posting it.
    delete m_pPending;
    --s_nWorkers;
}

bool CSendRecvRequestWorker::WaitForAll(int nTimeoutMs)
{
    const Poco::Timestamp start;
    while (s_nWorkers.load() > 0)
    {
        // The timestamp counts microseconds, hence the division. A time-out of 0 answers false at
        // once if a worker still exists.
        if (start.elapsed() / 1000 >= nTimeoutMs)
            return false;
        Poco::Thread::sleep(kWaitStepMs);
    }
    return true;
}

void CSendRecvRequestWorker::Start(CSendRecvRequestWorker* pWorker)
{
    try
    {
        Poco::ThreadPool::defaultPool().start(*pWorker);
    }
    catch (...)
    {
        // The pool did not take the worker, so run(), which otherwise deletes it, will not be
        // called. In either case the caller must not touch the pointer after Start.
        delete pWorker;
        throw;
    }
}

void CSendRecvRequestWorker::run()
{
    // A fresh worker carries eVLWorkerDone, so the value means "not started" here and "finished"
    // inside Run.
    if (m_eState == eVLWorkerDone)
    {
        try
        {
            Run();
        }
        catch (const Poco::Exception& e)
        {
            // Posting failed (no pool thread for the callback worker): the request ends here.
            CVLLog::Exception(e, __FILE__, __LINE__);
        }
        catch (...)
        {
            CVLLog::Error("%s:%x %s", "run", VL_E_REQUEST, "UNKNOWN EXCEPTION!");
        }
    }
    delete this;
}

void CSendRecvRequestWorker::Run()
{
    CCallbackWorker& callbacks = CCallbackWorker::GetInstance();
    uint32_t nCode = VL_OK;
    m_eState = eVLWorkerSending;
    // The signal is shared by the workers of one send: when one of them finishes and sets it, the
    // others leave at their next check.
    while (!m_spStop->IsSet())
    {
        switch (m_eState)
        {
        case eVLWorkerFailed:
            nCode = callbacks.Post(new CCallbackRequest(m_spReceiver, m_strFrom, nullptr, nCode));
            m_eState = eVLWorkerDone;
            break;
        case eVLWorkerReplied:
        {
            // The member is cleared before the packet goes to the callback request, so the
            // destructor cannot delete it a second time.
            IVLPacket* pReply = m_pPending;
            m_pPending = nullptr;
            nCode = callbacks.Post(new CCallbackRequest(m_spReceiver, m_strFrom, pReply, VL_OK));
            bool bUnicast = true;
            if (nCode == VL_OK)
                nCode = m_spPort->IsUnicast(bUnicast);
            // A unicast request ends with its first reply, while any other goes back to listening
            // for further devices.
            m_eState = bUnicast ? eVLWorkerDone : eVLWorkerReceiving;
            break;
        }
        case eVLWorkerReceiving:
            nCode = GuardedPass([this] { return ReceivePass(); });
            break;
        case eVLWorkerSending:
            nCode = GuardedPass([this] { return SendPass(); });
            break;
        default:
            nCode = VL_E_REQUEST;
            break;
        }
        // The failure is posted on the next turn, from the code kept in nCode. The continue
        // matters when a reply could not be posted: the state was already eVLWorkerDone, and
        // setting the signal now would end the loop before the failure is reported.
        if (m_eState != eVLWorkerFailed && nCode != VL_OK)
        {
            m_eState = eVLWorkerFailed;
            continue;
        }
        if (m_eState == eVLWorkerDone)
            m_spStop->Set();
    }
    // Runs after the loop, whatever ended it; the notice carries neither a sender nor a packet.
    if (m_spPort->IsCanceled())
        callbacks.Post(new CCallbackRequest(m_spReceiver, std::string(), nullptr, VL_E_REQUEST_CANCELLED));
}

uint32_t CSendRecvRequestWorker::SendPass()
{
    for (VLPacketPtr spPacket : m_listPackets)
    {
        std::string strBytes;
        uint32_t nCode = spPacket->ToBinary(strBytes, m_nSecurityMode, m_pContext);
        if (nCode != VL_OK)
            return nCode;
        size_t nOffset = 0;
        do
        {
            uint32_t nWritten = 0;
            // A write may take only part of the bytes: if 200 of 300 are written, the next turn
            // sends the 100 from offset 200. A write of zero bytes ends the pass, as the loop
            // would otherwise never advance.
            nCode = m_spPort->Write(strBytes.substr(nOffset), nWritten);
            if (nCode != VL_OK)
                return nCode;
            if (nWritten == 0)
                return VL_E_NOTHING_SENT;
            nOffset += nWritten;
        } while (nOffset < strBytes.size());
    }
    // Counts passes over the whole list, not packets, so three packets sent together use up one
    // send.
    ++m_nSends;
    m_lastSend.update();
    m_eState = eVLWorkerReceiving;
    return VL_OK;
}

uint32_t CSendRecvRequestWorker::ReceivePass()
{
    std::string strBytes;
    std::string strFrom;
    uint32_t nCode = m_spPort->Read(strBytes, &strFrom);
    if (nCode == VL_OK)
    {
        CPacket* pPacket = nullptr;
        const uint32_t nDecode = CPacketFormatRegistry::GetInstance().CreateFromBinary(
            strBytes, pPacket, m_listPackets, m_nSecurityMode, m_pContext);
        if (nDecode != VL_OK)
        {
            // A datagram no loaded protocol reads is dropped; the request goes on.
            CVLLog::Error("%s:%x %s", "ReceivePass", nDecode, strFrom);
        }
        else
        {
            // The first sent packet that recognises the reply settles the match, and m_pPending
            // then owns it. A packet nobody recognises is deleted below, and listening goes on.
            for (VLPacketPtr spSent : m_listPackets)
            {
                bool bReply = false;
                if (spSent->IsReplyOf(*pPacket, bReply) == VL_OK && bReply)
                {
                    m_pPending = pPacket;
                    m_strFrom = strFrom;
                    break;
                }
            }
            if (m_pPending == nullptr)
                delete pPacket;
        }
    }

    // A matched reply goes first, even when no send is left. With m_nRetries 2, time-outs after
    // sends 1 and 2 are absorbed here, but after the third send 3 > 2 holds and an ordinary
    // request returns VL_E_TIMEOUT.
    if (m_pPending != nullptr)
        m_eState = eVLWorkerReplied;
    else if (m_nSends > m_nRetries)
    {
        // No send left: a discovery keeps listening, an ordinary request ends with the time-out.
        if (IsDiscovery() && nCode == VL_E_TIMEOUT)
            nCode = VL_OK;
    }
    else if (nCode == VL_E_TIMEOUT)
    {
        // Only ports that report this feature send again; on others the worker simply reads on.
        bool bResend = false;
        m_spPort->QueryFeature(kVLPortFeatureResendOnTimeout, bResend);
        if (bResend)
            m_eState = eVLWorkerSending;
        nCode = VL_OK;
    }

    if (m_nIntervalMs <= 0 || nCode == VL_E_TIMEOUT)
        return nCode;
    PaceDiscovery();
    return nCode;
}

void CSendRecvRequestWorker::PaceDiscovery()
{
    // With an interval of 500 ms and 180 ms gone since the last send, the next read may wait 320
    // ms. Once the interval has passed and a send is left, 1 ms makes the next read time out
    // almost at once, which triggers the resend. With no send left, or a send about to happen, the
    // full interval applies.
    const int64_t nElapsedMs = m_lastSend.elapsed() / 1000;
    if (m_eState != eVLWorkerSending)
    {
        if (nElapsedMs < m_nIntervalMs)
        {
            m_spPort->SetTimeout(static_cast<int>(m_nIntervalMs - nElapsedMs));
            return;
        }
        if (m_nSends <= m_nRetries)
        {
            m_spPort->SetTimeout(1);
            return;
        }
    }
    m_spPort->SetTimeout(m_nIntervalMs);
}

} // namespace vlq
