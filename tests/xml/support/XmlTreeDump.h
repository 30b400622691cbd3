// xml tests - support
// XmlTreeDump: a tree as comparable text, and a memory stream that the document reads through the
// PXP parser alone (shared by the tests and the document fuzz target).
#pragma once

#include <string>

#include "QDMemoryStream.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNode.h"
#include "QDXmlNodeList.h"

// Type, name, value (not for text nodes when bJoinTexts), attributes in order and children; with
// bJoinTexts adjacent texts count as one (a dropped CDATA section or processing instruction leaves
// two texts that the saved form joins).
inline void DumpXmlTree(IQDXmlNode* node, std::string& out, bool bJoinTexts)
{
    auto field = [&out](const CQDString& s) {
        out += std::to_string(s.GetLength());
        out += ':';
        out.append(s.GetBuffer(), static_cast<size_t>(s.GetLength()));
    };
    out += std::to_string(node->GetNodeType());
    field(node->GetNodeName());
    if (!bJoinTexts || node->GetNodeType() != QD_XML_TEXT_NODE)
        field(node->GetNodeValue());
    if (CQDXmlNamedNodeMap* attributes = node->GetAttributes())
    {
        for (CQDXmlNodeIterator it = attributes->Begin(); !it.IsEnd(); it.Next())
        {
            field(it.Get()->GetNodeName());
            field(it.Get()->GetNodeValue());
        }
    }
    out += '(';
    if (CQDXmlNodeList* children = node->GetChildNodes())
    {
        CQDString text;
        bool inText = false;
        for (CQDXmlNodeIterator it = children->Begin(); !it.IsEnd(); it.Next())
        {
            if (bJoinTexts && it.Get()->GetNodeType() == QD_XML_TEXT_NODE)
            {
                text += it.Get()->GetNodeValue();
                inText = true;
                continue;
            }
            if (inText)
            {
                out += "T";
                field(text);
                text.Empty();
                inText = false;
            }
            DumpXmlTree(it.Get(), out, bJoinTexts);
        }
        if (inText)
        {
            out += "T";
            field(text);
        }
    }
    out += ')';
}

// A memory stream whose end is the end mark and then a read error: the same bytes to the PXP parser
// as a plain memory stream gives, but a document never reads them in place.
class CXmlErrorEndStream : public CQDMemoryStream
{
public:
    int Read(void* buffer, int length) override
    {
        const int n = CQDMemoryStream::Read(buffer, length);
        if (n != 0 || length <= 0)
            return n;
        if (m_bMarked)
            return -1;
        // The end mark first, as the document's stream adapter gives it at the end.
        *static_cast<unsigned char*>(buffer) = 0x1A;
        m_bMarked = true;
        return 1;
    }

private:
    bool m_bMarked = false;
};
