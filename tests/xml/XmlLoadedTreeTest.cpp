// xml tests
// XmlLoadedTreeTest: a loaded tree keeps its nodes, lists and shared names in the document's own
// memory; edits, nodes from other documents, lists that outlive the document and long texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QDXmlAttribute.h"
#include "QDXmlComment.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlText.h"
#include "QDXmlTreeBuilder.h"
#include "support/XmlTestSupport.h"

namespace
{
std::string Text(IQDXmlNode* node) { return node->ToString(false).GetBuffer(); }

CQDXmlElement* Root(CQDXmlDocument& doc) { return doc.GetDocumentElement(); }

// One edit of a loaded tree (<r a="1" b="2"><x/><y/><z/></r>) and the text of the root after it.
struct EditCase
{
    const char* name;
    void (*edit)(CQDXmlDocument& doc, CQDXmlElement* root);
    const char* expected;
};

IQDXmlNode* Child(CQDXmlElement* root, int index) { return root->GetChildNodes()->Item(index); }

const EditCase kEdits[] = {
    {"AppendChild", [](CQDXmlDocument& d, CQDXmlElement* r) { r->AppendChild(d.CreateElement("n")); },
     "<r a=\"1\" b=\"2\"><x/><y/><z/><n/></r>"},
    {"InsertFirstChild", [](CQDXmlDocument& d, CQDXmlElement* r) { r->InsertFirstChild(d.CreateTextNode("t")); },
     "<r a=\"1\" b=\"2\">t<x/><y/><z/></r>"},
    {"IteratorInsertAndErase",
     [](CQDXmlDocument& d, CQDXmlElement* r) {
         CQDXmlNodeIterator it = r->GetChildNodes()->Begin();
         it.Next();
         it.Insert(d.CreateElement("n"));  // before y, pointing at n; no parent set
         it.Get()->SetParentNode(r);
         it.Next();
         it.Erase();  // y
         EXPECT_EQ(it.Get(), Child(r, 2));
     },
     "<r a=\"1\" b=\"2\"><x/><n/><z/></r>"},
    {"RemoveAndReplaceChild",
     [](CQDXmlDocument& d, CQDXmlElement* r) {
         EXPECT_NE(r->RemoveChild(Child(r, 0)), nullptr);
         IQDXmlNode* n = d.CreateElement("n");
         EXPECT_NE(r->ReplaceChild(n, Child(r, 1)), nullptr);
         n->SetParentNode(r);
     },
     "<r a=\"1\" b=\"2\"><y/><n/></r>"},
    {"ClearChildren", [](CQDXmlDocument&, CQDXmlElement* r) { r->GetChildNodes()->Clear(); }, "<r a=\"1\" b=\"2\"/>"},
    {"SetAttributes",
     [](CQDXmlDocument&, CQDXmlElement* r) {
         r->SetAttribute("a", "9");
         r->SetAttribute("c", "3");
         r->SetAttribute("d", "4");
     },
     "<r a=\"9\" b=\"2\" c=\"3\" d=\"4\"><x/><y/><z/></r>"},
    {"RemoveAttributes",
     [](CQDXmlDocument&, CQDXmlElement* r) {
         EXPECT_NE(r->RemoveAttribute("a"), nullptr);
         EXPECT_EQ(r->RemoveAttribute("a"), nullptr);
         r->SetAttribute("a", "5");
     },
     "<r b=\"2\" a=\"5\"><x/><y/><z/></r>"},
    {"AttributeStoredUnderAnotherName",
     [](CQDXmlDocument& d, CQDXmlElement* r) {
         CQDXmlAttribute* alias = d.CreateAttribute("c");
         alias->SetNodeValue("7");
         EXPECT_NE(r->GetAttributes()->SetNamedItemAs("a", alias), nullptr);  // a's node released
         EXPECT_EQ(r->GetAttributeNode("a"), alias);
         EXPECT_EQ(r->GetAttributeNode("c"), nullptr);
     },
     "<r c=\"7\" b=\"2\"><x/><y/><z/></r>"},
    {"RenamedElementAndClearedRoot",
     [](CQDXmlDocument&, CQDXmlElement* r) {
         Child(r, 1)->SetNodeName("w");
         Child(r, 2)->Clear();
     },
     "<r a=\"1\" b=\"2\"><x/><w/></></r>"},
};

class XmlLoadedEditTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(XmlLoadedEditTest, GivesTheSameTreeAsABuiltOne)
{
    CQDXmlDocument doc;
    ParseText(doc, "<r a=\"1\" b=\"2\"><x/><y/><z/></r>");
    GetParam().edit(doc, Root(doc));
    EXPECT_EQ(Text(Root(doc)), GetParam().expected);
    for (CQDXmlNodeIterator it = Root(doc)->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        EXPECT_EQ(it.Get()->GetParentNode(), Root(doc));
}

INSTANTIATE_TEST_SUITE_P(Edits, XmlLoadedEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// One change deep in a loaded tree that gives a loaded node memory of its own (or a node that was
// not loaded), and the text of the tree after it. The document must then free that memory too,
// when it is cleared and when it is destroyed (the leak check of the test build sees what stays).
struct DeepChangeCase
{
    const char* name;
    void (*change)(CQDXmlDocument& doc, CQDXmlElement* deep);
    const char* expected;
};

const char kDeepTree[] = "<r><s><d k=\"v\"><!--c-->t<e/></d></s></r>";

CQDXmlElement* Deep(CQDXmlDocument& doc)
{
    return doc.GetDocumentElement()->GetChildElement("s")->GetChildElement("d");
}

const DeepChangeCase kDeepChanges[] = {
    {"TextValue", [](CQDXmlDocument&, CQDXmlElement* d) { d->GetFirstTextNode()->SetNodeValue("value"); },
     "<d k=\"v\"><!--c-->value<e/></d>"},
    {"CommentCopied",
     [](CQDXmlDocument& doc, CQDXmlElement* d) {
         CQDXmlText* text = doc.CreateTextNode("copied");
         d->GetChildNodes()->Item(0)->CopyFrom(text);
         text->Release();
     },
     "<d k=\"v\"><!--copied-->t<e/></d>"},
    {"Renamed", [](CQDXmlDocument&, CQDXmlElement* d) { d->SetNodeName("renamed"); },
     "<renamed k=\"v\"><!--c-->t<e/></renamed>"},
    {"AttributeNodesRead", [](CQDXmlDocument&, CQDXmlElement* d) { EXPECT_EQ(d->GetAttributes()->GetLength(), 1); },
     "<d k=\"v\"><!--c-->t<e/></d>"},
    {"ChildOfAnEmptyElement",
     [](CQDXmlDocument& doc, CQDXmlElement* d) { d->GetChildElement("e")->AppendChild(doc.CreateTextNode("x")); },
     "<d k=\"v\"><!--c-->t<e>x</e></d>"},
    {"ChildInsertedByIterator",
     [](CQDXmlDocument& doc, CQDXmlElement* d) {
         CQDXmlNodeIterator it = d->GetChildNodes()->Begin();
         it.Insert(doc.CreateComment("i"));
         it.Get()->SetParentNode(d);
     },
     "<d k=\"v\"><!--i--><!--c-->t<e/></d>"},
    {"ChildReplaced",
     [](CQDXmlDocument& doc, CQDXmlElement* d) {
         IQDXmlNode* n = doc.CreateElement("n");
         EXPECT_NE(d->ReplaceChild(n, d->GetChildElement("e")), nullptr);
         n->SetParentNode(d);
     },
     "<d k=\"v\"><!--c-->t<n/></d>"},
    {"ChildGivenToAnotherDocument",
     [](CQDXmlDocument&, CQDXmlElement* d) {
         // Its changes from then on are the other document's to report; this one still owns it.
         static CQDXmlDocument other;
         d->GetChildElement("e")->SetOwnerDocument(&other);
         d->GetChildElement("e")->SetNodeName("moved");
     },
     "<d k=\"v\"><!--c-->t<moved/></d>"},
    {"TopLevelComment", [](CQDXmlDocument& doc, CQDXmlElement*) { doc.AppendChild(doc.CreateComment("top")); },
     "<d k=\"v\"><!--c-->t<e/></d>"},
};

class XmlLoadedDeepChangeTest : public ::testing::TestWithParam<DeepChangeCase>
{
};

TEST_P(XmlLoadedDeepChangeTest, LeavesNoMemoryBehind)
{
    CQDXmlDocument doc;
    ParseText(doc, kDeepTree);
    CQDXmlElement* deep = Deep(doc);
    GetParam().change(doc, deep);
    EXPECT_EQ(Text(deep), GetParam().expected);
    doc.Clear();

    auto destroyed = std::make_unique<CQDXmlDocument>();
    ParseText(*destroyed, kDeepTree);
    GetParam().change(*destroyed, Deep(*destroyed));
    destroyed.reset();

    // Loaded again after a change: nothing is left of the changed tree, and a tree left as loaded
    // goes at once.
    ParseText(doc, kDeepTree);
    EXPECT_EQ(SaveText(doc), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kDeepTree);
}

INSTANTIATE_TEST_SUITE_P(Changes, XmlLoadedDeepChangeTest, ::testing::ValuesIn(kDeepChanges),
                         [](const ::testing::TestParamInfo<DeepChangeCase>& info) { return std::string(info.param.name); });

TEST(XmlLoadedTreeTest, SharedNamesAndTextsChangeOneNodeOnly)
{
    CQDXmlDocument doc;
    ParseText(doc, "<r>\n\t<a k=\"v\"/>\n\t<a k=\"v\"/>\n</r>");
    CQDXmlElement* first = Root(doc)->GetChildElement("a");
    first->SetNodeName("b");
    first->SetAttribute("k", "w");
    first->GetAttributeNode("k")->SetNodeName("j");
    static_cast<CQDXmlText*>(Root(doc)->GetChildNodes()->Item(0))->SetNodeValue(" ");
    EXPECT_EQ(SaveText(doc), "<?xml version=\"1.0\" encoding=\"utf-8\"?><r> <b j=\"w\"/>\n\t<a k=\"v\"/>\n</r>");
    // The renamed attribute is still found under the name it was stored with.
    EXPECT_NE(first->GetAttributeNode("k"), nullptr);
}

TEST(XmlLoadedTreeTest, NodesMovedBetweenDocumentsAndListsThatOutliveTheirDocument)
{
    auto loaded = std::make_unique<CQDXmlDocument>();
    ParseText(*loaded, "<r><a x=\"1\">t</a><a/></r>");
    CQDXmlDocument other;
    ParseText(other, "<o/>");

    // A node of another document placed in the loaded tree goes with that tree.
    Root(*loaded)->AppendChild(other.CreateElement("from-other"));
    // A copy of loaded nodes belongs to the other document and outlives the loaded one.
    Root(other)->AppendChild(other.ImportNode(Root(*loaded)->GetChildElement("a")));
    // A list that does not own its nodes may outlive them; it never touches them again.
    CQDXmlNodeList found(false);
    loaded->GetElementsByTagName("a", &found);
    EXPECT_EQ(found.GetLength(), 2);

    loaded.reset();
    EXPECT_EQ(Text(Root(other)), "<o><a x=\"1\">t</a></o>");
    EXPECT_EQ(Root(other)->GetChildElement("a")->GetOwnerDocument(), &other);

    // Loading again, and clearing, replace the loaded nodes; the copy stays.
    ParseText(other, "<p><q/></p>");
    EXPECT_EQ(SaveText(other), "<?xml version=\"1.0\" encoding=\"utf-8\"?><p><q/></p>");
    other.Clear();
    EXPECT_EQ(other.GetDocumentElement(), nullptr);
    other.AppendChild(other.CreateElement("after"));
    EXPECT_EQ(Text(Root(other)), "<after/>");
}

// <r><e n="1" os="Mac"/><e n="2"/><g><e n="3" os="Win"/></g></r> as the definition reader stores it
// (attributes given as blocks into the room made for them); without bWithOs no element has "os".
void StoreTree(CQDXmlDocument& doc, bool bWithOs)
{
    CQDXmlTreeBuilder builder(&doc);
    const CQDXmlChars::Block* n = builder.Copy("n", 1);
    const CQDXmlChars::Block* os = builder.Copy("os", 2);
    const auto element = [&](const char* tag, const char* number, const char* system) {
        const bool bOs = bWithOs && system != nullptr;
        builder.AddElement(builder.Copy(tag, static_cast<int>(std::strlen(tag))), (number != nullptr) + bOs,
                           [&](CQDXmlTreeBuilder::TAttributePair* pairs, int32_t& count) {
                               if (number != nullptr)
                                   pairs[count++] = {n, builder.Copy(number, 1)};
                               if (bOs)
                                   pairs[count++] = {os, builder.Copy(system, 3)};
                           });
    };
    element("r", nullptr, nullptr);
    element("e", "1", "Mac");
    builder.EndElement();
    element("e", "2", nullptr);
    builder.EndElement();
    element("g", nullptr, nullptr);
    element("e", "3", "Win");
    builder.EndElement();
    builder.EndElement();
    builder.EndElement();
}

// The "n" attributes of the "e" elements left, in document order.
std::string KeptElements(CQDXmlDocument& doc)
{
    CQDXmlNodeList found(false);
    doc.GetElementsByTagName("e", &found);
    std::string kept;
    for (int i = 0; i < found.GetLength(); ++i)
        kept += static_cast<CQDXmlElement*>(found.Item(i))->GetAttribute("n").GetBuffer();
    return kept;
}

TEST(XmlLoadedTreeTest, StoredTreeFiltersByAttributeWhateverCameInAfterTheLoad)
{
    const struct
    {
        const char* szName;
        bool bWithOs;
        void (*change)(CQDXmlDocument& doc);
        const char* szKept;
    } cases[] = {
        {"stored with the attribute", true, [](CQDXmlDocument&) {}, "12"},
        {"stored without it", false, [](CQDXmlDocument&) {}, "123"},
        {"set on a stored element",
         false,
         [](CQDXmlDocument& doc) { Root(doc)->GetChildElement("g")->GetChildElement("e")->SetAttribute("os", "Win"); },
         "12"},
        {"on an element appended",
         false,
         [](CQDXmlDocument& doc) {
             CQDXmlElement* e = doc.CreateElement("e");
             e->SetAttribute("n", "4");
             e->SetAttribute("os", "Win");
             Root(doc)->AppendChild(e);
         },
         "123"},
        {"on elements of another document placed in the tree",
         false,
         [](CQDXmlDocument& doc) {
             static CQDXmlDocument other;
             CQDXmlElement* g = Root(doc)->GetChildElement("g");
             for (const char* szSystem : {"Win", "Mac"})
             {
                 CQDXmlElement* e = other.CreateElement("e");
                 e->SetAttribute("n", szSystem[0] == 'W' ? "5" : "6");
                 e->SetAttribute("os", szSystem);
                 g->AppendChild(e);
             }
         },
         "1236"},
        {"loaded again by the parser",
         true,
         [](CQDXmlDocument& doc) { ParseText(doc, "<r><e n=\"7\" os=\"Win\"/><e n=\"8\"/></r>"); },
         "8"},
        {"given again by a builder through its pending attributes",
         true,
         [](CQDXmlDocument& doc) {
             doc.Clear();
             CQDXmlTreeBuilder builder(&doc);
             builder.OpenElement(builder.Copy("r", 1));
             for (const char* szNumber : {"8", "9"})
             {
                 builder.OpenElement(builder.Copy("e", 1));
                 builder.SetAttribute(builder.Copy("n", 1), builder.Copy(szNumber, 1), false);
                 if (*szNumber == '9')
                     builder.SetAttribute(builder.Copy("os", 2), builder.Copy("Win", 3), false);
                 builder.EndElement();
             }
             builder.EndElement();
         },
         "8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDXmlDocument doc;
        StoreTree(doc, c.bWithOs);
        c.change(doc);
        doc.RemoveElementsByAttribute("os", "Mac", QD_XML_NOT_EQUAL);
        EXPECT_EQ(KeptElements(doc), c.szKept);
    }
}

TEST(XmlLoadedTreeTest, ManyAttributesAreFoundByNameAfterEdits)
{
    CQDXmlDocument doc;
    ParseText(doc, "<r a0=\"loaded\"/>");
    CQDXmlElement* root = Root(doc);
    const int count = 5000;  // far past the few an element usually has: looked up by an index
    for (int i = 1; i < count; ++i)
        root->SetAttribute(("a" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    root->SetAttribute("a7", "seven");
    EXPECT_NE(root->RemoveAttribute("a3"), nullptr);
    CQDXmlAttribute* alias = doc.CreateAttribute("alias");
    EXPECT_NE(root->GetAttributes()->SetNamedItemAs("a9", alias), nullptr);
    EXPECT_EQ(root->GetAttributes()->GetLength(), count - 1);
    EXPECT_EQ(root->GetAttribute("a0"), "loaded");
    EXPECT_EQ(root->GetAttribute("a7"), "seven");
    EXPECT_EQ(root->GetAttributeNode("a3"), nullptr);
    EXPECT_EQ(root->GetAttributeNode("a9"), alias);
    EXPECT_EQ(root->GetAttribute(("a" + std::to_string(count - 1)).c_str()), std::to_string(count - 1).c_str());
    EXPECT_EQ(root->GetAttributes()->Item(4)->GetNodeName(), "a5");  // order kept
}

TEST(XmlLoadedTreeTest, StoredAttributesAreFoundByTheirExactNameOnly)
{
    // Names alike in length, first and last byte, prefixes of each other, and one-byte names.
    CQDXmlDocument doc;
    ParseText(doc, "<r x=\"1\" xy=\"2\" xay=\"3\" xby=\"4\" name=\"5\" nane=\"6\" e=\"\"/>");
    const CQDXmlElement* root = Root(doc);
    const struct
    {
        const char* name;
        const char* value;  // NULL: no such attribute
    } cases[] = {
        {"x", "1"},   {"xy", "2"},     {"xay", "3"},    {"xby", "4"}, {"name", "5"}, {"nane", "6"},
        {"e", ""},    {"y", nullptr},  {"xcy", nullptr}, {"nam", nullptr}, {"names", nullptr},
        {"", nullptr}, {"X", nullptr}, {"xya", nullptr},
    };
    // First in place, then once the attribute nodes are made, through them.
    for (const bool nodes : {false, true})
    {
        if (nodes)
        {
            ASSERT_EQ(root->GetAttributes()->GetLength(), 7);
        }
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (nodes ? " (nodes)" : " (in place)"));
            const char* text = "unset";
            int length = -1;
            ASSERT_TRUE(root->FindAttributeValue(c.name, &text, &length));
            EXPECT_EQ(const_cast<CQDXmlElement*>(root)->GetAttribute(c.name), c.value == nullptr ? "" : c.value);
            if (c.value == nullptr)
            {
                EXPECT_EQ(text, nullptr);
                EXPECT_EQ(length, 0);
                continue;
            }
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.value);
            EXPECT_EQ(length, static_cast<int>(std::string(c.value).size()));
        }
    }
}

TEST(XmlLoadedTreeTest, StoredAttributesReadBySeveralThreadsAtOnce)
{
    // A loaded document that its readers share: the first to ask for an element's attribute nodes
    // makes them, the others see the same ones.
    std::string text = "<r>";
    for (int i = 0; i < 200; ++i)
        text += "<e i=\"" + std::to_string(i) + "\" k=\"v\"/>";
    CQDXmlDocument doc;
    ParseText(doc, text + "</r>");
    std::vector<std::vector<IQDXmlNode*>> seen(4);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < seen.size(); ++t)
    {
        readers.emplace_back([&doc, &seen, t] {
            for (CQDXmlNodeIterator it = Root(doc)->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
            {
                auto* e = static_cast<CQDXmlElement*>(it.Get());
                const CQDString before = e->GetAttribute("i");
                CQDXmlNamedNodeMap* map = e->GetAttributes();
                seen[t].push_back(map->Item(0));
                if (e->GetAttribute("i") != before || map->GetLength() != 2 || map->Item(1)->GetNodeValue() != "v")
                    seen[t].push_back(nullptr);
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    for (const std::vector<IQDXmlNode*>& nodes : seen)
        EXPECT_EQ(nodes, seen[0]);
    EXPECT_EQ(seen[0].size(), 200u);
    EXPECT_EQ(seen[0][7]->GetNodeValue(), "7");
}

TEST(XmlLoadedTreeTest, LongNamesAndValues)
{
    const std::string value(100000, 'v');
    const std::string longText(40000, 't');  // two chunks of the parser, two nodes
    CQDXmlDocument doc;
    ParseText(doc, "<r a=\"" + std::string(4000, 'a') + "\">" + longText + "</r>");
    CQDXmlElement* root = Root(doc);
    EXPECT_EQ(root->GetAttribute("a").GetLength(), 4000);
    EXPECT_EQ(root->GetChildNodes()->GetLength(), 2);
    root->SetAttribute("a", value.c_str());
    const std::string name(5000, 'n');
    root->SetNodeName(name.c_str());
    EXPECT_EQ(Text(root), "<" + name + " a=\"" + value + "\">" + longText + "</" + name + ">");
}
}  // namespace
