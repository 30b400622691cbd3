// fuzz - fuzz targets
// The simulator's device file: any text is refused with the family's exception or gives devices
// whose addresses lie inside the block.
#include <cstdlib>
#include <string>

#include "DevSimConfig.h"
#include "FuzzGuard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QDFuzzGuarded([&] {
        const SDevSimConfig config = CDevSimConfig::Parse(std::string(reinterpret_cast<const char*>(pData), nSize));
        for (const SDevSimDeviceConfig& device : config.m_vecDevices)
        {
            uint32_t nAddress = 0;
            if (!CDevSimConfig::ParseIPv4(device.m_strAddress, nAddress) || (nAddress & config.m_nMask) != config.m_nBlock)
                std::abort();
        }
        if (config.m_vecDevices.size() > CDevSimConfig::kMaxDevices)
            std::abort();
    });
    return 0;
}
