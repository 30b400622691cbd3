// QDStdShare - base library
// QDIPAddressText: conversions of IPv4 and IPv6 addresses between text and number or byte forms.
#include "QDIPAddressText.h"

#include <arpa/inet.h>

#include <cstdio>
#include <string>

#include "QDByteArray.h"
#include "QDException.h"

namespace
{

// Turns addresses into text and back: IPv4 is handled by hand in both directions, IPv6 text is
// written by hand but read through inet_pton. The IPv4 loops go from the most significant part
// down, and the throwing reader only wraps the Try form. The functions share nothing but these
// constants. Bad input to an IPv6 function shows in its output argument, not in a return value.
constexpr int kIPv4Parts = 4;
constexpr int kIPv4PartMaxDigits = 3;
constexpr uint32_t kIPv4PartMax = 255;
constexpr int kIPv6Bytes = 16;
constexpr int kIPv6Groups = 8;
// Shortest and longest IPv6 text accepted ("::" and a full form with a dotted tail).
constexpr int kIPv6TextMin = 2;
// Six groups of four digits with their colons take 30 characters and a dotted tail takes up to 15,
// which makes 45.
constexpr int kIPv6TextMax = 45;
// The text of a byte count that is neither 0 nor 16.
constexpr const char* kIPv6WrongLengthText = ":::";

} // namespace

CQDString QDULongToIPv4String(uint32_t value)
{
    CQDString result;
    for (int i = 0; i < kIPv4Parts; ++i)
    {
        if (i > 0)
            result += ".";
        CQDString part;
        // For i = 1 the shift is 16, so 0xC0A80001 yields 0xA8, written as 168.
        part.SetInt64((value >> (8 * (kIPv4Parts - 1 - i))) & 0xFF);
        result += part;
    }
    return result;
}

bool QDTryIPv4StringToULong(const CQDString& text, uint32_t& value)
{
    const char* p = text.GetBuffer();
    const int length = text.GetLength();
    if (p == nullptr || length <= 0)
        return false;

    uint32_t result = 0;
    int pos = 0;
    for (int part = 0; part < kIPv4Parts; ++part)
    {
        if (part > 0)
        {
            if (pos >= length || p[pos] != '.')
                return false;
            ++pos;
        }
        uint32_t number = 0;
        int digits = 0;
        while (pos < length && p[pos] >= '0' && p[pos] <= '9')
        {
            // Checked before the multiplication, so number stays at 999 or less and cannot
            // overflow; "0001" fails here.
            if (++digits > kIPv4PartMaxDigits)
                return false;
            number = number * 10 + static_cast<uint32_t>(p[pos] - '0');
            ++pos;
        }
        // No digits means an empty part, as in "1..2.3".
        if (digits == 0 || number > kIPv4PartMax)
            return false;
        result = (result << 8) | number;
    }
    // Text left over after the fourth part, even a space, is refused before value is written.
    if (pos != length)
        return false;
    value = result;
    return true;
}

uint32_t QDIPv4StringToULong(const CQDString& text)
{
    uint32_t value = 0;
    if (!QDTryIPv4StringToULong(text, value))
        QD_THROW(EQDInvalidParamException, "QDStd", "QDIPAddressText");
    return value;
}

void QDBinaryToIPv6String(const CQDByteArray& bytes, CQDString& out)
{
    const int size = bytes.GetSize();
    if (size == 0)
    {
        out = "";
        return;
    }
    if (size != kIPv6Bytes)
    {
        out = kIPv6WrongLengthText;
        return;
    }

    const unsigned char* data = bytes.GetData();
    unsigned groups[kIPv6Groups];
    for (int i = 0; i < kIPv6Groups; ++i)
        groups[i] = (static_cast<unsigned>(data[2 * i]) << 8) | data[2 * i + 1];

    // The first run of zero groups, whatever its length, becomes "::".
    int runStart = -1;
    int runEnd = -1;
    for (int i = 0; i < kIPv6Groups; ++i)
    {
        if (groups[i] == 0)
        {
            runStart = i;
            runEnd = i;
            // Groups 1,0,0,2,0,0,0,3 stop with the run 1 to 2, although a longer one follows.
            while (runEnd + 1 < kIPv6Groups && groups[runEnd + 1] == 0)
                ++runEnd;
            break;
        }
    }

    // An empty range (first > last) gives empty text, which a run touching either end relies on:
    // all zero groups give just "::".
    auto join = [&groups](int first, int last) {
        std::string text;
        char buffer[8];
        for (int i = first; i <= last; ++i)
        {
            if (i > first)
                text += ':';
            std::snprintf(buffer, sizeof(buffer), "%X", groups[i]);
            text += buffer;
        }
        return text;
    };

    std::string text;
    if (runStart < 0)
        text = join(0, kIPv6Groups - 1);
    else
        text = join(0, runStart - 1) + "::" + join(runEnd + 1, kIPv6Groups - 1);
    out = text.c_str();
}

void QDIPv6StringToBinary(const CQDString& text, CQDByteArray& out)
{
    // Cleared first, so that every early return below leaves out empty.
    out.Clear();
    if (text.GetLength() == 0)
        return;

    std::string address(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    const size_t slash = address.find('/');
    if (slash != std::string::npos)
        address.erase(slash);
    // inet_pton stops at a zero byte and would otherwise accept "::1" followed by one and more
    // text.
    if (address.find('\0') != std::string::npos)
        return;
    if (address.size() < static_cast<size_t>(kIPv6TextMin) || address.size() > static_cast<size_t>(kIPv6TextMax))
        return;

    // Parsed into a local buffer, so out gets its size only after success.
    unsigned char bytes[kIPv6Bytes];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1)
        return;
    out.Allocate(kIPv6Bytes);
    out.Write(0, bytes, kIPv6Bytes);
}
