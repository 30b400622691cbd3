// platform - stand-in layers
// QDSystemLanguage: the user's language code, in place of the bundle's localized language keys.
#pragma once

#include <string>

namespace qdplatform
{
// The language of the first set variable of LC_ALL, LC_MESSAGES and LANG, written "ll" or
// "ll-CC" ("ja_JP.UTF-8" gives "ja-JP"; codeset and modifier are dropped). Empty for the C and
// POSIX locales, when none is set, or when the value is not of the form language[_COUNTRY].
std::string GetSystemLanguage();
}  // namespace qdplatform
