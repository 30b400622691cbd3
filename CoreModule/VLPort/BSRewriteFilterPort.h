// CoreModule - core communication library
// CBSRewriteFilterPort: switches the device into its configuration mode before every message.
#pragma once

#include <cstdint>
#include <string>

#include "VLPort/FilterPort.h"

namespace vlq
{

class CBSRewriteFilterPort : public CFilterPort
{
public:
    // nRetry more attempts follow the first when the device does not acknowledge the mode switch.
    CBSRewriteFilterPort(IVLPort& innerPort, int32_t nRetry) : CFilterPort(innerPort), m_nRetry(nRetry) {}

    // Sends the mode-switch command and reads its 3-byte acknowledgement; on the right one writes
    // the message and answers that write. The inner port's failure; 0x80002005 when the command went
    // out short or no attempt was acknowledged.
    uint32_t Write(const std::string& strMessage, uint32_t& nWritten) override;
    // The inner port's read, unchanged.
    uint32_t Read(std::string& strMessage, std::string* pstrFrom = nullptr) override;

private:
    // Whether the device needs a pause between the acknowledgement and this message.
    bool NeedsPause(const std::string& strMessage);

    int32_t m_nRetry;
};

} // namespace vlq
