// CoreModule - core communication library
// CVLPacketOperator: talks to one device or segment through its ports; one request at a time.
#include "VLSDK/VLPacketOperator.h"

#include <Poco/Timestamp.h>

#include "VLLog/VLScopedLogFunc.h"
#include "VLPort/VLPortCreator.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/CallbackWorker.h"
#include "VLSDK/CoreContext.h"
#include "VLSDK/ReplyReceiver.h"
#include "VLSDK/SendRecvRequestWorker.h"
#include "VLSDK/Signal.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// The QDPC query of a device's version letter and its fields.
const char* const kVersionQueryCommand = "QDPC.00-0100Q";
const char* const kQDPCProtocol = "QDPC";
const char* const kLockModeField = "LockMode";
const char* const kMACAddressField = "MACAddress";
const char* const kQDPCTypeField = "QDPCType";
constexpr int64_t kVersionQueryLockMode = 50;
const std::string kAllDevicesMAC(6, '\xFF');

// Releases the held state lock for a wait and takes it again, exclusively, afterwards.
class CStateUnlock
{
public:
    // The caller must hold the lock when this is built. Other threads can change the operator
    // before the destructor takes the lock back, so state read earlier has to be checked again.
    explicit CStateUnlock(Poco::RWLock& lock) : m_lock(lock) { m_lock.unlock(); }
    ~CStateUnlock() { m_lock.writeLock(); }
    CStateUnlock(const CStateUnlock&) = delete;
    CStateUnlock& operator=(const CStateUnlock&) = delete;

private:
    Poco::RWLock& m_lock;
};

// Every state but closed counts as busy, including one where replies are still waiting to be
// taken.
uint32_t RefusedState(EVLOperatorState eState)
{
    return eState == eVLOperatorClosed ? VL_E_OPERATOR_NOT_OPEN : VL_E_OPERATOR_BUSY;
}

} // namespace

CVLPacketOperator::CVLPacketOperator() : m_spState(new COperatorState)
{
}

CVLPacketOperator::~CVLPacketOperator()
{
    // The lock lives in the shared state object, which m_spState releases only after this body has
    // ended, so the guard can still unlock it.
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    if (m_spState->eState != eVLOperatorClosed)
        CloseBody();
}

uint32_t CVLPacketOperator::Open(const std::string& strSpec, bool bUnicast, const std::string& strLocalAddress)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("Open", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    if (m_spState->eState != eVLOperatorClosed)
        return nResult = VL_E_OPERATOR_OPEN;
    // "TYPE:address:rest": a second separator after the first.
    const size_t nFirst = strSpec.find(kVLPortSpecSeparator);
    // With a single separator, as in "TYPE:address", find and rfind give the same position and the
    // description is refused.
    if (nFirst == std::string::npos || strSpec.rfind(kVLPortSpecSeparator) == nFirst)
        return nResult = VL_E_INVALID_ARG;
    m_listPorts.clear();
    // The ports are built in a local list, so a failure on the way leaves m_listPorts empty and
    // the operator closed.
    VLPortList listPorts;
    nResult = CVLPortCreator::GetInstance().Create(strSpec, listPorts, bUnicast, strLocalAddress);
    if (nResult != VL_OK)
        return nResult;
    if (listPorts.empty())
        return nResult = VL_E_INVALID_ARG;
    // The first port alone decides the unicast flag that NewRequest passes to each receiver.
    nResult = listPorts.front()->IsUnicast(m_bUnicast);
    if (nResult != VL_OK)
        return nResult;
    m_listPorts = listPorts;
    m_spState->eState = eVLOperatorIdle;
    return nResult = VL_OK;
}

uint32_t CVLPacketOperator::Close()
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("Close", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    return nResult = CloseBody();
}

uint32_t CVLPacketOperator::CloseBody()
{
    if (m_spState->eState == eVLOperatorClosed)
        return VL_E_OPERATOR_NOT_OPEN;
    if (m_spState->eState != eVLOperatorIdle)
    {
        Stop();
        // A thread in WaitForReply wakes here but cannot go on until the lock is free; by then
        // m_spReceiver is null, and it answers that the request was cancelled.
        m_spReceiver->GetEvent().set();
    }
    m_listPorts.clear();
    // An idle operator can still hold the receiver of its last request, so this is done outside
    // the branch above.
    if (!m_spReceiver.isNull())
        m_spReceiver->Retire();
    m_spReceiver = nullptr;
    m_spStop = nullptr;
    m_spState->eState = eVLOperatorClosed;
    return VL_OK;
}

uint32_t CVLPacketOperator::SendPacket(const IVLPacket* pPacket, uint32_t nSecurityMode, SecureSNMPContext* pContext)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("SendPacket", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    // Without a callback the replies are fetched with RecvPacket; the interval of -1 makes this an
    // ordinary request and no discovery.
    return nResult = Send(pPacket, nullptr, -1, nullptr, nSecurityMode, pContext);
}

uint32_t CVLPacketOperator::SendRecvPacketAsync(const IVLPacket* pPacket, VLCompletionCallback pfnCallback,
                                                int nIntervalMs, void* pUserData, uint32_t nSecurityMode,
                                                SecureSNMPContext* pContext)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("SendRecvPacketAsync", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    return nResult = Send(pPacket, pfnCallback, nIntervalMs, pUserData, nSecurityMode, pContext);
}

uint32_t CVLPacketOperator::Send(const IVLPacket* pPacket, VLCompletionCallback pfnCallback, int nIntervalMs,
                                 void* pUserData, uint32_t nSecurityMode, SecureSNMPContext* pContext)
{
    if (m_spState->eState != eVLOperatorIdle)
        return RefusedState(m_spState->eState);
    if (!m_spReceiver.isNull())
        CCallbackWorker::GetInstance().RemoveRequests(m_spReceiver.get());

    const CCoreContext& context = CCoreContext::GetInstance();
    // A negative interval takes the RETRY option, 0 or more takes DISCOVER_RETRY. Interval 0
    // therefore passes only while DISCOVER_RETRY is 0.
    const int nRetries = nIntervalMs < 0 ? context.GetRetry() : context.GetDiscoverRetry();
    if (nIntervalMs == 0 && nRetries >= 1)
        return VL_E_INVALID_ARG;

    // Work goes on with a copy because fields may be removed from it below, while the caller's
    // packet must stay as it is.
    CPacket* pCopy = nullptr;
    uint32_t nResult = CPacketFormatRegistry::GetInstance().Create(pPacket, pCopy);
    if (nResult != VL_OK)
        return nResult;
    const VLPacketList listPackets{VLPacketPtr(pCopy)};

    std::string strProtocol;
    if (pCopy->GetProtocolName(strProtocol) == VL_OK && strProtocol == kQDPCProtocol && pCopy->HasVersionFields())
    {
        char cVersion = 0;
        // A failed version query does not end the send: the packet then goes out with all its
        // version fields.
        if (QueryVersion(cVersion) == VL_OK)
        {
            nResult = pCopy->RemoveFieldsOfVersion(cVersion);
            if (nResult != VL_OK)
                return nResult;
        }
        // The wait released the lock: the operator may have been closed meanwhile.
        if (m_spState->eState != eVLOperatorIdle)
            return RefusedState(m_spState->eState);
    }

    // The callback or event must be set up on the new receiver before the workers start, since
    // they share that receiver.
    NewRequest();
    if (pfnCallback != nullptr)
        m_spReceiver->SetCallback(pfnCallback, pUserData);
    else
        m_spReceiver->GetEvent().reset();
    StartWorkers(listPackets, nRetries, nIntervalMs, nSecurityMode, pContext);
    // Set only after the workers have started: if StartWorkers throws, the state is still idle and
    // the operator can be used again.
    m_spState->eState = eVLOperatorRunning;
    return VL_OK;
}

void CVLPacketOperator::NewRequest()
{
    if (!m_spReceiver.isNull())
        m_spReceiver->Retire();
    if (!m_spStop.isNull())
        m_spStop->Set();
    // A new signal is made instead of resetting the old one, because workers of the previous
    // request may still hold that one and must keep seeing it set.
    m_spStop = new CSignal;
    m_spReceiver = new CReplyReceiver(m_spState, m_bUnicast);
}

void CVLPacketOperator::StartWorkers(const VLPacketList& listPackets, int nRetries, int nIntervalMs,
                                     uint32_t nSecurityMode, SecureSNMPContext* pContext)
{
    try
    {
        // Each port gets its own worker, but all of them share one receiver and one stop signal,
        // so a single Set reaches every worker of the request.
        for (VLPortPtr spPort : m_listPorts)
        {
            // For a discovery the port's time-out becomes the send interval; an ordinary request
            // leaves the port's time-out alone.
            if (nIntervalMs >= 0)
                spPort->SetTimeout(nIntervalMs);
            CSendRecvRequestWorker::Start(new CSendRecvRequestWorker(spPort, listPackets, nRetries, nIntervalMs,
                                                                     m_spReceiver, m_spStop, nSecurityMode, pContext));
        }
    }
    catch (...)
    {
        // The workers already started end at their next pass.
        m_spStop->Set();
        m_spReceiver->Retire();
        throw;
    }
}

// Must be called with the state lock held, and returns with it held. Each pass checks everything
// anew, because the lock was free during the wait.
uint32_t CVLPacketOperator::WaitForReply(int nTimeoutMs)
{
    // This reference keeps the receiver alive if a close or a new request replaces it during the
    // wait. Its address cannot be reused meanwhile, so the pointer comparison below is reliable.
    Poco::SharedPtr<CReplyReceiver> spReceiver = m_spReceiver;
    const Poco::Timestamp start;
    for (;;)
    {
        if (m_spReceiver.get() != spReceiver.get())
            return VL_E_REQUEST_CANCELLED;
        // Tested before the state, because a queued reply can also move the state away from
        // running and would otherwise be reported as a cancellation.
        if (!spReceiver->IsQueueEmpty())
            return VL_OK;
        if (m_spState->eState != eVLOperatorRunning)
        {
            // Cancel or Close woke the wait; the workers' notices of it are not needed any more.
            spReceiver->MarkCancelNoticeDelivered();
            return VL_E_REQUEST_CANCELLED;
        }
        if (nTimeoutMs == kVLWaitForever)
        {
            CStateUnlock unlock(m_spState->lock);
            spReceiver->GetEvent().wait();
            continue;
        }
        // Poco counts elapsed time in microseconds: with a time-out of 500 and 200000 elapsed, 500
        // - 200 = 300 ms are left. Measuring from one start keeps early wake-ups from lengthening
        // the total. A time-out of 0 checks the queue once and returns.
        const int64_t nLeftMs = nTimeoutMs - start.elapsed() / 1000;
        if (nLeftMs <= 0)
            return VL_E_TIMEOUT;
        // The lock is taken again at the end of this pass, before the checks at the top of the
        // loop run.
        CStateUnlock unlock(m_spState->lock);
        spReceiver->GetEvent().tryWait(static_cast<long>(nLeftMs));
    }
}

uint32_t CVLPacketOperator::TakeReply(IVLPacket*& pReply)
{
    pReply = m_spReceiver->TakeReply();
    // Taking the last reply ends the request and frees the operator for the next send; otherwise
    // an emptied queue means that waiting for more replies goes on.
    if (m_spState->eState == eVLOperatorLastReplyQueued)
        m_spState->eState = eVLOperatorIdle;
    else if (m_spReceiver->IsQueueEmpty())
        m_spState->eState = eVLOperatorRunning;
    // A null reply is a notice, whose code is held by the receiver.
    return pReply != nullptr ? VL_OK : m_spReceiver->GetResult();
}

uint32_t CVLPacketOperator::RecvPacket(IVLPacket*& pReply, int nTimeoutMs)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("RecvPacket", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    const EVLOperatorState eState = m_spState->eState;
    if (eState == eVLOperatorClosed)
        return nResult = VL_E_OPERATOR_NOT_OPEN;
    if (eState == eVLOperatorIdle)
        return nResult = VL_E_OPERATOR_IDLE;
    // Replies already queued are taken without waiting, whatever the time-out.
    if (m_spReceiver->IsQueueEmpty())
    {
        nResult = WaitForReply(nTimeoutMs);
        if (nResult != VL_OK)
            return nResult;
    }
    return nResult = TakeReply(pReply);
}

uint32_t CVLPacketOperator::Cancel()
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("Cancel", &nResult);
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    if (m_spState->eState == eVLOperatorClosed)
        return nResult = VL_E_OPERATOR_NOT_OPEN;
    if (m_spState->eState == eVLOperatorIdle)
        return nResult = VL_E_OPERATOR_IDLE;
    // Stop empties the queue before the event is set, and the state turns idle before the lock is
    // released. A woken RecvPacket thus finds neither a reply nor a running request and reports
    // the cancellation.
    Stop();
    m_spReceiver->GetEvent().set();
    m_spState->eState = eVLOperatorIdle;
    return nResult = VL_OK;
}

void CVLPacketOperator::Stop()
{
    // The signal comes before the ports are cancelled, so that a worker released from its port
    // call already finds it set. The state is left to the callers: Cancel makes it idle, CloseBody
    // closed.
    if (!m_spStop.isNull())
        m_spStop->Set();
    for (VLPortPtr spPort : m_listPorts)
        spPort->Cancel();
    if (!m_spReceiver.isNull())
    {
        CCallbackWorker::GetInstance().RemoveRequests(m_spReceiver.get());
        m_spReceiver->DeleteQueued();
    }
}

// Runs a complete request of its own on this operator's ports and waits for the answer. The state
// lock is released meanwhile, so the caller must check the state afterwards.
uint32_t CVLPacketOperator::QueryVersion(char& cVersion)
{
    CPacket* pQuery = nullptr;
    uint32_t nResult = CPacketFormatRegistry::GetInstance().Create(kVersionQueryCommand, pQuery);
    if (nResult != VL_OK)
        return nResult;
    const VLPacketList listPackets{VLPacketPtr(pQuery)};
    pQuery->setField(kLockModeField, kVersionQueryLockMode);
    pQuery->SetField(kMACAddressField, kAllDevicesMAC);

    NewRequest();
    m_spReceiver->GetEvent().reset();
    StartWorkers(listPackets, CCoreContext::GetInstance().GetRetry(), -1, 0, nullptr);
    m_spState->eState = eVLOperatorRunning;
    nResult = WaitForReply(kVLWaitForever);
    IVLPacket* pReply = nullptr;
    if (nResult == VL_OK)
        nResult = TakeReply(pReply);
    // A close during the wait must stay in force; otherwise the operator goes back to idle so that
    // Send can start the real request.
    if (m_spState->eState != eVLOperatorClosed)
        m_spState->eState = eVLOperatorIdle;
    if (nResult != VL_OK)
    {
        delete pReply;
        return nResult;
    }
    int64_t nType = 0;
    nResult = pReply->getField(kQDPCTypeField, nType);
    delete pReply;
    // Type 0 gives 'A', type 2 gives 'C'. On failure cVersion keeps the caller's value.
    if (nResult == VL_OK)
        cVersion = static_cast<char>('A' + nType);
    return nResult;
}

} // namespace vlq
