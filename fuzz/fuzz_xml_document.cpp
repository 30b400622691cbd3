// fuzz - fuzz targets
// fuzz_xml_document: bytes to CQDXmlDocument::Parse; what loads must save (plain and formatted) into
// text that loads again, and a plain save must give back the same tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlNamedNodeMap.h"

namespace
{
// Largest text or comment value for which the tree must come back node for node (longer ones are
// cut into chunks whose boundaries may move when references become plain characters).
constexpr int COMPARABLE_VALUE = 30000;

bool Load(CQDXmlDocument& doc, IQDStream* stream)
{
    try
    {
        doc.Parse(stream);
        return true;
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return false;
    }
}

// A canonical dump of a tree in which adjacent texts count as one (a dropped CDATA section or
// processing instruction leaves two texts that the saved form joins).
void Dump(IQDXmlNode* node, std::string& out)
{
    auto field = [&out](const CQDString& s) {
        out += std::to_string(s.GetLength());
        out += ':';
        out.append(s.GetBuffer(), s.GetLength());
    };
    out += std::to_string(node->GetNodeType());
    field(node->GetNodeName());
    if (node->GetNodeType() != QD_XML_TEXT_NODE)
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
            if (it.Get()->GetNodeType() == QD_XML_TEXT_NODE)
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
            Dump(it.Get(), out);
        }
        if (inText)
        {
            out += "T";
            field(text);
        }
    }
    out += ')';
}

bool SameTree(IQDXmlNode* a, IQDXmlNode* b)
{
    std::string da;
    std::string db;
    Dump(a, da);
    Dump(b, db);
    return da == db;
}

bool ShortValues(IQDXmlNode* node)
{
    if (node->GetNodeValue().GetLength() > COMPARABLE_VALUE)
        return false;
    CQDXmlNodeList* children = node->GetChildNodes();
    if (children == nullptr)
        return true;
    for (CQDXmlNodeIterator it = children->Begin(); !it.IsEnd(); it.Next())
    {
        if (!ShortValues(it.Get()))
            return false;
    }
    return true;
}

void SaveAndReload(CQDXmlDocument& doc, bool formatted)
{
    doc.SetFormatOutput(formatted);
    CQDStringStream saved;
    try
    {
        doc.Save(&saved);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();  // a name the writer refuses to write
        return;
    }
    CQDXmlDocument again;
    saved.Open(QD_STREAM_MODE_READ);
    if (!Load(again, &saved))
        __builtin_trap();  // the writer produced text the reader rejects
    if (!formatted && ShortValues(&doc) && !SameTree(&doc, &again))
        __builtin_trap();  // the round trip changed the tree
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDMemoryStream stream;
    stream.Open(QD_STREAM_MODE_CREATERW);
    stream.Write(data, static_cast<int>(size));
    CQDXmlDocument doc;
    if (!Load(doc, &stream))
        return 0;
    SaveAndReload(doc, false);
    SaveAndReload(doc, true);
    return 0;
}
