// QDDUI - dialog framework
// DUIDeviceInfo: CDUIDeviceInfo, one named device value of a "DeviceInfo" document.
#include "DUIDeviceInfo.h"

#include "DUIBaseType.h"
#include "DUIDeviceValue.h"
#include "DUIIODataIF.h"
#include "QDIconvWrapper.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// Gives typed access to one element whose text is a device value. Load caches the base type,
// charset and enable flag, while GetValue and SetValue go back to the element on each call, so no
// copy of the value is held here. Both hand the cached type and charset to the shared parse and
// format functions, which keeps reading and writing in step. Without an element GetValue reports
// "not available" and SetValue does nothing.
constexpr const char* kType = "type";
constexpr const char* kCharset = "charset";
constexpr const char* kEnable = "enable";
constexpr const char* kEmpty = "empty";
constexpr const char* kModify = "modify";
} // namespace

CDUIDeviceInfo::CDUIDeviceInfo() : m_nBaseType(DUI_BASETYPE_STRING), m_nCharSet(QD_CHARSET_UTF8), m_bEnable(true) {}

void CDUIDeviceInfo::Load(CQDXmlElement* element)
{
    SetElement(element);
    // A null element ends the load after SetElement; the cached type, charset and enable flag keep
    // their former values.
    if (element == nullptr)
        return;
    m_nBaseType = DUIGetBaseType(element->GetAttribute(kType).GetBuffer());
    if (m_nBaseType == DUI_BASETYPE_HEXSTRING)
    {
        const int charset = CQDIconvWrapper::GetCharsetFromName(element->GetAttribute(kCharset).GetBuffer());
        if (charset != QD_CHARSET_NONE)
            m_nCharSet = charset;
    }
    m_bEnable = element->GetAttributeBool(kEnable, true);
}

const CQDString& CDUIDeviceInfo::GetName() const { return m_strName; }

void CDUIDeviceInfo::SetName(const char* name) { m_strName = name == nullptr ? "" : name; }

bool CDUIDeviceInfo::IsInDataSet(const char* dataSetName) const
{
    CQDXmlElement* element = GetElement();
    CQDXmlDocument* document = element != nullptr ? element->GetOwnerDocument() : nullptr;
    return document != nullptr && document->GetUserString() == (dataSetName == nullptr ? "" : dataSetName);
}

void CDUIDeviceInfo::GetValue(CQDVariant& value, int* status) const
{
    CQDXmlElement* element = GetElement();
    int result = DUI_IODATA_STATUS_NOT_AVAILABLE;
    if (m_bEnable && element != nullptr)
    {
        DUIParseDeviceValue(m_nBaseType, m_nCharSet, element->GetText().GetBuffer(), true, value);
        // Checked after parsing so that the mark wins over any text: "ff" with "empty" set to 1
        // still ends as an empty value.
        if (element->GetAttributeInt(kEmpty, 0) != 0)
            value.Clear();
        // The status follows the value, not the attribute alone, so a numeric text from which no
        // byte could be decoded also counts as empty.
        result = value.IsEmpty() ? DUI_IODATA_STATUS_EMPTY : DUI_IODATA_STATUS_VALUE;
    }
    else
    {
        value.Clear();
    }
    if (status != nullptr)
        *status = result;
}

void CDUIDeviceInfo::SetValue(const CQDVariant& value, int status, bool bModify)
{
    CQDXmlElement* element = GetElement();
    if (element == nullptr)
        return;
    if (status == DUI_IODATA_SET_NOT_AVAILABLE)
    {
        element->SetAttribute(kEnable, "0");
        element->SetText("");
    }
    else if (status == DUI_IODATA_SET_EMPTY)
    {
        element->SetAttribute(kEmpty, "1");
        element->SetText("");
    }
    else
    {
        if (!m_bEnable)
            element->RemoveAttribute(kEnable);
        // A written value is a value: an earlier "empty" mark would hide it.
        element->RemoveAttribute(kEmpty);
        CQDString text;
        DUIFormatDeviceValue(m_nBaseType, m_nCharSet, value, text);
        // The text may be tagged with another charset (see Binary in the formatter), and a bare
        // buffer carries no tag, so it is converted to UTF-8 first.
        element->SetText(text.Convert(QD_CHARSET_UTF8).GetBuffer());
    }
    if (bModify)
        element->SetAttribute(kModify, "1");
    else
        element->RemoveAttribute(kModify);
}
