// CoreModule - core communication library
// CBSRewriteFilterPort: switches the device into its configuration mode before every message.
#include "VLPort/BSRewriteFilterPort.h"

#include <chrono>
#include <memory>
#include <thread>

#include "VLPort/BSDatagramFilterPort.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// The mode-switch command and the acknowledgement the device answers it with.
const char kModeSwitchCommand[] = {'\x1C', '\x7C', '\x4D', '\xF0', 'M', 'O', 'D', 'E', 'I', 'N'};
const char kModeSwitchAck[] = {'\x31', '\x81', '\x00'};
constexpr int kPauseMs = 10;

// QDPC packets after which the device needs the pause: (packet type, device type, function).
struct SPauseCase
{
    int64_t m_nPacketType;
    int64_t m_nDeviceType;
    int64_t m_nFunction;
};
constexpr SPauseCase kPauseCases[] = {{'P', 0, 0}, {'I', 0, 0x0100}};

} // namespace

// True only when the inner port asks for pauses and the payload behind the 20-byte filter header
// parses as a packet listed in kPauseCases. A message that is too short, cannot be parsed or lacks
// one of the three fields gets no pause; it is still sent.
bool CBSRewriteFilterPort::NeedsPause(const std::string& strMessage)
{
    bool bFeature = false;
    if (m_innerPort.QueryFeature(kVLPortFeaturePauseAfterModeCommand, bFeature) != VL_OK || !bFeature ||
        strMessage.size() < kVLFilterHeaderSize)
        return false;
    CPacket* pPacket = nullptr;
    if (CPacketFormatRegistry::GetInstance().CreateFromBinary(strMessage.substr(kVLFilterHeaderSize), pPacket, 0,
                                                              nullptr) != VL_OK ||
        pPacket == nullptr)
        return false;
    // Takes ownership at once, so the packet is freed on each return below.
    std::unique_ptr<CPacket> spPacket(pPacket);
    int64_t nPacketType = -1;
    int64_t nDeviceType = -1;
    int64_t nFunction = -1;
    if (spPacket->getField("PacketType", nPacketType) != VL_OK ||
        spPacket->getField("DeviceType", nDeviceType) != VL_OK || spPacket->getField("Function", nFunction) != VL_OK)
        return false;
    // All three values must match: type 'I', device type 0 and function 0x0100 pauses, while the
    // same packet with function 0x0200 does not.
    for (const SPauseCase& c : kPauseCases)
        if (nPacketType == c.m_nPacketType && nDeviceType == c.m_nDeviceType && nFunction == c.m_nFunction)
            return true;
    return false;
}

uint32_t CBSRewriteFilterPort::Write(const std::string& strMessage, uint32_t& nWritten)
{
    // The array has no terminating zero, so its length must come from sizeof; the acknowledgement
    // also ends in a zero byte that belongs to it.
    const std::string strCommand(kModeSwitchCommand, sizeof(kModeSwitchCommand));
    const std::string strExpected(kModeSwitchAck, sizeof(kModeSwitchAck));
    // Only a wrong acknowledgement leads to another attempt: with m_nRetry 1 the command goes out
    // at most twice. The 64-bit counter cannot overflow even at the largest int32_t.
    for (int64_t nAttempt = 0; nAttempt <= m_nRetry; ++nAttempt)
    {
        uint32_t nCommandWritten = 0;
        uint32_t nResult = m_innerPort.Write(strCommand, nCommandWritten);
        if (nResult != VL_OK)
            return nResult;
        if (nCommandWritten != strCommand.size())
            break;
        // The size on entry tells CBSUSBMacPort::Read how many bytes to wait for, here 3; an empty
        // string would ask for 1280.
        std::string strAck(sizeof(kModeSwitchAck), '\0');
        if ((nResult = m_innerPort.Read(strAck, nullptr)) != VL_OK)
            return nResult;
        const bool bPause = NeedsPause(strMessage);
        if (strAck == strExpected)
        {
            if (bPause)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
            // nWritten is set by this write alone; the failure returns leave out the message's
            // count.
            return m_innerPort.Write(strMessage, nWritten);
        }
    }
    return VL_E_PORT_IO;
}

uint32_t CBSRewriteFilterPort::Read(std::string& strMessage, std::string* pstrFrom)
{
    return m_innerPort.Read(strMessage, pstrFrom);
}

} // namespace vlq
