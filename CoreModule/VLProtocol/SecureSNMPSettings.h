// CoreModule - core communication library
// CSecureSNMPSettings: the shared key material of secure SNMPv1, settings rather than constants.
#pragma once

#include <string>

namespace vlq
{

// The devices share a default key (used when the password is empty) and a 16-digit string whose
// MD5 digest is the privacy parameter sent in mode 2. Both must equal the devices' values, which
// the configuration sets; neither is ever written to the log.
class CSecureSNMPSettings
{
public:
    CSecureSNMPSettings() = delete;

    // 16 bytes; another length is refused (false) and the stored key stays.
    static bool SetDefaultKey(const std::string& strKey);
    static std::string GetDefaultKey();
    // 16 decimal digits; anything else is refused (false) and the stored text stays.
    static bool SetPrivacyDigits(const std::string& strDigits);
    static std::string GetPrivacyDigits();
};

} // namespace vlq
