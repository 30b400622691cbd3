// xml - XML documents
// QDXmlAttribute: CQDXmlAttribute, a named value of an element.
#include "QDXmlAttribute.h"

#include "QDStream.h"
#include "QDXmlDocument.h"

CQDXmlAttribute::CQDXmlAttribute(const char* name) : m_strName(name) {}

int CQDXmlAttribute::GetNodeType() const { return QD_XML_ATTRIBUTE_NODE; }

CQDString CQDXmlAttribute::GetNodeName() const { return m_strName.ToString(); }

CQDString CQDXmlAttribute::GetNodeValue() const { return m_strValue.ToString(); }

void CQDXmlAttribute::SetNodeValue(const char* value) { m_strValue.Assign(value); }

void CQDXmlAttribute::Release() { delete this; }

void CQDXmlAttribute::Clear() { m_strValue.Free(); }

void CQDXmlAttribute::Write(IQDStream* stream, int, bool, bool)
{
    CQDXmlDocument::CheckWritableName(m_pDocument, m_strName.GetText(), m_strName.GetLength());
    stream->Write(" ", 1);
    m_strName.WriteTo(stream);
    stream->Write("=\"", 2);
    CQDXmlDocument::WriteEscaped(m_pDocument, stream, m_strValue.GetText(), m_strValue.GetLength(), true);
    stream->Write("\"", 1);
}

void CQDXmlAttribute::SetNodeName(const char* name) { m_strName.Assign(name); }

IQDXmlNode* CQDXmlAttribute::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    m_strName.Assign(other->GetNodeName().GetBuffer());
    m_strValue.Assign(other->GetNodeValue().GetBuffer());
    return this;
}
