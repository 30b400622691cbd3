// xml tests
// XmlDocumentTest: loading, the writer's exact bytes (golden files), escaping, round trips and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PXP_Parser.h"
#include "QDFileStream.h"
#include "QDStringStream.h"
#include "QDVariantDocumentIF.h"
#include "QDXmlAttribute.h"
#include "QDXmlComment.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlStream.h"
#include "QDXmlText.h"
#include "support/XmlTestSupport.h"

namespace
{
// Runs body and returns the EQDXmlException it raises (released by the holder), or NULL.
template <class TFn>
std::unique_ptr<EQDXmlException, QDExceptionDeleter> CatchXml(TFn body)
{
    // Catches EQDXmlException and nothing else. Another exception type passes through to the test
    // framework and fails the test, so tests that expect one need a handler of their own.
    try
    {
        body();
    }
    catch (EQDXmlException* pEx)
    {
        // The holder takes over the thrown pointer, and QDExceptionDeleter releases it when the
        // caller's variable goes out of scope, also when an ASSERT leaves the test early.
        return std::unique_ptr<EQDXmlException, QDExceptionDeleter>(pEx);
    }
    // Null means that body ended without raising. Callers check for it before they look at codes
    // or texts.
    return nullptr;
}

// Builds the tree that OneLine.xml and Formatted.xml were written for. A change to a node, a value
// or their order needs both golden files changed with it.
void BuildConfig(CQDXmlDocument& doc)
{
    doc.AppendChild(doc.CreateComment("settings"));
    CQDXmlElement* root = doc.CreateElement("Config");
    doc.AppendChild(root);
    root->SetAttribute("version", "1");
    // With true as its second argument the lookup creates the element that is missing, so Name is
    // made and filled in one statement.
    root->GetElementByPath("Name", true)->SetText("Printer A");
    root->AppendChild(doc.CreateElement("Flag"));
    CQDXmlElement* items = root->GetElementByPath("Items", true);
    // The two Item elements differ on purpose: the first has an attribute and no content, the
    // second an attribute and text, so the golden files show the empty and the full form of an
    // element side by side.
    CQDXmlElement* one = doc.CreateElement("Item");
    items->AppendChild(one);
    one->SetAttribute("id", "1");
    CQDXmlElement* two = doc.CreateElement("Item");
    items->AppendChild(two);
    two->SetAttribute("id", "2");
    two->SetText("two");
}

// Saves one tree in both forms, so formatting has to be a matter of output that leaves the tree as
// it was.
TEST(XmlWriterTest, GoldenOneLineAndFormatted)
{
    CQDXmlDocument doc;
    BuildConfig(doc);
    EXPECT_EQ(SaveText(doc), ReadGolden("OneLine.xml"));
    doc.SetFormatOutput(true);
    EXPECT_EQ(SaveText(doc), ReadGolden("Formatted.xml"));

    // Both forms read back to the same tree, and the formatted file saves back to itself.
    for (const char* golden : {"OneLine.xml", "Formatted.xml"})
    {
        CQDXmlDocument loaded;
        ParseText(loaded, ReadGolden(golden));
        // Both loaded forms are saved with formatting on and must give the same file. From the
        // one-line form this shows that layout is added; from the formatted form, that the layout
        // read in is not written a second time.
        loaded.SetFormatOutput(true);
        EXPECT_EQ(SaveText(loaded), ReadGolden("Formatted.xml")) << golden;
    }
}

TEST(XmlWriterTest, GoldenEscapes)
{
    CQDXmlDocument doc;
    CQDXmlElement* root = doc.CreateElement("Values");
    doc.AppendChild(root);
    // Holds the five characters XML has predefined entities for, with both kinds of quote in one
    // value, so no choice of delimiter could spare the writer its escaping.
    root->SetAttribute("name", "<a> & 'b' \"c\"");
    // Line breaks and tabs in an attribute need character references to come back unchanged: an
    // XML reader may turn them into spaces, or a carriage return into a line feed, when they stand
    // there literally.
    root->SetAttribute("lines", "1\n2\t3\r");
    root->GetElementByPath("Text", true)->SetText("x < y && y > z 'q' \"r\"\r");
    EXPECT_EQ(SaveText(doc), ReadGolden("Escapes.xml"));

    // The escaped text reads back to the very same values.
    CQDXmlDocument loaded;
    ParseText(loaded, ReadGolden("Escapes.xml"));
    // Compares the whole tree with the one built by hand, so a character escaped wrongly anywhere
    // makes them differ.
    EXPECT_TRUE(loaded.IsEqualNode(&doc));
    EXPECT_EQ(loaded.GetDocumentElement()->GetAttribute("lines"), "1\n2\t3\r");

    // ToString never escapes; SetOutputEscape(false) writes the values as they are.
    EXPECT_EQ(std::string(root->GetElementByPath("Text", false)->ToString(false).GetBuffer()),
              "<Text>x < y && y > z 'q' \"r\"\r</Text>");
    doc.SetOutputEscape(false);
    // Searches for one attribute and does not read the text back, since with raw < and quotes
    // inside a value it is no longer well-formed XML.
    EXPECT_NE(SaveText(doc).find("name=\"<a> & 'b' \"c\"\""), std::string::npos);
}

// One document and the exact bytes that saving it must give, declaration and line ends included.
// The name again serves as the test's suffix and has to be unique.
struct RoundTripCase
{
    const char* name;
    std::string input;
    // Applied after parsing, just before the save, so it decides how the tree is written and not
    // how it was read.
    bool format;
    std::string output;
};

std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) { return os << c.name; }

// Adds no state of its own; each row parses into a fresh document.
class XmlRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

// Parses, sets the output form and saves. The comparison is by bytes, so a change in quoting,
// attribute order or line ends shows up here even when the tree is the same.
TEST_P(XmlRoundTripTest, Save)
{
    CQDXmlDocument doc;
    ParseText(doc, GetParam().input);
    doc.SetFormatOutput(GetParam().format);
    EXPECT_EQ(SaveText(doc), GetParam().output);
}

// What the writer puts before a document that had no declaration. The encoding is in lower case
// here; a declaration that was read as "UTF-8" keeps its capitals. A plain pointer, hence the
// std::string around it wherever a row joins texts.
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Formatting tells layout from content by its shape. A line break followed by tabs counts as
// layout: it is replaced by the writer's own, so "\n\t" becomes "\r\n\t". A line break followed by
// spaces is kept as text, and that element is written inline. An element holding nothing but
// layout becomes the empty form when formatted, while without formatting its text stays. In
// NamespacesKept the declarations move ahead of p:b, so attribute order is not kept across them.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlRoundTripTest,
    ::testing::Values(
        RoundTripCase{"NoDeclarationGetsDefault", "<a/>", false, std::string(kDecl) + "<a/>"},
        RoundTripCase{"DeclarationWithoutEncoding", "<?xml version=\"1.0\"?><a/>", false,
                      "<?xml version=\"1.0\"?><a/>"},
        RoundTripCase{"UpperCaseUtf8Kept", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        RoundTripCase{"UnformattedKeepsWhitespace", "<a>\r\n  <b x=\"1\"/>\r\n</a>", false,
                      std::string(kDecl) + "<a>\n  <b x=\"1\"/>\n</a>"},
        RoundTripCase{"TabIndentedKeepsLayout", "<a>\n\t<b>1</b>\n\t<c/>\n</a>", true,
                      std::string(kDecl) + "\r\n<a>\r\n\t<b>1</b>\r\n\t<c/>\r\n</a>\r\n"},
        RoundTripCase{"SpaceIndentedStaysInline", "<a>\n  <b>1</b>\n</a>", true,
                      std::string(kDecl) + "\r\n<a>\n  <b>1</b>\n</a>\r\n"},
        RoundTripCase{"LayoutOnlyChildrenGiveEmptyForm", "<a>\n\t\n</a>", true, std::string(kDecl) + "\r\n<a/>\r\n"},
        RoundTripCase{"UnformattedKeepsLayoutOnlyValue", "<a><b>\n\t</b></a>", false,
                      std::string(kDecl) + "<a><b>\n\t</b></a>"},
        RoundTripCase{"CdataDropped", "<a><![CDATA[x]]></a>", false, std::string(kDecl) + "<a/>"},
        RoundTripCase{"CommentBeforeRootKept", "<!--c--><a/>", false, std::string(kDecl) + "<!--c--><a/>"},
        RoundTripCase{"EntityWrittenBack", "<a>&lt;&#x41;</a>", false, std::string(kDecl) + "<a>&lt;A</a>"},
        RoundTripCase{"NamespacesKept", "<p:a xmlns:p=\"u\" p:b=\"1\" xmlns=\"d\"><c/></p:a>", false,
                      std::string(kDecl) + "<p:a xmlns:p=\"u\" xmlns=\"d\" p:b=\"1\"><c/></p:a>"},
        RoundTripCase{"ValueSpacesSurviveFormatting", "<a><n>  x  </n></a>", true,
                      std::string(kDecl) + "\r\n<a>\r\n\t<n>  x  </n>\r\n</a>\r\n"},
        RoundTripCase{"SingleSpaceValueSurvivesFormatting", "<a><n> </n></a>", true,
                      std::string(kDecl) + "\r\n<a>\r\n\t<n> </n>\r\n</a>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is one decoded "<" and 40000 letters, 40001 characters, more than one node holds. Code
// that reads just the first child of such an element gets part of its text.
TEST(XmlDocumentTest, TextIsStoredDecodedAndChunked)
{
    CQDXmlDocument doc;
    ParseText(doc, "<a>&lt;" + std::string(40000, 'x') + "</a>");
    CQDXmlElement* root = doc.GetDocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetText().GetAt(0), '<');
    // A text longer than the parser's chunk becomes adjacent text nodes; together they are whole.
    EXPECT_EQ(root->GetChildNodes()->GetLength(), 2);
    // The sum is checked and not the two lengths, so the test does not depend on where the parser
    // cuts the text.
    EXPECT_EQ(root->GetChildNodes()->Item(0)->GetNodeValue().GetLength() +
                  root->GetChildNodes()->Item(1)->GetNodeValue().GetLength(),
              40001);
}

// The two bytes 82 A0 become the three bytes E3 81 82, in the attribute and in the text. Lengths
// in bytes therefore change between the file that was read and the file that is saved.
TEST(XmlDocumentTest, ShiftJisFileSavesAsDeclaredUtf8)
{
    // "<?xml ... Shift_JIS?><a>" + hiragana A in Shift_JIS.
    CQDXmlDocument doc;
    ParseText(doc, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a n=\"\x82\xA0\">\x82\xA0</a>");
    // The document remembers the encoding it was read with, although its text is already held as
    // UTF-8.
    EXPECT_EQ(doc.GetEncoding(), "Shift_JIS");
    std::string saved = SaveText(doc);
    // The declaration has to name utf-8 and not the remembered Shift_JIS, or the next reader would
    // convert bytes that are UTF-8 already.
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"utf-8\"?><a n=\"\xE3\x81\x82\">\xE3\x81\x82</a>");
    CQDXmlDocument again;
    ParseText(again, saved);
    EXPECT_EQ(again.GetDocumentElement()->GetText(), "\xE3\x81\x82");
}

// Loads the same text once from a file and once in tiny pieces. The two trees must be equal, so
// where a read happens to end must not matter.
TEST(XmlDocumentTest, LoadsFromFileAndFromAStreamThatTrickles)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\">\n\t<b>\xE3\x81\x82</b>\n</r>\n";
    std::string path = std::string(QD_TEST_BINARY_DIR) + "/xml_document_test.xml";
    // Binary mode, so that the line feeds reach the file unchanged on Windows too and both sources
    // hold the same bytes.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    CQDXmlDocument fromFile;
    CQDFileStream file;
    // Gives the stream its path and does not open it; opening is left to Parse.
    file.SetPath(path.c_str());
    fromFile.Parse(&file);
    EXPECT_FALSE(file.IsOpen());  // opened and closed by Parse
    // Comes after Parse has closed the file, as Windows does not remove a file that is still open
    // in the usual way.
    std::remove(path.c_str());

    CQDXmlDocument trickled;
    // Gives one byte a read, so the three bytes of the character in b arrive in three separate
    // reads and have to be put together again.
    CTrickleStream trickle(text);
    trickled.Parse(&trickle);
    EXPECT_TRUE(fromFile.IsEqualNode(&trickled));
    EXPECT_EQ(trickled.GetElementByPath("r/b", false)->GetText(), "\xE3\x81\x82");
    EXPECT_EQ(trickled.GetEncoding(), "UTF-8");
}

// At the end of its stream the adapter adds a single 0x1A byte, which the parser takes as the end
// of the document, and from then on it returns 0.
TEST(XmlDocumentTest, StreamAdapterGivesTheEndMarkOnce)
{
    CTrickleStream trickle("ab");
    trickle.Open(QD_STREAM_MODE_READ);
    CQDXmlStream adapter(&trickle);
    char buffer[4] = {};
    // A null buffer and a size of 0 both give 0 and use up nothing: the two reads that follow
    // still find "a" and "b".
    EXPECT_EQ(adapter.Read(nullptr, 4), 0);
    EXPECT_EQ(adapter.Read(buffer, 0), 0);
    EXPECT_EQ(adapter.Read(buffer, 4), 1);
    EXPECT_EQ(adapter.Read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], 'b');
    // The stream is exhausted, yet one more byte is reported; it is the mark and not data. The
    // reads after it return 0 and do not repeat it.
    EXPECT_EQ(adapter.Read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], '\x1A');
    EXPECT_EQ(adapter.Read(buffer, 4), 0);
    EXPECT_EQ(adapter.Read(buffer, 4), 0);
}

// Save leaves the stream in the state it found it in: one that was open stays open, one that was
// closed is opened for the writing and closed again. The bytes are the same either way.
TEST(XmlDocumentTest, SaveLeavesAnOpenStreamOpen)
{
    CQDXmlDocument doc;
    ParseText(doc, "<a/>");
    CQDStringStream open;
    open.Open(QD_STREAM_MODE_WRITE);
    doc.Save(&open);
    EXPECT_TRUE(open.IsOpen());
    CQDStringStream closed;
    doc.Save(&closed);
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(open.GetString(), closed.GetString());
}

// One failing document and the two codes it has to give: that of the document and, below it, that
// of the parser.
struct FailureCase
{
    const char* name;
    std::string input;
    int xmlCode;
    // 0 where the parser itself reported no error, as for version 1.1, which is refused with a
    // code of the document's own.
    int parserCode;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class XmlParseFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(XmlParseFailureTest, Codes)
{
    CQDXmlDocument doc;
    CQDStringStream stream;
    // The name comes back as the exception's error text, which is how a message tells which input
    // was at fault.
    stream.SetName("input.xml");
    // Passed as a C string, so an input is cut at its first zero byte. The rows here have none.
    stream.GetString() = GetParam().input.c_str();
    auto ex = CatchXml([&] { doc.Parse(&stream); });
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->GetXmlErrorCode(), GetParam().xmlCode);
    EXPECT_EQ(ex->GetParserErrorCode(), GetParam().parserCode);
    EXPECT_EQ(ex->GetErrorText(), "input.xml");
}

// Empty input counts as a syntax error and not as an empty document. An element name of 40 bytes
// is well-formed XML but does not fit the parser's buffer, so it has a parser code of its own, as
// has an encoding the parser does not take.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlParseFailureTest,
    ::testing::Values(FailureCase{"Version11", "<?xml version=\"1.1\"?><a/>", QD_XML_ERROR_VERSION, 0},
                      FailureCase{"Syntax", "<a><b></a>", QD_XML_ERROR_PARSER, PXP_SYNTAX_ERROR},
                      FailureCase{"Empty", "", QD_XML_ERROR_PARSER, PXP_SYNTAX_ERROR},
                      FailureCase{"Encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", QD_XML_ERROR_PARSER,
                                  PXP_ENCODING_DISAGREEMENT_ERROR},
                      FailureCase{"Overflow", "<" + std::string(40, 'n') + "/>", QD_XML_ERROR_PARSER,
                                  PXP_BUFFER_OVERFLOW_ERROR}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocumentTest, ParserFailureNamesTheLastElementAndKeepsWhatWasBuilt)
{
    CQDXmlDocument doc;
    CQDStringStream stream;
    stream.SetName("bad.xml");
    // The reference to character 0 is the error, and it stands inside c. By then b is finished and
    // c is the last element begun, so the message names c while b and its text stay in the
    // document.
    stream.GetString() = "<a><b x=\"1\">t</b><c>&#0;</c></a>";
    auto ex = CatchXml([&] { doc.Parse(&stream); });
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->GetNodeText(), "<c/>");
    // Pins the whole message: the document's code, the parser's code with its name, the stream's
    // name and the last element, in this order.
    EXPECT_EQ(ex->GetMessage(),
              "EQDXmlException: Xml error code=5 : Parser error code=1(PXP_SYNTAX_ERROR) : bad.xml : <c/>");
    EXPECT_EQ(doc.GetElementByPath("a/b", false)->GetText(), "t");
}

TEST(XmlDocumentTest, MarkupInValuesCannotInjectElements)
{
    // The text form comes from an implementation registered at run time. Without one this is null,
    // and the test stops here.
    IQDVariantDocumentIF* variant = IQDVariantDocumentIF::GetRegistered();
    ASSERT_NE(variant, nullptr);
    CQDXmlDocument doc;
    doc.SetOutputEscape(false);  // the variant's text form escapes regardless
    CQDXmlElement* root = doc.CreateElement("Device");
    doc.AppendChild(root);
    // Written raw, this value would close the attribute and the tag and open an Admin element.
    // Escaped, it has to come back as one attribute value.
    root->SetAttribute("name", "x\"/><Admin password=\"1");
    root->SetText("</Device><Admin/>");
    CQDString text = variant->DocumentToText(doc);
    CQDXmlDocument back;
    variant->ParseDocument(back, text);
    EXPECT_TRUE(back.IsEqualNode(&doc));
    // The one child is the text node. Had the markup in the text been read as markup, there would
    // be elements here or the parse would have failed.
    EXPECT_EQ(back.GetDocumentElement()->GetChildNodes()->GetLength(), 1);
}

// Creating and appending an element takes any name; the check comes with Save. A tree can thus
// hold names that it cannot be saved with.
TEST(XmlDocumentTest, NamesThatBreakMarkupAreRefusedOnSave)
{
    // Each name would change the markup around it: a space or = begins an attribute, > ends the
    // tag, / makes it an empty element, "!--" opens a comment, and the empty name leaves a bare
    // "<".
    for (const char* name : {"a b", "a><x", "", "a/", "x=\"1\"", "!--"})
    {
        CQDXmlDocument doc;
        CQDXmlElement* root = doc.CreateElement("ok");
        doc.AppendChild(root);
        root->AppendChild(doc.CreateElement(name));
        auto ex = CatchXml([&] { SaveText(doc); });
        ASSERT_NE(ex, nullptr) << name;
        EXPECT_EQ(ex->GetXmlErrorCode(), QD_XML_ERROR_INVALID_NAME);
        // The unescaped text form stays as it always was.
        EXPECT_NO_THROW(root->ToString(false));
    }
    CQDXmlDocument doc;
    CQDXmlElement* root = doc.CreateElement("a");
    doc.AppendChild(root);
    // Attribute names are checked too: written out, "b c" would read as two attributes.
    root->SetAttribute("b c", "1");
    EXPECT_NE(CatchXml([&] { SaveText(doc); }), nullptr);

    CQDXmlDocument comments;
    // "-->" inside the text would end the comment early and let evil be read as an element.
    comments.AppendChild(comments.CreateComment("x --><evil/><!-- "));
    comments.AppendChild(comments.CreateElement("a"));
    EXPECT_NE(CatchXml([&] { SaveText(comments); }), nullptr);
}

// One start tag saves as far as its reader reads it back: at each limit the document saves and
// parses again to the same tree (also loaded, from the text it saved); one byte or one attribute
// more and Save refuses, naming the attribute that did not fit.
TEST(XmlDocumentTest, SaveRefusesAStartTagItsReaderWouldRefuse)
{
    using TAttributes = std::vector<std::pair<std::string, std::string>>;
    const auto many = [](int count, int nameLength, const std::string& value) {
        TAttributes attributes;
        for (int i = 0; i < count; ++i)
        {
            std::string name = "a" + std::to_string(i);
            // Pads or cuts the name to exactly nameLength bytes. With 3, a0 becomes "a0n" and a31
            // stays as it is, so the names differ as long as nameLength has room for "a" and the
            // number.
            name.resize(static_cast<size_t>(nameLength), 'n');
            attributes.emplace_back(name, value);
        }
        return attributes;
    };
    struct Row
    {
        const char* name;
        TAttributes attributes;
        // The name of the attribute the refusal has to give, which is the first one that no longer
        // fits.
        std::string refused;  // "" saves
    };
    // The rows agree with totals of 4096 bytes for values and 512 for names if each counts one
    // byte more than its length: 2 x (2047 + 1) and 4095 + 1 are both 4096, and 16 x (31 + 1) is
    // 512. An ampersand counts as 1 here although it is written as five bytes. In the row with one
    // name byte more, the last name grows to 32 bytes: "a15" and 29 times "n".
    const std::vector<Row> rows = {
        {"values at the limit", {{"a", std::string(2047, 'v')}, {"b", std::string(2047, 'v')}}, ""},
        {"one value byte more", {{"a", std::string(2047, 'v')}, {"b", std::string(2048, 'v')}}, "b"},
        {"escapes count as the bytes they stand for", {{"a", std::string(4095, '&')}}, ""},
        {"32 attributes", many(32, 3, "x"), ""},
        {"33 attributes", many(33, 3, "x"), "a32"},
        {"names at the limit", many(16, 31, ""), ""},
        {"one name byte more", [&] { TAttributes a = many(16, 31, ""); a.back().first += "n"; return a; }(),
         "a15" + std::string(29, 'n')},
        {"a namespace of 128 bytes", {{"xmlns", std::string(128, 'u')}}, ""},
        {"a namespace of 129 bytes", {{"xmlns", std::string(129, 'u')}}, "xmlns"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDXmlDocument doc;
        CQDXmlElement* root = doc.CreateElement("r");
        doc.AppendChild(root);
        // Set in the order of the row, which decides the attribute that crosses a limit and so the
        // name in the refusal.
        for (const auto& attribute : row.attributes)
            root->SetAttribute(attribute.first.c_str(), attribute.second.c_str());
        std::string text;
        // Kept outside the try block so that rows of both kinds are judged below; null means that
        // Save went through. The refusal is a different type from the one CatchXml catches.
        EQDInvalidParamException* pRefusal = nullptr;
        try
        {
            text = SaveText(doc);
        }
        catch (EQDInvalidParamException* pEx)
        {
            pRefusal = pEx;
        }
        // Takes ownership before the first ASSERT, which leaves the function when it fails and
        // would otherwise leak the exception.
        TQDExceptionHolder holder(pRefusal);
        if (!row.refused.empty())
        {
            ASSERT_NE(pRefusal, nullptr);
            EXPECT_STREQ(pRefusal->GetParamName().GetBuffer(), row.refused.c_str());
            continue;
        }
        ASSERT_EQ(pRefusal, nullptr);
        CQDXmlDocument back;
        ParseText(back, text);
        EXPECT_TRUE(back.IsEqualNode(&doc));
        // Also shows that reading and saving again is stable, so a loaded document at the limit is
        // not refused on its next save.
        EXPECT_EQ(SaveText(back), text) << "the loaded tree saves the same bytes";
    }
}

// Follows one document through lookup, creation and merging. The pointer b from the creating
// lookup is used again after the merge, which has to fill that element and not replace it.
TEST(XmlDocumentTest, GetElementByPathAndMergeDocument)
{
    CQDXmlDocument doc;
    EXPECT_EQ(doc.GetElementByPath("a/b", false), nullptr);
    CQDXmlElement* b = doc.GetElementByPath("a/b", true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNodeName(), "b");
    EXPECT_EQ(doc.GetDocumentElement()->GetNodeName(), "a");
    // Null even with creation asked for: the root is already "a", a document has one root, and so
    // no "x" can be made. The count of one child below shows that the attempt left nothing behind.
    EXPECT_EQ(doc.GetElementByPath("x/b", true), nullptr);
    EXPECT_EQ(doc.GetChildNodes()->GetLength(), 1);

    CQDXmlDocument other;
    ParseText(other, "<z k=\"1\"><b v=\"2\"/><c/></z>");
    // The roots are merged although one is "a" and the other "z": attributes and children of z go
    // into a, and a keeps its name. The existing b takes the attribute v, and the missing c is
    // added.
    EXPECT_EQ(doc.MergeDocument(&other, ""), doc.GetDocumentElement());
    EXPECT_EQ(doc.GetDocumentElement()->GetAttribute("k"), "1");
    EXPECT_EQ(b->GetAttribute("v"), "2");
    EXPECT_NE(doc.GetElementByPath("a/c", false), nullptr);

    CQDXmlDocument empty;
    // With no root to merge into, the document gets one named as in the other document.
    EXPECT_EQ(empty.MergeDocument(&other, "")->GetNodeName(), "z");
}

TEST(XmlDocumentTest, CopyAndImportGiveOwnedDeepCopies)
{
    CQDXmlDocument src;
    ParseText(src, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>t</b><!--c--></a>");
    src.SetFormatOutput(true);
    CQDXmlDocument copy;
    copy.CopyFrom(&src);
    EXPECT_TRUE(copy.IsEqualNode(&src));
    EXPECT_TRUE(copy.IsFormatOutput());
    // Equality takes in the encoding, letter by letter: "utf-8" for "UTF-8" is enough to make two
    // otherwise equal documents differ.
    copy.SetEncoding("utf-8");
    EXPECT_FALSE(copy.IsEqualNode(&src));

    CQDXmlDocument target;
    IQDXmlNode* imported = target.ImportNode(src.GetDocumentElement());
    // The import makes the copy but does not place it. It has no parent in target until it is
    // appended here.
    target.AppendChild(imported);
    EXPECT_EQ(imported->GetOwnerDocument(), &target);
    auto* element = static_cast<CQDXmlElement*>(imported);
    // Attributes and children have to belong to the target as well. A copy whose inner nodes still
    // pointed to src would depend on a document that may be cleared first, as it is below.
    EXPECT_EQ(element->GetAttributeNode("x")->GetOwnerDocument(), &target);
    EXPECT_EQ(element->GetChildNodes()->Item(0)->GetOwnerDocument(), &target);
    EXPECT_EQ(element->GetChildNodes()->Item(0)->GetParentNode(), imported);
    EXPECT_NE(CatchXml([&] { target.ImportNode(nullptr); }), nullptr);

    IQDXmlNode* docCopy = target.ImportNode(&src);
    EXPECT_TRUE(docCopy->IsEqualNode(&src));
    // A whole document can be imported too, but it is not attached to the target, so the caller
    // has to release it.
    docCopy->Release();

    src.Clear();
    EXPECT_EQ(src.GetDocumentElement(), nullptr);
    // Clear puts the encoding back to the default "utf-8", not just the tree to empty; src was
    // read with "UTF-8".
    EXPECT_EQ(src.GetEncoding(), "utf-8");
}

// The root counts as a match, and so do matches inside other matches. The numbers follow document
// order: 2 lies inside 1, and 3 comes later, below an x.
TEST(XmlDocumentTest, ElementsByTagNameUnderTheLock)
{
    CQDXmlDocument doc;
    ParseText(doc, "<i n=\"0\"><i n=\"1\"><i n=\"2\"/></i><x><i n=\"3\"/></x></i>");
    CQDXmlNodeList found(false);
    doc.GetElementsByTagName("i", &found);
    // ASSERT, so that the loop does not ask for items the list does not have.
    ASSERT_EQ(found.GetLength(), 4);
    // The attribute n equals the position expected in the list. A missing attribute reads as -1,
    // which is equal to no index.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<CQDXmlElement*>(found.Item(i))->GetAttributeInt("n", -1), i);
}
}  // namespace
