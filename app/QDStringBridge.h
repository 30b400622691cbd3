// QDApp - window side
// QDStringBridge: the only conversions between the core's CQDString and NSString, through UTF-8.
#pragma once

#import <Foundation/NSString.h>

#include "QDString.h"

// The string's UTF-8 text as a UTF-8 CQDString; nil gives the empty string.
CQDString FromNSString(NSString* text);
// The text converted to UTF-8 and read as UTF-8, up to its first zero byte (autoreleased); text that
// cannot be converted or is no valid UTF-8 gives the empty string, never nil. Any thread with an
// autorelease pool.
NSString* ToNSString(const CQDString& text);
