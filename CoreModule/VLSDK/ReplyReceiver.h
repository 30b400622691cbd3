// CoreModule - core communication library
// CReplyReceiver: collects the replies of one request for RecvPacket or hands them to a callback.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <Poco/Event.h>
#include <Poco/SharedPtr.h>

#include "VLSDK/OperatorState.h"
#include "VLSDK/VLPacketOperatorInterface.h"

namespace vlq
{

class CReplyReceiver
{
public:
    // bSingleReply: the request ends with its first reply (a unicast operator).
    CReplyReceiver(const Poco::SharedPtr<COperatorState>& spState, bool bSingleReply);
    // Deletes the replies still queued.
    virtual ~CReplyReceiver();

    // Delivery of the callback worker: takes pReply (null: a notice ending the request with
    // nResult) when the request still runs, and any cancelled notice once. Refused with
    // 0x80004002 / 0x80004003 otherwise (pReply not taken).
    uint32_t OnReply(const std::string& strFrom, IVLPacket* pReply, uint32_t nResult);

    // The rest run under the state lock, taken by the operator.
    void SetCallback(VLCompletionCallback pfnCallback, void* pUserData);
    // The receiver no longer belongs to a running request of its operator: deliveries are refused.
    void Retire() { m_bRetired = true; }
    bool IsQueueEmpty() const { return m_queue.empty(); }
    // The head of the queue (null for a notice); the queue must not be empty.
    IVLPacket* TakeReply();
    void DeleteQueued();
    // A waiting RecvPacket already answered the cancel: the workers' cancelled notices are dropped.
    void MarkCancelNoticeDelivered();
    uint32_t GetResult() const { return m_nResult; }
    Poco::Event& GetEvent() { return m_event; }

    CReplyReceiver(const CReplyReceiver&) = delete;
    CReplyReceiver& operator=(const CReplyReceiver&) = delete;

private:
    VLCompletionCallback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    Poco::SharedPtr<COperatorState> m_spState;
    std::deque<IVLPacket*> m_queue;
    Poco::Event m_event{Poco::Event::EVENT_AUTORESET};
    bool m_bSingleReply;
    uint32_t m_nResult = 0;
    bool m_bRetired = false;
    bool m_bCancelNoticeDelivered = false;
};

} // namespace vlq
