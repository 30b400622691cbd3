// fuzz - fuzz targets
// Packet-format definitions: any text loaded into the registry, so that every behaviour's element
// reader (QDPC, KavroSLP, SNMPv1, KSNMPv1s, TFTP) sees it; what loaded lays out and decodes a
// packet, then everything is unloaded for the next input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "VLLog/VLLog.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"

namespace
{

// Names a definition text commonly gives its commands; a command the text defines is laid out.
const char* const kCommandNames[] = {"QDPC.a", "QDPC.00-0100I", "KavroSLP.Probe", "SNMPv1.Default",
                                     "SNMPv1.Get", "KSNMPv1s.Login", "TFTP.WRQ", "TFTP.DATA"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool s_bQuiet = [] {
        vlq::CVLLog::GetLogger().setLevel(vlq::kVLLogPrioError);
        return true;
    }();
    (void)s_bQuiet;
    vlq::CPacketFormatRegistry& registry = vlq::CPacketFormatRegistry::GetInstance();
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    if (registry.Load(strText) == 0)
    {
        for (const char* szName : kCommandNames)
        {
            vlq::CPacket* pPacket = nullptr;
            if (registry.Create(szName, pPacket) != 0 || pPacket == nullptr)
                continue;
            std::unique_ptr<vlq::CPacket> spPacket(pPacket);
            std::string strBinary;
            if (spPacket->ToBinary(strBinary, 0, nullptr) != 0)
                continue;
            vlq::CPacket* pDecoded = nullptr;
            if (registry.CreateFromBinary(strBinary, pDecoded, 0, nullptr) == 0)
                delete pDecoded;
        }
    }
    registry.Unload();
    return 0;
}
