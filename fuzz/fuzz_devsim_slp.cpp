// fuzz - fuzz targets
// The simulated device's SLP responder: any datagram is dropped or answered with an attribute
// reply whose length field is its size.
#include <cstdlib>

#include "DevSimFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static SDevSimFuzzDevice s_Device;
    const std::string strReply =
        s_Device.m_spDevice->HandleSLP(std::string(reinterpret_cast<const char*>(pData), nSize), s_Device.m_Responder);
    if (strReply.empty())
        return 0;
    const size_t nLength = (static_cast<unsigned char>(strReply[2]) << 16) | (static_cast<unsigned char>(strReply[3]) << 8) |
                           static_cast<unsigned char>(strReply[4]);
    if (strReply[0] != 2 || strReply[1] != 7 || nLength != strReply.size())
        std::abort();
    return 0;
}
