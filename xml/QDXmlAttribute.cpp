// xml - XML documents
// QDXmlAttribute: CQDXmlAttribute, a named value of an element.
#include "QDXmlAttribute.h"

#include "QDStream.h"
#include "QDXmlDocument.h"

// Keeps an attribute's name and value as two CQDXmlChars and turns them into output text. Write
// hands both to the static WriteAttribute, which works on plain pointers and lengths and so needs
// no attribute object.
CQDXmlAttribute::CQDXmlAttribute(const char* name) : m_strName(name) {}

int CQDXmlAttribute::GetNodeType() const { return QD_XML_ATTRIBUTE_NODE; }

CQDString CQDXmlAttribute::GetNodeName() const { return m_strName.ToString(); }

CQDString CQDXmlAttribute::GetNodeValue() const { return m_strValue.ToString(); }

void CQDXmlAttribute::SetNodeValue(const char* value) { m_strValue.Assign(value); }

// Ends the object's life, so it must have come from new and the caller's pointer is dead
// afterwards.
void CQDXmlAttribute::Release() { delete this; }

// Only the value goes; the name stays.
void CQDXmlAttribute::Clear() { m_strValue.Free(); }

void CQDXmlAttribute::Write(IQDStream* stream, int, bool, bool)
{
    WriteAttribute(m_pDocument, stream, m_strName.GetText(), m_strName.GetLength(), m_strValue.GetText(),
                   m_strValue.GetLength());
}

void CQDXmlAttribute::WriteAttribute(CQDXmlDocument* document, IQDStream* stream, const char* name, int nameLength,
                                     const char* value, int valueLength)
{
    // Checked before the first byte goes out, so a name that raises an error here leaves no
    // half-written attribute in the stream.
    CQDXmlDocument::CheckWritableName(document, name, nameLength);
    stream->Write(" ", 1);
    if (nameLength > 0)
        stream->Write(name, nameLength);
    stream->Write("=\"", 2);
    CQDXmlDocument::WriteEscaped(document, stream, value, valueLength, true);
    stream->Write("\"", 1);
}

void CQDXmlAttribute::SetNodeName(const char* name) { m_strName.Assign(name); }

IQDXmlNode* CQDXmlAttribute::CopyFrom(IQDXmlNode* other)
{
    // NULL or the attribute itself as source leaves everything unchanged.
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    // Read through the virtual getters, so the source may be another node type; each returned
    // string lives only until its statement ends.
    m_strName.Assign(other->GetNodeName().GetBuffer());
    m_strValue.Assign(other->GetNodeValue().GetBuffer());
    return this;
}
