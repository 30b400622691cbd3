// xml - XML documents
// QDXMLUtility: CQDXMLUtility, checks of loaded documents and builders of XML text fragments.
#pragma once

#include "QDString.h"

class CQDXmlDocument;
class IQDXmlNode;

// Tag kinds of MakeXMLElementTag.
enum QD_XML_TAG_TYPE : int
{
    QD_XML_TAG_START = 0,       // "<name>"
    QD_XML_TAG_OPEN_START = 1,  // "<name" (the caller appends attributes and ">" or "/>")
    QD_XML_TAG_END = 2,         // "</name>"
    QD_XML_TAG_EMPTY = 3,       // "<name/>"
};

// Static operations only. Builders empty out first; a NULL or empty prefix means none. Parameter
// errors of ConvertPredefinedEntities, MakeNodeName, MakeXMLAttribute and
// MakeXMLNamespaceDeclaration throw the bool false (after a trace line); the other operations
// return false.
class CQDXMLUtility
{
public:
    virtual ~CQDXMLUtility() = default;
    CQDXMLUtility() = delete;

    // Version "1.0" and encoding "utf-8", both without regard to case.
    static bool ValidateXMLDeclaration(CQDXmlDocument* document);
    // Local name equal (case-sensitive) and namespace URI equal without regard to case.
    static bool ValidateRootElement(IQDXmlNode* element, const char* localName, const char* namespaceURI);
    // "&" "<" ">" "'" "\"" replaced by their entities, the ampersand first.
    static bool ConvertPredefinedEntities(const char* srcString, CQDString& out);
    static bool MakeNodeName(CQDString& out, const char* localName, const char* prefix);
    // ` [prefix:]name="value"`; the value is taken as it is (escape it first).
    static bool MakeXMLAttribute(CQDString& out, const char* attributeName, const char* prefix, const char* value);
    // ` xmlns[:prefix]="uri"`.
    static bool MakeXMLNamespaceDeclaration(CQDString& out, const char* namespaceURI, const char* prefix);
    static bool MakeXMLElementTag(CQDString& out, int eXMLTagType, const char* elementName, const char* prefix);
};
