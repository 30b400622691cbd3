// QDDevices - device records
// QDDeviceText: the form in which texts that devices report are kept in the user's files.
#include "QDDeviceText.h"

#include <cstring>
#include <string>

namespace
{
const char* const kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at p (at most n bytes), 0 when it is broken; the
// code point through cp.
int SequenceLength(const unsigned char* p, size_t n, unsigned int& cp)
{
    const unsigned char c = p[0];
    int length = 0;
    unsigned int min = 0;
    if (c < 0x80)
    {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF)
        length = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4, cp = c & 0x07, min = 0x10000;
    else
        return 0;
    if (n < static_cast<size_t>(length))
        return 0;
    for (int i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

CQDString QDCleanDeviceText(const CQDString& text)
{
    const char* buffer = text.GetBuffer();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
    const size_t n = buffer != nullptr ? std::strlen(buffer) : 0;
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;)
    {
        unsigned int cp = 0;
        const int length = SequenceLength(p + i, n - i, cp);
        if (length == 0)
        {
            out += kReplacement;
            ++i;
            continue;
        }
        if (cp == 0xFFFE || cp == 0xFFFF)
            out += kReplacement;
        else if (cp >= 0x20)
            out.append(buffer + i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
    }
    return CQDString(out.c_str());
}
