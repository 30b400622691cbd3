// CoreModule - core communication library
// CBSUSBMacConfigPort: the USB data port under the rewrite and datagram filters, for UDP-style protocols.
#pragma once

#include <cstdint>
#include <string>

#include "VLPort/BSDatagramFilterPort.h"
#include "VLPort/BSRewriteFilterPort.h"
#include "VLPort/BSUSBMacPort.h"

namespace vlq
{

class CBSUSBMacConfigPort : public IVLPort
{
public:
    // strRest is the device name, ':' and the port number; the device name (which may hold ':')
    // is the text before the last ':'. A rest without ':' serves whole as both.
    CBSUSBMacConfigPort(const std::string& strRest, int32_t nTimeoutMs, int32_t nModeInRetry);

    // The datagram filter's write and read.
    uint32_t Write(const std::string& strMessage, uint32_t& nWritten) override;
    uint32_t Read(std::string& strMessage, std::string* pstrFrom = nullptr) override;
    uint32_t IsUnicast(bool& bUnicast) override;
    void Cancel() override {}
    bool IsCanceled() override { return false; }
    uint32_t QueryFeature(int nQuestion, bool& bAnswer) override;

    // The device name and port-number text of a rest.
    static void SplitRest(const std::string& strRest, std::string& strDevice, std::string& strPort);

private:
    // Built in this order, destroyed in the reverse.
    CBSUSBMacPort m_usbPort;
    CBSRewriteFilterPort m_rewriteFilter;
    CBSDatagramFilterPort m_datagramFilter;
};

} // namespace vlq
