// dui - dialog definitions and data model
// DUIDataType: loading a data type and checking values against its rules.
#include "DUIDataType.h"

#include <algorithm>

#include "DUIBaseType.h"
#include "DUIManager.h"
#include "QDBoostWrapper.h"
#include "QDIconvWrapper.h"
#include "QDVariant.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Turns the XML element of a data type into a list of check rules, summary limits and an
// enumeration, then tests values against those rules. Load appends one rule per rule element in
// document order, and Check runs them in that order until one fails or an allowed empty text ends
// the run. The limit checks read the text stored in their rule, not the gathered minimum and
// maximum fields. SetCheck and SetEnumeration change rules and entries afterwards without the XML.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIDataType";

// The rule elements without a limit of their own.
struct PlainRule
{
    const char* szElement;
    int nKind;
};
const PlainRule kPlainRules[] = {
    {"Empty", DUI_CHECK_EMPTY},
    {"Regex", DUI_CHECK_REGEX},
    {"CheckAction", DUI_CHECK_ACTION},
    {"VerificationEx", DUI_CHECK_VERIFICATION_EX},
};

// A limit gathered over the rules of one kind in one load: the first rule sets it, later ones
// widen it by max or min.
void Gather(int32_t& nField, bool& bFirst, int32_t nValue, bool bMaximum)
{
    // The first value replaces whatever the field held, even a wider limit. MaxValue rules of 10
    // and then 5 give 10; MinValue rules of 5 and then 3 give 3. Each field needs its own bFirst.
    nField = bFirst ? nValue : (bMaximum ? std::max(nField, nValue) : std::min(nField, nValue));
    bFirst = false;
}

// "n at most / at least the limit" with equal, "below / above" without.
bool WithinLimit(int64_t n, int64_t nLimit, bool bEqual, bool bMaximum)
{
    // With a limit of 10, n = 10 passes only when bEqual is set; without it a maximum admits up to
    // 9 and a minimum starts at 11.
    if (bMaximum)
        return bEqual ? n <= nLimit : n < nLimit;
    return bEqual ? n >= nLimit : n > nLimit;
}
} // namespace

CDUIDataType::CDUIDataType(const char* szName)
    : m_strName(szName == nullptr ? "" : szName), m_nBaseType(DUI_BASETYPE_STRING), m_nCharSet(QD_CHARSET_UTF8)
{
}

CDUIDataType::~CDUIDataType() = default;

// Copies member by member, so a new field must be added here by hand. Both objects then refer to
// the same manager and XML elements, while the enumeration entries are taken over through Assign.
CDUIDataType& CDUIDataType::operator=(const CDUIDataType& other)
{
    if (&other == this)
        return *this;
    SetElement(other.GetElement());
    m_strName = other.m_strName;
    m_strBase = other.m_strBase;
    m_nBaseType = other.m_nBaseType;
    m_strDefaultValue = other.m_strDefaultValue;
    m_pManager = other.m_pManager;
    m_pEnumerationElement = other.m_pEnumerationElement;
    m_EnumList.SetManager(other.m_EnumList.GetManager());
    m_EnumList.SetElement(other.m_EnumList.GetElement());
    m_EnumList.Assign(other.m_EnumList);
    m_nCharSet = other.m_nCharSet;
    m_bAutoUpdate = other.m_bAutoUpdate;
    m_CheckList = other.m_CheckList;
    m_nMinValue = other.m_nMinValue;
    m_nMaxValue = other.m_nMaxValue;
    m_nMinSize = other.m_nMinSize;
    m_nMaxSize = other.m_nMaxSize;
    m_nMinLength = other.m_nMinLength;
    m_nMaxLength = other.m_nMaxLength;
    return *this;
}

void CDUIDataType::OnReferenceEvent(int nEvent, int nParam)
{
    // The enumeration is loaded again from the element that Load remembered, before the base class
    // handles the event. Without such an element only the base class acts.
    QD_WRAP_BEGIN
    if (m_pEnumerationElement != nullptr)
        m_EnumList.Load(m_pManager, this, m_pEnumerationElement);
    CDUIReferenceMap::OnReferenceEvent(nEvent, nParam);
    QD_WRAP_END(kModule, kFile)
}

void CDUIDataType::SetBaseName(const char* szBase)
{
    // Name and base type change together here; Check converts values by m_nBaseType, so setting
    // m_strBase alone would leave the conversion on the old type.
    m_strBase = szBase == nullptr ? "" : szBase;
    m_nBaseType = DUIGetBaseType(m_strBase.GetBuffer());
}

void CDUIDataType::Load(CDUIManager* pManager, CQDXmlElement* pElement, bool bDisregardAutoUpdate)
{
    QD_WRAP_BEGIN
    m_pManager = pManager;
    SetElement(pElement);
    m_EnumList.SetManager(pManager);
    // With a null element only the manager and the element are stored; base type, limits and rules
    // keep their state.
    if (pElement == nullptr)
        return;
    SetBaseName(pElement->GetAttribute("base").GetBuffer());
    if (CQDXmlElement* pDefault = pElement->GetChildElement("DefaultValue"))
        m_strDefaultValue = pDefault->GetAttribute("value");
    if (CQDXmlElement* pCharSet = pElement->GetChildElement("CharSet"))
    {
        // A name the converter does not know keeps UTF-8.
        const int nCharSet = CQDIconvWrapper::GetCharsetFromName(pCharSet->GetAttribute("value").GetBuffer());
        if (nCharSet >= 0)
            m_nCharSet = nCharSet;
    }
    // When the caller disregards the setting, m_bAutoUpdate keeps its present value instead of
    // being reset.
    if (!bDisregardAutoUpdate)
        if (CQDXmlElement* pAutoUpdate = pElement->GetChildElement("AutoUpdate"))
            m_bAutoUpdate = pAutoUpdate->GetAttribute("value").ToBool(false);

    // These flags start afresh in each call, so the first rule of this load overrides an earlier
    // limit. MaxSize and MaxLength have no flag: ReadLimit compares them with the current field,
    // which can therefore only grow.
    bool bFirstMinSize = true, bFirstMinLength = true, bFirstMaxValue = true, bFirstMinValue = true;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        // Text and comment nodes are children too; the cast below is valid for element nodes only.
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        CQDXmlElement* pChild = static_cast<CQDXmlElement*>(it.Get());
        const CQDString strName = pChild->GetNodeName();
        for (const PlainRule& rule : kPlainRules)
            if (strName == rule.szElement)
                AddCheck(rule.nKind, pChild);
        // This number feeds only the gathered fields. AddCheck stores the attribute's text
        // separately for the checks.
        const int32_t nValue = pChild->GetAttributeInt("value", 0);
        if (strName == "MaxSize")
        {
            AddCheck(DUI_CHECK_MAX_SIZE, pChild);
            m_nMaxSize = ReadLimit(pChild, m_nMaxSize, true);
        }
        else if (strName == "MaxLength")
        {
            AddCheck(DUI_CHECK_MAX_LENGTH, pChild);
            m_nMaxLength = ReadLimit(pChild, m_nMaxLength, true);
        }
        else if (strName == "MinSize")
        {
            AddCheck(DUI_CHECK_MIN_SIZE, pChild);
            Gather(m_nMinSize, bFirstMinSize, nValue, false);
        }
        else if (strName == "MinLength")
        {
            AddCheck(DUI_CHECK_MIN_LENGTH, pChild);
            Gather(m_nMinLength, bFirstMinLength, nValue, false);
        }
        else if (strName == "MaxValue")
        {
            AddCheck(DUI_CHECK_MAX_VALUE, pChild);
            Gather(m_nMaxValue, bFirstMaxValue, nValue, true);
        }
        else if (strName == "MinValue")
        {
            AddCheck(DUI_CHECK_MIN_VALUE, pChild);
            Gather(m_nMinValue, bFirstMinValue, nValue, false);
        }
        else if (strName == "EnumerationList" && m_pEnumerationElement == nullptr)
        {
            // Only the first list is used, and its element is kept for OnReferenceEvent. With
            // check="false" the entries are loaded but no rule is added, so they do not restrict
            // the value.
            m_pEnumerationElement = pChild;
            m_EnumList.Load(pManager, this, pChild);
            if (pChild->GetAttribute("check") != "false")
                AddCheck(DUI_CHECK_ENUMERATION, pChild);
        }
    }
    QD_WRAP_END(kModule, kFile)
}

bool CDUIDataType::Check(const CQDVariant& value, CQDString& strError, int nKind)
{
    QD_WRAP_BEGIN
    CQDVariant converted;
    // Converted once for all rules. The value limits and the action use the converted form; the
    // text, size and enumeration rules use the original value.
    DUIConvertVariant(m_nBaseType, m_nCharSet, value, converted);
    for (const DUI_CHECK_ITEM& rule : m_CheckList)
    {
        // A kind of -1 runs every rule. Any other kind runs only its own rules, and the check
        // passes when there are none.
        if (nKind != -1 && rule.nType != nKind)
            continue;
        bool bStop = false;
        if (!CheckRule(rule, value, converted, bStop))
        {
            strError = rule.strError;
            return false;
        }
        // Order matters: for an empty text, an Empty rule that allows it ahead of MinLength 3
        // passes here, but with MinLength first the check has already failed.
        if (bStop)
            return true;
    }
    return true;
    QD_WRAP_END(kModule, kFile)
}

bool CDUIDataType::CheckRule(const DUI_CHECK_ITEM& rule, const CQDVariant& value, CQDVariant& converted, bool& bStop)
{
    switch (rule.nType)
    {
    case DUI_CHECK_EMPTY: {
        const bool bEmptyText = value.ToString("").GetLength() == 0;
        // Only the exact text "false" forbids empty values; any other setting allows them.
        if (rule.strValue == "false")
            return !bEmptyText;
        // Empty values are allowed: an empty text passes at once, without the later rules.
        bStop = bEmptyText;
        return true;
    }
    case DUI_CHECK_REGEX: {
        const CQDString strText = value.ToString("").Convert(QD_CHARSET_UTF8);
        // With bEqual false the test is inverted: the text must not match the expression.
        return CQDBoostWrapper::RegexMatch(rule.strValue.GetBuffer(), strText.GetBuffer()) == rule.bEqual;
    }
    case DUI_CHECK_MAX_SIZE:
    case DUI_CHECK_MIN_SIZE:
        return CheckSize(value, rule.strValue, rule.bEqual, rule.nType == DUI_CHECK_MAX_SIZE);
    case DUI_CHECK_MAX_VALUE:
    case DUI_CHECK_MIN_VALUE: {
        CQDVariant limit;
        limit.SetString(rule.strValue);
        if (rule.nType == DUI_CHECK_MAX_VALUE)
            return rule.bEqual ? converted <= limit : converted < limit;
        return rule.bEqual ? converted >= limit : converted > limit;
    }
    case DUI_CHECK_MAX_LENGTH:
    case DUI_CHECK_MIN_LENGTH:
        return CheckLength(value, rule.strValue, rule.bEqual, rule.nType == DUI_CHECK_MAX_LENGTH);
    case DUI_CHECK_ACTION:
        // Without a manager the rule passes. The action gets a pointer to the converted value, so
        // later rules see any change it makes there.
        return m_pManager == nullptr || m_pManager->ExecuteActionWithValue(this, rule.strValue.GetBuffer(), &converted);
    case DUI_CHECK_VERIFICATION_EX:
        return CheckVerificationEx(value, rule.strValue, rule.bEqual);
    case DUI_CHECK_ENUMERATION:
        return CheckEnumeration(value);
    default:
        return true;
    }
}

void CDUIDataType::AddCheck(int nKind, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        return;
    DUI_CHECK_ITEM rule;
    rule.nType = nKind;
    rule.strValue = pElement->GetAttribute("value");
    rule.strError = pElement->GetAttribute("error");
    // Limits are inclusive unless the attribute is exactly "false".
    rule.bEqual = pElement->GetAttribute("equal") != "false";
    m_CheckList.push_back(rule);
    QD_WRAP_END(kModule, kFile)
}

void CDUIDataType::SetCheck(int nKind, const char* szValue, const char* szError, bool bEqual)
{
    QD_WRAP_BEGIN
    auto it = std::find_if(m_CheckList.begin(), m_CheckList.end(),
                           [nKind](const DUI_CHECK_ITEM& rule) { return rule.nType == nKind; });
    // Only the first rule of the kind is removed, and the new one goes to the end, so it runs
    // last: Empty, MaxLength becomes MaxLength, Empty after setting Empty. The gathered limit
    // fields are not updated.
    if (it != m_CheckList.end())
        m_CheckList.erase(it);
    DUI_CHECK_ITEM rule;
    rule.nType = nKind;
    rule.strValue = szValue == nullptr ? "" : szValue;
    rule.strError = szError == nullptr ? "" : szError;
    rule.bEqual = bEqual;
    m_CheckList.push_back(rule);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIDataType::CheckSize(const CQDVariant& value, const CQDString& strLimit, bool bEqual, bool bMaximum)
{
    // Size is counted after conversion to the type's charset, so the same text can have different
    // sizes: "é" takes two bytes in UTF-8 and one in Latin-1.
    const CQDString strText = value.ToString("").Convert(m_nCharSet);
    return WithinLimit(strText.GetLength(), strLimit.ToLong(0), bEqual, bMaximum);
}

bool CDUIDataType::CheckLength(const CQDVariant& value, const CQDString& strLimit, bool bEqual, bool bMaximum)
{
    const CQDString strText = value.ToString("").Convert(m_nCharSet);
    // Counts characters where CheckSize uses GetLength, so "é" in UTF-8 has length 1.
    return WithinLimit(strText.GetCharLength(), strLimit.ToLong(0), bEqual, bMaximum);
}

bool CDUIDataType::CheckEnumeration(const CQDVariant& value)
{
    QD_WRAP_BEGIN
    for (CDUIEnumValueIterator it = m_EnumList.Begin(); !it.IsEnd(); it.Next())
    {
        // Entries are compared by value text, not caption, with the unconverted value. An empty
        // list rejects every value.
        CQDVariant entry;
        entry.SetString(it.Get()->GetValue());
        if (entry == value)
            return true;
    }
    return false;
    QD_WRAP_END(kModule, kFile)
}

void CDUIDataType::SetEnumeration(const CDUIDataType& other)
{
    QD_WRAP_BEGIN
    m_EnumList.RemoveAll();
    int nIndex = 0;
    for (CDUIEnumValueConstIterator it = other.m_EnumList.BeginConst(); !it.IsEnd(); it.Next(), ++nIndex)
    {
        CQDVariant value, caption;
        value.SetString(it.Get()->GetValue());
        caption.SetString(it.Get()->GetCaption());
        m_EnumList.InsertValueAt(nIndex, &value, &caption);
    }
    QD_WRAP_END(kModule, kFile)
}

bool CDUIDataType::CheckVerificationEx(const CQDVariant&, const CQDString&, bool) { return true; }

int32_t CDUIDataType::ReadLimit(CQDXmlElement* pElement, int32_t nCurrent, bool bMaximum)
{
    // A null element counts as 0. With a current limit of 50 and a value of 20, the maximum stays
    // 50 and the minimum becomes 20.
    const int32_t nValue = pElement == nullptr ? 0 : pElement->GetAttributeInt("value", 0);
    return bMaximum ? std::max(nCurrent, nValue) : std::min(nCurrent, nValue);
}
