// modules - module drivers
// QDPCSettings: CQDPCSettings, the settings of the QDPC protocol code.
#pragma once

#include <string>

// CQDPCSettings: the payload key that the payload stage of device numbers 0x80..0xFE is keyed
// with. A setting rather than a constant, default the devices' value; that stage changes no byte
// and protects nothing. Never written to any log.
class CQDPCSettings
{
public:
    CQDPCSettings() = delete;

    static constexpr const char* kDefaultPayloadKey = "58246913572468135792468153972461";

    // 1 to 255 bytes; anything else is refused (false) and the stored value stays.
    static bool SetPayloadKey(const std::string& strKey);
    static std::string GetPayloadKey();
};
