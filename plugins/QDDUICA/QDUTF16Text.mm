// QDDUICA - controls bundle
// QDUTF16Text: Cocoa strings to and from the UTF-16 texts of the bundle's plain C++ rules.
#import "QDUTF16Text.h"

#include <vector>

std::u16string QDUTF16Text(NSString* text)
{
    const NSUInteger length = [text length];
    if (length == 0)
        return std::u16string();
    std::vector<unichar> units(length);
    [text getCharacters:units.data() range:NSMakeRange(0, length)];
    return std::u16string(units.begin(), units.end());
}

NSString* QDNSStringFromUTF16(const char16_t* text)
{
    const std::u16string units(text);
    std::vector<unichar> characters(units.begin(), units.end());
    return [NSString stringWithCharacters:characters.data() length:characters.size()];
}
