// CoreModule - core communication library
// CBSUSBMacPort: raw bytes to and from one device through one handle of the USB plug-in.
#include "VLPort/BSUSBMacPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <Poco/Timestamp.h>

#include "VLPort/BSDatagramFilterPort.h"
#include "VLPort/USBPluginBinding.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Exchanges raw bytes with a device in a write-then-read pattern. Write first discards stale input
// and restores the receive buffer to its full size; Read then fills that buffer from the front and
// cuts off what it returns. The handle is opened in the constructor, closed in the destructor, and
// 0 means there is none.
constexpr size_t kReceiveBufferSize = 1280;
constexpr int kIdlePauseMs = 20;
// Draining only collects what is already pending; waiting the full port time-out on every write
// would stall each message when nothing is there.
constexpr uint32_t kDrainTimeoutMs = 20;
// Offset of the two-byte total length, the last two bytes of the 20-byte filter header.
constexpr size_t kOffsetTotalLength = 18;

unsigned char* Bytes(std::string& str, size_t nOffset)
{
    return reinterpret_cast<unsigned char*>(&str[0]) + nOffset;
}

} // namespace

CBSUSBMacPort::CBSUSBMacPort(const std::string& strDeviceName, int32_t nTimeoutMs)
    : m_nHandle(CUSBPluginBinding::Open(strDeviceName)), m_nTimeoutMs(nTimeoutMs), m_strReceive(kReceiveBufferSize, '\0')
{
}

CBSUSBMacPort::~CBSUSBMacPort()
{
    if (m_nHandle != 0)
        CUSBPluginBinding::Close(m_nHandle);
}

uint32_t CBSUSBMacPort::Write(const std::string& strMessage, uint32_t& nWritten)
{
    if (m_nHandle == 0)
        return VL_E_PORT_IO;
    std::string strDrain(kReceiveBufferSize, '\0');
    // Discards input until a read fails or brings nothing, so a late answer to an earlier message
    // is not taken for the answer to this one. A failed read only ends the draining; it does not
    // fail the write.
    for (;;)
    {
        uint32_t nRead = 0;
        if (!CUSBPluginBinding::Read(m_nHandle, Bytes(strDrain, 0), static_cast<uint32_t>(strDrain.size()), nRead,
                                     kDrainTimeoutMs) ||
            nRead == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePauseMs));
    }
    // Read shortens the buffer by what it returns: after a 3-byte acknowledgement 1277 bytes are
    // left. Each write brings it back to 1280.
    m_strReceive.assign(kReceiveBufferSize, '\0');
    uint32_t nCount = 0;
    // The plug-in gets a non-const pointer, so it works on a copy and not on the caller's message.
    std::string strCopy = strMessage;
    if (!CUSBPluginBinding::Write(m_nHandle, Bytes(strCopy, 0), static_cast<uint32_t>(strCopy.size()), nCount,
                                  static_cast<uint32_t>(m_nTimeoutMs)))
        return VL_E_PORT_IO;
    nWritten = nCount;
    return VL_OK;
}

uint32_t CBSUSBMacPort::Read(std::string& strMessage, std::string* /*pstrFrom*/)
{
    if (m_nHandle == 0)
        return VL_E_PORT_IO;
    const size_t nRequested = strMessage.empty() ? kReceiveBufferSize : strMessage.size();
    const Poco::Timestamp start;
    // Poco measures elapsed time in microseconds, hence the factor 1000.
    const Poco::Timestamp::TimeDiff nLimit = static_cast<Poco::Timestamp::TimeDiff>(m_nTimeoutMs) * 1000;
    size_t nReceived = 0;
    size_t nExpected = 0;
    while (nReceived < nRequested && nReceived < m_strReceive.size())
    {
        // Limits the read to what is still wanted and to the space behind the bytes already
        // received, so the plug-in is never offered room past the buffer's end.
        const size_t nCapacity = std::min(nRequested - nReceived, m_strReceive.size() - nReceived);
        uint32_t nRead = 0;
        if (!CUSBPluginBinding::Read(m_nHandle, Bytes(m_strReceive, nReceived), static_cast<uint32_t>(nCapacity), nRead,
                                     static_cast<uint32_t>(m_nTimeoutMs)))
            return start.elapsed() < nLimit ? VL_E_PORT_IO : VL_E_TIMEOUT;
        if (nRead == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePauseMs));
        nReceived += std::min<size_t>(nRead, nCapacity);
        // A filter header is complete at 20 bytes; its total length says when the message is.
        int64_t nTotal = 0;
        // Before byte 20 the length field may be incomplete. A total of 0 leaves nExpected at 0,
        // so only the requested size or the time-out ends the loop. A 3-byte acknowledgement never
        // gets this far.
        if (nExpected == 0 && nReceived >= kVLFilterHeaderSize &&
            BytesToInteger(m_strReceive.substr(kOffsetTotalLength, 2), nTotal, false) == VL_OK)
            nExpected = static_cast<size_t>(nTotal);
        if (nExpected != 0 && nReceived >= nExpected)
            break;
        // Tested after the bytes are counted, so data from a read that ran past the limit is still
        // returned.
        if (start.elapsed() >= nLimit)
            break;
    }
    strMessage = m_strReceive.substr(0, nReceived);
    m_strReceive.erase(0, nReceived);
    return VL_OK;
}

uint32_t CBSUSBMacPort::IsUnicast(bool& bUnicast)
{
    bUnicast = true;
    return VL_OK;
}

uint32_t CBSUSBMacPort::QueryFeature(int nQuestion, bool& bAnswer)
{
    bAnswer = nQuestion == kVLPortFeaturePauseAfterModeCommand;
    return VL_OK;
}

} // namespace vlq
