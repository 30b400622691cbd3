// addressbook - address-book exchange
// QDCreatorInfo: the plain creator record's fields.
#include "QDCreatorInfo.h"

// Keeps a creator record in memory as name, category and properties, while GetText gives a new
// empty UTF-8 text whatever is stored. The getters return references to the members, so a caller
// can change the record without a setter.
CQDCreatorInfo::CQDCreatorInfo() : m_strName(QD_CHARSET_UTF8), m_strCategory(QD_CHARSET_UTF8) {}


CQDCreatorInfo::CQDCreatorInfo(const CQDCreatorInfo* pOther) : CQDCreatorInfo()
{
    if (pOther != nullptr)
        *this = *pOther;
}

CQDCreatorInfo::CQDCreatorInfo(IQDCreatorInfo& other)
    : m_strName(other.GetName()), m_strCategory(other.GetCategory()), m_Properties(other.GetProperties())
{
}

// The record must have been created with new, and references from its getters end with it.
void CQDCreatorInfo::Release() { delete this; }

CQDString& CQDCreatorInfo::GetName() { return m_strName; }

void CQDCreatorInfo::SetName(const CQDString& strName) { m_strName = strName; }

CQDString& CQDCreatorInfo::GetCategory() { return m_strCategory; }

void CQDCreatorInfo::SetCategory(const CQDString& strCategory) { m_strCategory = strCategory; }

TQDSpreadSheetPropertyMap& CQDCreatorInfo::GetProperties() { return m_Properties; }

void CQDCreatorInfo::SetProperties(const TQDSpreadSheetPropertyMap& properties) { m_Properties = properties; }

CQDString CQDCreatorInfo::GetText() { return CQDString(QD_CHARSET_UTF8); }
