// CoreModule - core communication library
// CUDPPortCreator: the creator of the port type "UDP" and its parameters TIMEOUT, IPVER and TTL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLPort/VLPortCreator.h"

namespace vlq
{

extern const char* const kVLPortTypeUDP;

// Values of "UDP:IPVER".
constexpr int kVLIPVerBoth = 0;
constexpr int kVLIPVerIPv4 = 1;
constexpr int kVLIPVerIPv6 = 2;

class CUDPPortCreator : public CVLPortCreator::IPortCreate
{
public:
    // The one creator, registered by SupportUDP.
    static CUDPPortCreator& GetInstance();

    // Initialises the network layer and resets the parameters to their defaults.
    uint32_t Initialize() override;
    uint32_t Terminate() override;
    // A unicast destination with bUnicast gives one port, bound to strLocalAddress when that is a
    // numeric address that binds (else unbound). Otherwise one port per usable interface address
    // (IPVER; no loopback; IPv4 unless the rest holds "[", then IPv6 link-local only), bound to that
    // address, with the time to live TTL. Throws Poco's network exceptions.
    VLPortList Create(const std::string& strRest, bool bUnicast, const std::string& strLocalAddress) override;
    // 0x80000004: the type lists no devices.
    uint32_t EnumeratePorts(std::vector<std::string>& vecNames) override;
    CVLPortCreator::ParameterTable& GetParameters() override;

private:
    CUDPPortCreator() = default;
    int Parameter(const char* szName);
};

// Registers "UDP" with the port registry: 0, or 0x80000003 when the name is taken.
uint32_t SupportUDP();

} // namespace vlq
