// QDDUI - dialog framework
// DUIDeviceInfo: CDUIDeviceInfo, one named device value of a "DeviceInfo" document.
#pragma once

#include "DUIInfoBase.h"
#include "QDString.h"

class CQDVariant;
class CQDXmlElement;

// CDUIDeviceInfo: an element below "DeviceInformation/Data" whose name is the item's name and
// whose text is the value in its text form (DUIDeviceValue.h). Attributes: "type" (base type),
// "charset" (HexString only), "enable" (default true), "empty" (non-zero: no value), "modify"
// ("1" after a changed value was written). The value lives in the document.
class CDUIDeviceInfo : public CDUIInfoBase
{
public:
    CDUIDeviceInfo();
    ~CDUIDeviceInfo() override = default;

    // Reads type, charset (HexString only; an unknown name keeps UTF-8) and enable.
    virtual void Load(CQDXmlElement* element);
    virtual const CQDString& GetName() const;
    virtual void SetName(const char* name);
    // Whether the document holding the element carries that data-set name (its user string).
    virtual bool IsInDataSet(const char* dataSetName) const;
    // Enabled with an element: the parsed text (empty when "empty" is non-zero), status 1 when
    // empty else 0. Otherwise an empty value and status 2.
    virtual void GetValue(CQDVariant& value, int* status) const;
    // Status 2: "enable" 0, text removed; 1: "empty" 1, text removed; other: "enable" removed
    // when loaded disabled, "empty" removed (a stored value reads back), the value's text
    // written. Then "modify" "1" with bModify, else removed. Nothing without an element.
    virtual void SetValue(const CQDVariant& value, int status, bool bModify);

    int GetBaseType() const { return m_nBaseType; }
    int GetCharSet() const { return m_nCharSet; }
    bool IsEnable() const { return m_bEnable; }

private:
    CQDString m_strName;
    int m_nBaseType;
    int m_nCharSet;
    bool m_bEnable;
};
