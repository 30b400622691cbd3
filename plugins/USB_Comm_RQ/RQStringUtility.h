// USB_Comm_RQ - USB I/O plug-in
// RQStringUtility: comparison and delimiting of the plug-in's UTF-8 texts, either of which may be NULL.
#pragma once

#include <cstddef>
#include <cstdint>

// Comparison options.
constexpr uint32_t RQ_COMPARE_CASE_INSENSITIVE = 1; // the letters A-Z compare equal to a-z
constexpr uint32_t RQ_COMPARE_ANCHORED = 8;         // no effect on a comparison of whole texts

// A part of a text: its first byte and its length in bytes.
struct RQ_RANGE
{
    size_t nLocation = 0;
    size_t nLength = 0;
};

// -1 when szLeft is NULL, 1 when szRight is NULL, else -1, 0 or 1 as szLeft orders before, equal to
// or after szRight, by Unicode code points (with RQ_COMPARE_CASE_INSENSITIVE, after folding A-Z).
int SafeCFStringCompare(const char* szLeft, const char* szRight, uint32_t nOptions);
// SafeCFStringCompare with RQ_COMPARE_ANCHORED.
int SafeCFStrCmp(const char* szLeft, const char* szRight);

// The part of range from its start up to the first whole occurrence of szDelimiter inside it; range
// itself when szDelimiter does not occur there, is NULL or empty, or when range lies outside szText.
RQ_RANGE DeliminateSubstring(const char* szText, const char* szDelimiter, RQ_RANGE range);
