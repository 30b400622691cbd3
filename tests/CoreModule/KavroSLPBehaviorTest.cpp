// CoreModule tests - KavroSLP behaviour
// Attribute requests and replies: definitions, wire bytes, round trips, attribute lists, matching, the dissector.
#include <gtest/gtest.h>

#include "VLProtocol/KavroSLPBehavior.h"
#include "VLSDK/VLResultCode.h"
#include "support/BehaviorDefinitions.h"
#include "support/DefinitionCases.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

// Probe is defined twice on purpose: the request built from it carries the tags of both elements,
// but the flags, language and URL of the first. Flags are hexadecimal, so 2000 goes out as the
// bytes 20 00. Bare has neither flags nor tags. The attributes under AttrRply are the ones a
// decoded reply may yield; others in its list are skipped.
const char* const kDefinitions = R"(<KavroSLP>
  <AttrRqst name="Probe" flags="2000" language="en" url="service:p-nd.7319">
    <Tag name="x-7319-p-nd:*" />
    <Tag name="x-7319-p-ver" />
  </AttrRqst>
  <AttrRqst name="Probe" flags="0" language="de" url="service:other">
    <Tag name="x-more" />
  </AttrRqst>
  <AttrRqst name="Bare" language="en" url="service:bare" />
  <AttrRply>
    <Attribute name="x-b" type="String" />
    <Attribute name="x-n" type="Integer" />
    <Attribute name="x-key" type="String" />
  </AttrRply>
</KavroSLP>)";

class KavroSLPBehaviorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared pointer takes ownership here. SetUp runs before each test, so definitions and
        // changes made by one test do not reach the next through the behaviour object.
        m_spBehavior = new CKavroSLPBehavior();
        ASSERT_EQ(VL_OK, vlqtest::LoadDefinitions(*m_spBehavior, kDefinitions));
    }

    // Builds a request from the definition of that name. The check is an EXPECT because ASSERT
    // macros only work in functions returning void; after a failure the packet is still returned
    // and the test goes on.
    std::unique_ptr<CPacket> Request(const std::string& strName)
    {
        auto spPacket = vlqtest::NewPacket(m_spBehavior);
        EXPECT_EQ(VL_OK, m_spBehavior->InitPacket(strName, *spPacket));
        return spPacket;
    }

    // Puts a new packet into spPacket before decoding, so no field of an earlier decode can be
    // mistaken for a result. The code is returned unchecked, which lets tests expect failures.
    uint32_t Decode(const std::string& strBytes, std::unique_ptr<CPacket>& spPacket)
    {
        spPacket = vlqtest::NewPacket(m_spBehavior);
        return m_spBehavior->DecodePacket(strBytes, *spPacket, 0, nullptr);
    }

    // An Attribute Reply with XID 5, language "en", error code 0, the list and any trailing bytes.
    static std::string Reply(const std::string& strList, const std::string& strTrailer = std::string())
    {
        std::string strBody = Bytes("00 00");
        // The list length is two bytes, high byte first, and covers the list only. The trailer
        // counts in the datagram's Length but not here, which is how the decoder can tell the two
        // apart.
        strBody.push_back(static_cast<char>(strList.size() >> 8));
        strBody.push_back(static_cast<char>(strList.size() & 0xFF));
        strBody += strList + strTrailer;
        // 16 is the 14 bytes up to and including the language tag's length, plus the two of "en".
        // For "(x-b=hello)" the list has 11 bytes, the body 2 + 2 + 11 = 15, and Length is 31,
        // sent as 00 00 1F.
        const size_t nLength = 16 + strBody.size();
        std::string strOut = Bytes("02 07");
        strOut.push_back(static_cast<char>(nLength >> 16));
        strOut.push_back(static_cast<char>((nLength >> 8) & 0xFF));
        strOut.push_back(static_cast<char>(nLength & 0xFF));
        strOut += Bytes("00 00 00 00 00 00 05 00 02") + "en" + strBody;
        return strOut;
    }

    Poco::SharedPtr<IProtocolBehavior> m_spBehavior;
};

// Checks the request byte by byte, then decodes it and compares the fields with those of the
// packet sent.
TEST_F(KavroSLPBehaviorTest, RequestBytesAndRoundTrip)
{
    auto spPacket = Request("Probe");
    uint16_t nXID = 0;
    ASSERT_EQ(VL_OK, spPacket->getField("XID", nXID));
    std::string strBinary;
    ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, 0, nullptr));
    const std::string strTags = "x-7319-p-nd:*,x-7319-p-ver,x-more";
    // After the 16 header bytes come an empty string, the URL, the scope "DEFAULT", the tags and
    // another empty string, each behind a two-byte length. With 17 bytes of URL and 33 of tags the
    // sum is 83.
    const size_t nLength = 16 + 2 + 2 + 17 + 2 + 7 + 2 + strTags.size() + 2;
    ASSERT_EQ(nLength, strBinary.size());
    char szHeader[64];
    // Only the last byte of the three-byte Length is formatted, which holds while the request
    // stays below 256 bytes; 83 gives 00 00 53. The XID comes from the packet because the
    // behaviour assigns it and its value depends on earlier requests.
    std::snprintf(szHeader, sizeof(szHeader), "02 06 00 00 %02zX 20 00 00 00 00 %02X %02X 00 02", nLength, nXID >> 8,
                  nXID & 0xFF);
    EXPECT_EQ(szHeader, Hex(strBinary.substr(0, 14)));
    EXPECT_EQ("en", strBinary.substr(14, 2));
    // 11, 07 and 21 are the hexadecimal lengths 17, 7 and 33. The definitions name no scope;
    // "DEFAULT" is supplied by the behaviour.
    EXPECT_EQ(Bytes("00 00 00 11") + "service:p-nd.7319" + Bytes("00 07") + "DEFAULT" + Bytes("00 21") + strTags +
                  Bytes("00 00"),
              strBinary.substr(16));

    std::unique_ptr<CPacket> spBack;
    ASSERT_EQ(VL_OK, Decode(strBinary, spBack));
    std::vector<std::string> vecSent, vecBack;
    spPacket->EnumFields(vecSent);
    spBack->EnumFields(vecBack);
    // Compares names and order. It has to be an ASSERT: the loop below looks up the sent names in
    // the decoded packet.
    ASSERT_EQ(vecSent, vecBack);
    for (const std::string& strName : vecSent)
    {
        std::string strSent, strGot;
        spPacket->GetField(strName, strSent);
        spBack->GetField(strName, strGot);
        EXPECT_EQ(strSent, strGot) << strName;
    }
}

// Places a failed InitPacket between two good ones; the XIDs of the good ones must still be
// neighbours.
TEST_F(KavroSLPBehaviorTest, TransactionIdsAdvanceOnlyOnSuccess)
{
    uint16_t nFirst = 0, nSecond = 0;
    ASSERT_EQ(VL_OK, Request("Bare")->getField("XID", nFirst));
    auto spUnknown = vlqtest::NewPacket(m_spBehavior);
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->InitPacket("Missing", *spUnknown));
    ASSERT_EQ(VL_OK, Request("Bare")->getField("XID", nSecond));
    // The cast lets the counter wrap: after 65535 the next XID is 0, whereas the plain sum would
    // be the int 65536.
    EXPECT_EQ(static_cast<uint16_t>(nFirst + 1), nSecond) << "a failed request takes no XID";
}

// Encoding a decoded reply writes the header alone: the 31 bytes received become 16, and Length is
// recomputed to 10 hexadecimal. Flags, XID 5 and the language are kept; the error code and the
// attributes are not written.
TEST_F(KavroSLPBehaviorTest, ReplyEncodesAsHeaderOnly)
{
    std::unique_ptr<CPacket> spReply;
    ASSERT_EQ(VL_OK, Decode(Reply("(x-b=hello)"), spReply));
    std::string strBinary;
    ASSERT_EQ(VL_OK, spReply->ToBinary(strBinary, 0, nullptr));
    EXPECT_EQ("02 07 00 00 10 00 00 00 00 00 00 05 00 02 65 6E", Hex(strBinary));
}

// One attribute list with its expected outcome. The fields are compared in order, and only when
// the result is VL_OK.
struct SAttributeCase
{
    const char* m_szName;
    std::string m_strList;
    uint32_t m_nResult;
    std::vector<std::pair<std::string, std::string>> m_vecFields;  // after "Error Code"
};

// Adds the parameter to the existing fixture, so the rows use the same definitions, Reply and
// Decode as the other tests.
class KavroSLPAttributeTest : public KavroSLPBehaviorTest, public ::testing::WithParamInterface<SAttributeCase>
{
};

TEST_P(KavroSLPAttributeTest, DecodesTheAttributeList)
{
    const SAttributeCase& c = GetParam();
    std::unique_ptr<CPacket> spPacket;
    ASSERT_EQ(c.m_nResult, Decode(Reply(c.m_strList), spPacket));
    if (c.m_nResult != VL_OK)
        return;
    std::vector<std::string> vecNames;
    spPacket->EnumFields(vecNames);
    // A decoded reply has seven fixed fields, the last being "Error Code" at index 6, so attribute
    // i of the list is field 7 + i. The exact count also proves that skipped attributes leave no
    // field behind.
    ASSERT_EQ(7 + c.m_vecFields.size(), vecNames.size());
    EXPECT_EQ("Error Code", vecNames[6]);
    for (size_t i = 0; i < c.m_vecFields.size(); ++i)
    {
        EXPECT_EQ(c.m_vecFields[i].first, vecNames[7 + i]);
        std::string strValue;
        spPacket->GetField(vecNames[7 + i], strValue);
        EXPECT_EQ(c.m_vecFields[i].second, strValue);
    }
}

// A comma separates attributes only outside parentheses, so "one,two" stays one value. A bare
// keyword is valid and gives an empty value, as does "(x-b=)", but parentheses without an equals
// sign are refused. Escapes are kept as received: \2c is not turned into a comma. A value of 1401
// characters is refused by its size, hence the different result code.
INSTANTIATE_TEST_SUITE_P(
    Lists, KavroSLPAttributeTest,
    ::testing::Values(
        SAttributeCase{"Empty", "", VL_OK, {}},
        SAttributeCase{"UnknownSkipped", "(x-a=1),(x-b=hello)", VL_OK, {{"x-b", "hello"}}},
        SAttributeCase{"MultiValued", "(x-b=one,two),(x-n=42)", VL_OK, {{"x-b", "one,two"}, {"x-n", "42"}}},
        SAttributeCase{"KeywordAttribute", "x-key,(x-b=v)", VL_OK, {{"x-key", ""}, {"x-b", "v"}}},
        SAttributeCase{"TrailingComma", "(x-b=v),", VL_OK, {{"x-b", "v"}}},
        SAttributeCase{"EscapedValueKept", "(x-b=a\\2cb)", VL_OK, {{"x-b", "a\\2cb"}}},
        SAttributeCase{"EmptyValue", "(x-b=)", VL_OK, {{"x-b", ""}}},
        SAttributeCase{"NoEquals", "(x-b)", VL_E_INVALID_ARG, {}},
        SAttributeCase{"Unclosed", "(x-b=one", VL_E_INVALID_ARG, {}},
        SAttributeCase{"Nested", "(x-b=(1))", VL_E_INVALID_ARG, {}},
        SAttributeCase{"TextAfterClose", "(x-b=1)x", VL_E_INVALID_ARG, {}},
        SAttributeCase{"StrayClose", "x-b)", VL_E_INVALID_ARG, {}},
        SAttributeCase{"SameTagTwice", "(x-b=1),(x-b=2)", VL_E_INVALID_ARG, {}},
        SAttributeCase{"ValueTooLong", "(x-b=" + std::string(1401, 'v') + ")", VL_E_OUT_OF_RANGE, {}}),
    [](const auto& info) { return std::string(info.param.m_szName); });

// An Integer attribute is kept as text when decoded and converted only when read as a number, so a
// bad number does not spoil the rest of the reply.
TEST_F(KavroSLPBehaviorTest, IntegerAttributesAndAuthBlocks)
{
    const struct
    {
        const char* m_szText;
        uint32_t m_nResult;
        int64_t m_nValue;
    } aCases[] = {{" 42", VL_OK, 42}, {"4x", VL_OK, 4}, {"x4", VL_E_INVALID_ARG, 0}, {"-7", VL_OK, -7},
                  {"99999999999999999999", VL_E_INVALID_ARG, 0}};
    for (const auto& c : aCases)
    {
        std::unique_ptr<CPacket> spPacket;
        ASSERT_EQ(VL_OK, Decode(Reply(std::string("(x-n=") + c.m_szText + ")"), spPacket));
        int64_t nValue = 0;
        // Reading skips a leading blank and stops at the first character that is not a digit, so
        // "4x" gives 4. Text without leading digits, or a number beyond 64 bits, is an error.
        EXPECT_EQ(c.m_nResult, spPacket->getField("x-n", nValue)) << c.m_szText;
        if (c.m_nResult == VL_OK)
        {
            EXPECT_EQ(c.m_nValue, nValue) << c.m_szText;
        }
    }
    std::unique_ptr<CPacket> spPacket;
    // The three bytes after the list lie within Length and become the field AttrAuths, unchanged.
    ASSERT_EQ(VL_OK, Decode(Reply("(x-b=v)", Bytes("01 AA BB")), spPacket));
    std::string strAuths;
    ASSERT_EQ(VL_OK, spPacket->GetField("AttrAuths", strAuths));
    EXPECT_EQ("01 AA BB", Hex(strAuths));
    ASSERT_EQ(VL_OK, Decode(Reply("(x-b=v)"), spPacket));
    // Without such bytes the field does not exist at all; asking for it is an error, not an empty
    // value.
    EXPECT_EQ(VL_E_INVALID_ARG, spPacket->GetField("AttrAuths", strAuths));
}

TEST_F(KavroSLPBehaviorTest, ShortAndMalformedDatagramsAreRefused)
{
    const std::string strGood = Reply("(x-b=hello)");
    std::unique_ptr<CPacket> spPacket;
    // Cuts the 31-byte reply at 0 to 30 bytes. Wherever the cut falls, the answer is "too short",
    // never a partly decoded success or another error.
    for (size_t n = 0; n < strGood.size(); ++n)
        EXPECT_EQ(VL_E_DATA_TOO_SHORT, Decode(strGood.substr(0, n), spPacket)) << n;
    std::string strWrong = strGood;
    strWrong[0] = 1;
    EXPECT_EQ(VL_E_INVALID_ARG, Decode(strWrong, spPacket));
    // Starts again from the good reply so that only one byte is wrong at a time: the first byte
    // must be 2, and the second must name a known kind of message.
    strWrong = strGood;
    strWrong[1] = 8;
    EXPECT_EQ(VL_E_INVALID_ARG, Decode(strWrong, spPacket));
    // Eleven bytes whose Length is 5; twenty bytes whose Length ends inside the language tag.
    EXPECT_EQ(VL_E_DATA_TOO_SHORT, Decode(Bytes("02 07 00 00 05 00 00 00 00 00 00"), spPacket));
    EXPECT_EQ(VL_E_DATA_TOO_SHORT, Decode(Bytes("02 07 00 00 0D 00 00 00 00 00 00 05 00 02 65 6E 00 00 00 00"), spPacket));
    EXPECT_EQ(VL_OK, Decode(strGood + "surplus", spPacket)) << "bytes after Length are ignored";
}

// Covers the limits on single fields first, then the matching of a request with its reply. The
// steps share spRequest, so their order matters.
TEST_F(KavroSLPBehaviorTest, FieldRulesAndMatching)
{
    auto spRequest = Request("Probe");
    // The XID has 16 bits, so 65535 is the largest that fits.
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spRequest->setField("XID", int64_t(70000)));
    ASSERT_EQ(VL_OK, spRequest->setField("Flags", int64_t(1)));
    std::string strFlags;
    spRequest->GetField("Flags", strFlags);
    EXPECT_EQ("00 01", Hex(strFlags));
    // setField takes a number and stores two bytes, high byte first; SetField takes the raw bytes
    // themselves. "1" is a single byte, not the number 1, and does not fit the two-byte field.
    EXPECT_EQ(VL_E_INVALID_ARG, spRequest->SetField("Flags", "1"));
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spRequest->SetField("tag-list", std::string(1401, 't')));

    // Reply always writes XID 5, so the request has to carry the same one to match.
    ASSERT_EQ(VL_OK, spRequest->setField("XID", int64_t(5)));
    std::unique_ptr<CPacket> spReply;
    ASSERT_EQ(VL_OK, Decode(Reply("(x-b=v)"), spReply));
    bool bReply = false;
    // A match needs equal XIDs and one packet of each kind, whichever of the two is asked. bReply
    // is still true from the earlier calls when the request is compared with itself, so the false
    // there must have been written by the call.
    ASSERT_EQ(VL_OK, spRequest->IsReplyOf(*spReply, bReply));
    EXPECT_TRUE(bReply);
    ASSERT_EQ(VL_OK, spReply->IsReplyOf(*spRequest, bReply));
    EXPECT_TRUE(bReply);
    ASSERT_EQ(VL_OK, spRequest->IsReplyOf(*spRequest, bReply));
    EXPECT_FALSE(bReply) << "two requests never match";
    ASSERT_EQ(VL_OK, spReply->setField("XID", int64_t(6)));
    ASSERT_EQ(VL_OK, spRequest->IsReplyOf(*spReply, bReply));
    EXPECT_FALSE(bReply);
    std::vector<uint32_t> vecCounts;
    // The protocol has no variable bindings to split; the call is refused as an operation it does
    // not support.
    EXPECT_EQ(VL_E_PROTOCOL_OPERATION, spRequest->SplitVariableBindings(vecCounts, 0));
}

// Each row holds a title, the definitions, the result and the expected error text. The refused
// rows share one result code, so the text, with its parsing method and detail, shows which rule
// applied. Each of them breaks a single rule, which keeps the outcome independent of the order of
// the checks. 10000 is hexadecimal for 65536, one more than 16 bits hold. The last row is valid: a
// leading blank and 0x are accepted in flags.
TEST(KavroSLPDefinitionTest, RefusesBadDefinitionsByTheRuleTheyBreak)
{
    vlqtest::CheckDefinitionCases([] { return std::make_unique<CKavroSLPBehavior>(); },
                                  {
                                      {"flags not hexadecimal", R"(<KavroSLP><AttrRqst name="a" flags="1G" language="en" url="u"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NAME:flags, VALUE:1G"},
                                      {"flags above 16 bits", R"(<KavroSLP><AttrRqst name="a" flags="10000" language="en" url="u"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NAME:flags, VALUE:10000"},
                                      {"request without language", R"(<KavroSLP><AttrRqst name="a" url="u"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NO LANGUAGE REQUEST!"},
                                      {"request without URL", R"(<KavroSLP><AttrRqst name="a" language="en"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NO URL REQUEST!"},
                                      {"request without name", R"(<KavroSLP><AttrRqst language="en" url="u"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NO NAME REQUEST!"},
                                      {"unknown request attribute", R"(<KavroSLP><AttrRqst name="a" language="en" url="u" other="1"/></KavroSLP>)", VL_E_DEFINITION, "parseAttrRqst:80003003 NAME:other, VALUE:1"},
                                      {"tag in the reply", R"(<KavroSLP><AttrRply><Tag name="x"/></AttrRply></KavroSLP>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Tag ON LEVEL2 IS UNKNOWN ELEMENT!"},
                                      {"attribute of an unknown type", R"(<KavroSLP><AttrRply><Attribute name="x" type="Float"/></AttrRply></KavroSLP>)", VL_E_DEFINITION, "parseAttributeElement:80003003 NO TYPE ATTRIBUTE!"},
                                      {"attribute without name", R"(<KavroSLP><AttrRply><Attribute type="String"/></AttrRply></KavroSLP>)", VL_E_DEFINITION, "parseAttributeElement:80003003 NO NAME ATTRIBUTE!"},
                                      {"attribute named twice", R"(<KavroSLP><AttrRply><Attribute name="x" type="String"/><Attribute name="x" type="Integer"/></AttrRply></KavroSLP>)", VL_E_DEFINITION, "parseAttributeElement:80003003 x ALREADY EXISTS!"},
                                      {"tag without name", R"(<KavroSLP><AttrRqst name="a" language="en" url="u"><Tag/></AttrRqst></KavroSLP>)", VL_E_DEFINITION, "parseTagElement:80003003 NO TAG REQUEST!"},
                                      {"unknown element", R"(<KavroSLP><Other/></KavroSLP>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Other ON LEVEL1 IS UNKNOWN ELEMENT!"},
                                      {"flags with blank and prefix", R"(<KavroSLP><AttrRqst name="a" flags=" 0x20" language="en" url="u"/></KavroSLP>)", VL_OK, nullptr},
                                  });
}

TEST_F(KavroSLPBehaviorTest, DissectorAcceptsOurRequest)
{
    // The test depends on two external programs; where either is absent it is skipped, not failed.
    if (!vlqtest::HaveProgram("tshark") || !vlqtest::HaveProgram("text2pcap"))
        GTEST_SKIP() << "tshark or text2pcap is not installed";
    auto spPacket = Request("Probe");
    // 4660 is 0x1234, the text searched for below. The XID assigned by the behaviour would differ
    // with the number of requests made before.
    ASSERT_EQ(VL_OK, spPacket->setField("XID", int64_t(4660)));
    std::string strBinary;
    ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, 0, nullptr));
    bool bOk = false;
    // 427 is the registered port of the Service Location Protocol, by which tshark chooses its
    // dissector; the protocol's name in the output confirms that it did.
    const std::string strText = vlqtest::DissectUdp(strBinary, 40001, 427, bOk);
    ASSERT_TRUE(bOk) << strText;
    EXPECT_EQ(std::string::npos, strText.find("Malformed")) << strText;
    for (const char* szExpected : {"Service Location Protocol", "Attribute Request", "0x1234", "service:p-nd.7319",
                                   "DEFAULT", "x-7319-p-nd:*,x-7319-p-ver,x-more"})
        EXPECT_NE(std::string::npos, strText.find(szExpected)) << szExpected << "\n" << strText;
}

} // namespace
