// fuzz - fuzz targets
// The simulated device's QDPC side: any datagram is dropped or answered with a reply of at most
// 512 bytes that starts with the magic; the device keeps answering afterwards.
#include <cstdlib>

#include "DevSimFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static SDevSimFuzzDevice s_Device;
    const std::string strReply =
        s_Device.m_spDevice->HandleQDPC(std::string(reinterpret_cast<const char*>(pData), nSize), "127.0.0.1", s_Device.m_Coder);
    if (!strReply.empty() && (strReply.size() > CDevSimQDPCCoder::kMaxMessage + 1 || strReply.compare(0, 5, "KAVRO") != 0))
        std::abort();
    s_Device.m_spDevice->Tick();
    return 0;
}
