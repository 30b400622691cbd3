// QDDUICA - controls bundle
// QDIPTextFieldView: the view of the IPv4 address control.
#pragma once

#import <AppKit/AppKit.h>

// QDIPTextFieldView: a white bezelled box holding a one-row matrix of four octet fields
// (QDLimitTextFieldCell, tags 1 to 4 from the left), each taking up to three digits with a value
// from 0 to 255. Left and Right arrows at the ends of a field move to the next field. Its value is
// the address in dotted form. While disabled the box loses its bezel and the digits take the disabled
// colour, or vanish in no-text-disable mode.
@interface QDIPTextFieldView : NSView
{
    NSMatrix* m_objContentMatrix;
    BOOL m_bIsEnabled;
    BOOL m_bIsNoTextDisableMode;
}
// Builds and installs the matrix; the view then takes the matrix's size plus its margins. Sent by
// initWithFrame:.
- (void)Setup;
// The address "%d.%d.%d.%d" of the four fields' integer values; nil without a matrix.
- (NSString*)StringValue;
// Reads an address into the fields (QDIPv4ParseFields); a text that is no address changes nothing.
- (void)SetStringValue:(NSString*)value;
// Empties the four fields.
- (void)Clear;
- (BOOL)IsEnabled;
- (void)SetEnabled:(BOOL)bEnabled;
- (BOOL)IsNoTextDisableMode;
// Takes effect at the next SetEnabled:.
- (void)SetNoTextDisableMode:(BOOL)bMode;
- (NSMatrix*)ContentMatrix;
@end
