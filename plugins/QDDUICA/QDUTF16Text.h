// QDDUICA - controls bundle
// QDUTF16Text: Cocoa strings to and from the UTF-16 texts of the bundle's plain C++ rules.
#pragma once

#import <Foundation/Foundation.h>

#include <string>

// The string's UTF-16 units; empty for nil.
std::u16string QDUTF16Text(NSString* text);
// A string of the UTF-16 units up to the first zero unit.
NSString* QDNSStringFromUTF16(const char16_t* text);
