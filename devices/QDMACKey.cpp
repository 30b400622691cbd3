// QDDevices - device records
// QDMACKey: the one form in which MAC address texts key the device records.
#include "QDMACKey.h"

#include <cctype>
#include <string>

CQDString QDNormalizeMACKey(const CQDString& text)
{
    constexpr size_t kDigits = 12;
    std::string digits;
    const char* p = text.GetBuffer();
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == ':' || c == '-')
            continue;
        if (!std::isxdigit(c) || digits.size() == kDigits)
            return text;
        digits += static_cast<char>(std::toupper(c));
    }
    return digits.size() == kDigits ? CQDString(digits.c_str()) : text;
}
