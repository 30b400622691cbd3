// QDDUI - dialog framework
// DUIDeviceValue: the text forms of device-information values.
#pragma once

#include "QDString.h"

class CQDVariant;

// Numbers are lower-case hexadecimal digits of their big-endian bytes (2 per byte: SInt8/UInt8 1
// byte, SInt16/UInt16 2, SInt32/UInt32 4, Double the 8 bytes of the IEEE double); Decimal, String
// and AsciiString their text; HexString and Binary the hex digits of their bytes; IPv4Address the
// host text; Boolean "1" or "0". IPv6Address, Date, Time and DateTime have no text form.

// The text of a value; an empty value gives an empty text.
void DUIFormatDeviceValue(int baseType, int charset, const CQDVariant& value, CQDString& text);
// Clears the value; with bParse reads the text into it. A numeric text is read as hex digits (an
// optional "0x", a leading 0 before an odd count, at most the type's width); fewer bytes than
// the width are right-aligned with zero fill ("ff" as UInt16 is 255); no byte at all leaves the
// value empty. Malformed text never raises and never reads outside the text.
void DUIParseDeviceValue(int baseType, int charset, const char* text, bool bParse, CQDVariant& value);
