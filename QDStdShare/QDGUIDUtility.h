// QDStdShare - base library
// QDGUIDUtility: CQDGUIDUtility, new GUIDs and their braced hexadecimal text.
#pragma once

#include <cstdint>

#include "QDString.h"

// QD_GUID: a GUID with its groups as numbers in machine order; bData4 holds the fourth group
// (2 bytes) and the fifth (6 bytes) in text order.
struct QD_GUID
{
    uint32_t ulData1;
    uint16_t usData2;
    uint16_t usData3;
    uint8_t bData4[8];
};

// CQDGUIDUtility: static operations only.
class CQDGUIDUtility
{
public:
    // Characters of the text form without and with braces.
    static constexpr int GUID_TEXT_LENGTH = 36;
    static constexpr int GUID_BRACED_TEXT_LENGTH = 38;

    virtual ~CQDGUIDUtility();

    // Fills out with a new random (version 4) UUID; returns out (null for a null out).
    static QD_GUID* CreateGUID(QD_GUID* out);
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case; upper-cased with upper, without the
    // braces with noBraces.
    static CQDString FormatGUIDString(const QD_GUID& guid, bool upper, bool noBraces);
    // FormatGUIDString of a new GUID.
    static CQDString CreateGUIDString(bool upper, bool noBraces);
    // Reads the 36-character form, or the 38-character form in braces, digits in either case.
    // False, with out all zeros, for anything else.
    static bool ParseGUIDString(const char* text, QD_GUID* out);
};
