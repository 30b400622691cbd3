// CoreModule - core communication library
// CSecureSNMPSettings: the shared key material of secure SNMPv1, settings rather than constants.
#include "VLProtocol/SecureSNMPSettings.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vlq
{

namespace
{

// Keeps two process-wide strings behind one mutex. Setters check their argument before taking the
// lock and then replace the whole value; getters copy the value out under the lock, so a reader
// gets the old or the new string, never a mixture.
constexpr size_t kKeySize = 16;
constexpr size_t kDigitCount = 16;

struct SSettings
{
    // Placeholders until the configuration supplies the devices' values.
    std::string m_strDefaultKey = std::string(kKeySize, '\0');
    std::string m_strDigits = "0000000000000000";
};

std::mutex& SettingsMutex()
{
    // Built on first use, and thread-safe since C++11, so a call from another unit's static
    // initialisation finds the mutex ready.
    static std::mutex s_mutex;
    return s_mutex;
}

SSettings& Settings()
{
    static SSettings s_settings;
    return s_settings;
}

} // namespace

bool CSecureSNMPSettings::SetDefaultKey(const std::string& strKey)
{
    if (strKey.size() != kKeySize)
        return false;
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings().m_strDefaultKey = strKey;
    return true;
}

std::string CSecureSNMPSettings::GetDefaultKey()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Settings().m_strDefaultKey;
}

bool CSecureSNMPSettings::SetPrivacyDigits(const std::string& strDigits)
{
    // The cast matters where char is signed: std::isdigit is undefined for negative values, which
    // bytes above 0x7F would become.
    if (strDigits.size() != kDigitCount ||
        !std::all_of(strDigits.begin(), strDigits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings().m_strDigits = strDigits;
    return true;
}

std::string CSecureSNMPSettings::GetPrivacyDigits()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Settings().m_strDigits;
}

} // namespace vlq
