// CoreModule - core communication library
// CBSUSBMacPort: raw bytes to and from one device through one handle of the USB plug-in.
#pragma once

#include <cstdint>
#include <string>

#include "VLPort/VLPort.h"

namespace vlq
{

class CBSUSBMacPort : public IVLPort
{
public:
    // Opens the device through the plug-in binding; without the plug-in or the device the port has
    // no handle and every Write and Read answers 0x80002005.
    CBSUSBMacPort(const std::string& strDeviceName, int32_t nTimeoutMs);
    ~CBSUSBMacPort() override;

    CBSUSBMacPort(const CBSUSBMacPort&) = delete;
    CBSUSBMacPort& operator=(const CBSUSBMacPort&) = delete;

    // Drains pending input, then writes the message. 0x80002005 when the plug-in refuses.
    uint32_t Write(const std::string& strMessage, uint32_t& nWritten) override;
    // The requested size is strMessage's size on entry (1280 when empty). Reads until that many
    // bytes came, a filter header's total length is complete, or the time-out passed; a time-out
    // without a failure answers 0 with what came. A failing plug-in read answers 0x80002005, or
    // 0x80000007 once the time-out has passed.
    uint32_t Read(std::string& strMessage, std::string* pstrFrom = nullptr) override;
    uint32_t IsUnicast(bool& bUnicast) override;
    void Cancel() override {}
    bool IsCanceled() override { return false; }
    // Question 1 (pause after a mode command) true, every other false.
    uint32_t QueryFeature(int nQuestion, bool& bAnswer) override;

    bool IsOpen() const { return m_nHandle != 0; }

private:
    uint32_t m_nHandle;
    int32_t m_nTimeoutMs;
    std::string m_strReceive;
};

} // namespace vlq
