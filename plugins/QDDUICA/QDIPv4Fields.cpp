// QDDUICA - controls bundle
// QDIPv4Fields: the rules of the IPv4 address control's four octet fields, in plain C++.
#include "QDIPv4Fields.h"

#include <cstdint>
#include <limits>

namespace
{

constexpr int32_t kHighestOctet = 255;
const char16_t kZeroText[] = u"0";
const char16_t kHighestOctetText[] = u"255";

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A run of decimal digits from `position` with the sign already read, held to the 32-bit range;
// `position` ends after the digits. False when there is no digit.
bool ReadDigits(const std::u16string& text, size_t& position, bool bNegative, int32_t& value)
{
    if (position >= text.size() || !IsDigit(text[position]))
        return false;
    // Accumulated away from zero on the side of the sign, so that the lowest value fits too.
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; position < text.size() && IsDigit(text[position]); ++position)
    {
        if (magnitude < kLimit)
            magnitude = magnitude * 10 + (text[position] - u'0');
    }
    const int64_t signedValue = bNegative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    else if (signedValue < std::numeric_limits<int32_t>::min())
        value = std::numeric_limits<int32_t>::min();
    else
        value = static_cast<int32_t>(signedValue);
    return true;
}

// An optional sign and the digits after it.
bool ReadSignedInteger(const std::u16string& text, size_t& position, int32_t& value)
{
    size_t next = position;
    bool bNegative = false;
    if (next < text.size() && (text[next] == u'-' || text[next] == u'+'))
    {
        bNegative = text[next] == u'-';
        ++next;
    }
    if (!ReadDigits(text, next, bNegative, value))
        return false;
    position = next;
    return true;
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The text's leading integer, as a text field reads its integer value: white space skipped, an
// optional sign, the digits; 0 without digits.
int32_t LeadingInteger(const std::u16string& text)
{
    size_t position = 0;
    while (position < text.size() && IsWhiteSpace(text[position]))
        ++position;
    int32_t value = 0;
    return ReadSignedInteger(text, position, value) ? value : 0;
}

} // namespace

SQDIPv4FieldLimits QDIPv4OctetLimits()
{
    SQDIPv4FieldLimits limits;
    limits.nMaxLength = kQDIPv4OctetLength;
    limits.fnAccepts = IsDigit;
    return limits;
}

SQDIPv4FieldEditResult QDIPv4FieldEdit(const std::u16string& current, size_t location, size_t length,
                                       const std::u16string& replacement, const SQDIPv4FieldLimits& limits)
{
    const SQDIPv4FieldEditResult refused{false, nullptr};
    if (location > current.size() || length > current.size() - location)
        return refused;
    if (limits.fnAccepts)
    {
        for (char16_t c : replacement)
        {
            if (!limits.fnAccepts(c))
                return refused;
        }
    }
    const size_t newLength = current.size() - length + replacement.size();
    if (limits.nMaxLength != 0 && newLength > limits.nMaxLength)
        return refused;
    std::u16string result = current;
    result.replace(location, length, replacement);
    const int32_t value = LeadingInteger(result);
    if (value < 0)
        return SQDIPv4FieldEditResult{false, kZeroText};
    if (value > kHighestOctet)
        return SQDIPv4FieldEditResult{false, kHighestOctetText};
    return SQDIPv4FieldEditResult{true, nullptr};
}

bool QDIPv4ParseFields(const std::u16string& text, int32_t (&fields)[4])
{
    int32_t read[4] = {};
    size_t position = 0;
    for (int32_t& number : read)
    {
        while (position < text.size() && text[position] == u'.')
            ++position;
        if (!ReadSignedInteger(text, position, number))
            return false;
    }
    for (int i = 0; i < 4; ++i)
        fields[i] = read[i];
    return true;
}
