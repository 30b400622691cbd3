// xml tests
// XMLUtilityTest: the declaration and element checks and the text builders of CQDXMLUtility.
#include <gtest/gtest.h>

#include <string>

#include "QDXMLUtility.h"
#include "QDXmlElement.h"
#include "support/XmlTestSupport.h"

namespace
{
// Checks the functions that validate a document's declaration and root element, and those that
// build escaped text, names, attributes and tags. The validators run on parsed or hand-filled
// documents and return a bool. The builders run through Built, which turns their three outcomes, a
// throw, a false return or finished text, into one string that a table can compare.
TEST(XMLUtilityTest, ValidateXMLDeclaration)
{
    // Loaded declarations.
    struct
    {
        const char* decl;
        bool ok;
    } loaded[] = {{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
                  {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
                  {"", true},
                  {"<?xml version=\"1.0\"?>", false},
                  {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", false}};
    // A missing declaration passes, but one that is present must name an encoding. UTF-8 is
    // matched without regard to case.
    for (const auto& c : loaded)
    {
        CQDXmlDocument doc;
        ParseText(doc, std::string(c.decl) + "<a/>");
        EXPECT_EQ(CQDXMLUtility::ValidateXMLDeclaration(&doc), c.ok) << c.decl;
    }
    // Values the reader would refuse, set directly.
    struct
    {
        const char* version;
        const char* encoding;
        bool ok;
    } set[] = {{"1.1", "utf-8", false}, {"1.0", "utf8", false}, {"1.0", "UTF-8", true}};
    // Setting the fields directly skips the parser, so only the validator's own rules count:
    // version 1.1 fails, and so does utf8 without the hyphen.
    for (const auto& c : set)
    {
        CQDXmlDocument doc;
        doc.SetVersion(c.version);
        doc.SetEncoding(c.encoding);
        EXPECT_EQ(CQDXMLUtility::ValidateXMLDeclaration(&doc), c.ok) << c.version << c.encoding;
    }
    EXPECT_FALSE(CQDXMLUtility::ValidateXMLDeclaration(nullptr));
}

TEST(XMLUtilityTest, ValidateRootElement)
{
    CQDXmlDocument doc;
    ParseText(doc, "<m:Property xmlns:m=\"urn:Quindara:Def\"><Item/></m:Property>");
    CQDXmlElement* root = doc.GetDocumentElement();
    // The namespace URI matches although its case differs, while the element name in the next
    // check must match exactly.
    EXPECT_TRUE(CQDXMLUtility::ValidateRootElement(root, "Property", "URN:quindara:def"));
    EXPECT_FALSE(CQDXMLUtility::ValidateRootElement(root, "property", "urn:Quindara:Def"));
    EXPECT_FALSE(CQDXMLUtility::ValidateRootElement(root, "Property", "urn:other"));
    // Item has no prefix and no default namespace is in scope, so an empty URI is the one that
    // matches.
    EXPECT_TRUE(CQDXMLUtility::ValidateRootElement(root->GetChildElement("Item"), "Item", ""));
    EXPECT_FALSE(CQDXMLUtility::ValidateRootElement(nullptr, "Item", ""));
}

// Runs a builder; "throw" when it threw the bool false, "false" when it returned false, else the text.
template <class TFn>
std::string Built(TFn fn)
{
    // Starts with old content, so a builder that appends without clearing, or leaves the string
    // alone when it fails, gives a wrong result.
    CQDString out("stale");
    try
    {
        // A false return must also leave the output empty; otherwise the odd result
        // false-with-text makes the case fail.
        if (!fn(out))
            return out.GetLength() == 0 ? "false" : "false-with-text";
    }
    catch (bool b)
    {
        // The condition covers the whole or-expression: throwing true or leaving text behind gives
        // bad-throw, and only false with an empty output gives throw. Exceptions of other types
        // are not caught and fail the test.
        return b || out.GetLength() != 0 ? "bad-throw" : "throw";
    }
    return out.GetBuffer();
}

TEST(XMLUtilityTest, Builders)
{
    using U = CQDXMLUtility;
    // The lambdas fit builders with different arguments to Built, which runs while the table is
    // being filled. Missing required input makes the name, attribute and namespace builders throw,
    // but MakeXMLElementTag returns false for a missing name or an unknown tag type. A null or
    // empty prefix simply drops the colon.
    struct
    {
        const char* name;
        std::string result;
        const char* expected;
    } cases[] = {
        {"Entities", Built([](CQDString& o) { return U::ConvertPredefinedEntities("a&b<c>\"d'e", o); }),
         "a&amp;b&lt;c&gt;&quot;d&apos;e"},
        {"EntitiesEmpty", Built([](CQDString& o) { return U::ConvertPredefinedEntities("", o); }), ""},
        {"EntitiesNull", Built([](CQDString& o) { return U::ConvertPredefinedEntities(nullptr, o); }), "throw"},
        {"NodeName", Built([](CQDString& o) { return U::MakeNodeName(o, "item", "p"); }), "p:item"},
        {"NodeNameNoPrefix", Built([](CQDString& o) { return U::MakeNodeName(o, "item", ""); }), "item"},
        {"NodeNameEmpty", Built([](CQDString& o) { return U::MakeNodeName(o, "", "p"); }), "throw"},
        {"Attribute", Built([](CQDString& o) { return U::MakeXMLAttribute(o, "id", "x", "5"); }), " x:id=\"5\""},
        {"AttributeNoPrefix", Built([](CQDString& o) { return U::MakeXMLAttribute(o, "id", nullptr, "5"); }),
         " id=\"5\""},
        {"AttributeNullValue", Built([](CQDString& o) { return U::MakeXMLAttribute(o, "id", "", nullptr); }),
         " id=\"\""},
        {"AttributeNoName", Built([](CQDString& o) { return U::MakeXMLAttribute(o, nullptr, "x", "5"); }), "throw"},
        {"Namespace", Built([](CQDString& o) { return U::MakeXMLNamespaceDeclaration(o, "urn:a", ""); }),
         " xmlns=\"urn:a\""},
        {"NamespacePrefix", Built([](CQDString& o) { return U::MakeXMLNamespaceDeclaration(o, "urn:a", "p"); }),
         " xmlns:p=\"urn:a\""},
        {"NamespaceNoUri", Built([](CQDString& o) { return U::MakeXMLNamespaceDeclaration(o, "", "p"); }), "throw"},
        {"TagStart", Built([](CQDString& o) { return U::MakeXMLElementTag(o, QD_XML_TAG_START, "item", "p"); }),
         "<p:item>"},
        {"TagOpen", Built([](CQDString& o) { return U::MakeXMLElementTag(o, QD_XML_TAG_OPEN_START, "item", nullptr); }),
         "<item"},
        {"TagEnd", Built([](CQDString& o) { return U::MakeXMLElementTag(o, QD_XML_TAG_END, "item", ""); }), "</item>"},
        {"TagEmpty", Built([](CQDString& o) { return U::MakeXMLElementTag(o, QD_XML_TAG_EMPTY, "item", "p"); }),
         "<p:item/>"},
        {"TagBadType", Built([](CQDString& o) { return U::MakeXMLElementTag(o, 7, "item", "p"); }), "false"},
        {"TagNoName", Built([](CQDString& o) { return U::MakeXMLElementTag(o, 0, nullptr, "p"); }), "false"},
    };
    // Uses EXPECT and prints the case name, so one wrong builder does not hide the results of the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}
}  // namespace
