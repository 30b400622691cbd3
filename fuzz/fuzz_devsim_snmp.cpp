// fuzz - fuzz targets
// The simulated device's SNMP agent: any datagram is dropped or answered with one BER sequence.
#include <cstdlib>

#include "DevSimFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static SDevSimFuzzDevice s_Device;
    const std::string strReply =
        s_Device.m_spDevice->HandleSNMP(std::string(reinterpret_cast<const char*>(pData), nSize), s_Device.m_Agent);
    if (!strReply.empty() && strReply[0] != 0x30)
        std::abort();
    return 0;
}
