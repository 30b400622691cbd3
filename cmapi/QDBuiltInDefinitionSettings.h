// cmapi - module engine
// QDBuiltInDefinitionSettings: CQDBuiltInDefinitionSettings, the setting behind the built-in packet definitions.
#pragma once

#include <string>

// CQDBuiltInDefinitionSettings: the SNMP community that the four built-in SNMP requests of the
// core library carry (the plain and secure "Default" and "Login" requests). A setting rather than
// a constant; its default is "lupin". Read whenever the built-in text is made (the core library
// takes it at its start); never written to any log.
class CQDBuiltInDefinitionSettings
{
public:
    CQDBuiltInDefinitionSettings() = delete;

    static constexpr const char* kDefaultCommunity = "lupin";

    // 1 to 255 bytes without control characters; anything else is refused (false) and the stored
    // value stays.
    static bool SetCommunity(const std::string& strCommunity);
    static std::string GetCommunity();
};
