// cmapi - module engine
// QDBuiltInDefinitionSettings: CQDBuiltInDefinitionSettings, the setting behind the built-in packet definitions.
#include "QDBuiltInDefinitionSettings.h"

#include <algorithm>
#include <mutex>

namespace
{

// Keeps one process-wide community text behind a mutex; SetCommunity checks its input before it
// locks, and GetCommunity returns a copy, so no caller holds a reference into the shared value.
constexpr size_t kMaxCommunity = 255;

std::mutex& SettingsMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::string& Community()
{
    static std::string s_strCommunity = CQDBuiltInDefinitionSettings::kDefaultCommunity;
    return s_strCommunity;
}

} // namespace

bool CQDBuiltInDefinitionSettings::SetCommunity(const std::string& strCommunity)
{
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as below
    // 0x20, so UTF-8 text passes.
    if (strCommunity.empty() || strCommunity.size() > kMaxCommunity ||
        std::any_of(strCommunity.begin(), strCommunity.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Community() = strCommunity;
    return true;
}

std::string CQDBuiltInDefinitionSettings::GetCommunity()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Community();
}
