// fuzz - fuzz targets
// fuzz_xml_document: bytes to CQDXmlDocument::Parse; what loads must save (plain and formatted) into
// text that loads again, and a plain save must give back the same tree. The same bytes from a stream
// that ends with a read error after the end mark (read by the PXP parser alone, never in place) must
// give the very same tree or the very same error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlException.h"
#include "QDXmlNamedNodeMap.h"
#include "XmlTreeDump.h"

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

bool SameTree(IQDXmlNode* a, IQDXmlNode* b)
{
    std::string da;
    std::string db;
    DumpXmlTree(a, da, true);
    DumpXmlTree(b, db, true);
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

void CompareWithParserAlone(const uint8_t* data, size_t size)
{
    CQDMemoryStream plain;
    CXmlErrorEndStream errorEnd;
    if (XmlLoadOutcome(plain, data, size) != XmlLoadOutcome(errorEnd, data, size))
        __builtin_trap();  // the in-place reader built another tree, or failed otherwise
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
    CompareWithParserAlone(data, size);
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
