// CoreModule - core communication library
// CCallbackRequest: one reply or notice on its way from a request worker to its reply receiver.
#include "VLSDK/CallbackRequest.h"

#include "VLProtocol/VLPacket.h"
#include "VLSDK/ReplyReceiver.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

CCallbackRequest::CCallbackRequest(const Poco::SharedPtr<CReplyReceiver>& spReceiver, const std::string& strFrom,
                                   IVLPacket* pPacket, uint32_t nResult)
    : m_spReceiver(spReceiver), m_strFrom(strFrom), m_pPacket(pPacket), m_nResult(nResult)
{
}

CCallbackRequest::~CCallbackRequest()
{
    delete m_pPacket;
}

uint32_t CCallbackRequest::Invoke()
{
    const uint32_t nResult = m_spReceiver->OnReply(m_strFrom, m_pPacket, m_nResult);
    if (nResult == VL_OK)
        m_pPacket = nullptr;
    return nResult;
}

} // namespace vlq
