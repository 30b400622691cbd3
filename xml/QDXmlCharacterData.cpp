// xml - XML documents
// QDXmlCharacterData: CQDXmlCharacterData, the value-holding base of text and comment nodes.
#include "QDXmlCharacterData.h"

#include "QDXmlDocument.h"

// Holds a node's value as UTF-8 bytes, handing out string copies and replacing the stored bytes on
// each set or copy.
CQDString CQDXmlCharacterData::GetNodeValue() const { return m_strValue.ToString(); }

void CQDXmlCharacterData::SetNodeValue(const char* value)
{
    CQDXmlDocument::NoteNodeMemory(m_pDocument);
    m_strValue.Assign(value);
}

// Needs a node made with new; the pointer is dead afterwards.
void CQDXmlCharacterData::Release() { delete this; }

void CQDXmlCharacterData::Clear() { m_strValue.Free(); }

IQDXmlNode* CQDXmlCharacterData::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    CQDXmlDocument::NoteNodeMemory(m_pDocument);
    // The temporary string lives until this statement ends, by when Assign has copied its bytes.
    m_strValue.Assign(other->GetNodeValue().GetBuffer());
    return this;
}
