// The SLP module driver: loading the "SLP" document through the engine's look-up (packet size,
// packet lists, attribute requests, reply attributes and their refusals), the shared XID counter,
// and the conversion of reply texts by value type.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QDMDSLP.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDSLPAttr.h"
#include "QDSLPAttrRqst.h"
#include "QDSLPPacketList.h"
#include "QDSLPRplyData.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "../QDStdShare/support/CharsetTestSupport.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/Packet.h"
#include "support/ModuleTestSupport.h"

namespace
{

// A driver initialised as the controller initialises it, from the controller's "SLP" document
// (none when the text is empty).
struct SDriver
{
    CQDModuleController controller;
    CQDMDSLP driver;

    explicit SDriver(const std::string& document)
    {
        // An empty text leaves the controller without a document, which is a different case from
        // Wrap("") with its empty root element: the packet size is 0 in the first and 1400 in the
        // second.
        if (document.empty())
            return;
        CQDStringStream stream;
        stream.SetString(document.c_str());
        controller.GetDefineLoader()->GetDocument("SLP", true)->Parse(&stream);
    }
    // This also runs for a driver that was not initialised, as in the XID wrap test, and once more
    // after a test's own Terminate. The parameters carry no controller here, so Terminate has to
    // manage without one.
    ~SDriver()
    {
        CQDModuleParamCollection params;
        driver.Terminate(&params);
    }
    // The attribute of the definition error that the initialisation raised, "" for none.
    std::string Initialize()
    {
        CQDModuleParamCollection params;
        params.SetController(&controller);
        return ModuleDefineErrorAttribute([&] { driver.Initialize(&params); });
    }
};

// The attributes are joined straight to the element name, so their text has to begin with a space.
// Without it, PacketSize="512" would turn the root element's name into SLPPacketSize.
std::string Wrap(const std::string& body, const std::string& rootAttributes = "")
{
    return "<SLP" + rootAttributes + ">" + body + "</SLP>";
}

} // namespace

TEST(SLPDriverTest, NoDocumentGivesNoDefinitions)
{
    SDriver d("");
    EXPECT_EQ("", d.Initialize());
    EXPECT_TRUE(d.driver.IsInitialized());
    EXPECT_EQ(0, d.driver.GetPacketSize());
    EXPECT_EQ(0, d.driver.GetXID());
    EXPECT_EQ(0, d.driver.GetPacketCount("Probe"));
}

TEST(SLPDriverTest, PacketSizeFromTheDocumentElement)
{
    const struct
    {
        const char* name;
        const char* attributes;
        int expected;
    } rows[] = {
        {"absent", "", 1400},
        {"letters", " PacketSize=\"big\"", 1400},
        {"empty", " PacketSize=\"\"", 1400},
        {"digits", " PacketSize=\"512\"", 512},
    };
    // A text that holds no number falls back to the same 1400 as a missing attribute, without
    // raising a definition error.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDriver d(Wrap("", row.attributes));
        EXPECT_EQ("", d.Initialize());
        EXPECT_EQ(row.expected, d.driver.GetPacketSize());
    }
}

TEST(SLPDriverTest, LoadsListsRequestsAndReplyAttributes)
{
    SDriver d(Wrap(R"(
      <PacketList name="Probe"><AttrRqst name="Ask"/><AttrRqst name="Later"/><AttrRqst name="Nowhere"/></PacketList>
      <PacketList name="Empty"/>
      <Comment/>
      <AttrRqst name="Ask" serviceURL="service:p-nd.7319" macPath="MACAddress">
        <Tag name="x-7319-p-ver"/><Other name="x-7319-p-nd:ip"/><Tag/>
      </AttrRqst>
      <AttrRqst name="Later" serviceURL="service:x" language="de"/>
      <AttrRply>
        <Attr name="x-7319-p-nd:hn" propertyPath="SLP.HostName" type="String"/>
        <Attr name="x-7319-p-dev:no" propertyPath="SLP.Count" type="Integer"/>
        <Skipped name="x"/>
      </AttrRply>
      <AttrRply>
        <Attr name="x-7319-p-nd:hn" propertyPath="SLP.Name" type="boolean"/>
        <Attr name="x-7319-p-nd:mac" propertyPath="SLP.MAC" type="Float"/>
      </AttrRply>)"));
    ASSERT_EQ("", d.Initialize());
    // The three entries all count, although "Nowhere" is not defined and the other two are defined
    // further down: an entry is a name that loading does not look up.
    EXPECT_EQ(3, d.driver.GetPacketCount("Probe"));
    EXPECT_EQ(0, d.driver.GetPacketCount("Empty"));
    EXPECT_EQ(0, d.driver.GetPacketCount("probe")) << "names are case-sensitive";

    const CQDSLPAttrRqst* ask = d.driver.FindAttrRqst(CQDString("Ask"));
    ASSERT_NE(nullptr, ask);
    EXPECT_STREQ("en", ask->GetLanguage().GetBuffer());
    EXPECT_STREQ("service:p-nd.7319", ask->GetServiceURL().GetBuffer());
    EXPECT_STREQ("MACAddress", ask->GetMacPath().GetBuffer());
    EXPECT_FALSE(ask->IsTagListEmpty());
    const CQDSLPAttrRqst* later = d.driver.FindAttrRqst(CQDString("Later"));
    ASSERT_NE(nullptr, later);
    EXPECT_STREQ("de", later->GetLanguage().GetBuffer());
    EXPECT_TRUE(later->IsTagListEmpty());

    // A later definition of a tag replaces the earlier; a type of another case is none of the six.
    const CQDSLPAttr* name = d.driver.FindAttr(CQDString("x-7319-p-nd:hn"));
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("SLP.Name", name->GetPropertyPath().GetBuffer());
    // Boolean is what an unrecognised type becomes, in place of a refusal: "boolean" in lower case
    // and "Float" both end there. The String type of the earlier definition is gone along with its
    // path.
    EXPECT_EQ(QDSLP_TYPE_BOOLEAN, name->GetType());
    // This tag comes from the first reply block, so the second block adds to the definitions and
    // replaces just the tags that it names again.
    EXPECT_EQ(QDSLP_TYPE_INTEGER, d.driver.FindAttr(CQDString("x-7319-p-dev:no"))->GetType());
    EXPECT_EQ(QDSLP_TYPE_BOOLEAN, d.driver.FindAttr(CQDString("x-7319-p-nd:mac"))->GetType());
    EXPECT_EQ(nullptr, d.driver.FindAttr(CQDString("x")));
}

TEST(SLPDriverTest, RefusedElementsNameTheirAttribute)
{
    const struct
    {
        const char* name;
        const char* body;
        const char* attribute;
        // Request A stands first in each row's document, so it is loaded before the element that
        // is refused. Finding it afterwards shows that a refusal does not undo what was already
        // read.
        const char* keptRequest;
    } rows[] = {
        {"request named twice", R"(<AttrRqst name="A" serviceURL="u"/><AttrRqst name="A" serviceURL="v"/>)", "name", "A"},
        {"request without name", R"(<AttrRqst name="A" serviceURL="u"/><AttrRqst serviceURL="u"/>)", "name", "A"},
        {"request without serviceURL", R"(<AttrRqst name="A" serviceURL="u"/><AttrRqst name="B"/>)", "serviceURL", "A"},
        {"list named twice", R"(<AttrRqst name="A" serviceURL="u"/><PacketList name="L"/><PacketList name="L"/>)", "name", "A"},
        {"list without name", R"(<AttrRqst name="A" serviceURL="u"/><PacketList/>)", "name", "A"},
        {"list entry without name", R"(<AttrRqst name="A" serviceURL="u"/><PacketList name="L"><AttrRqst/></PacketList>)", "name", "A"},
        {"attribute without name", R"(<AttrRqst name="A" serviceURL="u"/><AttrRply><Attr propertyPath="p" type="String"/></AttrRply>)", "name", "A"},
        {"attribute without path", R"(<AttrRqst name="A" serviceURL="u"/><AttrRply><Attr name="t" type="String"/></AttrRply>)", "propertyPath", "A"},
        {"attribute without type", R"(<AttrRqst name="A" serviceURL="u"/><AttrRply><Attr name="t" propertyPath="p"/></AttrRply>)", "type", "A"},
        {"entry without serviceURL loads", R"(<AttrRqst name="A" serviceURL="u"/><PacketList name="L"><AttrRqst name="A"/></PacketList>)", "", "A"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDriver d(Wrap(row.body));
        EXPECT_EQ(row.attribute, d.Initialize());
        // One expected text drives both checks: an empty attribute means that the load succeeded
        // and the driver counts as initialised, a filled one that it was refused and the driver
        // does not. A repeated name and a missing one both report "name".
        EXPECT_EQ(std::string(row.attribute).empty(), d.driver.IsInitialized());
        EXPECT_NE(nullptr, d.driver.FindAttrRqst(CQDString(row.keptRequest)));
    }

    // A list whose entry was refused stays; a request whose own load failed is not entered.
    SDriver list(Wrap(R"(<PacketList name="L"><AttrRqst name="A"/><AttrRqst/></PacketList><AttrRqst name="B"/>)"));
    // The refusal comes from the nameless list entry, although B further on lacks its serviceURL.
    // The count of 2 below includes that nameless entry.
    EXPECT_EQ("name", list.Initialize());
    EXPECT_EQ(2, list.driver.GetPacketCount("L"));
    EXPECT_EQ(nullptr, list.driver.FindAttrRqst(CQDString("B")));
}

TEST(SLPDriverTest, InitialisingAgainStartsAfresh)
{
    SDriver d(Wrap(R"(<AttrRqst name="A" serviceURL="u"/><AttrRply><Attr name="t" propertyPath="p" type="String"/></AttrRply>)"));
    ASSERT_EQ("", d.Initialize());
    CQDModuleParamCollection params;
    params.SetController(&d.controller);
    // Terminate has to empty the definitions. If request A were still there, reading the same
    // document again would meet a request named twice and be refused with "name". The controller
    // keeps the document for the second load.
    d.driver.Terminate(&params);
    EXPECT_EQ(nullptr, d.driver.FindAttrRqst(CQDString("A")));
    EXPECT_EQ(nullptr, d.driver.FindAttr(CQDString("t"))) << "the reply definition goes with the rest";
    EXPECT_EQ("", d.Initialize());
    EXPECT_NE(nullptr, d.driver.FindAttrRqst(CQDString("A")));
    EXPECT_NE(nullptr, d.driver.FindAttr(CQDString("t")));
}

TEST(SLPDriverTest, XIDSeededBelow65535AndStepsWithWrap)
{
    // One draw would say little about the range of the seed, so twenty drivers are tried. As the
    // seed stays below 65535, the first step is seed + 1 without a wrap; the cast brings the int
    // sum back to 16 bits for the comparison.
    for (int i = 0; i < 20; ++i)
    {
        SDriver d(Wrap(""));
        ASSERT_EQ("", d.Initialize());
        EXPECT_LT(d.driver.GetXID(), 65535);
        const uint16_t seed = d.driver.GetXID();
        EXPECT_EQ(static_cast<uint16_t>(seed + 1), d.driver.NextXID());
    }
    // Without initialisation the driver counts from 0, so 65535 steps land exactly on 65535, and
    // the next two show the wrap to 0 and then 1.
    SDriver d("");
    for (int i = 0; i < 65535; ++i)
        d.driver.NextXID();
    EXPECT_EQ(65535, d.driver.GetXID());
    EXPECT_EQ(0, d.driver.NextXID()) << "65535 is followed by 0";
    EXPECT_EQ(1, d.driver.NextXID());
}

TEST(SLPDriverTest, EightThreadsNeverShareAnXID)
{
    SDriver d(Wrap(""));
    ASSERT_EQ("", d.Initialize());
    constexpr int kThreads = 8;
    constexpr int kEach = 1000;
    // The outer vector has its full size before the threads start, so each thread appends to a
    // vector of its own and needs no lock. The thread number is captured by value because the loop
    // goes on changing it.
    std::vector<std::vector<uint16_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                taken[t].push_back(d.driver.NextXID());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint16_t> all;
    for (const auto& list : taken)
        all.insert(list.begin(), list.end());
    // The 8 x 1000 = 8000 numbers are fewer than the 65536 that 16 bits can hold, so a wrap cannot
    // explain a repeat; a smaller set means that two calls got the same XID.
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), all.size());
}

TEST(SLPValueTest, TextsConvertByType)
{
    // A hex value is read as bytes and padded to four with zeros at the end. "1234" is 12 34 00
    // 00, which gives 305397760 with the high byte first and 13330 with the low byte first. An odd
    // count gets a leading zero digit: "123" becomes 01 23 00 00, or 19070976. An Opaque text must
    // open with \FF and go on in whole escapes; the \FF itself is not part of the value.
    const struct
    {
        const char* name;
        int type;
        const char* text;
        bool converted;
        const char* expected;  // the value's text, or the bytes in hexadecimal for Opaque
    } rows[] = {
        {"Boolean true", QDSLP_TYPE_BOOLEAN, "true", true, "true"},
        {"Boolean mixed case", QDSLP_TYPE_BOOLEAN, "TrUe", true, "true"},
        {"Boolean 1", QDSLP_TYPE_BOOLEAN, "1", true, "false"},
        {"Boolean yes", QDSLP_TYPE_BOOLEAN, "yes", true, "false"},
        {"Integer", QDSLP_TYPE_INTEGER, "3", true, "3"},
        {"Integer not numeric", QDSLP_TYPE_INTEGER, "three", true, "0"},
        {"String escape", QDSLP_TYPE_STRING, "a\\2Cb", true, "a,b"},
        {"String lower-case escape", QDSLP_TYPE_STRING, "\\2c\\5c", true, ",\\"},
        {"String keeps char after escape", QDSLP_TYPE_STRING, "\\41BC", true, "ABC"},
        {"String zero escape adds nothing", QDSLP_TYPE_STRING, "a\\00b", true, "ab"},
        {"String one digit at end", QDSLP_TYPE_STRING, "abc\\2", false, "old"},
        {"String bare backslash", QDSLP_TYPE_STRING, "abc\\", false, "old"},
        {"String bad digit", QDSLP_TYPE_STRING, "\\G1", false, "old"},
        {"Opaque", QDSLP_TYPE_OPAQUE, "\\FF\\01\\02", true, "0102"},
        {"Opaque lower case", QDSLP_TYPE_OPAQUE, "\\ff\\ab", true, "AB"},
        {"Opaque marker alone", QDSLP_TYPE_OPAQUE, "\\FF", true, ""},
        {"Opaque other marker", QDSLP_TYPE_OPAQUE, "\\FE\\01", false, "old"},
        {"Opaque text between", QDSLP_TYPE_OPAQUE, "\\FF\\01x", false, "old"},
        {"Opaque cut escape", QDSLP_TYPE_OPAQUE, "\\FF\\0", false, "old"},
        {"Opaque too short", QDSLP_TYPE_OPAQUE, "\\F", false, "old"},
        {"HexUInt32BE", QDSLP_TYPE_HEXUINT32BE, "0x12345678", true, "305419896"},
        {"HexUInt32LE", QDSLP_TYPE_HEXUINT32LE, "0x12345678", true, "2018915346"},
        {"HexUInt32BE four digits", QDSLP_TYPE_HEXUINT32BE, "1234", true, "305397760"},
        {"HexUInt32LE four digits", QDSLP_TYPE_HEXUINT32LE, "1234", true, "13330"},
        {"HexUInt32BE odd digits", QDSLP_TYPE_HEXUINT32BE, "123", true, "19070976"},
        {"HexUInt32BE bad digit", QDSLP_TYPE_HEXUINT32BE, "12zz", false, "old"},
        {"HexUInt32LE empty", QDSLP_TYPE_HEXUINT32LE, "", false, "old"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDVariant value;
        // A known old value tells a refusal from a conversion: when Convert returns false, the
        // variant must still hold "old".
        value.SetString(CQDString("old"));
        EXPECT_EQ(row.converted, CQDSLPAttr::Convert(row.type, CQDString(row.text), value));
        // Converted bytes need not be printable, so they are compared in hexadecimal. A refused
        // Opaque row still holds the text "old" and takes the other branch.
        if (row.type == QDSLP_TYPE_OPAQUE && row.converted)
        {
            CQDString hex;
            hex.BinaryToHexString(value.GetBinary(), value.GetSize());
            EXPECT_STREQ(row.expected, hex.GetBuffer());
        }
        else
            EXPECT_STREQ(row.expected, value.ToString("").GetBuffer());
    }
}

// A reply's texts are UTF-8 whatever their length (a length never picks the charset), and a hex
// value is read from the text's bytes. The fuzz input that once reached the C library's
// ISO-2022-CN-EXT decoder through a hex value is one of the texts.
TEST(SLPValueTest, TextsOfEveryLengthStayUtf8)
{
    const std::string crash = SlpValuesCrashInput();
    std::vector<std::string> texts = {crash, crash.substr(0, crash.find('\0'))};
    for (int n = 1; n <= 130; ++n)
        texts.push_back(std::string(static_cast<size_t>(n), 'a'));
    for (const std::string& text : texts)
    {
        SCOPED_TRACE("length " + std::to_string(text.size()));
        const CQDString attribute(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8);
        CQDVariant value;
        // The return value is ignored: a type may convert the text or refuse it, as long as the
        // call comes back. The loop relies on the type constants being consecutive numbers.
        for (int type = QDSLP_TYPE_BOOLEAN; type <= QDSLP_TYPE_HEXUINT32BE; ++type)
            CQDSLPAttr::Convert(type, attribute, value);
        // A text with a broken escape is refused and leaves nothing to compare. The runs of "a"
        // hold no escape and must come back unchanged.
        if (!CQDSLPAttr::Convert(QDSLP_TYPE_STRING, attribute, value))
            continue;
        EXPECT_EQ(value.GetString().GetCharset(), QD_CHARSET_UTF8);
        EXPECT_EQ(value.GetString(), attribute);
    }

    // The same for the values a reply's attribute list carries.
    Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior(new vlq::CKavroSLPBehavior());
    ASSERT_EQ(0u, vlq::ReadProtocolDefinitions(*spBehavior, R"(<KavroSLP><AttrRply>
        <Attribute name="x-s" type="String"/></AttrRply></KavroSLP>)"));
    for (size_t n : {1u, 44u, 59u, 77u, 84u, 200u})
    {
        SCOPED_TRACE("reply value of " + std::to_string(n) + " bytes");
        const std::string list = "(x-s=" + std::string(n, 'v') + ")";
        // Version 2, function 7, length, flags, next extension offset, XID 5, language "en",
        // error code 0, the attribute list and no authentication block.
        std::string reply = {2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 2, 'e', 'n', 0, 0};
        // The list is preceded by its length in two bytes, high byte first. For n = 200 it has 5 +
        // 200 + 1 = 206 bytes, stored as 0 and 206.
        reply.push_back(static_cast<char>(list.size() >> 8));
        reply.push_back(static_cast<char>(list.size() & 0xFF));
        reply += list;
        reply.push_back(0);
        // The total is known only now, so the length field is filled in last. It takes bytes 2 to
        // 4, high byte first. For n = 200 the reply has 18 + 2 + 206 + 1 = 227 bytes, which fits
        // in byte 4, and byte 2 can stay 0.
        reply[4] = static_cast<char>(reply.size());
        reply[3] = static_cast<char>(reply.size() >> 8);
        vlq::CPacket packet(spBehavior);
        ASSERT_EQ(0u, spBehavior->DecodePacket(reply, packet, 0, nullptr));
        CQDSLPRplyData data;
        ASSERT_TRUE(data.Collect(&packet));
        // This has to stop the test on failure, since the next line takes the first entry without
        // a check. The text is a reference into data, which must stay alive while it is used.
        ASSERT_EQ(data.GetValues().size(), 1u);
        const CQDString& text = data.GetValues().begin()->second.front();
        EXPECT_EQ(text.GetCharset(), QD_CHARSET_UTF8);
        EXPECT_EQ(static_cast<size_t>(text.GetLength()), n);
    }
}

TEST(SLPValueTest, ReservedCharactersOfAttributeLists)
{
    CQDSLPRplyData data;
    // In these rows a text refused as a value is refused as a tag too, and a tag also refuses the
    // star and the underscore. The two bytes of a UTF-8 letter pass in both.
    const struct
    {
        const char* name;
        std::string text;
        bool value;
        bool tag;
    } rows[] = {
        {"plain", "x-7319-p-ver", true, true},
        {"comma", "a,b", false, false},
        {"backslash", "a\\b", false, false},
        {"tilde", "a~", false, false},
        {"control byte", "a\x01", false, false},
        {"delete", "a\x7F", false, false},
        {"high byte", "\xC3\xA9", true, true},
        {"star in a tag", "x-*", true, false},
        {"underscore in a tag", "a_b", true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, data.IsValidValue(CQDString(row.text.c_str())));
        EXPECT_EQ(row.tag, data.IsValidTag(CQDString(row.text.c_str())));
    }
}
