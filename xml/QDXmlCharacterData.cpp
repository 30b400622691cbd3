// xml - XML documents
// QDXmlCharacterData: CQDXmlCharacterData, the value-holding base of text and comment nodes.
#include "QDXmlCharacterData.h"

CQDString CQDXmlCharacterData::GetNodeValue() const { return m_strValue; }

void CQDXmlCharacterData::SetNodeValue(const char* value) { m_strValue = value == nullptr ? "" : value; }

void CQDXmlCharacterData::Release() { delete this; }

void CQDXmlCharacterData::Clear() { m_strValue = ""; }

IQDXmlNode* CQDXmlCharacterData::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    m_strValue = other->GetNodeValue();
    return this;
}
