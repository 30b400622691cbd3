// xml - XML documents
// QDXmlCharacterData: CQDXmlCharacterData, the value-holding base of text and comment nodes.
#include "QDXmlCharacterData.h"

CQDString CQDXmlCharacterData::GetNodeValue() const { return m_strValue.ToString(); }

void CQDXmlCharacterData::SetNodeValue(const char* value) { m_strValue.Assign(value); }

void CQDXmlCharacterData::Release() { delete this; }

void CQDXmlCharacterData::Clear() { m_strValue.Free(); }

IQDXmlNode* CQDXmlCharacterData::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    m_strValue.Assign(other->GetNodeValue().GetBuffer());
    return this;
}
