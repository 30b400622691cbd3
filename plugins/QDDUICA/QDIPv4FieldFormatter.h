// QDDUICA - controls bundle
// QDIPv4FieldFormatter: the number formatter of an octet field of the IPv4 address control.
#pragma once

#import <AppKit/AppKit.h>

// QDIPv4FieldFormatter: a number formatter whose partial check is the octet fields' own rule
// (QDIPv4FieldEdit with QDIPv4OctetLimits: up to three digits, at most 255) and never proposes a
// text of its own. GNUstep asks it only after a change is made and cannot take the change back (the
// field's cell filters before); the number formatter's own answer made GNUstep log at every key.
@interface QDIPv4FieldFormatter : NSNumberFormatter
@end
