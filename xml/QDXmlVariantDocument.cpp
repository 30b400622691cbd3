// xml - XML documents
// QDXmlVariantDocument: CQDXmlVariantDocument, the document operations behind variants of kind 18.
#include "QDXmlVariantDocument.h"

#include "QDException.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{
// Carries out each operation through CQDXmlDocument's own methods, with a string stream between
// tree and text in both directions. The class keeps no state of its own, so one shared instance is
// enough.
const char* const kModule = "QDStd";
const char* const kFile = "QDXmlVariantDocument";
}  // namespace

CQDXmlDocument* CQDXmlVariantDocument::CreateDocument() { return QD_NEW(kModule, kFile, CQDXmlDocument); }

void CQDXmlVariantDocument::ReleaseDocument(CQDXmlDocument* document)
{
    if (document != nullptr)
        document->Release();
}

void CQDXmlVariantDocument::CopyDocument(CQDXmlDocument& target, const CQDXmlDocument& source)
{
    target.CopyFrom(const_cast<CQDXmlDocument*>(&source));
}

bool CQDXmlVariantDocument::IsEqualDocument(const CQDXmlDocument& a, const CQDXmlDocument& b)
{
    // The casts are needed because the document's method is not const and takes a non-const node.
    return const_cast<CQDXmlDocument&>(a).IsEqualNode(const_cast<CQDXmlDocument*>(&b));
}

CQDString CQDXmlVariantDocument::DocumentToText(const CQDXmlDocument& document)
{
    CQDStringStream stream;
    auto& doc = const_cast<CQDXmlDocument&>(document);
    CQDXmlDocument::SaveNode(&doc, &doc, &stream, true);
    return stream.GetString();
}

void CQDXmlVariantDocument::ParseDocument(CQDXmlDocument& document, const CQDString& text)
{
    CQDStringStream stream;
    // GetString gives access to the stream's own string, so the text is put in place before Parse
    // reads it.
    stream.GetString() = text;
    document.Parse(&stream);
}

CQDXmlVariantDocument& CQDXmlVariantDocument::GetInstance()
{
    // Made on the first call; the language guarantees that this happens once even when threads
    // race.
    static CQDXmlVariantDocument s_Instance;
    return s_Instance;
}
