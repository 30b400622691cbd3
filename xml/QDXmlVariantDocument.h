// xml - XML documents
// QDXmlVariantDocument: CQDXmlVariantDocument, the document operations behind variants of kind 18.
#pragma once

#include "QDVariantDocumentIF.h"

class CQDXmlVariantDocument : public IQDVariantDocumentIF
{
public:
    CQDXmlDocument* CreateDocument() override;
    void ReleaseDocument(CQDXmlDocument* document) override;
    void CopyDocument(CQDXmlDocument& target, const CQDXmlDocument& source) override;
    bool IsEqualDocument(const CQDXmlDocument& a, const CQDXmlDocument& b) override;
    // Saved with escaping (whatever the document's own escape flag), so that the text parses back
    // to the same tree.
    CQDString DocumentToText(const CQDXmlDocument& document) override;
    void ParseDocument(CQDXmlDocument& document, const CQDString& text) override;

    // The one instance, which variants of kind 18 use (QDXmlVariantDocuments).
    static CQDXmlVariantDocument& GetInstance();
};
