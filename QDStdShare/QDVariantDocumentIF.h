// QDStdShare - base library
// QDVariantDocumentIF: IQDVariantDocumentIF, the XML document operations a variant of kind 18 needs.
#pragma once

#include "QDString.h"

class CQDXmlDocument;

// IQDVariantDocumentIF: the base library holds XML documents without knowing their class; the XML
// library implements this interface over CQDXmlDocument. A variant finds that implementation
// through QDXmlVariantDocuments, which the XML library defines beside its document class, so every
// program that holds its documents has it however the program is linked; Register installs
// another implementation, which is then used instead. Without either a variant cannot take kind
// 18: SetType(18) raises EQDUnsupportedException.
class IQDVariantDocumentIF
{
public:
    virtual ~IQDVariantDocumentIF() = default;
    // A new empty document, owned by the caller until ReleaseDocument.
    virtual CQDXmlDocument* CreateDocument() = 0;
    virtual void ReleaseDocument(CQDXmlDocument* document) = 0;
    // Replaces target's whole content by a copy of source's (CQDXmlDocument::CopyFrom).
    virtual void CopyDocument(CQDXmlDocument& target, const CQDXmlDocument& source) = 0;
    // Node equality of two documents (CQDXmlDocument::IsEqualNode).
    virtual bool IsEqualDocument(const CQDXmlDocument& a, const CQDXmlDocument& b) = 0;
    // The document as XML text that parses back to the same tree (values escaped).
    virtual CQDString DocumentToText(const CQDXmlDocument& document) = 0;
    // Replaces the document's content by the tree read from text; a text the parser rejects
    // raises its EQDException.
    virtual void ParseDocument(CQDXmlDocument& document, const CQDString& text) = 0;

    // Installs the implementation used by every variant in place of the XML library's (NULL
    // removes it). Not owned.
    static void Register(IQDVariantDocumentIF* implementation);
    // The installed implementation, else the XML library's, else NULL.
    static IQDVariantDocumentIF* GetRegistered();
};

// The XML library's implementation (defined in xml/QDXmlDocument.cpp). The base library refers to
// it only weakly: in a program without the XML library it is absent.
extern "C" IQDVariantDocumentIF* QDXmlVariantDocuments();
