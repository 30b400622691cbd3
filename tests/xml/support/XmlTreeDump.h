// xml tests - support
// XmlTreeDump: a tree and a whole load as comparable text, and a memory stream that the document
// reads through the PXP parser alone (shared by the tests and the document fuzz target).
#pragma once

#include <string>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"
#include "QDXmlException.h"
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

// The bytes go into the stream, which is then loaded: the declaration's texts and the tree node for
// node, or the whole error with the tree kept; and what is left to read in the stream (a failed
// reading stops where the parser stopped).
inline std::string XmlLoadOutcome(CQDMemoryStream& stream, const void* bytes, size_t size)
{
    stream.Open(QD_STREAM_MODE_CREATERW);
    stream.Write(bytes, static_cast<int>(size));
    stream.Seek(0);
    CQDXmlDocument doc;
    std::string out;
    try
    {
        doc.Parse(&stream);
        out = "loaded ";
    }
    catch (EQDException* pEx)
    {
        out = "failed " + std::string(pEx->GetMessage().GetBuffer()) + " ";
        if (auto* xml = dynamic_cast<EQDXmlException*>(pEx))
            out += xml->GetNodeText().GetBuffer();
        pEx->Delete();
    }
    out += std::string(" ") + doc.GetVersion().GetBuffer() + " " + doc.GetEncoding().GetBuffer() + " ";
    DumpXmlTree(&doc, out, false);
    out += " rest ";
    char rest[4096];
    for (int n; (n = stream.CQDMemoryStream::Read(rest, sizeof rest)) > 0;)
        out.append(rest, static_cast<size_t>(n));
    return out;
}
