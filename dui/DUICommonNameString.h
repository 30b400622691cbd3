// dui - dialog framework
// DUICommonNameString: CDUICommonNameString, a string ordered as a common name.
#pragma once

#include <cstdint>

#include "QDIconvWrapper.h"
#include "QDString.h"

// CDUICommonNameString: the bytes and charset of a CQDString, ordered as the names of settings
// made of dot-separated parts: letters a to z without regard to case, and the number after a dot
// by its value (Item.9 < Item.10, item.2 = ITEM.2, Item.x < Item.0, Item < Item.1); other bytes
// compare as unsigned bytes. The empty name sorts first. The walk never reads past either text.
class CDUICommonNameString : public CQDString
{
public:
    CDUICommonNameString(const CQDString& other);
    CDUICommonNameString(char ch, int charset);
    CDUICommonNameString(const void* data, int bytes, int charset);
    CDUICommonNameString(const char* text, int charset = QD_CHARSET_UTF8);
    explicit CDUICommonNameString(int charset = QD_CHARSET_UTF8);

    // Negative, 0 or positive (only the sign counts).
    virtual int CompareCommonName(const CDUICommonNameString& other) const;
    // The other's bytes and charset.
    virtual int CompareCommonName(const CQDString& other) const;
    // The text in this string's charset.
    virtual int CompareCommonName(const char* text) const;
    // A zero-terminated 16-bit text in this string's charset.
    virtual int CompareCommonName(const unsigned short* text) const;
};

// The six comparisons in five forms each; with the common name on the right the comparison is
// made from its side and read in reverse.
#define DUI_COMMON_NAME_OPERATOR(op)                                                                    \
    inline bool operator op(const CDUICommonNameString& a, const CDUICommonNameString& b)                \
    {                                                                                                   \
        return a.CompareCommonName(b) op 0;                                                             \
    }                                                                                                   \
    inline bool operator op(const CDUICommonNameString& a, const CQDString& b) { return a.CompareCommonName(b) op 0; } \
    inline bool operator op(const CDUICommonNameString& a, const char* b) { return a.CompareCommonName(b) op 0; } \
    inline bool operator op(const CQDString& a, const CDUICommonNameString& b) { return 0 op b.CompareCommonName(a); } \
    inline bool operator op(const char* a, const CDUICommonNameString& b) { return 0 op b.CompareCommonName(a); }

DUI_COMMON_NAME_OPERATOR(==)
DUI_COMMON_NAME_OPERATOR(!=)
DUI_COMMON_NAME_OPERATOR(<)
DUI_COMMON_NAME_OPERATOR(<=)
DUI_COMMON_NAME_OPERATOR(>)
DUI_COMMON_NAME_OPERATOR(>=)
#undef DUI_COMMON_NAME_OPERATOR
