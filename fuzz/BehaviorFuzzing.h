// fuzz - fuzz targets
// Shared start of the protocol decoder targets: a behaviour with definitions, one decode and re-encode per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/Packet.h"

namespace qdfuzz
{

// A behaviour that has read the protocol element of strXml; aborts when the definitions fail.
template <class TBehavior>
Poco::SharedPtr<vlq::IProtocolBehavior> MakeBehavior(const std::string& strXml)
{
    // Error lines are still formatted; the entry and exit records of every operation are not.
    vlq::CVLLog::GetLogger().setLevel(vlq::kVLLogPrioError);
    Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior(new TBehavior());
    if (vlq::ReadProtocolDefinitions(*spBehavior, strXml) != 0)
        __builtin_trap();
    return spBehavior;
}

// Decodes the bytes; a packet that decodes is encoded again and copied.
inline void DecodeAndEncode(Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior, const uint8_t* pData,
                            size_t nSize, uint32_t nMode)
{
    const std::string strData(reinterpret_cast<const char*>(pData), nSize);
    vlq::CPacket packet(spBehavior);
    if (spBehavior->DecodePacket(strData, packet, nMode, nullptr) != 0)
        return;
    std::string strBinary;
    packet.ToBinary(strBinary, nMode, nullptr);
    vlq::CPacket copy(packet);
    std::vector<uint32_t> vecCounts;
    copy.SplitVariableBindings(vecCounts, 150);
}

} // namespace qdfuzz
