// QDDUICA - controls bundle
// QDIPv4Fields: the rules of the IPv4 address control's four octet fields, in plain C++.
//
// Texts are UTF-16, as the fields hold them, and positions count UTF-16 units. The cell of a field
// asks QDIPv4FieldEdit before every change its field editor makes; the view reads an address into
// the fields with QDIPv4ParseFields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The limits of one field: its longest text (0: no limit) and the characters it accepts (empty:
// any).
struct SQDIPv4FieldLimits
{
    size_t nMaxLength = 0;
    std::function<bool(char16_t)> fnAccepts;
};

// The longest text of an octet field.
constexpr size_t kQDIPv4OctetLength = 3;

// The limits of an octet field: up to three decimal digits.
SQDIPv4FieldLimits QDIPv4OctetLimits();

// What becomes of an edit of a field.
struct SQDIPv4FieldEditResult
{
    bool bAccepted;
    // The text the field shows instead when its value refused the edit: "0" for a negative result,
    // "255" for one above 255; nullptr when the field keeps its text.
    const char16_t* szFieldText;
};

// The edit filter: replacing the `length` units at `location` of the field's current text with the
// replacement. Refused, the text unchanged, when the range is not inside the text (Cocoa's
// not-found location among such ranges), when a character of the replacement is not accepted, or
// when the result would be longer than the maximum. Otherwise the result's leading integer decides:
// 0 to 255 (and a result without digits) are accepted; below 0 the field shows "0", above 255 it
// shows "255", and the edit is refused.
SQDIPv4FieldEditResult QDIPv4FieldEdit(const std::u16string& current, size_t location, size_t length,
                                       const std::u16string& replacement, const SQDIPv4FieldLimits& limits);

// Reads the four numbers of an address such as 192.168.0.1 into the fields: before each number any
// run of "." is skipped (nothing else), then an optional sign and at least one decimal digit are
// read; a number beyond the 32-bit range counts as its nearest end; anything after the fourth is
// ignored and nothing is range-checked. False, the fields untouched, when any of the four numbers
// cannot be read.
bool QDIPv4ParseFields(const std::u16string& text, int32_t (&fields)[4]);
