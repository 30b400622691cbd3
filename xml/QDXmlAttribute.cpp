// xml - XML documents
// QDXmlAttribute: CQDXmlAttribute, a named value of an element.
#include "QDXmlAttribute.h"

#include "QDStream.h"
#include "QDXmlDocument.h"

CQDXmlAttribute::CQDXmlAttribute(const char* name) : m_strName(name == nullptr ? "" : name) {}

int CQDXmlAttribute::GetNodeType() const { return QD_XML_ATTRIBUTE_NODE; }

CQDString CQDXmlAttribute::GetNodeName() const { return m_strName; }

CQDString CQDXmlAttribute::GetNodeValue() const { return m_strValue; }

void CQDXmlAttribute::SetNodeValue(const char* value) { m_strValue = value == nullptr ? "" : value; }

void CQDXmlAttribute::Release() { delete this; }

void CQDXmlAttribute::Clear() { m_strValue = ""; }

void CQDXmlAttribute::Write(IQDStream* stream, int, bool, bool)
{
    CQDXmlDocument::CheckWritableName(m_pDocument, m_strName);
    stream->Write(" ", 1);
    m_strName.WriteTo(stream);
    stream->Write("=\"", 2);
    CQDXmlDocument::WriteEscaped(m_pDocument, stream, m_strValue, true);
    stream->Write("\"", 1);
}

void CQDXmlAttribute::SetNodeName(const char* name) { m_strName = name == nullptr ? "" : name; }

IQDXmlNode* CQDXmlAttribute::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this)
        return this;
    CopyUserData(other);
    m_strName = other->GetNodeName();
    m_strValue = other->GetNodeValue();
    return this;
}
