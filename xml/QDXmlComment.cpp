// xml - XML documents
// QDXmlComment: CQDXmlComment, a comment node.
#include "QDXmlComment.h"

#include "QDStream.h"
#include "QDXmlDocument.h"

// Holds a comment's text and writes it unescaped between its marks, adding layout only when not
// inline.
CQDXmlComment::CQDXmlComment(const char* text) { m_strValue.Assign(text); }

int CQDXmlComment::GetNodeType() const { return QD_XML_COMMENT_NODE; }

CQDString CQDXmlComment::GetNodeName() const { return CQDString("#comment"); }

void CQDXmlComment::Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline)
{
    // Comes before any output, so a "-->" in the text while escaping throws with nothing of this
    // node written.
    CQDXmlDocument::CheckWritableComment(m_pDocument, m_strValue.GetText());
    if (!bInline)
        CQDXmlDocument::WriteIndent(m_pDocument, stream, level);
    stream->Write("<!--", 4);
    m_strValue.WriteTo(stream);
    stream->Write("-->", 3);
    // Inline, a line break would join the neighbouring text.
    if (!bStartTagOnly && !bInline)
        CQDXmlDocument::WriteLineEnd(m_pDocument, stream);
}
