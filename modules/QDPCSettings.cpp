// modules - module drivers
// QDPCSettings: CQDPCSettings, the settings of the QDPC protocol code.
#include "QDPCSettings.h"

#include <mutex>

namespace
{
constexpr size_t kMaxPayloadKey = 255;

// The static is built on the first call, so the mutex exists even for a caller that runs during
// static initialisation.
std::mutex& SettingsMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

// Returns the shared string itself, so the caller must hold SettingsMutex() while it uses the
// reference.
std::string& PayloadKey()
{
    static std::string s_strKey = CQDPCSettings::kDefaultPayloadKey;
    return s_strKey;
}
} // namespace

bool CQDPCSettings::SetPayloadKey(const std::string& strKey)
{
    if (strKey.empty() || strKey.size() > kMaxPayloadKey)
        return false;
    std::lock_guard<std::mutex> lock(SettingsMutex());
    PayloadKey() = strKey;
    return true;
}

std::string CQDPCSettings::GetPayloadKey()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return PayloadKey();
}
