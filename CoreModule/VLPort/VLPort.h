// CoreModule - core communication library
// IVLPort: a transport end point that sends one encoded message and receives one raw reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

namespace vlq
{

// Questions of IVLPort::QueryFeature.
// When a try of a request times out and tries are left: is the request sent again?
constexpr int kVLPortFeatureResendOnTimeout = 0;
// Must a device-mode command through this port be followed by a 10 ms pause?
constexpr int kVLPortFeaturePauseAfterModeCommand = 1;

class IVLPort
{
public:
    virtual ~IVLPort() = default;

    // Whether the port talks to exactly one peer; 0.
    virtual uint32_t IsUnicast(bool& bUnicast) = 0;
    // Sends one message; nWritten receives the message bytes sent.
    virtual uint32_t Write(const std::string& strMessage, uint32_t& nWritten) = 0;
    // Waits for one message; pstrFrom, when given, receives the sender as address and port text.
    virtual uint32_t Read(std::string& strMessage, std::string* pstrFrom = nullptr) = 0;
    // Ends the current and every later read. May be called from another thread.
    virtual void Cancel() = 0;
    virtual bool IsCanceled() = 0;
    // Replaces the read time-out; ports without one ignore it.
    virtual uint32_t SetTimeout(int nMilliseconds)
    {
        (void)nMilliseconds;
        return 0;
    }
    // Answers one of the kVLPortFeature questions; 0.
    virtual uint32_t QueryFeature(int nQuestion, bool& bAnswer) = 0;
};

using VLPortPtr = Poco::SharedPtr<IVLPort>;
using VLPortList = std::vector<VLPortPtr>;

} // namespace vlq
