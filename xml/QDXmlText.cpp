// xml - XML documents
// QDXmlText: CQDXmlText, a text node.
#include "QDXmlText.h"

#include "QDXmlDocument.h"

CQDXmlText::CQDXmlText(const char* text) { m_strValue.Assign(text); }

int CQDXmlText::GetNodeType() const { return QD_XML_TEXT_NODE; }

CQDString CQDXmlText::GetNodeName() const { return CQDString("#text"); }

bool CQDXmlText::IsContentText(const CQDXmlChars& value)
{
    const char* p = value.GetText();
    const int length = value.GetLength();
    for (int i = 0; i < length; ++i)
    {
        if (p[i] != '\n' && p[i] != '\t')
            return true;
    }
    return false;
}

void CQDXmlText::Write(IQDStream* stream, int, bool, bool bInline)
{
    // Between block children, layout text is replaced by the writer's own indentation. Text among
    // inline children is content, and no text is ever trimmed: the spaces of a value survive.
    if (!bInline && m_pDocument != nullptr && m_pDocument->IsFormatOutput() && !IsContentText(m_strValue))
        return;
    CQDXmlDocument::WriteEscaped(m_pDocument, stream, m_strValue.GetText(), m_strValue.GetLength(), false);
}
