// QDStdShare - base library
// QDIPAddressText: conversions of IPv4 and IPv6 addresses between text and number or byte forms.
//
// Addresses are in network order: the first part of a dotted text is the most significant byte
// of the 32-bit value, and the first group of an IPv6 text fills bytes 0 and 1.
#pragma once

#include <cstdint>

#include "QDString.h"

class CQDByteArray;

// Dotted IPv4 text of a 32-bit value: 0xC0A80001 gives "192.168.0.1".
CQDString QDULongToIPv4String(uint32_t value);

// Reads a dotted IPv4 text: exactly four parts of one to three decimal digits, each 0 to 255
// (leading zeros read as decimal). Returns false, with value untouched, for any other text.
bool QDTryIPv4StringToULong(const CQDString& text, uint32_t& value);

// The value of a dotted IPv4 text; EQDInvalidParamException ("QDStd", "QDIPAddressText") when
// the text is not a valid dotted IPv4 address.
uint32_t QDIPv4StringToULong(const CQDString& text);

// IPv6 text of 16 address bytes into out: upper-case groups without leading zeros, the first run
// of zero groups (a single one included) written as "::". No bytes give the empty text; any
// length other than 16 gives ":::".
void QDBinaryToIPv6String(const CQDByteArray& bytes, CQDString& out);

// The 16 bytes of an IPv6 text into out (size 16). A prefix length after "/" is dropped. The text
// must be a complete IPv6 address: eight groups, or fewer with one "::", optionally ending in a
// dotted IPv4 part. On any other text out is left empty (size 0).
void QDIPv6StringToBinary(const CQDString& text, CQDByteArray& out);
