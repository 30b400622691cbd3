// QDApp - window side
// QDStringBridge: the only conversions between the core's CQDString and NSString, through UTF-8.
#import "QDStringBridge.h"

#include <cstring>

CQDString FromNSString(NSString* text)
{
    if (text == nil)
        return CQDString(QD_CHARSET_UTF8);
    return CQDString([text UTF8String], QD_CHARSET_UTF8);
}

NSString* ToNSString(const CQDString& text)
{
    CQDString converted(QD_CHARSET_UTF8);
    const CQDString* utf8 = &text;
    if (text.GetCharset() != QD_CHARSET_UTF8)
    {
        converted = text.Convert(QD_CHARSET_UTF8);
        // A conversion that cannot be done comes back under another charset.
        if (converted.GetCharset() != QD_CHARSET_UTF8)
            return @"";
        utf8 = &converted;
    }
    const char* bytes = utf8->GetBuffer();
    const size_t length = strnlen(bytes, static_cast<size_t>(utf8->GetLength()));
    // GNUstep answers nil for bytes that are no valid UTF-8.
    NSString* result = [[[NSString alloc] initWithBytes:bytes length:length encoding:NSUTF8StringEncoding] autorelease];
    return result != nil ? result : @"";
}
