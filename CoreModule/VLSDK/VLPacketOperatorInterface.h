// CoreModule - core communication library
// IVLPacketOperator: the packet operator as SDK users hold it: send, receive, call back, cancel.
#pragma once

#include <cstdint>
#include <string>

namespace vlq
{

class IVLPacket;
struct SecureSNMPContext;

// Completion callback: the sender's address text, the reply (the callback owns it; null for a
// notice that ends the request), the result and the caller's user data. It runs on a pool thread
// while the operator's lock is held, so it must not call the same operator.
using VLCompletionCallback = void (*)(const std::string& strFrom, IVLPacket* pReply, uint32_t nResult,
                                      void* pUserData);

// RecvPacket's time-out that waits without limit.
constexpr int kVLWaitForever = -1;

class IVLPacketOperator
{
public:
    // Starts a request through every port; the caller keeps pPacket.
    virtual uint32_t SendPacket(const IVLPacket* pPacket, uint32_t nSecurityMode, SecureSNMPContext* pContext) = 0;
    // Takes the next reply (the caller owns it; null for a notice), waiting at most nTimeoutMs.
    virtual uint32_t RecvPacket(IVLPacket*& pReply, int nTimeoutMs) = 0;
    // Starts a request whose replies go to pfnCallback; nIntervalMs 0 or more makes it a discovery
    // that sends again every interval and listens until cancelled.
    virtual uint32_t SendRecvPacketAsync(const IVLPacket* pPacket, VLCompletionCallback pfnCallback, int nIntervalMs,
                                         void* pUserData, uint32_t nSecurityMode, SecureSNMPContext* pContext) = 0;
    // Stops the running request; a waiting RecvPacket returns 0x80004006.
    virtual uint32_t Cancel() = 0;
    virtual ~IVLPacketOperator() = default;
};

} // namespace vlq
