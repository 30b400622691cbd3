// QDDUICA - controls bundle
// QDDUIIPv4Address: IPv4 address fields.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIIPv4Address: the types "IPv4Address" and "IPv4AddressNoTextDisable", four octet fields in a
// QDIPTextFieldView. The value is the address in dotted form (such as 10.0.0.7), committed, and
// reported as Changed when it differs, each time the editing of a field ends. While disabled, an
// "IPv4AddressNoTextDisable" control shows no digits.
@interface QDDUIIPv4Address : QDDUIPlatformControl
{
    BOOL m_bIsNoTextDisableMode;
}
@end

@interface QDDUIIPv4Address (QDDUIIPv4AddressAction)
- (void)ActTextField:(id)sender;
@end
