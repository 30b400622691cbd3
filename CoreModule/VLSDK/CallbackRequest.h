// CoreModule - core communication library
// CCallbackRequest: one reply or notice on its way from a request worker to its reply receiver.
#pragma once

#include <cstdint>
#include <string>

#include <Poco/SharedPtr.h>

namespace vlq
{

class CReplyReceiver;
class IVLPacket;

class CCallbackRequest
{
public:
    // Takes pPacket (null: a notice).
    CCallbackRequest(const Poco::SharedPtr<CReplyReceiver>& spReceiver, const std::string& strFrom,
                     IVLPacket* pPacket, uint32_t nResult);
    // Deletes a packet that was not delivered.
    virtual ~CCallbackRequest();

    // Hands the reply to the receiver; the receiver's answer (on 0 it has taken the packet).
    uint32_t Invoke();
    bool IsFor(const CReplyReceiver* pReceiver) const { return m_spReceiver.get() == pReceiver; }

    CCallbackRequest(const CCallbackRequest&) = delete;
    CCallbackRequest& operator=(const CCallbackRequest&) = delete;

private:
    Poco::SharedPtr<CReplyReceiver> m_spReceiver;
    std::string m_strFrom;
    IVLPacket* m_pPacket;
    uint32_t m_nResult;
};

} // namespace vlq
