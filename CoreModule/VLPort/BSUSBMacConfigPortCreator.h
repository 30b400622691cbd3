// CoreModule - core communication library
// CBSUSBMacConfigPortCreator: the creator of the port type "BSUSBMacConfig", TIMEOUT and MODEIN_RETRY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLPort/VLPortCreator.h"

namespace vlq
{

extern const char* const kVLPortTypeBSUSBMacConfig;

class CBSUSBMacConfigPortCreator : public CVLPortCreator::IPortCreate
{
public:
    static CBSUSBMacConfigPortCreator& GetInstance();

    // Resets the parameters and binds the USB plug-in; 0 also when the plug-in cannot be bound.
    uint32_t Initialize() override;
    // Unbinds the plug-in; 0.
    uint32_t Terminate() override;
    // One configuration port for the rest; the unicast flag and the local address are not used.
    VLPortList Create(const std::string& strRest, bool bUnicast, const std::string& strLocalAddress) override;
    // The plug-in's device names (each at most 1023 bytes); 0, also without plug-in or list.
    uint32_t EnumeratePorts(std::vector<std::string>& vecNames) override;
    CVLPortCreator::ParameterTable& GetParameters() override;

private:
    CBSUSBMacConfigPortCreator() = default;
};

// Registers "BSUSBMacConfig" with the port registry: 0, or 0x80000003 when the name is taken.
uint32_t SupportBSUSBMacConfig();

} // namespace vlq
