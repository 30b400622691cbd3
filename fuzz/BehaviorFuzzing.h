// fuzz - fuzz targets
// Shared start of the protocol decoder targets: a behaviour with definitions, one decode and re-encode per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/VLPacket.h"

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

// Loads a definition text ("PacketFormat" root) into the process-wide registry, as the SDK does
// for the workers; aborts when it fails.
inline void LoadRegistry(const std::string& strDefinitions)
{
    vlq::CVLLog::GetLogger().setLevel(vlq::kVLLogPrioError);
    if (vlq::CPacketFormatRegistry::GetInstance().Load(strDefinitions) != 0)
        __builtin_trap();
}

// A packet of the registry with some fields set: a request that decoded replies are matched with.
inline vlq::VLPacketPtr MakeRequest(const std::string& strFullName,
                                    const std::vector<std::pair<std::string, std::string>>& vecFields)
{
    vlq::CPacket* pPacket = nullptr;
    if (vlq::CPacketFormatRegistry::GetInstance().Create(strFullName, pPacket) != 0)
        __builtin_trap();
    vlq::VLPacketPtr spPacket(pPacket);
    for (const auto& field : vecFields)
        pPacket->SetField(field.first, field.second);
    return spPacket;
}

// The workers' path: the registry decodes the bytes on its own and once more against the requests;
// each decoded packet is encoded again.
inline void DecodeThroughRegistry(const uint8_t* pData, size_t nSize, const vlq::VLPacketList& listRequests,
                                  uint32_t nMode, vlq::SecureSNMPContext* pContext)
{
    const std::string strData(reinterpret_cast<const char*>(pData), nSize);
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        vlq::CPacket* pPacket = nullptr;
        const uint32_t nResult =
            nPass == 0 ? vlq::CPacketFormatRegistry::GetInstance().CreateFromBinary(strData, pPacket, nMode, pContext)
                       : vlq::CPacketFormatRegistry::GetInstance().CreateFromBinary(strData, pPacket, listRequests,
                                                                                     nMode, pContext);
        if (nResult != 0 || pPacket == nullptr)
            continue;
        std::unique_ptr<vlq::CPacket> spPacket(pPacket);
        std::string strBinary;
        spPacket->ToBinary(strBinary, nMode, nullptr);
    }
}

} // namespace qdfuzz
