// QDDUICA - controls bundle
// QDIPv4FieldFormatter: the number formatter of an octet field of the IPv4 address control.
#import "QDIPv4FieldFormatter.h"

#include "QDIPv4Fields.h"
#import "QDUTF16Text.h"

@implementation QDIPv4FieldFormatter

- (BOOL)isPartialStringValid:(NSString*)partial newEditingString:(NSString**)newString errorDescription:(NSString**)error
{
    if (newString != nullptr)
        *newString = nil;
    if (error != nullptr)
        *error = nil;
    // The whole text, as if typed into an empty field.
    return QDIPv4FieldEdit(std::u16string(), 0, 0, QDUTF16Text(partial), QDIPv4OctetLimits()).bAccepted ? YES : NO;
}

@end
