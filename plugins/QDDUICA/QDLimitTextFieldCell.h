// QDDUICA - controls bundle
// QDLimitTextFieldCell: the cell of one octet field of the IPv4 address control.
#pragma once

#import <AppKit/AppKit.h>

// QDLimitTextFieldCell: a text field cell that takes only edits within its limits: its longest text
// (0: no limit), the characters it accepts (nil: any) and, for the result's leading integer, the
// range 0 to 255 (QDIPv4FieldEdit). Its field editor asks it before every change (through
// QDIPTextFieldMatrix). While disabled with a white text colour it draws no text: GNUstep draws a
// disabled cell's text in the disabled colour whatever its own, where the address control means the
// digits to vanish into the white field.
@interface QDLimitTextFieldCell : NSTextFieldCell
{
    int m_nMaxLength;
    NSCharacterSet* m_objInputCharacterSet;
}
- (void)SetMaxLength:(int)maxLength;
- (void)SetInputCharacterSet:(NSCharacterSet*)characterSet;
// The edit filter; a refused edit whose value is out of range leaves "0" or "255" in the field.
- (BOOL)textView:(NSTextView*)textView shouldChangeTextInRange:(NSRange)range replacementString:(NSString*)replacement;
@end
