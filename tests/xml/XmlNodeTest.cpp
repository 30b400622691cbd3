// xml tests
// XmlNodeTest: the DOM operations on elements, lists, maps and iterators, and their failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QDXmlAttribute.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlText.h"
#include "support/XmlTestSupport.h"

namespace
{
// Runs body and turns a thrown EQDXmlException into its error code, with 0 meaning that nothing
// was thrown. The exception arrives by pointer, so the code is read before Delete gives the object
// up. Other exception types pass through and fail the test.
template <class TFn>
int XmlErrorOf(TFn body)
{
    try
    {
        body();
    }
    catch (EQDXmlException* pEx)
    {
        int code = pEx->GetXmlErrorCode();
        pEx->Delete();
        return code;
    }
    return 0;
}

// Joins the node names in list order, such as "a,b,c", so one string comparison checks both
// content and order. An empty list gives "". Attribute maps go through here too, by way of
// AttributeNames.
std::string Names(CQDXmlNodeList* list)
{
    std::string out;
    for (CQDXmlNodeConstIterator it = list->ConstBegin(); !it.IsEnd(); it.Next())
        out += std::string(out.empty() ? "" : ",") + it.Get()->GetNodeName().GetBuffer();
    return out;
}

std::string AttributeNames(CQDXmlElement* element) { return Names(element->GetAttributes()); }

class XmlNodeTest : public ::testing::Test
{
protected:
    // The returned root points into m_Doc, and loading again replaces that tree, so a test must
    // not keep nodes from an earlier Load. Tests that need two trees at once declare a second
    // document.
    CQDXmlElement* Load(const std::string& xml)
    {
        ParseText(m_Doc, xml);
        return m_Doc.GetDocumentElement();
    }
    CQDXmlDocument m_Doc;
};

TEST_F(XmlNodeTest, RemoveAndReplaceChild)
{
    CQDXmlElement* root = Load("<r><a/><b/><c/></r>");
    // Created by the document but placed in no child list, so RemoveChild finds nothing, returns
    // null and leaves "a,b,c" as it was.
    CQDXmlElement* stranger = m_Doc.CreateElement("s");
    EXPECT_EQ(root->RemoveChild(stranger), nullptr);
    EXPECT_EQ(Names(root->GetChildNodes()), "a,b,c");
    EXPECT_NE(root->RemoveChild(root->GetChildElement("b")), nullptr);
    EXPECT_EQ(Names(root->GetChildNodes()), "a,c");

    // The new node takes the position of the old one: "a,c" becomes "s,c".
    EXPECT_NE(root->ReplaceChild(stranger, root->GetChildElement("a")), nullptr);
    EXPECT_EQ(Names(root->GetChildNodes()), "s,c");
    EXPECT_EQ(stranger->GetParentNode(), nullptr);  // the caller sets it
    // Both calls below refuse these nodes, so no list takes them over and the test has to free
    // them itself.
    std::unique_ptr<CQDXmlText> text(m_Doc.CreateTextNode("x"));
    std::unique_ptr<CQDXmlElement> none(m_Doc.CreateElement("none"));
    EXPECT_EQ(root->ReplaceChild(text.get(), none.get()), nullptr);
    EXPECT_EQ(text->AppendChild(none.get()), nullptr);  // a text has no child list

    EXPECT_EQ(XmlErrorOf([&] { root->AppendChild(nullptr); }), QD_XML_ERROR_NULL);
}

TEST_F(XmlNodeTest, AttributesKeepTheirOrder)
{
    CQDXmlElement* root = Load("<r b=\"1\" a=\"2\"/>");
    root->SetAttribute("c", "3");
    // Setting a name that exists changes the value in place: b stays first, while the new c goes
    // to the end.
    root->SetAttribute("b", "9");
    EXPECT_EQ(AttributeNames(root), "b,a,c");
    EXPECT_EQ(root->GetAttribute("b"), "9");
    EXPECT_EQ(std::string(root->ToString(false).GetBuffer()), "<r b=\"9\" a=\"2\" c=\"3\"/>");
    EXPECT_NE(root->RemoveAttribute("a"), nullptr);
    EXPECT_EQ(root->RemoveAttribute("a"), nullptr);
    EXPECT_EQ(AttributeNames(root), "b,c");
    EXPECT_EQ(XmlErrorOf([&] { root->SetAttribute(nullptr, "x"); }), QD_XML_ERROR_NULL);
    EXPECT_EQ(XmlErrorOf([&] { root->SetAttribute("x", nullptr); }), QD_XML_ERROR_NULL);

    // An element constructed directly has no owner document, and SetAttribute then throws the NULL
    // error although both arguments are given.
    CQDXmlElement orphan("o");
    EXPECT_EQ(XmlErrorOf([&] { orphan.SetAttribute("x", "1"); }), QD_XML_ERROR_NULL);
}

TEST_F(XmlNodeTest, RenamedOrAliasedAttributesLeaveNoStaleEntry)
{
    CQDXmlElement* root = Load("<r a=\"1\"/>");
    CQDXmlNamedNodeMap* map = root->GetAttributes();
    CQDXmlAttribute* alias = m_Doc.CreateAttribute("real");
    alias->SetNodeValue("v");
    // The null result says that no earlier entry was stored under "other". The node is then found
    // by that stored name, not by its own name "real".
    EXPECT_EQ(map->SetNamedItemAs("other", alias), nullptr);
    EXPECT_EQ(map->GetNamedItem("other"), alias);
    // Removed through the sequence: the entry stored under "other" goes with it.
    EXPECT_NE(map->Remove(alias), nullptr);
    EXPECT_EQ(map->GetNamedItem("other"), nullptr);

    // Renaming does not move the entry, which stays stored under "a". Erasing through the iterator
    // must drop it as well, or GetNamedItem("a") would still return the removed node.
    root->GetAttributeNode("a")->SetNodeName("renamed");
    CQDXmlNodeIterator it = map->Begin();
    it.Erase();
    EXPECT_EQ(map->GetNamedItem("a"), nullptr);
    EXPECT_EQ(map->GetLength(), 0);

    // Setting a node again under its own name changes nothing and releases nothing.
    CQDXmlAttribute* same = m_Doc.CreateAttribute("s");
    map->SetNamedItem(same);
    EXPECT_EQ(map->SetNamedItem(same), nullptr);
    EXPECT_EQ(map->GetNamedItem("s"), same);

    // A different node with the same name does displace the old one, so the result is non-null and
    // the length stays 1.
    CQDXmlAttribute* replacement = m_Doc.CreateAttribute("s");
    EXPECT_NE(map->SetNamedItem(replacement), nullptr);
    EXPECT_EQ(map->GetNamedItem("s"), replacement);
    EXPECT_EQ(map->GetLength(), 1);
    EXPECT_EQ(map->Append(replacement), nullptr);
}

TEST_F(XmlNodeTest, GetAttributeConversions)
{
    CQDXmlElement* root = Load("<r n=\"42\" p=\"+7\" m=\"-3\" x=\"12ab\" e=\"\" t=\"true\" f=\"FALSE\" one=\"1\"/>");
    // 99 is the default passed in, so it marks the values that were not converted. "12ab" is
    // refused as a whole instead of being read as 12, and an empty value counts like a missing
    // one.
    struct
    {
        const char* name;
        int32_t value;
    } ints[] = {{"n", 42}, {"p", 7}, {"m", -3}, {"x", 99}, {"e", 99}, {"missing", 99}};
    for (const auto& c : ints)
        EXPECT_EQ(root->GetAttributeInt(c.name, 99), c.value) << c.name;
    // For t, f and one the default is the opposite of the expected result, so a pass proves that
    // the text was read. The last two checks expect the default back.
    EXPECT_TRUE(root->GetAttributeBool("t", false));
    EXPECT_FALSE(root->GetAttributeBool("f", true));
    EXPECT_TRUE(root->GetAttributeBool("one", false));
    EXPECT_TRUE(root->GetAttributeBool("e", true));
    EXPECT_FALSE(root->GetAttributeBool("missing", false));
}

TEST_F(XmlNodeTest, GetElementByPath)
{
    CQDXmlElement* root = Load("<r/>");
    // With false the path is only looked up: a failed search returns null and leaves no partly
    // built a or b behind.
    EXPECT_EQ(root->GetElementByPath("a/b/c", false), nullptr);
    EXPECT_EQ(root->GetChildNodes()->GetLength(), 0);
    CQDXmlElement* c = root->GetElementByPath("a/b/c", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, root->GetElementByPath("a/b/c", false));
    EXPECT_EQ(c->GetParentNode()->GetNodeName(), "b");
    // A trailing slash adds no further step, so "d/" gives d. A leading slash is not a separator:
    // "/x" becomes one element with the name "/x".
    CQDXmlElement* d = root->GetElementByPath("d/", true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetNodeName(), "d");
    EXPECT_EQ(root->GetElementByPath("/x", true)->GetNodeName(), "/x");

    // Without an owner document the missing step cannot be created, and the result is null, not an
    // exception.
    CQDXmlElement orphan("o");
    EXPECT_EQ(orphan.GetElementByPath("a", true), nullptr);
}

TEST_F(XmlNodeTest, ElementsByTagNameAndChildLookups)
{
    CQDXmlElement* root = Load("<i><i id=\"1\"><i id=\"2\"/></i><x/><i id=\"3\"/>text</i>");
    CQDXmlNodeList found(false);
    // The search goes through all levels in document order and leaves out the starting element,
    // which is also named i; hence 3 hits and not 4.
    root->GetElementsByTagName("i", &found);
    ASSERT_EQ(found.GetLength(), 3);
    EXPECT_EQ(static_cast<CQDXmlElement*>(found.Item(0))->GetAttribute("id"), "1");
    EXPECT_EQ(static_cast<CQDXmlElement*>(found.Item(1))->GetAttribute("id"), "2");
    EXPECT_EQ(static_cast<CQDXmlElement*>(found.Item(2))->GetAttribute("id"), "3");
    EXPECT_EQ(XmlErrorOf([&] { found.Item(3); }), QD_XML_ERROR_INDEX);
    EXPECT_EQ(XmlErrorOf([&] { found.Item(-1); }), QD_XML_ERROR_INDEX);
    EXPECT_EQ(root->FindChildElement("i", "id", "3"), found.Item(2));
    // FindChildElement looks at direct children only, and id 2 sits one level deeper.
    EXPECT_EQ(root->FindChildElement("i", "id", "2"), nullptr);
    EXPECT_EQ(root->GetText(), "text");
}

TEST_F(XmlNodeTest, SetText)
{
    CQDXmlElement* root = Load("<r><a/>one<b/>two</r>");
    // Only the first text child is affected: "one" becomes "uno" and "two" stays. Empty text
    // removes that first node, and on an element without text it adds nothing.
    root->SetText("uno");
    EXPECT_EQ(std::string(root->ToString(false).GetBuffer()), "<r><a/>uno<b/>two</r>");
    root->SetText("");
    EXPECT_EQ(std::string(root->ToString(false).GetBuffer()), "<r><a/><b/>two</r>");
    CQDXmlElement* a = root->GetChildElement("a");
    a->SetText("");
    EXPECT_EQ(a->GetChildNodes()->GetLength(), 0);
    a->SetText("new");
    EXPECT_EQ(a->GetText(), "new");
}

TEST_F(XmlNodeTest, MergeElement)
{
    CQDXmlDocument src;
    ParseText(src, "<r s=\"1\"><e k=\"1\" v=\"src\"/>note</r>");
    CQDXmlElement* keyed = Load("<r><e k=\"2\" v=\"dst\"/></r>");
    // Elements match by name and by the value of the key attribute. Here k is 1 in the source and
    // 2 in the target, so the source's e is added beside the existing one.
    keyed->MergeElement(src.GetDocumentElement(), "k");
    EXPECT_EQ(std::string(keyed->ToString(false).GetBuffer()),
              "<r s=\"1\"><e k=\"2\" v=\"dst\"/><e k=\"1\" v=\"src\"/>note</r>");

    CQDXmlDocument other;
    ParseText(other, "<r><e k=\"2\" v=\"dst\"/></r>");
    CQDXmlElement* unkeyed = other.GetDocumentElement();
    // With an empty key the name alone matches, so the existing e is kept and its attributes are
    // overwritten: k goes from 2 to 1 and v from dst to src. The source is used a second time
    // here, so the first merge must have left it whole.
    unkeyed->MergeElement(src.GetDocumentElement(), "");
    EXPECT_EQ(std::string(unkeyed->ToString(false).GetBuffer()), "<r s=\"1\"><e k=\"1\" v=\"src\"/>note</r>");
}

TEST_F(XmlNodeTest, RemoveElementsByAttribute)
{
    // Elements whose value satisfies the comparison with "5" are removed. Values compare as text,
    // not as numbers: "10" sorts before "5", so QD_XML_LESS removes 10 and keeps 6. The unknown
    // comparison 9 removes nothing.
    struct
    {
        int comparison;
        const char* kept;
    } cases[] = {{QD_XML_LESS, "6"},        {QD_XML_GREATER, "10"},    {QD_XML_LESS_EQUAL, "6"},
                 {QD_XML_GREATER_EQUAL, "10"}, {QD_XML_EQUAL, "10,6"}, {QD_XML_NOT_EQUAL, ""},
                 {9, "10,6"}};
    // A loaded document keeps its attributes stored; one built by hand holds attribute nodes.
    for (bool bBuilt : {false, true})
    {
        for (const auto& c : cases)
        {
            // Removal changes the tree, so each case starts from a new document. The second e lies
            // inside g to show that removal reaches nested elements.
            CQDXmlDocument doc;
            if (bBuilt)
            {
                CQDXmlElement* r = doc.CreateElement("r");
                doc.AppendChild(r);
                CQDXmlElement* e = doc.CreateElement("e");
                r->AppendChild(e);
                e->SetAttribute("a", "10");
                CQDXmlElement* g = doc.CreateElement("g");
                r->AppendChild(g);
                e = doc.CreateElement("e");
                g->AppendChild(e);
                e->SetAttribute("a", "6");
            }
            else
            {
                ParseText(doc, "<r><e a=\"10\"/><g><e a=\"6\"/></g></r>");
            }
            doc.RemoveElementsByAttribute("a", "5", c.comparison);
            CQDXmlNodeList found(false);
            doc.GetElementsByTagName("e", &found);
            std::string kept;
            for (int i = 0; i < found.GetLength(); ++i)
                kept += std::string(kept.empty() ? "" : ",") +
                        static_cast<CQDXmlElement*>(found.Item(i))->GetAttribute("a").GetBuffer();
            EXPECT_EQ(kept, c.kept) << c.comparison << (bBuilt ? " built" : " loaded");
        }
    }
}

TEST_F(XmlNodeTest, NamesPrefixesAndNamespaces)
{
    CQDXmlElement* root = Load("<p:r xmlns:p=\"urn:P\" xmlns=\"urn:D\"><p:a/><b/><q:c xmlns:q=\"urn:Q\"/></p:r>");
    CQDXmlElement* a = root->GetChildElement("p:a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPrefix(), "p");
    EXPECT_EQ(a->GetLocalName(), "a");
    // The prefix is resolved through the declaration on the parent. An unprefixed b takes the
    // default namespace, and q:c finds the declaration on itself.
    EXPECT_EQ(a->GetNamespaceURI(), "urn:P");
    EXPECT_EQ(root->GetChildElement("b")->GetNamespaceURI(), "urn:D");
    EXPECT_EQ(root->GetChildElement("q:c")->GetNamespaceURI(), "urn:Q");
    EXPECT_EQ(root->GetAttributeNode("xmlns:p")->GetNamespaceURI(), "");

    // An empty prefix takes the colon away too, so "p:a" becomes "a" and not ":a".
    a->SetPrefix("");
    EXPECT_EQ(a->GetNodeName(), "a");
    a->SetPrefix("z");
    EXPECT_EQ(a->GetNodeName(), "z:a");
    // The name splits at the first colon only, so the rest keeps its own colon.
    CQDXmlElement two("x:y:z");
    EXPECT_EQ(two.GetPrefix(), "x");
    EXPECT_EQ(two.GetLocalName(), "y:z");
}

TEST_F(XmlNodeTest, IteratorsAndEquality)
{
    // An iterator without a list counts as being at its end, where Erase and Next do nothing.
    CQDXmlNodeIterator none;
    EXPECT_TRUE(none.IsEnd());
    EXPECT_EQ(none.Get(), nullptr);
    none.Erase();
    none.Next();

    CQDXmlElement* root = Load("<r><a/><b/></r>");
    CQDXmlNodeIterator it = root->GetChildNodes()->Begin();
    it.Next();
    // Insert places the node before the current one and leaves the iterator on the new node. Erase
    // then moves on to the node that followed, here b.
    it.Insert(m_Doc.CreateElement("i"));
    EXPECT_EQ(it.Get()->GetNodeName(), "i");
    EXPECT_EQ(Names(root->GetChildNodes()), "a,i,b");
    it.Erase();
    EXPECT_EQ(it.Get()->GetNodeName(), "b");
    it.Next();
    EXPECT_TRUE(it.IsEnd());
    it.Erase();
    EXPECT_EQ(Names(root->GetChildNodes()), "a,b");

    CQDXmlDocument other;
    ParseText(other, "<r><a/><b/></r>");
    // Equality goes by content, so trees of different documents can be equal; one extra attribute
    // is enough to break it.
    EXPECT_TRUE(root->IsEqualNode(other.GetDocumentElement()));
    other.GetDocumentElement()->SetAttribute("x", "1");
    EXPECT_FALSE(root->IsEqualNode(other.GetDocumentElement()));
    EXPECT_FALSE(root->IsEqualNode(nullptr));
}

TEST(XmlExceptionTest, Messages)
{
    // The parser part appears in the rows with a nonzero parser code, and a code without a known
    // name prints "Unknown". A null text leaves out its " : " separator as well.
    struct
    {
        int code;
        int parser;
        const char* text;
        const char* message;
    } cases[] = {
        {5, 1, "file.xml", "EQDXmlException: Xml error code=5 : Parser error code=1(PXP_SYNTAX_ERROR) : file.xml"},
        {5, 6, nullptr, "EQDXmlException: Xml error code=5 : Parser error code=6(PXP_BUFFER_OVERFLOW_ERROR)"},
        {5, 9, nullptr, "EQDXmlException: Xml error code=5 : Parser error code=9(Unknown)"},
        {2, 0, nullptr, "EQDXmlException: Xml error code=2"},
        {1, 0, "v.xml", "EQDXmlException: Xml error code=1 : v.xml"},
    };
    for (const auto& c : cases)
    {
        // Built on the stack and never thrown, so there is no Delete call as in XmlErrorOf.
        EQDXmlException ex("QDStd", "QDXmlDocument", 1, c.code, c.parser, c.text, nullptr);
        EXPECT_EQ(ex.GetMessage(), c.message);
        EXPECT_EQ(ex.GetName(), "EQDXmlException");
    }
    CQDXmlElement node("n");
    // With a node and no text, the node's own XML fills the last part of the message.
    EQDXmlException withNode("QDStd", "QDXmlDocument", 1, 4, 0, nullptr, &node);
    EXPECT_EQ(withNode.GetMessage(), "EQDXmlException: Xml error code=4 : <n/>");
}
}  // namespace
