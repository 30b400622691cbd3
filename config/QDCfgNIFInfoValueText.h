// QDConfig - configuration
// QDCfgNIFInfoValueText: the texts that the device list shows in the columns of a record.
#pragma once

#include "QDString.h"

class CQDVariant;

// IQDCfgColumnTextSource: what the column texts read of a row: its list values, the list's
// texts by string id, whether its address may be shown and its main-body version.
class IQDCfgColumnTextSource
{
public:
    virtual ~IQDCfgColumnTextSource() = default;
    // The value of a list name; false when the row has none.
    virtual bool GetValue(const char* name, CQDVariant& value) = 0;
    // The text of a string id (the id itself when it has none).
    virtual CQDString GetString(const char* id) = 0;
    // The row is reached by unicast and no other row has its address.
    virtual bool IsAddressShown() = 0;
    // The version text of the main-body entry; false when there is none.
    virtual bool GetMainBodyVersion(CQDString& text) = 0;
};

// The text of the column of that name (compared exactly): "IPAddress", "MainBodyVersion",
// "NetworkVersion", "BonjourName", "MSPrintServer", "ModelName", "SysLocation", "PrinterID" and
// "ProbedRoute" have rules of their own, any other name shows its value. A missing value or one of
// an unexpected kind gives the empty text or the list's placeholder text; nothing throws but the
// source itself.
CQDString QDCfgColumnText(IQDCfgColumnTextSource& source, const char* name, bool bForce);

// A 16-bit firmware number as four hexadecimal nibbles with a "." after the second, a leading
// zero nibble left out: 0x0123 "1.23", 0x1A05 "1A.05", 0x0010 "0.10".
CQDString QDCfgNetworkVersionText(unsigned short value);
