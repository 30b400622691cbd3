// xml - XML documents
// QDXMLUtility: CQDXMLUtility, checks of loaded documents and builders of XML text fragments.
#include "QDXMLUtility.h"

#include "QDException.h"
#include "QDXmlDocument.h"

#include "QDTrace.h"

// Checks the declaration and root element of a loaded document and builds pieces of XML text for
// callers to join. Each builder empties its out argument before reading the others, so these must
// not point into it. The entity, name, attribute and namespace builders throw false, a plain bool,
// when a required argument is missing, so their callers need a catch; the checks and
// MakeXMLElementTag run inside Guarded and return false instead.
#define QD_XML_UTILITY_TRACE(line, ...) TraceLog("QDECM", "XMLUtility", (line), 0, __VA_ARGS__)

namespace
{
// The source lines the trace lines name.
constexpr int LINE_MAKE_NODE_NAME = 70;
constexpr int LINE_TAG_NAME = 110;
constexpr int LINE_TAG_NODE_NAME = 119;
constexpr int LINE_TAG_TYPE = 146;
constexpr int LINE_NAMESPACE = 176;
constexpr int LINE_ATTRIBUTE = 232;
constexpr int LINE_ENTITIES = 282;
constexpr int LINE_VERSION = 312;
constexpr int LINE_ENCODING = 319;

bool IsEmpty(const char* text) { return text == nullptr || text[0] == 0; }

// Passing null to %s is undefined behaviour, so trace arguments that may be null go through here.
const char* Shown(const char* text) { return text == nullptr ? "" : text; }

// Runs a body that may throw; an EQDException is released, anything else swallowed: false.
template <class TFn>
bool Guarded(TFn body)
{
    try
    {
        return body();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    catch (...)
    {
    }
    return false;
}
}  // namespace

bool CQDXMLUtility::ValidateXMLDeclaration(CQDXmlDocument* document)
{
    return Guarded([&] {
        if (document == nullptr)
            return false;
        const CQDString& version = document->GetVersion();
        // The version is tested first, so a document wrong in both gets only the version trace.
        if (version.CompareNoCase("1.0") != 0)
        {
            QD_XML_UTILITY_TRACE(LINE_VERSION, "CQDXMLUtility::ValidateXMLDeclaration(): version error!, strXMLVersion=%s",
                                 version.GetBuffer());
            return false;
        }
        const CQDString& encoding = document->GetEncoding();
        if (encoding.CompareNoCase("utf-8") != 0)
        {
            QD_XML_UTILITY_TRACE(LINE_ENCODING,
                                 "CQDXMLUtility::ValidateXMLDeclaration(): encoding error!, strXMLEncoding=%s",
                                 encoding.GetBuffer());
            return false;
        }
        return true;
    });
}

bool CQDXMLUtility::ValidateRootElement(IQDXmlNode* element, const char* localName, const char* namespaceURI)
{
    return Guarded([&] {
        if (element == nullptr)
            return false;
        // The local name must match exactly, the URI without regard to case. A null argument
        // counts as "", so a null URI asks for an element without a namespace.
        return element->GetLocalName() == Shown(localName) &&
               element->GetNamespaceURI().CompareNoCase(Shown(namespaceURI)) == 0;
    });
}

bool CQDXMLUtility::ConvertPredefinedEntities(const char* srcString, CQDString& out)
{
    out.Empty();
    if (srcString == nullptr)
    {
        QD_XML_UTILITY_TRACE(LINE_ENTITIES, "CQDXMLUtility::ConvertPredefinedEntities(): parameter error!, empty SrcString.");
        throw false;
    }
    CQDString text(srcString);
    // The ampersand must go first, or those of the entities added below would be escaped again:
    // a<b&c becomes a<b&amp;c, then a&lt;b&amp;c.
    text.Replace("&", "&amp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    text.Replace("'", "&apos;");
    text.Replace("\"", "&quot;");
    out = text;
    return true;
}

bool CQDXMLUtility::MakeNodeName(CQDString& out, const char* localName, const char* prefix)
{
    out.Empty();
    if (IsEmpty(localName))
    {
        QD_XML_UTILITY_TRACE(LINE_MAKE_NODE_NAME, "CQDXMLUtility::MakeNodeName(): parameter error!, empty LocalName.");
        throw false;
    }
    if (!IsEmpty(prefix))
    {
        out = prefix;
        out += ":";
    }
    out += localName;
    return true;
}

bool CQDXMLUtility::MakeXMLAttribute(CQDString& out, const char* attributeName, const char* prefix, const char* value)
{
    out.Empty();
    if (IsEmpty(attributeName))
    {
        QD_XML_UTILITY_TRACE(LINE_ATTRIBUTE, "CQDXMLUtility::MakeXMLAttribute(): parameter error!, empty AttributeName.");
        throw false;
    }
    // The leading space lets the result directly follow an open start tag or another attribute.
    // Prefix p, name id and value 7 give p:id="7" after that space.
    CQDString text(" ");
    if (!IsEmpty(prefix))
    {
        text += prefix;
        text += ":";
    }
    text += attributeName;
    text += "=\"";
    // The value goes in as it is; one that holds quotes, < or & has to pass through
    // ConvertPredefinedEntities before the call.
    text += Shown(value);
    text += "\"";
    out = text;
    return true;
}

bool CQDXMLUtility::MakeXMLNamespaceDeclaration(CQDString& out, const char* namespaceURI, const char* prefix)
{
    out.Empty();
    if (IsEmpty(namespaceURI))
    {
        QD_XML_UTILITY_TRACE(LINE_NAMESPACE,
                             "CQDXMLUtility::MakeXMLNamespaceDeclaration(): parameter error!, empty NamespaceURI.");
        throw false;
    }
    // Without a prefix this declares the default namespace, as in xmlns="u"; with prefix p it
    // becomes xmlns:p="u".
    CQDString text(" xmlns");
    if (!IsEmpty(prefix))
    {
        text += ":";
        text += prefix;
    }
    text += "=\"";
    text += namespaceURI;
    text += "\"";
    out = text;
    return true;
}

bool CQDXMLUtility::MakeXMLElementTag(CQDString& out, int eXMLTagType, const char* elementName, const char* prefix)
{
    out.Empty();
    return Guarded([&] {
        if (IsEmpty(elementName))
        {
            QD_XML_UTILITY_TRACE(LINE_TAG_NAME, "CQDXMLUtility::MakeXMLElementTag(): parameter error!, empty ElementName.");
            return false;
        }
        CQDString name;
        // MakeNodeName throws on bad input; this inner Guarded turns that into false, so the trace
        // below is written before returning.
        bool built = Guarded([&] { return MakeNodeName(name, elementName, prefix); });
        if (!built)
        {
            QD_XML_UTILITY_TRACE(LINE_TAG_NODE_NAME,
                                 "CQDXMLUtility::MakeXMLElementTag(): MakeNodeName error!szElementName=%s, "
                                 "szNamespacePrefix=%s.",
                                 Shown(elementName), Shown(prefix));
            return false;
        }
        CQDString tag;
        // For prefix p and name n the four kinds give <p:n>, <p:n, </p:n> and <p:n/>. The second
        // is left open so that attributes and namespace declarations can follow; the caller then
        // has to close it.
        switch (eXMLTagType)
        {
        case QD_XML_TAG_START: tag = "<"; tag += name; tag += ">"; break;
        case QD_XML_TAG_OPEN_START: tag = "<"; tag += name; break;
        case QD_XML_TAG_END: tag = "</"; tag += name; tag += ">"; break;
        case QD_XML_TAG_EMPTY: tag = "<"; tag += name; tag += "/>"; break;
        default:
            QD_XML_UTILITY_TRACE(LINE_TAG_TYPE, "CQDXMLUtility::MakeXMLElementTag(): parameter error!, eXMLTagType=%d",
                                 eXMLTagType);
            return false;
        }
        out = tag;
        return true;
    });
}
