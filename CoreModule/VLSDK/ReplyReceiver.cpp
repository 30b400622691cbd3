// CoreModule - core communication library
// CReplyReceiver: collects the replies of one request for RecvPacket or hands them to a callback.
#include "VLSDK/ReplyReceiver.h"

#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

CReplyReceiver::CReplyReceiver(const Poco::SharedPtr<COperatorState>& spState, bool bSingleReply)
    : m_spState(spState), m_bSingleReply(bSingleReply)
{
}

CReplyReceiver::~CReplyReceiver()
{
    DeleteQueued();
}

void CReplyReceiver::SetCallback(VLCompletionCallback pfnCallback, void* pUserData)
{
    m_pfnCallback = pfnCallback;
    m_pUserData = pUserData;
}

IVLPacket* CReplyReceiver::TakeReply()
{
    IVLPacket* pReply = m_queue.front();
    m_queue.pop_front();
    return pReply;
}

void CReplyReceiver::DeleteQueued()
{
    for (IVLPacket* pReply : m_queue)
        delete pReply;
    m_queue.clear();
}

void CReplyReceiver::MarkCancelNoticeDelivered()
{
    m_bCancelNoticeDelivered = true;
}

uint32_t CReplyReceiver::OnReply(const std::string& strFrom, IVLPacket* pReply, uint32_t nResult)
{
    Poco::ScopedWriteRWLock lock(m_spState->lock);
    EVLOperatorState& eState = m_spState->eState;
    const uint32_t nRefused = eState == eVLOperatorClosed ? VL_E_OPERATOR_NOT_OPEN : VL_E_OPERATOR_BUSY;
    if (m_bRetired)
        return nRefused;
    if (nResult == VL_E_REQUEST_CANCELLED)
    {
        // The workers of every port report the cancel; the caller hears it once.
        if (m_bCancelNoticeDelivered)
            return nRefused;
        m_bCancelNoticeDelivered = true;
    }
    else if (eState != eVLOperatorRunning && eState != eVLOperatorReplyQueued)
        return nRefused;

    m_nResult = nResult;
    // A notice (no packet) ends the request as its single reply does.
    const bool bEnds = m_bSingleReply || pReply == nullptr;
    if (m_pfnCallback != nullptr)
    {
        const VLCompletionCallback pfnCallback = m_pfnCallback;
        if (bEnds)
        {
            m_pfnCallback = nullptr;
            eState = eVLOperatorIdle;
        }
        pfnCallback(std::string(strFrom), pReply, nResult, m_pUserData);
        return VL_OK;
    }
    m_queue.push_back(pReply);
    eState = bEnds ? eVLOperatorLastReplyQueued : eVLOperatorReplyQueued;
    m_event.set();
    return VL_OK;
}

} // namespace vlq
