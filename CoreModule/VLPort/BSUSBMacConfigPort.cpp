// CoreModule - core communication library
// CBSUSBMacConfigPort: the USB data port under the rewrite and datagram filters, for UDP-style protocols.
#include "VLPort/BSUSBMacConfigPort.h"

#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Stacks three layers over one USB device and passes each call to the right one. A message written
// here gets its header in the datagram filter, then the rewrite filter does the mode switch, then
// the USB port sends the bytes; reads come back up the same way. The rest text is split once for
// the device name and once for the port number, because each is needed in the constructor's
// initializer list.
std::string DevicePart(const std::string& strRest)
{
    std::string strDevice;
    std::string strPort;
    CBSUSBMacConfigPort::SplitRest(strRest, strDevice, strPort);
    return strDevice;
}

std::string PortPart(const std::string& strRest)
{
    std::string strDevice;
    std::string strPort;
    CBSUSBMacConfigPort::SplitRest(strRest, strDevice, strPort);
    return strPort;
}

} // namespace

void CBSUSBMacConfigPort::SplitRest(const std::string& strRest, std::string& strDevice, std::string& strPort)
{
    // Searching from the end keeps colons in the device name: "a:b:5000" gives "a:b" and "5000".
    const size_t nColon = strRest.rfind(':');
    if (nColon == std::string::npos)
    {
        strDevice = strRest;
        strPort = strRest;
        return;
    }
    strDevice = strRest.substr(0, nColon);
    strPort = strRest.substr(nColon + 1);
}

CBSUSBMacConfigPort::CBSUSBMacConfigPort(const std::string& strRest, int32_t nTimeoutMs, int32_t nModeInRetry)
    : m_usbPort(DevicePart(strRest), nTimeoutMs),
      m_rewriteFilter(m_usbPort, nModeInRetry),
      m_datagramFilter(m_rewriteFilter, PortPart(strRest))
{
}

uint32_t CBSUSBMacConfigPort::Write(const std::string& strMessage, uint32_t& nWritten)
{
    return m_datagramFilter.Write(strMessage, nWritten);
}

uint32_t CBSUSBMacConfigPort::Read(std::string& strMessage, std::string* pstrFrom)
{
    return m_datagramFilter.Read(strMessage, pstrFrom);
}

uint32_t CBSUSBMacConfigPort::IsUnicast(bool& bUnicast)
{
    bUnicast = true;
    return VL_OK;
}

uint32_t CBSUSBMacConfigPort::QueryFeature(int nQuestion, bool& bAnswer)
{
    // Asks the USB port directly, because CFilterPort::QueryFeature answers false to every
    // question.
    return m_usbPort.QueryFeature(nQuestion, bAnswer);
}

} // namespace vlq
