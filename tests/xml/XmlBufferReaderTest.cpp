// xml tests
// XmlBufferReaderTest: the loader reads a whole plain UTF-8 document in place and leaves everything
// else to the PXP parser; either way the same bytes give the same tree or the same error, and a
// stream's error or exception keeps its place among the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "PXP_InputStream.h"
#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDXmlBufferedInput.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlNamedNodeMap.h"
#include "support/XmlTestSupport.h"
#include "support/XmlTreeDump.h"

namespace
{
// One row of the comparison suite. The name becomes the suffix of the generated test's name, so
// each row needs its own, made of letters and digits. The row carries no expected result, since
// the outcome of one way of loading is the expectation for the other.
struct SameCase
{
    const char* name;
    // The raw bytes of the document, not necessarily text. Zero bytes may occur, so a row holding
    // them gives its length: "<e/>" and three zeros are 7 bytes, "Cue " makes 11, a zero and "p"
    // make 13. Without the 13 the literal would end at its first zero.
    std::string input;
};

// Prints the name alone, so that a failing row is reported by it and not by a dump of the struct
// or of its 40000 bytes of input.
std::ostream& operator<<(std::ostream& os, const SameCase& c) { return os << c.name; }

// The units as UTF-16 bytes, big- or little-endian, after a byte-order mark or not.
std::string Utf16Bytes(const std::u16string& units, bool bigEndian, bool byteOrderMark)
{
    std::string bytes;
    // The mark goes in front as an ordinary unit and takes the same split as the others: U+FEFF
    // comes out as FE FF in big-endian order and as FF FE in little-endian order.
    for (char16_t unit : byteOrderMark ? u"\uFEFF" + units : units)
    {
        // Splits one unit into two bytes: 0x3042 gives a high byte of 0x30 and a low byte of 0x42.
        // Surrogates pass through one by one, so a lone half can be written as well as a pair.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// count copies of text.
template <class TText>
TText Repeated(const TText& text, int count)
{
    // Starts empty, so a count of 0 gives an empty text. It works for narrow and for UTF-16
    // strings, as both have += and a default constructor.
    TText all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// count start tags of "e", each with the attributes attributes(i), then inner, then their end tags.
template <class TAttributes>
std::string NestedElements(int count, TAttributes attributes, const std::string& inner)
{
    // attributes(i) goes straight after "<e", so its text must begin with a space: for i = 0, "
    // xmlns:p0=\"u\"" gives <e xmlns:p0="u">. As no end tag comes before inner, what all count
    // levels declare is in scope there.
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "<e" + attributes(i) + ">";
    s += inner;
    for (int i = 0; i < count; ++i)
        s += "</e>";
    return s;
}

// A std::string and not a literal, so that rows can join it to literals with +.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Carries nothing but the parameter type. Each test makes its own streams, so no state passes from
// row to row.
class XmlBufferReaderSameTreeTest : public ::testing::TestWithParam<SameCase>
{
};

// Loads the same bytes from two kinds of stream and compares the two outcomes with each other. A
// row therefore pins agreement, for errors as much as for trees, and not what the tree or the
// error is. A change that alters both outcomes alike passes here and has to be caught by tests
// with written expectations.
TEST_P(XmlBufferReaderSameTreeTest, AsThePXPParserAlone)
{
    CQDMemoryStream plain;
    CXmlErrorEndStream errorEnd;
    const std::string& bytes = GetParam().input;
    // The size is passed along with the pointer, so that bytes after a zero byte still belong to
    // the input.
    EXPECT_EQ(XmlLoadOutcome(plain, bytes.data(), bytes.size()), XmlLoadOutcome(errorEnd, bytes.data(), bytes.size()));
}

// Many rows sit on both sides of a limit, so a changed limit needs its rows moved.
// DeclarationsInScopeAtTheLimit nests 32 elements with one declaration each, 32 in scope.
// DeclarationsInScopeBeyondTheLimit nests 16 with two each, and the innermost xmlns:q makes 33. In
// Utf16PairAcrossSixtyFourKilobytes, "<r>" and 8191 times "<e/>" are 3 + 32764 = 32767 units after
// the mark, so the first half of the pair ends at byte 65536 and the second half begins there.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlBufferReaderSameTreeTest,
    ::testing::Values(
        // Read in place.
        SameCase{"Layout", kDecl + "\n<r a=\"1\" b='x\"y'>\n\t<c/>\n\t<d e=\"\"> t </d>\n</r>\n"},
        SameCase{"NoDeclaration", "<r><c>x</c></r>"},
        SameCase{"DeclarationForms", "<?xml version='1.0'encoding='utf-8' standalone=\"yes\" ?><r/>"},
        SameCase{"DeclarationWithoutEncoding", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r/>"},
        SameCase{"References", "<r v=\"&lt;&amp;&#x41;&#66;&quot;&apos;&gt;&unknown;\">&lt;&#x3042;&#32;&amp;&nbsp;</r>"},
        SameCase{"ReferenceOfSpace", "<r>&#32;&#x9;</r>"},
        SameCase{"ReferenceNamesWithMarkup", "<r v=\"&x<y;&a'b;\" w='&q\"t;'>&a>b;&c\"d;</r>"},
        SameCase{"TabsAndLineFeedsInValues", "<r v=\"a\tb\nc\" w='\t'/>"},
        SameCase{"CarriageReturnsInText", "<r>a\r\nb\rc\r\n</r>"},
        // Attributes and children like those of an element before.
        SameCase{"AttributesLikeTheElementsBefore",
                 "<r><e ab=\"1\" c=\"x\"/><e abc=\"1\" c=\"x\"/><e a=\"2\" c=\"y\"/><e ab =\"2\" c='x'/>"
                 "<e c=\"x\" ab=\"1\"/><e ab=\"&lt;\" c=\"x\t\"/><e ab=\"\" c=\"x\"/></r>"},
        SameCase{"AttributeLikeTheOneBeforeWithAPrefix", "<r><e ab=\"1\"/><e ab:c=\"1\"/></r>"},
        SameCase{"ChildrenLikeTheElementsBefore",
                 "<r><e><a/><ab>t</ab><b x=\"1\"/></e><e><ab/><a>u</a><abc/><b/></e><e><a\t/><a/></e><e/>"
                 "<e><ab\n></ab><b></b ></e></r>"},
        SameCase{"LongNamesBeforeShortOnes",
                 "<r><e aaaaaaaaaaaaaaaaaaaa=\"1\" b=\"2\"><aaaaaaaaaaaaaaaaaaaa/><b/></e><e c=\"3\" b=\"2\"><c/><b/></e></r>"},
        SameCase{"ChildLikeTheOneBeforeWithAPrefix", "<r><e><ab/></e><e><ab:c/></e></r>"},
        SameCase{"ChildLikeTheOneBeforeUnclosed", "<r><e><ab/></e><e><ab></e></r>"},
        SameCase{"AttributeLikeTheOneBeforeTwice", "<r><e ab=\"1\"/><e ab=\"1\" ab=\"1\"/></r>"},
        SameCase{"AttributeLikeTheFirstOneBeforeInTheSecondPlace", "<r><e a=\"1\" b=\"2\"/><e a=\"1\" a=\"2\"/></r>"},
        SameCase{"AttributesLikeTheOnesBeforeThenTheFirstAgain",
                 "<r><e a=\"1\" b=\"2\"/><e a=\"1\" b=\"2\" c=\"3\" a=\"4\"/></r>"},
        SameCase{"CommentsPIsAndCData",
                 "<!--a--><?pi x?><r><!-- b --- c --><![CDATA[<x>]]>t<?p?>u<!---->v</r><!--z--><?q?>\n"},
        SameCase{"ManyAndLongNames",
                 "<r " + std::string(30, 'a') + "=\"1\" " + std::string(31, 'b') + "='" + std::string(40, 'v') +
                     "'><" + std::string(32, 'n') + "/></r>"},
        SameCase{"SharedShortTexts", "<r><a>same</a><a>same</a><a>sam</a><a>same text of more than sixteen</a></r>"},
        SameCase{"Utf8", "<r n=\"\xE3\x81\x82\">\xE3\x81\x82\xC3\xA9</r>"},
        SameCase{"NameBytesTheParserTakes", "<r a>=\"1\" b\"='2'></r>"},
        SameCase{"EndTagWithSpace", "<r><c></c  ></r \n>"},
        SameCase{"EndTagNamesAroundSixteenBytes",
                 "<abcdefghijklmnop><abcdefghijklmnopq><abcdefghijklmno/></abcdefghijklmnopq></abcdefghijklmnop>"},
        SameCase{"RepeatedAndUniqueShortValues",
                 "<r><a v=\"same\" w=\"u1\">same</a><a v=\"same\" w=\"u2\">same</a><a v=\"seventeen bytes..\" "
                 "w=\"seventeen bytes..\">u1</a><a v=\"&amp;1\" w=\"&amp;1\"/></r>"},
        // Namespaces: declarations first among a start tag's attributes, prefixes looked up in scope.
        SameCase{"Namespaces", "<p:r xmlns:p=\"u\" xmlns=\"d\" p:a=\"1\" xml:lang=\"en\"><c/></p:r>"},
        SameCase{"DeclarationsAfterOtherAttributes",
                 "<r a=\"1\" xmlns:q=\"u\" b=\"2\" xmlns=\"d&amp;\" q:c=\"3\"><e a=\"1\" xmlns:q=\"v\" b=\"2\" "
                 "xmlns=\"d&amp;\" q:c=\"3\"/></r>"},
        SameCase{"PrefixDeclaredLaterInTheTag", "<q:r q:a=\"1\" xmlns:q=\"u\"><q:e/></q:r>"},
        SameCase{"PrefixedNamesLikeTheOnesBefore",
                 "<r xmlns:p=\"u\" xmlns:pq=\"v\"><p:e p:x=\"1\" xml:lang=\"a\"/><p:e p:x=\"2\" xml:lang=\"a\"/>"
                 "<pq:e pq:x=\"1\"/><e p:x=\"1\"><p:c/></e><e p:x=\"1\"><pq:c/><p:c/></e></r>"},
        SameCase{"EmptyDefaultNamespace", "<r xmlns=\"\"><c xmlns=\"u\" xmlns:p=\"\"/></r>"},
        SameCase{"PrefixOutOfScope", "<r><a xmlns:p=\"u\"><p:b/></a><p:c/></r>"},
        SameCase{"PrefixOutOfScopeAfterEmptyElement", "<r><a xmlns:p=\"u\"/><b p:c=\"1\"/></r>"},
        SameCase{"UndeclaredAttributePrefixLikeANameBefore", "<r><e ab=\"1\"/><e ab:c=\"1\"/></r>"},
        SameCase{"DuplicateDeclaration", "<r xmlns:p=\"u\" xmlns:p=\"v\"/>"},
        SameCase{"DuplicateDefaultDeclaration", "<r xmlns=\"u\" a=\"1\" xmlns=\"v\"/>"},
        SameCase{"EmptyDeclaredPrefix", "<r xmlns:=\"u\"/>"},
        SameCase{"DeclaredPrefixBeginningXml", "<r xmlns:xmlp=\"u\"/>"},
        SameCase{"DeclaredPrefixWithAColon", "<r xmlns:p:q=\"u\"/>"},
        SameCase{"DeclaredPrefixOfSeventeenBytes", "<r xmlns:" + std::string(17, 'p') + "=\"u\"/>"},
        SameCase{"DeclaredPrefixOfSixteenBytes",
                 "<" + std::string(16, 'p') + ":r xmlns:" + std::string(16, 'p') + "=\"u\"/>"},
        SameCase{"ElementPrefixOfSeventeenBytes", "<" + std::string(17, 'p') + ":r/>"},
        SameCase{"ElementLocalNameOfThirtyThreeBytes", "<r xmlns:p=\"u\"><p:" + std::string(33, 'n') + "/></r>"},
        SameCase{"UriOfHundredTwentyNineBytes", "<r xmlns:p=\"" + std::string(129, 'u') + "\"/>"},
        SameCase{"UriOfHundredTwentyEightBytes", "<r xmlns=\"" + std::string(128, 'u') + "\"/>"},
        SameCase{"ElementNamesWithTwoColons", "<r xmlns:p=\"u\"><p:a:b/></r>"},
        SameCase{"ElementNameWithEmptyLocalPart", "<r xmlns:p=\"u\"><p:></p:></r>"},
        SameCase{"AttributeNamesWithTwoColons", "<r xmlns:p=\"u\" p:a:b=\"1\" xml:a:b=\"2\"/>"},
        SameCase{"AttributeNameStartingWithAColon", "<r xmlns:p=\"u\" :a=\"1\"/>"},
        SameCase{"ElementPrefixXml", "<xml:r/>"},
        SameCase{"EndTagWithoutThePrefix", "<r xmlns:p=\"u\"><p:a></a></r>"},
        SameCase{"EndTagWithAnotherPrefix", "<r xmlns:p=\"u\" xmlns:q=\"u\"><p:a></q:a></r>"},
        SameCase{"DeclarationsInScopeAtTheLimit",
                 NestedElements(32, [](int i) { return " xmlns:p" + std::to_string(i) + "=\"u\""; }, "<p0:x/>")},
        SameCase{"DeclarationsInScopeBeyondTheLimit",
                 "<r>" +
                     NestedElements(16, [](int i) { return " xmlns=\"d\" xmlns:p" + std::to_string(i) + "=\"u\""; },
                                    "<e xmlns:q=\"u\"/>") +
                     "</r>"},
        // Document types: skipped, an internal subset up to its first "]".
        SameCase{"DocumentType", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"},
        SameCase{"DocumentTypeWithoutSubset", "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<!--c--><r/>"},
        SameCase{"DocumentTypeSubsetThenSpaces", "<!DOCTYPE r [\n<!ATTLIST r a CDATA #IMPLIED>\n] \n\t><r a=\"1\"/>"},
        SameCase{"DocumentTypeSubsetWithABracket", "<!DOCTYPE r [<!ENTITY e \"]\">]><r/>"},
        SameCase{"DocumentTypeTwice", "<!DOCTYPE r><!DOCTYPE r><r/>"},
        SameCase{"DocumentTypeAfterTheRoot", "<r/><!DOCTYPE r>"},
        SameCase{"DocumentTypeInsideTheRoot", "<r><!DOCTYPE r></r>"},
        SameCase{"DocumentTypeWithoutSpace", "<!DOCTYPEr><r/>"},
        SameCase{"DocumentTypeUnclosed", "<!DOCTYPE r"},
        SameCase{"DocumentTypeSubsetUnclosed", "<!DOCTYPE r [<!ELEMENT r ANY>"},
        SameCase{"DocumentTypeMisspelt", "<!DOCTYPO r><r/>"},
        // Other encodings: converted to UTF-8 first, as the PXP parser converts them.
        SameCase{"Utf16", std::string("\xFF\xFE<\0r\0/\0>\0", 10)},
        SameCase{"Utf16LittleEndianDeclared",
                 Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<r a=\"&#x41;\u00E9\">\u3042\U0001D11E<c/></r>\n",
                            false, true)},
        SameCase{"Utf16BigEndianWithoutMark",
                 Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><r>\u3042</r>", true, false)},
        SameCase{"Utf16LittleEndianDeclaredBigEndian",
                 Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><r/>", false, true)},
        SameCase{"Utf16DeclaredUtf8", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true, true)},
        SameCase{"Utf16OddLength", Utf16Bytes(u"<r>t</r>", false, true) + "x"},
        SameCase{"Utf16ZeroUnitAfterRoot", Utf16Bytes(std::u16string(u"<r/>\0<junk", 10), false, true)},
        SameCase{"Utf16ZeroUnitInside", Utf16Bytes(std::u16string(u"<r>a\0b</r>", 10), true, true)},
        SameCase{"Utf16LoneSurrogates", Utf16Bytes(u"<r v=\"\xD800x\">\xDC00\xDBFF</r>", false, true)},
        SameCase{"Utf16SecondMark", Utf16Bytes(u"\uFEFF<r/>", false, true)},
        SameCase{"Utf16EndMarkInside", Utf16Bytes(u"<r/>\x1A<junk", false, true)},
        SameCase{"Utf16LargerThanABlock",
                 Utf16Bytes(u"<r>" + std::u16string(4097, u'a') + u"\U0001D11E" + std::u16string(5000, u'\u3042') +
                                u"</r>",
                            false, true)},
        SameCase{"Utf16PairAcrossSixtyFourKilobytes",
                 Utf16Bytes(u"<r>" + Repeated(std::u16string(u"<e/>"), 8191) + u"\U0001D11E</r>", false, true)},
        SameCase{"ShiftJis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a n=\"\x82\xA0\">\x82\xA0\xB1</a>"},
        SameCase{"ShiftJisInLowerCaseAndStandalone",
                 "<?xml version='1.0' encoding='shift_jis' standalone='no'?>\n<a>\x87\x40\xFA\x40\xEA\xA5\x80</a>"},
        SameCase{"ShiftJisAfterByteOrderMark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>"},
        SameCase{"ShiftJisEndsWithALeadByte", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>\x82"},
        SameCase{"ShiftJisLeadByteBeforeMarkup", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82</a><!--\x82-->"},
        SameCase{"ShiftJisLargerThanABlock",
                 "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + std::string(8188, 'a') + "\x82\xA0\x82\xA2</a>"},
        SameCase{"ShiftJisCharacterAcrossSixtyFourKilobytes",
                 "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + Repeated(std::string("<e/>"), 16382) +
                     "aa\x82\xA0</a>"},
        SameCase{"EucJp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a n=\"\xA4\xA2\">\xA4\xA2\x8E\xB1\x8F\xB0\xA1x\xAD\xA1</a>"},
        SameCase{"EucJpEndsWithALeadByte", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>\xA4"},
        SameCase{"Utf16DeclaredInEightBits", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
        // Left to the PXP parser.
        SameCase{"CarriageReturnInValue", "<r v=\"a\r\nb\rc\"/>"},
        SameCase{"UnterminatedReference", "<r>&abcdefghijklmnopq</r>"},
        SameCase{"LongText", "<r>" + std::string(40000, 'x') + "&amp;</r>"},
        SameCase{"LongComment", "<r><!--" + std::string(40000, '-') + "--></r>"},
        SameCase{"EndMarkInside", std::string("<r/>\x1A<junk")},
        SameCase{"BrokenUtf8AfterRoot", "<r/>\xFF<junk"},
        SameCase{"ZeroByteAfterRoot", std::string("<e/>\0\0\0Cue \0p", 13)},
        SameCase{"EndMarkAfterRootInALargeDocument", "<r/>\x1A" + std::string(20000, 'x')},
        SameCase{"DeepNesting",
                 [] {
                     // Built by a lambda called on the spot, since a loop cannot stand inside an
                     // initializer list. The 120 start tags get no end tags, so the document is
                     // unfinished as well as deep.
                     std::string s;
                     for (int i = 0; i < 120; ++i)
                         s += "<a>";
                     return s;
                 }()},
        SameCase{"TooManyAttributes",
                 [] {
                     // The 33 names a0 to a32 all differ, so that the number of attributes is what
                     // is tried here and not the rule against duplicates.
                     std::string s = "<r";
                     for (int i = 0; i < 33; ++i)
                         s += " a" + std::to_string(i) + "=\"1\"";
                     return s + "/>";
                 }()},
        SameCase{"LongValues", "<r a=\"" + std::string(3000, 'v') + "\" b=\"" + std::string(1100, 'w') + "\"/>"},
        SameCase{"LongAttributeNames", "<r " + std::string(300, 'a') + "=\"1\" " + std::string(300, 'b') + "=\"2\"/>"},
        // Errors: the same code, the same last element, the same tree kept.
        SameCase{"Version11", "<?xml version=\"1.1\"?><a/>"},
        SameCase{"Mismatch", "<a><b x=\"1\">t</b><c>&#0;</c></a>"},
        SameCase{"DuplicateAttribute", "<a><b x=\"1\" x=\"2\"/></a>"},
        SameCase{"ColonInOrAfterAttributeName", "<a><b x:=\"1\"/><c y :z=\"2\"/></a>"},
        SameCase{"EndTagDiffersInItsSixteenthByte", "<a><abcdefghijklmnop></abcdefghijklmnoq></a>"},
        SameCase{"EndTagDiffersInItsSeventeenthByte", "<a><abcdefghijklmnopq></abcdefghijklmnopr></a>"},
        SameCase{"EndTagLonger", "<a><bc></bcd></a>"},
        SameCase{"EndTagShorter", "<a><bcd></bc></a>"},
        SameCase{"EndTagCutAtTheEnd", "<abcdefgh></abcdefgh"},
        SameCase{"LessThanInValue", "<a><b x=\"<\"/></a>"},
        SameCase{"TextAfterRoot", "<a/>x"},
        SameCase{"SecondRoot", "<a/><b/>"},
        SameCase{"Unclosed", "<a><b>"},
        SameCase{"UnclosedComment", "<a><!-- x"},
        SameCase{"NoSpaceAfterDeclaration", "<?xml?><a/>"},
        SameCase{"EncodingLatin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"},
        SameCase{"EmptyName", "<a>< b/></a>"},
        SameCase{"SlashWithoutGreater", "<a/ >"},
        SameCase{"OnlySpaces", "  \n"},
        SameCase{"ErrorEarlyInALargeDocument", "<a><b></c>" + std::string(20000, ' ') + "<d/></a>"},
        SameCase{"VersionErrorBeforeMore", "<?xml version=\"2.0\"?>" + std::string(9000, '\n') + "<a/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries 16 kinds of first byte, 16 of second byte, 18 places and 2 forms, 9216 documents in all.
// Most are malformed, which is fine, as the error has to agree just as the tree does.
TEST(XmlBufferReaderTest, EveryPairOfByteKindsAtEveryPlaceOfABlockAsThePXPParserAlone)
{
    // The in-place check of the bytes goes sixteen at a time: each kind of byte (zero, the end
    // mark, ASCII, continuation, lead bytes of each length, bytes no UTF-8 has) after each kind, at
    // each place within and across such a step, in text and in a value.
    const unsigned char kinds[] = {0x00, 0x01, 0x1A, 0x41, 0x7F, 0x80, 0xBF, 0xC0,
                                   0xC3, 0xDF, 0xE0, 0xEF, 0xF0, 0xF7, 0xF8, 0xFF};
    // The bytes are unsigned so that values from 0x80 up keep their value when they are printed as
    // int; a signed char would come out negative.
    for (unsigned char first : kinds)
    {
        for (unsigned char second : kinds)
        {
            // Runs past 16 so that each offset within a sixteen-byte step occurs, whatever stands
            // before the pair. In text, three bytes of markup precede the pad, so at = 12 puts the
            // first byte at offset 15 and the second at 16. In a value six bytes precede it, and
            // at = 9 does the same.
            for (int at = 0; at <= 17; ++at)
            {
                // Built from single characters, not from a C string, so that a pair with 0x00 in
                // it still has two bytes.
                const std::string pair = std::string(1, static_cast<char>(first)) + static_cast<char>(second);
                const std::string pad(static_cast<size_t>(at), 'p');
                // The same pair is tried as element text and as an attribute value, since the two
                // have different rules for some bytes.
                for (const std::string& bytes : {"<r>" + pad + pair + "</r>", "<r v=\"" + pad + pair + "\"/>"})
                {
                    // int{...} prints the byte as a number and not as a character. std::hex stays
                    // in force for the rest of the message, so the place is hexadecimal too: 16 is
                    // shown as 10.
                    SCOPED_TRACE(::testing::Message() << std::hex << int{first} << " " << int{second} << " at " << at);
                    CQDMemoryStream plain;
                    CXmlErrorEndStream errorEnd;
                    // ASSERT and not EXPECT, so that one broken rule stops the test at its first
                    // pair instead of reporting thousands.
                    ASSERT_EQ(XmlLoadOutcome(plain, bytes.data(), bytes.size()),
                              XmlLoadOutcome(errorEnd, bytes.data(), bytes.size()));
                }
            }
        }
    }
}

// A stream that hands out its bytes and then raises an exception instead of reporting the end.
class CFailingStream : public CQDMemoryStream
{
public:
    // Turns the base class's 0 at the end into an exception. It is thrown as a pointer made with
    // new, so whoever catches it must catch the pointer and Delete() it.
    int Read(void* buffer, int length) override
    {
        // The base reads first. A last, short read is thus handed over as usual, and the exception
        // comes with the next call, which finds nothing.
        const int n = CQDMemoryStream::Read(buffer, length);
        if (n == 0)
            throw new EQDUnexpectedException("QDTest", "XmlBufferReaderTest", __LINE__);
        return n;
    }
};

// The document stops with a and c still open, so an ordinary end at this place would be a syntax
// error. Parse has to let the stream's own exception out instead and keep the nodes made from the
// bytes before it.
TEST(XmlBufferReaderTest, StreamExceptionComesAfterTheBytesReadBeforeIt)
{
    CFailingStream stream;
    stream.Open(QD_STREAM_MODE_CREATERW);
    const std::string bytes = "<a><b>t</b><c x=\"1\">";
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position behind the last byte. Without going back to 0 the first read
    // would find nothing and raise at once, with no bytes before the exception.
    stream.Seek(0);
    CQDXmlDocument doc;
    // Records that the handler ran. If Parse returned normally the handler would be skipped, and
    // without the flag the test could not tell.
    bool raised = false;
    try
    {
        doc.Parse(&stream);
    }
    catch (EQDUnexpectedException* pEx)
    {
        raised = true;
        // Frees the exception, which was made with new; catching the pointer alone would leave it
        // allocated.
        pEx->Delete();
    }
    EXPECT_TRUE(raised);
    // What was read before the exception is kept, as a streamed reading keeps it.
    ASSERT_NE(doc.GetElementByPath("a/b", false), nullptr);
    EXPECT_EQ(doc.GetElementByPath("a/b", false)->GetText(), "t");
    // c is in the tree although its end tag never came: its start tag was complete, so the element
    // and its attribute already existed when the exception arrived.
    ASSERT_NE(doc.GetElementByPath("a/c", false), nullptr);
    EXPECT_EQ(doc.GetElementByPath("a/c", false)->GetAttribute("x"), "1");
}

// The counterpart of the test before: here the bytes themselves hold an error ahead of the place
// where the stream raises, and the earlier of the two decides what Parse reports.
TEST(XmlBufferReaderTest, StreamExceptionAfterAnErrorIsDropped)
{
    // The syntax error comes before the parser asks for more bytes; the exception further on is
    // never raised (nor leaked).
    CFailingStream stream;
    stream.Open(QD_STREAM_MODE_CREATERW);
    // The wrong end tag ends at byte 7, and 40 spaces follow it, so the syntax error and the
    // stream's end lie clearly apart.
    const std::string bytes = "<a></b>" + std::string(40, ' ');
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0);
    CQDXmlDocument doc;
    // Stays 0 if no EQDXmlException is caught, so the comparison at the end also fails when Parse
    // returns normally.
    int code = 0;
    try
    {
        doc.Parse(&stream);
    }
    catch (EQDXmlException* pEx)
    {
        code = pEx->GetXmlErrorCode();
        pEx->Delete();
    }
    EXPECT_EQ(code, QD_XML_ERROR_PARSER);
}
// A source that gives its bytes in small reads, then raises an exception.
class CThrowingSource : public PXP_InputStream
{
public:
    explicit CThrowingSource(std::string data) : m_Data(std::move(data)) {}
    // Hands out at most three bytes a call and moves on by as many. The 11 bytes of "<a>text</a>"
    // come as 3, 3, 3 and 2, and the fifth call raises. The reader must therefore go on after
    // short reads and not take one for the end.
    int Read(void* buffer, int size) override
    {
        // Checked before anything is copied, so the bytes already given out are not lost with the
        // exception. Empty data raises on the first call.
        if (m_nPos == m_Data.size())
            throw new EQDUnexpectedException("QDTest", "XmlBufferReaderTest", __LINE__);
        // The smallest of what is left, what the caller's buffer holds and three, so neither the
        // data nor the buffer is overrun.
        const size_t n = std::min(m_Data.size() - m_nPos, std::min(static_cast<size_t>(size), size_t{3}));
        std::memcpy(buffer, m_Data.data() + m_nPos, n);
        m_nPos += n;
        return static_cast<int>(n);
    }

private:
    std::string m_Data;
    // The number of bytes given out so far. It grows by no more than what is left, so it stays at
    // or below the size of the data and the unsigned subtraction in Read cannot wrap.
    size_t m_nPos = 0;
};

// Drives the buffer directly, without a parser: it is filled from the source, gives the same bytes
// again through Read, and then repeats the way the source ended.
TEST(XmlBufferReaderTest, BufferedInputGivesTheBytesAgainThenTheSourcesEnd)
{
    CThrowingSource source("<a>text</a>");
    CQDXmlBufferedInput input(&source);
    // The source raises during this call, after its 11 bytes. The exception does not come out
    // here, or the test would end; it is held back until Read has given those bytes.
    input.Fill();
    // Not complete, because the source ended with an exception and not with a plain end.
    EXPECT_FALSE(input.IsComplete());
    ASSERT_EQ(input.GetLength(), 11u);
    // Builds the string without a length, so it also checks that a zero byte follows the 11 bytes
    // of data. GetLength does not count that zero.
    EXPECT_EQ(std::string(input.GetData()), "<a>text</a>");
    char buffer[8];
    EXPECT_EQ(input.Read(buffer, 8), 8);
    // The second read gets the remaining 11 - 8 = 3 bytes. It is short but does not raise yet, as
    // it still has bytes to give.
    EXPECT_EQ(input.Read(buffer, 8), 3);
    EXPECT_EQ(input.GetReplayed(), 11u);
    bool raised = false;
    try
    {
        // With all 11 bytes given again there is nothing left, so this is the read that raises
        // what the source raised.
        input.Read(buffer, 8);
    }
    catch (EQDUnexpectedException* pEx)
    {
        raised = true;
        pEx->Delete();
    }
    EXPECT_TRUE(raised);
    // The exception is handed over once. After that the input behaves as one that has simply ended
    // and returns 0.
    EXPECT_EQ(input.Read(buffer, 8), 0);

    // Never read that far: the exception goes with the input (the leak check would see it).
    CThrowingSource other("<b/>");
    CQDXmlBufferedInput unread(&other);
    unread.Fill();
    // Takes 2 of the 4 bytes and stops, so the held exception is still inside the input when both
    // go out of scope.
    EXPECT_EQ(unread.Read(buffer, 2), 2);
}
}  // namespace
