// platform - stand-in layers
// QDSystemLanguage: parses the locale environment variables.
#include "QDSystemLanguage.h"

#include <cctype>
#include <cstdlib>

namespace qdplatform
{
namespace
{
// Derives a language code from the locale environment: GetSystemLanguage takes the first non-empty
// variable, cuts its suffix and splits the rest at the underscore. IsLetters vets the parts, and a
// malformed value gives an empty result without trying the next variable.
bool IsLetters(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char ch : text)
    {
        if (std::isalpha(ch) == 0)
            return false;
    }
    return true;
}
}  // namespace

std::string GetSystemLanguage()
{
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            break;
        // Without this reset, a last variable that is set but empty would pass the null test
        // below.
        value = nullptr;
    }
    if (value == nullptr)
        return std::string();

    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX")
        return std::string();

    std::string::size_type sep = locale.find('_');
    std::string language = locale.substr(0, sep);
    std::string country = sep == std::string::npos ? std::string() : locale.substr(sep + 1);
    // "ja" passes, but "ja_" is refused: after an underscore a country is required.
    if (!IsLetters(language) || (sep != std::string::npos && !IsLetters(country)))
        return std::string();
    return country.empty() ? language : language + "-" + country;
}
}  // namespace qdplatform
