// xml tests
// PXPParserTest: event sequences, error codes, limits, namespaces and chunking of the PXP parser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PXPTestSupport.h"

namespace
{
using Events = std::vector<std::string>;

// Feeds small XML documents to a pull parser and checks the event list or the error code each one
// gives. Two tables drive the parameterized suites: event cases go through RecordEvents and error
// cases through ParseErrorCode, each repeated with different read sizes, so a result must not
// depend on where the input is cut. The later tests tighten the limits or drive a PXP_Parser by
// hand, which takes a fixed order: Initialize with the limits, then SetInputStream, then Next for
// each event.
struct EventCase
{
    // Becomes part of the gtest test name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string xml;
    // Expected record, one string per event: a letter for the kind, then a colon and the content
    // where the record has any. It ends in END, or in ERR with the code when the parse fails.
    Events events;
};

// Lets gtest print a failing parameter by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const EventCase& c) { return os << c.name; }

// An empty-element tag gives a start and an end event, just like a separate pair of tags. In text,
// CR LF and a lone CR each become one LF, while a comment keeps its CR. Numeric references are
// decoded, so U+1F600 arrives as the bytes F0 9F 98 80, but an unknown entity stays in the text as
// written. The backslash in the last processing instruction keeps its question marks from forming
// a trigraph.
const std::vector<EventCase> kEventCases = {
    {"RootOnly", "<a></a>", {"S:a", "E:a", "END"}},
    {"EmptyElement", "<a/>", {"S:a", "E:a", "END"}},
    {"EmptyElementWithSpace", "<a  />", {"S:a", "E:a", "END"}},
    {"Declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", {"X:1.0,UTF-8", "S:a", "E:a", "END"}},
    {"DeclarationLowerCaseEncoding", "<?xml version='1.0' encoding='utf-8'?><a/>", {"X:1.0,utf-8", "S:a", "E:a", "END"}},
    {"DeclarationNoEncoding", "<?xml version=\"1.0\"?><a/>", {"X:1.0,(null)", "S:a", "E:a", "END"}},
    {"DeclarationStandalone", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>", {"X:1.0,(null)", "S:a", "E:a", "END"}},
    {"BomAndDeclaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", {"X:1.0,(null)", "S:a", "E:a", "END"}},
    {"BomWithoutDeclaration", "\xEF\xBB\xBF<a/>", {"S:a", "E:a", "END"}},
    {"Nested", "<a><b><c/></b></a>", {"S:a", "S:b", "S:c", "E:c", "E:b", "E:a", "END"}},
    {"TextAndWhitespace", "<a>\n\t<b>x y</b>\n</a>", {"S:a", "T:\n\t", "S:b", "T:x y", "E:b", "T:\n", "E:a", "END"}},
    {"LineEnds", "<a>1\r\n2\r3\n4</a>", {"S:a", "T:1\n2\n3\n4", "E:a", "END"}},
    {"CharacterReferences", "<a>&#65;&#x41;&#x00042;&#0067;</a>", {"S:a", "T:AABC", "E:a", "END"}},
    {"PredefinedEntities", "<a>&lt;&gt;&amp;&apos;&quot;</a>", {"S:a", "T:<>&'\"", "E:a", "END"}},
    {"UnknownEntityLiteral", "<a>&unknown;x</a>", {"S:a", "T:&unknown;x", "E:a", "END"}},
    {"AmpersandWithoutSemicolon", "<a>&abcdefghijklmnopq</a>", {"S:a", "T:&abcdefghijklmnopq", "E:a", "END"}},
    {"FourByteReference", "<a>&#x1F600;</a>", {"S:a", "T:\xF0\x9F\x98\x80", "E:a", "END"}},
    {"Comment", "<a><!-- hi -- there --></a>", {"S:a", "C: hi -- there ", "E:a", "END"}},
    {"CommentDashesBeforeEnd", "<a><!--x--->", {"S:a", "C:x-", "ERR:1"}},
    {"CommentsOutsideRoot", "<!--1--><a/><!--2-->", {"C:1", "S:a", "E:a", "C:2", "END"}},
    {"CommentKeepsCr", "<a><!--1\r\n2--></a>", {"S:a", "C:1\r\n2", "E:a", "END"}},
    {"Cdata", "<a><![CDATA[<x>&amp;]]]></a>", {"S:a", "D:<x>&amp;]", "E:a", "END"}},
    {"CdataWithBrackets", "<a><![CDATA[]]]]]></a>", {"S:a", "D:]]]", "E:a", "END"}},
    {"ProcessingInstructions", "<?pi x?><a><?pi y ? ?></a><?pi z?\?>", {"P", "S:a", "P", "E:a", "P", "END"}},
    {"Doctype", "<!DOCTYPE a><a/>", {"Y", "S:a", "E:a", "END"}},
    {"DoctypeInternalSubset", "<!DOCTYPE a [ <!ENTITY e 'x'> ] ><a>&e;</a>", {"Y", "S:a", "T:&e;", "E:a", "END"}},
    {"TrailingWhitespace", "<a/>  \r\n\t", {"S:a", "E:a", "END"}},
    {"EndTagWithSpace", "<a></a  >", {"S:a", "E:a", "END"}},
    {"Namespaced", "<p:a xmlns:p=\"u\"><p:b/></p:a>", {"S:a", "S:b", "E:b", "E:a", "END"}},
    {"XmlLangNeedsNoDeclaration", "<a xml:lang=\"en\"/>", {"S:a", "E:a", "END"}},
    {"TextEndsAtEndMarkAfterRoot", "<a/>\x1A<b/>", {"S:a", "E:a", "END"}},
    {"Utf8Text", "<a>\xE3\x81\x82\xC3\xA9</a>", {"S:a", "T:\xE3\x81\x82\xC3\xA9", "E:a", "END"}},
};

// The parameter pairs a document with a chunk size for the byte source, where 0 delivers the
// document whole.
class PXPEventTest : public ::testing::TestWithParam<std::tuple<EventCase, int>>
{
};

TEST_P(PXPEventTest, Sequence)
{
    const EventCase& c = std::get<0>(GetParam());
    // Compares the whole list at once, so an extra, missing or reordered event fails just as a
    // wrong text does.
    EXPECT_EQ(RecordEvents(c.xml, std::get<1>(GetParam())), c.events);
}

// Each document whole, one byte per read, and in blocks that cut every construct somewhere.
INSTANTIATE_TEST_SUITE_P(Documents, PXPEventTest,
                         ::testing::Combine(::testing::ValuesIn(kEventCases), ::testing::Values(0, 1, 3)),
                         [](const auto& info) {
                             // The name is wrapped in std::string because two C strings cannot be
                             // joined with a plus. The chunk size has to be in the name, since
                             // each document runs three times and gtest needs distinct names:
                             // Nested gives Nested_chunk0, Nested_chunk1 and Nested_chunk3.
                             return std::string(std::get<0>(info.param).name) + "_chunk" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A document that must fail, with the one code it must fail with. Events delivered before the
// failure are not looked at here.
struct ErrorCase
{
    const char* name;
    // Must be a std::string, since ZeroByteInText holds a zero byte that would end a C string. Its
    // explicit length of 10 is 3 for the start tag, 3 for x, zero and y, and 4 for the end tag.
    std::string xml;
    int error;
};

// Joins n copies of s, which builds nested documents: 101 start tags followed by 101 end tags are
// 101 levels deep. With n of 0 the result is empty.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Builds one empty element with n attributes named a0, a1 and so on, all with empty values. The
// names must differ, or the parser would report a duplicate attribute as a syntax error before the
// attribute limit is reached.
std::string ManyAttributes(int n)
{
    std::string xml = "<a";
    for (int i = 0; i < n; ++i)
        xml += " a" + std::to_string(i) + "=\"\"";
    return xml + "/>";
}

// Malformed input gives a syntax error, input that is too big for a buffer or table gives an
// overflow, and an unusable encoding gives a disagreement. The overflow cases that end in a number
// lie one past a default limit: 33 characters where 32 fit in a local name, 17 where 16 fit in a
// prefix, 101 levels where 100 are allowed. ReferenceTooLarge uses 110000 hex, one above the last
// Unicode code point.
const std::vector<ErrorCase> kErrorCases = {
    {"Empty", "", PXP_SYNTAX_ERROR},
    {"OnlyWhitespace", "  \n", PXP_SYNTAX_ERROR},
    {"TextBeforeRoot", "x<a/>", PXP_SYNTAX_ERROR},
    {"SecondRoot", "<a/><b/>", PXP_SYNTAX_ERROR},
    {"TextAfterRoot", "<a/>x", PXP_SYNTAX_ERROR},
    {"UnclosedRoot", "<a><b></b>", PXP_SYNTAX_ERROR},
    {"MismatchedEndTag", "<a></b>", PXP_SYNTAX_ERROR},
    {"EndTagLonger", "<a></ab>", PXP_SYNTAX_ERROR},
    {"EndTagBeforeRoot", "</a>", PXP_SYNTAX_ERROR},
    {"NameStartsWithColon", "<:a/>", PXP_SYNTAX_ERROR},
    {"SlashNotClosing", "<a / >", PXP_SYNTAX_ERROR},
    {"LtInTag", "<a <b/>", PXP_SYNTAX_ERROR},
    {"AttributeWithoutValue", "<a b />", PXP_SYNTAX_ERROR},
    {"AttributeUnquoted", "<a b=c/>", PXP_SYNTAX_ERROR},
    {"AttributeLt", "<a b=\"<\"/>", PXP_SYNTAX_ERROR},
    {"AttributeDuplicate", "<a b=\"1\" b=\"2\"/>", PXP_SYNTAX_ERROR},
    {"AttributeUnterminated", "<a b=\"1/>", PXP_SYNTAX_ERROR},
    {"ReferenceZero", "<a>&#0;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceTooLarge", "<a>&#x110000;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceNotAChar", "<a>&#xFFFF;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceSurrogate", "<a>&#xD800;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceBadDigit", "<a>&#12a;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceNoDigits", "<a>&#;</a>", PXP_SYNTAX_ERROR},
    {"ReferenceLtBeforeSemicolon", "<a>Tom & Jerry</a>", PXP_SYNTAX_ERROR},
    {"ReferenceInAttributeHitsQuote", "<a b=\"x&y\"/>", PXP_SYNTAX_ERROR},
    {"UndeclaredElementPrefix", "<p:a/>", PXP_SYNTAX_ERROR},
    {"UndeclaredAttributePrefix", "<a p:b=\"1\"/>", PXP_SYNTAX_ERROR},
    {"XmlReservedPrefixDeclaration", "<a xmlns:xmlx=\"u\"/>", PXP_SYNTAX_ERROR},
    {"PrefixedEndTagWithoutPrefix", "<p:a xmlns:p=\"u\"></a>", PXP_SYNTAX_ERROR},
    {"BadCommentStart", "<a><!-x--></a>", PXP_SYNTAX_ERROR},
    {"UnterminatedComment", "<a><!-- x", PXP_SYNTAX_ERROR},
    {"CdataOutsideRoot", "<![CDATA[x]]><a/>", PXP_SYNTAX_ERROR},
    {"CdataBadKeyword", "<a><![CDAT[x]]></a>", PXP_SYNTAX_ERROR},
    {"UnterminatedCdata", "<a><![CDATA[x]]", PXP_SYNTAX_ERROR},
    {"DoctypeInsideRoot", "<a><!DOCTYPE a></a>", PXP_SYNTAX_ERROR},
    {"SecondDoctype", "<!DOCTYPE a><!DOCTYPE a><a/>", PXP_SYNTAX_ERROR},
    {"DoctypeMisspelt", "<!DOCTYP a><a/>", PXP_SYNTAX_ERROR},
    {"UnterminatedPi", "<a><?pi </a>", PXP_SYNTAX_ERROR},
    {"BangOther", "<a><!x></a>", PXP_SYNTAX_ERROR},
    {"DeclarationWithoutVersion", "<?xml encoding=\"UTF-8\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationEncodingFirst", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationVersionTwice", "<?xml version=\"1.0\" version=\"1.0\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationUnknownName", "<?xml version=\"1.0\" x=\"1\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationEmptyVersion", "<?xml version=\"\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationSpaceInValue", "<?xml version=\"1 0\"?><a/>", PXP_SYNTAX_ERROR},
    {"DeclarationVersionTooLong", "<?xml version=\"1234567890\"?><a/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"DeclarationEncodingTooLong", "<?xml version=\"1.0\" encoding=\"ABCDEFGHIJKLMN\"?><a/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"EncodingUnknown", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", PXP_ENCODING_DISAGREEMENT_ERROR},
    {"EncodingUtf16Without16BitInput", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", PXP_ENCODING_DISAGREEMENT_ERROR},
    {"BomThenShiftJis", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", PXP_ENCODING_DISAGREEMENT_ERROR},
    {"InvalidUtf8LoneContinuation", "<a>\x80</a>", PXP_SYNTAX_ERROR},
    {"InvalidUtf8LeadThenAscii", "<a>\xC3x</a>", PXP_SYNTAX_ERROR},
    {"InvalidUtf8F8", "<a>\xF8\x80</a>", PXP_SYNTAX_ERROR},
    {"ZeroByteInText", std::string("<a>x\0y</a>", 10), PXP_SYNTAX_ERROR},
    {"LocalName33", "<" + std::string(33, 'n') + "/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"Prefix17", "<" + std::string(17, 'p') + ":a/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"Attributes33", ManyAttributes(33), PXP_BUFFER_OVERFLOW_ERROR},
    {"Depth101", Repeat("<a>", 101) + Repeat("</a>", 101), PXP_BUFFER_OVERFLOW_ERROR},
    {"NamespaceDeclPrefix17", "<a xmlns:" + std::string(17, 'p') + "=\"u\"/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"NamespaceUri129", "<a xmlns=\"" + std::string(129, 'u') + "\"/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"NamespacesInScope33", Repeat("<a xmlns=\"u\">", 33) + Repeat("</a>", 33), PXP_BUFFER_OVERFLOW_ERROR},
    {"AttributeNamesOverflow", "<a " + std::string(600, 'n') + "=\"1\"/>", PXP_BUFFER_OVERFLOW_ERROR},
    {"AttributeValuesOverflow", "<a b=\"" + std::string(5000, 'v') + "\"/>", PXP_BUFFER_OVERFLOW_ERROR},
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.name; }

// Kept apart from PXPEventTest because the parameter type differs; the int is again the chunk
// size.
class PXPErrorTest : public ::testing::TestWithParam<std::tuple<ErrorCase, int>>
{
};

TEST_P(PXPErrorTest, Code)
{
    const ErrorCase& c = std::get<0>(GetParam());
    // The parse has to run past the root for some cases: TextAfterRoot and SecondRoot fail only
    // once a complete root element has been read.
    EXPECT_EQ(ParseErrorCode(c.xml, std::get<1>(GetParam())), c.error);
}

// Errors must come out the same when every read returns a single byte, where a keyword or a
// multi-byte character is split between reads.
INSTANTIATE_TEST_SUITE_P(Documents, PXPErrorTest,
                         ::testing::Combine(::testing::ValuesIn(kErrorCases), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_chunk" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The counterpart of the overflow cases above: the largest value that still fits must parse. If a
// default limit changes, both sides have to move together.
TEST(PXPLimitsTest, AtTheLimitsParses)
{
    const std::string names32 = ManyAttributes(32);
    EXPECT_EQ(ParseErrorCode(names32), PXP_NO_ERROR);
    EXPECT_EQ(ParseErrorCode("<" + std::string(32, 'n') + "/>"), PXP_NO_ERROR);
    // A name and the declaration of its prefix are tested together, since a prefix of 16
    // characters without a declaration would fail as undeclared.
    EXPECT_EQ(ParseErrorCode("<" + std::string(16, 'p') + ":a xmlns:" + std::string(16, 'p') + "=\"u\"/>"),
              PXP_NO_ERROR);
    EXPECT_EQ(ParseErrorCode(Repeat("<a>", 100) + Repeat("</a>", 100)), PXP_NO_ERROR);
    // Each nested element adds one declaration and none has left scope at the innermost level, so
    // 32 are held at once.
    EXPECT_EQ(ParseErrorCode(Repeat("<a xmlns=\"u\">", 32) + Repeat("</a>", 32)), PXP_NO_ERROR);
    // Declarations leave scope with their element, so siblings never exhaust the table.
    EXPECT_EQ(ParseErrorCode("<r>" + Repeat("<a xmlns:p=\"u\" xmlns:q=\"v\"/>", 50) + "</r>"), PXP_NO_ERROR);
}

// An attribute with an empty value still takes one byte of the value buffer, which is why a count
// of characters alone is not enough to size it.
TEST(PXPLimitsTest, EmptyValuesStillNeedRoomForTheirTerminators)
{
    PXP_Limits limits = PXP_DEFAULT_LIMITS;
    // Three empty values take 3 terminators and fit exactly; the fourth would need a fourth byte.
    limits.nValueSize = 3;
    EXPECT_EQ(ParseErrorCode("<a b=\"\" c=\"\" d=\"\"/>", 0, limits), PXP_NO_ERROR);
    EXPECT_EQ(ParseErrorCode("<a b=\"\" c=\"\" d=\"\" e=\"\"/>", 0, limits), PXP_BUFFER_OVERFLOW_ERROR);
    // Now the names are the tight part: b and c with their terminators take 2 + 2 = 4 bytes, and a
    // third name would need 6. The value size is still 3, which three empty values fit, so the
    // overflow below can come only from the names.
    limits.nNameSize = 4;
    EXPECT_EQ(ParseErrorCode("<a b=\"\" c=\"\"/>", 0, limits), PXP_NO_ERROR);
    EXPECT_EQ(ParseErrorCode("<a b=\"\" c=\"\" d=\"\"/>", 0, limits), PXP_BUFFER_OVERFLOW_ERROR);
}

TEST(PXPParserTest, LongTextArrivesInChunks)
{
    // Longer than one default text chunk, so the parser has to deliver it as two text events.
    std::string body(40000, 'x');
    body[32703] = '\xE3';  // a three-byte character straddling the limit
    body[32704] = '\x81';
    body[32705] = '\x82';
    auto parser = std::make_unique<PXP_Parser>();
    CTestByteSource source("<a>" + body + "</a>");
    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    ASSERT_TRUE(parser->SetInputStream(&source));
    EXPECT_EQ(parser->Next(), PXP_EVENT_START_TAG);
    ASSERT_EQ(parser->Next(), PXP_EVENT_TEXT);
    // Copied into a string before the next call to Next, so the comparison below does not rely on
    // the old pointer still being valid.
    std::string first = parser->GetText();
    // True means that more of the same text follows in the next event; the last piece reports
    // false.
    EXPECT_TRUE(parser->IsContinued());
    // The character occupies offsets 32703 to 32705, so the chunk ends right after it with 32706
    // bytes, and the remaining 7294 come in the second event. Cutting inside the character would
    // hand the caller invalid UTF-8.
    EXPECT_EQ(first.size(), 32706u);  // the limit plus the rest of the character
    ASSERT_EQ(parser->Next(), PXP_EVENT_TEXT);
    EXPECT_FALSE(parser->IsContinued());
    EXPECT_EQ(first + parser->GetText(), body);
    EXPECT_EQ(parser->Next(), PXP_EVENT_END_TAG);
    EXPECT_EQ(parser->Next(), PXP_EVENT_END_DOCUMENT);
}

// RecordEvents shows continued pieces as one entry, so these checks prove that no byte is lost or
// doubled at a chunk border, not where the borders lie.
TEST(PXPParserTest, SmallLimitsChunkTextCommentsAndReferences)
{
    PXP_Limits limits = PXP_DEFAULT_LIMITS;
    limits.nTextSize = 4;
    // Reads of 5 against a text size of 4 keep the two kinds of border from falling in the same
    // places.
    limits.nReadSize = 5;
    // A reference that would not fit opens the next chunk; the joined text is unchanged.
    EXPECT_EQ(RecordEvents("<a>abc&#x3042;defghij<!--0123456789--><![CDATA[ab]]]cdefgh]]></a>", 0, limits),
              (Events{"S:a", "T:abc\xE3\x81\x82" "defghij", "C:0123456789", "D:ab]]]cdefgh", "E:a", "END"}));
    // Exactly 4 bytes of text, read one byte at a time: the limit is reached before the parser has
    // seen that an end tag follows.
    EXPECT_EQ(RecordEvents("<a>abcd</a>", 1, limits), (Events{"S:a", "T:abcd", "E:a", "END"}));
    // One-byte chunks: a long literal reference opens the next chunk whole.
    limits.nTextSize = 1;
    // Both references are unknown and so remain literal text; their names have 17 and 15 letters,
    // far more than the one-byte text size.
    EXPECT_EQ(RecordEvents("<a>x&abcdefghijklmnopq;&fifteenletterss;</a>", 0, limits),
              (Events{"S:a", "T:x&abcdefghijklmnopq;&fifteenletterss;", "E:a", "END"}));
}

// Content that just fills the buffer must not be followed by an empty continuation, so the parser
// may not call a chunk continued merely because it is full.
TEST(PXPParserTest, ContentOfExactlyTheLimitIsOneChunk)
{
    PXP_Limits limits = PXP_DEFAULT_LIMITS;
    limits.nTextSize = 4;
    for (int chunk : {0, 1})
    {
        // The last comment has 5 characters of content, because its first trailing dash belongs to
        // the text and only the final two dashes and the bracket close it.
        EXPECT_EQ(RecordEvents("<a>abcd<!--efgh--><![CDATA[ijkl]]><!--mnop---></a>", chunk, limits),
                  (Events{"S:a", "T:abcd", "C:efgh", "D:ijkl", "C:mnop-", "E:a", "END"}));
        // Counted as events: none of them is continued into an empty chunk.
        auto parser = std::make_unique<PXP_Parser>();
        CTestByteSource source("<a><!--efgh--></a>", chunk);
        ASSERT_TRUE(parser->Initialize(&limits));
        ASSERT_TRUE(parser->SetInputStream(&source));
        EXPECT_EQ(parser->Next(), PXP_EVENT_START_TAG);
        EXPECT_EQ(parser->Next(), PXP_EVENT_COMMENT);
        EXPECT_FALSE(parser->IsContinued());
        EXPECT_EQ(parser->Next(), PXP_EVENT_END_TAG);
    }
}

// The flag describes the current text event, so it must turn false again when later text holds a
// visible character.
TEST(PXPParserTest, WhitespaceFlag)
{
    auto parser = std::make_unique<PXP_Parser>();
    CTestByteSource source("<a> \t\r\n<b/>x </a>");
    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    ASSERT_TRUE(parser->SetInputStream(&source));
    parser->Next();
    ASSERT_EQ(parser->Next(), PXP_EVENT_TEXT);
    EXPECT_TRUE(parser->IsWhitespace());
    // Skips the start and end events that the empty element b gives.
    parser->Next();
    parser->Next();
    ASSERT_EQ(parser->Next(), PXP_EVENT_TEXT);
    EXPECT_FALSE(parser->IsWhitespace());
}

// Covers name, prefix, namespace and value lookups on the current tag, and then how a nested
// declaration hides an outer one and is dropped again.
TEST(PXPParserTest, AttributesAreNormalisedAndResolved)
{
    auto parser = std::make_unique<PXP_Parser>();
    CTestByteSource source(
        "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" p:x=\"a\tb\r\nc\rd\" xml:lang='en' q=\"&lt;&#65;&z;\">"
        "<p:e xmlns:p=\"urn:inner\" p:y=\"1\"/><e/></r>");
    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    ASSERT_TRUE(parser->SetInputStream(&source));
    ASSERT_EQ(parser->Next(), PXP_EVENT_START_TAG);
    EXPECT_STREQ(parser->GetNamespaceURI(), "urn:d");
    EXPECT_EQ(parser->GetPrefix(), nullptr);
    EXPECT_EQ(parser->GetNamespaceCount(), 2);
    // Counts the declarations made on this element, while the count above covers those in scope;
    // on the root the two agree.
    EXPECT_EQ(parser->GetDeclaredNamespaceCount(), 2);
    // Namespace declarations are counted as attributes too: xmlns, xmlns:p, p:x, xml:lang and q.
    ASSERT_EQ(parser->GetAttributeCount(), 5);
    EXPECT_STREQ(parser->GetAttributeName(0), "xmlns");
    EXPECT_STREQ(parser->GetAttributeName(1), "xmlns:p");
    // A declared prefix is split off the name, while xmlns:p above and xml:lang below keep their
    // full names, and xml:lang reports a null prefix.
    EXPECT_STREQ(parser->GetAttributeName(2), "x");
    EXPECT_STREQ(parser->GetAttributePrefix(2), "p");
    EXPECT_STREQ(parser->GetAttributeNamespaceURI(2), "urn:p");
    // The tab and the CR LF pair each become a single space.
    EXPECT_STREQ(parser->GetAttributeValue(2), "a b cd");
    EXPECT_STREQ(parser->GetAttributeName(3), "xml:lang");
    EXPECT_EQ(parser->GetAttributePrefix(3), nullptr);
    // The predefined entity and the numeric reference are replaced; the unknown z stays as
    // written.
    EXPECT_STREQ(parser->GetAttributeValue(4), "<A&z;");
    // Index 5 is one past the last attribute and gives null.
    EXPECT_EQ(parser->GetAttributeName(5), nullptr);
    EXPECT_EQ(parser->GetNamespacePrefix(0), nullptr);
    EXPECT_STREQ(parser->GetNamespacePrefix(1), "p");

    ASSERT_EQ(parser->Next(), PXP_EVENT_START_TAG);
    EXPECT_STREQ(parser->GetName(), "e");
    EXPECT_STREQ(parser->GetPrefix(), "p");
    EXPECT_STREQ(parser->GetNamespaceURI(), "urn:inner");
    EXPECT_STREQ(parser->FindNamespaceURI("p"), "urn:inner");
    // The two declarations of the root plus the inner p. The outer p is hidden but still counted,
    // and the lookup finds the innermost one.
    EXPECT_EQ(parser->GetNamespaceCount(), 3);
    ASSERT_EQ(parser->Next(), PXP_EVENT_END_TAG);
    EXPECT_STREQ(parser->GetName(), "e");
    // An end tag has no attribute list, which is reported as -1 and not as 0.
    EXPECT_EQ(parser->GetAttributeCount(), -1);
    ASSERT_EQ(parser->Next(), PXP_EVENT_START_TAG);
    // The inner declaration has left scope with its element.
    EXPECT_STREQ(parser->FindNamespaceURI("p"), "urn:p");
    EXPECT_STREQ(parser->GetNamespaceURI(), "urn:d");
    // Text is available only on events that carry it; a start tag gives null.
    EXPECT_EQ(parser->GetText(), nullptr);
}

// Runs one document that ends normally and one that ends in an error, because both outcomes must
// be final.
TEST(PXPParserTest, FinalEventsRepeatWithoutReading)
{
    for (const char* xml : {"<a/>", "<a>"})
    {
        auto parser = std::make_unique<PXP_Parser>();
        CTestByteSource source(xml);
        ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
        ASSERT_TRUE(parser->SetInputStream(&source));
        int last = PXP_EVENT_NONE;
        while (parser->HasNext())
            last = parser->Next();
        // Taken after the final event, so any further read by the two calls below would raise the
        // count.
        int reads = source.GetReadCount();
        EXPECT_EQ(parser->Next(), last);
        EXPECT_EQ(parser->Next(), last);
        EXPECT_EQ(source.GetReadCount(), reads);
    }
}

// Walks one parser object through misuse, failure and reuse; each call to Initialize resets what
// the previous step left behind.
TEST(PXPParserTest, StreamErrorsAndCallingOrder)
{
    auto parser = std::make_unique<PXP_Parser>();
    EXPECT_FALSE(parser->SetInputStream(nullptr));  // not initialised
    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    EXPECT_EQ(parser->GetEventType(), PXP_EVENT_NONE);
    EXPECT_EQ(parser->GetEncodingKind(), PXP_ENCODING_UNKNOWN);
    // Once initialised, a null stream is also recorded as an error, and Next then keeps to it by
    // returning the error event.
    EXPECT_FALSE(parser->SetInputStream(nullptr));
    EXPECT_EQ(parser->GetErrorCode(), PXP_INPUT_STREAM_ERROR);
    EXPECT_EQ(parser->Next(), PXP_EVENT_ERROR);

    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    // The last argument makes the source fail its reads. The failure already shows in
    // SetInputStream, not at the first call to Next.
    CTestByteSource failing("", 0, true);
    EXPECT_FALSE(parser->SetInputStream(&failing));
    EXPECT_EQ(parser->GetErrorCode(), PXP_INPUT_STREAM_ERROR);

    // Reuse after an error.
    ASSERT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
    CTestByteSource good("<a/>");
    ASSERT_TRUE(parser->SetInputStream(&good));
    EXPECT_EQ(parser->Next(), PXP_EVENT_START_TAG);

    // A text size of 0 is refused with the memory allocation code, and the same parser can be
    // initialised again with valid limits afterwards.
    PXP_Limits bad = PXP_DEFAULT_LIMITS;
    bad.nTextSize = 0;
    EXPECT_FALSE(parser->Initialize(&bad));
    EXPECT_EQ(parser->GetErrorCode(), PXP_MEMORY_ALLOCATION_ERROR);
    EXPECT_TRUE(parser->Initialize(&PXP_DEFAULT_LIMITS));
}
}  // namespace
