// QDDevices - device records
// QDNIFInfoIF: IQDNIFInfoIF, one row of the device list.
#pragma once

#include "QDString.h"

class CQDVariant;

// IQDNIFInfoIF: what the device list asks of a row, whatever stands behind it (a live record or a
// device known only from the My Devices cache).
class IQDNIFInfoIF
{
public:
    virtual ~IQDNIFInfoIF() = default;
    // The value of a property path of the row; false when the row has none.
    virtual bool GetValue(const char* name, CQDVariant& value) = 0;
    // The text form of a property; empty when absent.
    virtual CQDString GetValueString(const char* name, bool flag) = 0;
    // Gives the row back to its owner.
    virtual void Release() = 0;
    // The row's state, the icon index of the list; -1 for none.
    virtual int GetState() = 0;
};
