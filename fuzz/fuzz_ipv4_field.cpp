// fuzz - fuzz targets
// The IPv4 address control's octet fields: the first byte picks the rule. Even: an edit (the
// field's limits, a range and two texts) through QDIPv4FieldEdit, checked against the rule worked
// out here from the C library's reading of the result's number. Odd: an address text through
// QDIPv4ParseFields, which must leave the fields alone when it refuses and read back what it wrote.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzBytes.h"
#include "QDIPv4Fields.h"

namespace
{

// A text of UTF-16 units: a length byte, then two bytes per unit (wide) or one (narrow, the units
// most rules look at).
std::u16string Units(SFuzzBytes& input, bool bWide)
{
    const size_t count = input.Byte();
    std::u16string text;
    for (size_t i = 0; i < count && !input.AtEnd(); ++i)
        text.push_back(static_cast<char16_t>(bWide ? input.Word() : input.Byte()));
    return text;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The leading integer of a text as strtol reads it, after white space; units outside ASCII and
// zero units stand for a letter.
long LeadingInteger(const std::u16string& text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c == 0 || c > 0x7F ? 'x' : static_cast<char>(c));
    return std::strtol(narrow.c_str(), nullptr, 10);
}

void CheckEdit(SFuzzBytes& input, bool bWide)
{
    SQDIPv4FieldLimits limits;
    limits.nMaxLength = input.Byte() % 8;
    const bool bDigitsOnly = input.Byte() % 2 == 1;
    if (bDigitsOnly)
        limits.fnAccepts = IsDigit;
    const uint16_t location = input.Word();
    const uint16_t length = input.Word();
    const std::u16string current = Units(input, bWide);
    const std::u16string replacement = Units(input, bWide);
    // Locations near the top stand for Cocoa's not-found ones.
    size_t where = location;
    if (location == 0xFFFF)
        where = 0x7FFFFFFF;
    else if (location == 0xFFFE)
        where = static_cast<size_t>(-1) / 2;
    const SQDIPv4FieldEditResult result = QDIPv4FieldEdit(current, where, length, replacement, limits);

    bool bAllowed = where <= current.size() && length <= current.size() - where;
    for (char16_t c : replacement)
        bAllowed = bAllowed && (!bDigitsOnly || IsDigit(c));
    if (bAllowed && limits.nMaxLength != 0)
        bAllowed = current.size() - length + replacement.size() <= limits.nMaxLength;
    long value = 0;
    if (bAllowed)
    {
        std::u16string edited = current;
        edited.replace(where, length, replacement);
        value = LeadingInteger(edited);
    }
    const std::u16string shown = result.szFieldText != nullptr ? result.szFieldText : u"";
    const bool bExpected = bAllowed && value >= 0 && value <= 255;
    const std::u16string expectedShown = !bAllowed ? u"" : value < 0 ? u"0" : value > 255 ? u"255" : u"";
    if (result.bAccepted != bExpected || shown != expectedShown || (result.bAccepted && result.szFieldText != nullptr))
        std::abort();
}

void CheckParse(SFuzzBytes& input, bool bWide)
{
    const std::u16string text = Units(input, bWide);
    constexpr int32_t kUntouched = 0x5A5A5A5A;
    int32_t fields[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    if (!QDIPv4ParseFields(text, fields))
    {
        for (int32_t field : fields)
        {
            if (field != kUntouched)
                std::abort();
        }
        return;
    }
    char dotted[64];
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", fields[0], fields[1], fields[2], fields[3]);
    const std::string narrow(dotted);
    int32_t again[4] = {};
    if (!QDIPv4ParseFields(std::u16string(narrow.begin(), narrow.end()), again))
        std::abort();
    for (int i = 0; i < 4; ++i)
    {
        if (again[i] != fields[i])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    SFuzzBytes input{pData, nSize};
    const uint8_t mode = input.Byte();
    const bool bWide = (mode & 2) != 0;
    if (mode % 2 == 0)
        CheckEdit(input, bWide);
    else
        CheckParse(input, bWide);
    return 0;
}
