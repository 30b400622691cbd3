// QDDUICA - controls bundle
// QDTextField: the text field of the no-display edit controls.
#pragma once

#import <AppKit/AppKit.h>

// QDTextField: an NSTextField by which QDDUINoDisplayEdit recognises its own view. While it is
// disabled with a white text colour it draws no text: the no-display edits hide their text that way,
// which Cocoa shows as white on the field's white ground, whereas GNUstep draws a disabled field's
// text in the disabled text colour whatever the field's own.
@interface QDTextField : NSTextField
- (void)Setup;
@end
