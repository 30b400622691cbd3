// CoreModule tests - SNMPv1 behaviour
// BER coding of requests, decoding of every v1 type, reply matching, splits, a real agent and the dissector.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <initializer_list>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include "VLProtocol/BERCoding.h"
#include "VLProtocol/SNMPv1Behavior.h"
#include "VLSDK/VLResultCode.h"
#include "support/BehaviorDefinitions.h"
#include "support/DefinitionCases.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

// Tests the SNMPv1 behaviour in both directions. Requests are created from the XML definitions
// below, encoded, and then compared byte by byte, decoded again, sent to a real agent or given to
// a dissector; responses are put together from BER elements and decoded. The fixture loads the
// definitions into a new behaviour for each test, but the request-id sequence continues from one
// test to the next, so tests that depend on an id set it themselves. This community string is
// shared by the definitions, the built responses and the agent's configuration, which have to
// agree.
const char* const kCommunity = "qdtest-ro";

// The raw strings break off right after the opening quote of the community attribute, where
// kCommunity is inserted. "Sys" has a fixed community because the expected bytes of
// GetRequestEncodesAsBER spell it out. "Default" has no objects, so tests can add their own
// bindings, and "Dotted" has an empty piece in its OID on purpose.
const std::string kDefinitions = std::string(R"(<SNMPv1>
  <RequestPDU name="Default" type="0" community=")") + kCommunity + R"(" />
  <RequestPDU name="Get" type="0" community=")" + kCommunity + R"(">
    <Object oid="1.3.6.1.2.1.1.5.0" type="OCTET STRING" />
    <Object oid="1.3.6.1.2.1.1.3.0" type="TimeTicks" />
  </RequestPDU>
  <RequestPDU name="Next" type="1" community=")" + kCommunity + R"(">
    <Object oid="1.3.6.1.2.1.1.4.0" type="OCTET STRING" />
  </RequestPDU>
  <RequestPDU name="Set" type="3" community=")" + kCommunity + R"(">
    <Object oid="1.3.6.1.2.1.1.6.0" type="INTEGER" />
  </RequestPDU>
  <RequestPDU name="Sys" type="0" community="public">
    <Object oid="1.3.6.1.2.1.1.1.0" type="OCTET STRING" />
  </RequestPDU>
  <RequestPDU name="Dotted" type="0" community="public1">
    <Object oid="1..3.6" type="INTEGER" />
  </RequestPDU>
  <OIDAlias oid="1.3.6.1.2.1.1.5.0" alias="sysName" />
</SNMPv1>)";

class SNMPv1BehaviorTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on the
    // definitions being loaded.
    void SetUp() override
    {
        m_spBehavior = new CSNMPv1Behavior();
        ASSERT_EQ(VL_OK, vlqtest::LoadDefinitions(*m_spBehavior, kDefinitions));
    }

    // InitPacket gives the packet the next id of the sequence. A negative nRequestId keeps that
    // one, and zero or more replaces it. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<CPacket> Request(const std::string& strName, int64_t nRequestId = -1)
    {
        auto spPacket = vlqtest::NewPacket(m_spBehavior);
        EXPECT_EQ(VL_OK, m_spBehavior->InitPacket(strName, *spPacket));
        if (nRequestId >= 0)
        {
            EXPECT_EQ(VL_OK, spPacket->setField("request-id", nRequestId));
        }
        return spPacket;
    }

    // Replaces the caller's packet first, so one pointer can be used for many decodes. Decoding
    // into a packet that already has the message fields would be refused as a duplicate.
    uint32_t Decode(const std::string& strBytes, std::unique_ptr<CPacket>& spPacket)
    {
        spPacket = vlqtest::NewPacket(m_spBehavior);
        return m_spBehavior->DecodePacket(strBytes, *spPacket, 0, nullptr);
    }

    // A GetResponse with request-id 1 and the one binding name = (tag, content).
    static std::string Response(const std::string& strBinding) { return Response({strBinding}); }
    // The same with these bindings, in order.
    static std::string Response(std::initializer_list<std::string> bindings)
    {
        // Built from the inside out: a BER length stands before its content, so each element must
        // be complete before it is wrapped in the next one.
        std::string strList;
        for (const std::string& strBinding : bindings)
            AppendBERElement(strList, kBERTagSequence, strBinding);
        // Three INTEGERs: request-id 1, error-status 0 and error-index 0.
        std::string strPdu = Bytes("02 01 01 02 01 00 02 01 00");
        AppendBERElement(strPdu, kBERTagSequence, strList);
        std::string strMessage = Bytes("02 01 00");
        AppendBERElement(strMessage, kBERTagOctetString, kCommunity);
        // 0xA2 is the GetResponse tag: context-specific, constructed, number 2.
        AppendBERElement(strMessage, 0xA2, strPdu);
        std::string strOut;
        AppendBERElement(strOut, kBERTagSequence, strMessage);
        return strOut;
    }

    // The content goes in unchecked, so a test can build a value that its tag does not allow, such
    // as an IpAddress of three bytes.
    static std::string Binding(const std::string& strOID, unsigned char cTag, const std::string& strContent)
    {
        std::string strName;
        EXPECT_EQ(VL_OK, EncodeOID(strOID, strName));
        std::string strBinding;
        AppendBERElement(strBinding, kBERTagObjectIdentifier, strName);
        AppendBERElement(strBinding, cTag, strContent);
        return strBinding;
    }

    Poco::SharedPtr<IProtocolBehavior> m_spBehavior;
};

TEST_F(SNMPv1BehaviorTest, GetRequestEncodesAsBER)
{
    auto spPacket = Request("Sys", 1);
    std::string strBinary;
    ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, 0, nullptr));
    // The lengths nest: the binding is 0C (12) bytes, 10 for the OID and 2 for the NULL; the list
    // is 0E (14); the PDU is 19 (25), 9 for the three integers and 16 for the list; the message is
    // 26 (38). The first OID byte 2B is 43, or 1*40+3. A Get in mode 0 sends NULL (05 00) as the
    // value.
    EXPECT_EQ("30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 "
              "01 01 01 00 05 00",
              Hex(strBinary));
}

TEST_F(SNMPv1BehaviorTest, RequestIdsRunFrom0To127AndWrap)
{
    std::vector<int64_t> vecIds;
    // The sequence has 128 ids, so 300 requests pass the wrap at least twice wherever it starts.
    for (int i = 0; i < 300; ++i)
    {
        int64_t nId = 0;
        auto spPacket = Request("Default");
        ASSERT_EQ(VL_OK, spPacket->getField("request-id", nId));
        vecIds.push_back(nId);
    }
    // Other tests may have taken ids before: the sequence steps by one and wraps from 127 to 0.
    for (size_t i = 1; i < vecIds.size(); ++i)
        EXPECT_EQ(vecIds[i - 1] == 127 ? 0 : vecIds[i - 1] + 1, vecIds[i]);
    auto spUnknown = vlqtest::NewPacket(m_spBehavior);
    // The name is unknown, so this call fails. The next successful request must still get the id
    // right after the last one in vecIds.
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->InitPacket("Nothing", *spUnknown));
    int64_t nNext = 0;
    ASSERT_EQ(VL_OK, Request("Default")->getField("request-id", nNext));
    EXPECT_EQ(vecIds.back() == 127 ? 0 : vecIds.back() + 1, nNext) << "a failed request takes no id";
}

// One request from kDefinitions, the mode passed to ToBinary, and whether the encoded binding
// should then hold its value or NULL.
struct SValueModeCase
{
    const char* m_szRequest;
    uint32_t m_nMode;
    bool m_bValues;
};

class SNMPv1ValueModeTest : public SNMPv1BehaviorTest, public ::testing::WithParamInterface<SValueModeCase>
{
};

TEST_P(SNMPv1ValueModeTest, BindingsCarryValuesOrNull)
{
    const SValueModeCase& param = GetParam();
    auto spPacket = Request(param.m_szRequest, 5);
    std::vector<std::string> vecNames;
    spPacket->EnumFields(vecNames);
    // EnumFields lists the six message fields first, so index 6 is the first binding. at() throws
    // if there is none, where operator[] would read past the end.
    const std::string strOID = vecNames.at(6);
    int32_t eType = 0;
    spPacket->GetFieldType(strOID, eType);
    // The setter must suit the type: the INTEGER of "Set" takes a number, the OCTET STRING of
    // "Get" and "Next" takes bytes.
    ASSERT_EQ(VL_OK, eType == kSNMPTypeInteger ? spPacket->setField(strOID, int64_t(7))
                                                : spPacket->SetField(strOID, "v"));
    std::string strBinary;
    ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, param.m_nMode, nullptr));
    std::unique_ptr<CPacket> spBack;
    ASSERT_EQ(VL_OK, Decode(strBinary, spBack));
    int32_t eBack = 0;
    ASSERT_EQ(VL_OK, spBack->GetFieldType(strOID, eBack));
    // The type is read from the decoded copy, because the original keeps its own type whatever was
    // sent.
    EXPECT_EQ(param.m_bValues ? eType : kSNMPTypeNull, eBack);
}

// "Set" carries its values in both modes and "Next" in neither; only for "Get" does the mode
// decide, with 0 giving NULL and 2 the value.
INSTANTIATE_TEST_SUITE_P(Modes, SNMPv1ValueModeTest,
                         ::testing::Values(SValueModeCase{"Get", 0, false}, SValueModeCase{"Get", 2, true},
                                           SValueModeCase{"Next", 2, false}, SValueModeCase{"Next", 0, false},
                                           SValueModeCase{"Set", 0, true}, SValueModeCase{"Set", 2, true}),
                         [](const auto& info) {
                             return std::string(info.param.m_szRequest) + "Mode" + std::to_string(info.param.m_nMode);
                         });

TEST_F(SNMPv1BehaviorTest, EmptyBindingListAndDottedDefinitionOID)
{
    std::string strBinary;
    ASSERT_EQ(VL_OK, Request("Default")->ToBinary(strBinary, 0, nullptr));
    // An empty binding list is still encoded, as a SEQUENCE of length 0, and comes last in the
    // message.
    EXPECT_EQ("30 00", Hex(strBinary.substr(strBinary.size() - 2)));
    std::vector<std::string> vecNames;
    Request("Dotted")->EnumFields(vecNames);
    // The field is named by the text of the definition as written, with the empty piece still in
    // it.
    EXPECT_EQ("1..3.6", vecNames.back());
}

struct SOIDCase
{
    const char* m_szText;
    const char* m_szHex;  // null: refused
};

class OIDCodingTest : public ::testing::TestWithParam<SOIDCase>
{
};

// The accepted texts must also come back unchanged from DecodeOID, so this table holds only
// canonical spellings. Texts with empty pieces are in the next test, which does not decode.
TEST_P(OIDCodingTest, EncodesOrRefuses)
{
    std::string strContent;
    const uint32_t nResult = EncodeOID(GetParam().m_szText, strContent);
    if (GetParam().m_szHex == nullptr)
    {
        EXPECT_EQ(VL_E_DEFINITION, nResult);
        return;
    }
    ASSERT_EQ(VL_OK, nResult);
    EXPECT_EQ(GetParam().m_szHex, Hex(strContent));
    std::string strText;
    ASSERT_EQ(VL_OK, DecodeOID(strContent, strText));
    EXPECT_EQ(GetParam().m_szText, strText);
}

// The first two arcs share one byte: 2.39 is 2*40+39 = 119 = 77 hex. Later arcs are cut into
// groups of seven bits, with the top bit set on all but the last: 300 = 2*128+44 gives 82 2C.
// Refused are a second arc of 40, a first arc of 3, a single arc, a sign, a stray letter, and
// 4294967296, which is one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Texts, OIDCodingTest,
                         ::testing::Values(SOIDCase{"2.39.5", "77 05"}, SOIDCase{"1.8.1", "30 01"},
                                           SOIDCase{"1.3.300", "2B 82 2C"},
                                           SOIDCase{"1.3.4294967295", "2B 8F FF FF FF 7F"},
                                           SOIDCase{"1.40", nullptr}, SOIDCase{"3.1", nullptr}, SOIDCase{"1", nullptr},
                                           SOIDCase{"1.3.-6", nullptr}, SOIDCase{"1.3.6x", nullptr},
                                           SOIDCase{"1.3.4294967296", nullptr}));

TEST(OIDCodingTest, EmptyPiecesAreSkippedAndParsingAgreesWithEncoding)
{
    const struct
    {
        const char* m_szText;
        // An empty piece is skipped, not refused, so ".1.3.6." encodes like "1.3.6". "1." then has
        // only one arc left and is refused for that.
        const char* m_szHex;  // null: refused
    } aCases[] = {{".1.3.6.", "2B 06"}, {"1..3", "2B"}, {"1.3.0", "2B 00"}, {"", nullptr}, {"..", nullptr},
                  {"1.", nullptr}, {"2.40", nullptr}, {"1.3. 6", nullptr}};
    for (const auto& row : aCases)
    {
        SCOPED_TRACE(row.m_szText);
        // Serves both outcomes: a refused text must leave this in place, and an accepted one must
        // replace it, not append to it.
        std::string strContent = "kept";
        std::vector<uint32_t> vecArcs;
        // Only acceptance is compared with EncodeOID; the arcs themselves are not looked at.
        const bool bParsed = ParseOIDText(row.m_szText, vecArcs);
        if (row.m_szHex == nullptr)
        {
            EXPECT_EQ(VL_E_DEFINITION, EncodeOID(row.m_szText, strContent));
            EXPECT_EQ("kept", strContent);
            EXPECT_FALSE(bParsed);
            continue;
        }
        ASSERT_EQ(VL_OK, EncodeOID(row.m_szText, strContent));
        EXPECT_EQ(row.m_szHex, Hex(strContent));
        EXPECT_TRUE(bParsed);
    }
}

TEST(OIDCodingTest, IdentifiersOfEveryLengthRoundTrip)
{
    // Up to and past the sizes a text or a content is worked in without an allocation; the
    // widest arcs (five content bytes, ten digits) and the narrowest (one byte, one digit).
    const struct
    {
        const char* m_szArc;
        const char* m_szHex;
    } aArcs[] = {{"4294967295", " 8F FF FF FF 7F"}, {"0", " 00"}, {"127", " 7F"}};
    // With the widest arc, 51 repetitions make 1+51*5 = 256 content bytes and 3+51*11 = 564
    // characters of text.
    for (const auto& arc : aArcs)
        for (size_t nArcs : {1, 20, 50, 51, 52, 60, 64, 65, 100, 300})
        {
            SCOPED_TRACE(std::string(arc.m_szArc) + " x " + std::to_string(nArcs));
            // The expected text and bytes grow together by plain concatenation, so they do not
            // depend on the functions under test.
            std::string strText = "1.3";
            std::string strHex = "2B";
            for (size_t i = 0; i < nArcs; ++i)
            {
                strText += std::string(".") + arc.m_szArc;
                strHex += arc.m_szHex;
            }
            std::string strContent;
            ASSERT_EQ(VL_OK, EncodeOID(strText, strContent));
            EXPECT_EQ(strHex, Hex(strContent));
            std::string strDecoded;
            ASSERT_EQ(VL_OK, DecodeOID(strContent, strDecoded));
            EXPECT_EQ(strText, strDecoded);
        }
    // The largest text per content byte: every byte one arc of three digits.
    std::string strDecoded;
    // The first content byte is split as a whole: FF is 255 = 6*40+15, giving "6.15". The 7F after
    // it and the hundred that follow are one arc of 127 each.
    ASSERT_EQ(VL_OK, DecodeOID(Bytes("FF 7F") + std::string(100, '\x7F'), strDecoded));
    std::string strExpected = "6.15.127";
    for (int i = 0; i < 100; ++i)
        strExpected += ".127";
    EXPECT_EQ(strExpected, strDecoded);
}

TEST(OIDDecodingTest, RefusesContentThatEndsInsideAnArcOrOverflows)
{
    std::string strText;
    EXPECT_EQ(VL_E_DATA_TOO_SHORT, DecodeOID("", strText));
    // 86 has its top bit set, which announces another byte, but the content ends there.
    EXPECT_EQ(VL_E_INVALID_ARG, DecodeOID(Bytes("2B 86"), strText));
    // Eleven groups of seven bits are 77 bits, more than a 64-bit number can hold.
    EXPECT_EQ(VL_E_NOT_SUPPORTED, DecodeOID(Bytes("2B FF FF FF FF FF FF FF FF FF FF 7F"), strText));
}

TEST(BERLengthTest, LongFormsAndLimits)
{
    std::string strOut;
    // Lengths up to 127 fit in one byte. Above that the first byte is 80 hex plus the number of
    // length bytes: 200 gives 81 C8, and 300 gives 82 01 2C.
    AppendBERElement(strOut, 0x04, std::string(200, 'a'));
    EXPECT_EQ("04 81 C8", Hex(strOut.substr(0, 3)));
    strOut.clear();
    AppendBERElement(strOut, 0x04, std::string(300, 'a'));
    EXPECT_EQ("04 82 01 2C", Hex(strOut.substr(0, 4)));
    // One tag byte, three length bytes and 300 bytes of content.
    EXPECT_EQ(304u, BERElementSize(300));

    struct SLengthCase
    {
        const char* m_szHex;
        uint32_t m_nResult;
        // Read only when the header is accepted. Nine length bytes are fine while the number is
        // small, as the row with eight zeros and 05 shows; 01 followed by eight zeros is 2 to the
        // 64th and out of range. 01 00 00 00 00 is 2 to the 32nd, which can be read but is not
        // supported.
        uint64_t m_nLength;
    } aCases[] = {
        {"04 80", VL_OK, 0},
        {"04 82 01", VL_E_DATA_TOO_SHORT, 0},
        {"04 89 01 00 00 00 00 00 00 00 00", VL_E_OUT_OF_RANGE, 0},
        {"04 89 00 00 00 00 00 00 00 00 05", VL_OK, 5},
        {"04 85 01 00 00 00 00", VL_E_NOT_SUPPORTED, 0},
        {"04", VL_E_DATA_TOO_SHORT, 0},
    };
    for (const SLengthCase& c : aCases)
    {
        const std::string strData = Bytes(c.m_szHex);
        // The rows hold a header and no content. ReadHeader accepts a length of 5 with nothing
        // behind it, so comparing the length with the remaining data is left to its caller.
        CBERReader reader(strData, 0, strData.size());
        unsigned char cTag = 0;
        uint64_t nLength = 0;
        EXPECT_EQ(c.m_nResult, reader.ReadHeader(cTag, nLength)) << c.m_szHex;
        if (c.m_nResult == VL_OK)
        {
            EXPECT_EQ(c.m_nLength, nLength) << c.m_szHex;
        }
    }
}

struct STypeCase
{
    const char* m_szName;
    unsigned char m_cTag;
    const char* m_szContentHex;
    int32_t m_eType;
    // False means the value is not read as a number, and m_nValue is then unused.
    bool m_bNumeric;
    int64_t m_nValue;
};

class SNMPv1TypeDecodeTest : public SNMPv1BehaviorTest, public ::testing::WithParamInterface<STypeCase>
{
};

TEST_P(SNMPv1TypeDecodeTest, DecodesValueAndType)
{
    const STypeCase& c = GetParam();
    std::unique_ptr<CPacket> spPacket;
    ASSERT_EQ(VL_OK, Decode(Response(Binding("1.3.6.1.2.1.1.3.0", c.m_cTag, Bytes(c.m_szContentHex))), spPacket));
    int32_t eType = 0;
    ASSERT_EQ(VL_OK, spPacket->GetFieldType("1.3.6.1.2.1.1.3.0", eType));
    EXPECT_EQ(c.m_eType, eType);
    std::string strValue;
    ASSERT_EQ(VL_OK, spPacket->GetField("1.3.6.1.2.1.1.3.0", strValue));
    // An OBJECT IDENTIFIER is stored as dotted text; the other types keep their content bytes as
    // received.
    if (c.m_cTag == kBERTagObjectIdentifier)
        EXPECT_EQ("1.3.6.1.4.1.7319", strValue);
    else
        EXPECT_EQ(Bytes(c.m_szContentHex), strValue);
    if (c.m_bNumeric)
    {
        int64_t nValue = 0;
        ASSERT_EQ(VL_OK, spPacket->getField("1.3.6.1.2.1.1.3.0", nValue));
        EXPECT_EQ(c.m_nValue, nValue);
    }
}

// INTEGER is two's complement: FF 38 is 65336-65536 = -200, and 200 needs the leading 00 to stay
// positive. Counter, Gauge and TimeTicks are unsigned, so 80 00 00 00 without that leading byte
// still reads 2147483648. B9 17 is 57*128+23 = 7319. A tag with no type of its own is kept as
// 80000000 hex plus the tag.
INSTANTIATE_TEST_SUITE_P(
    Types, SNMPv1TypeDecodeTest,
    ::testing::Values(STypeCase{"IntegerNegative", 0x02, "FF 38", kSNMPTypeInteger, true, -200},
                      STypeCase{"IntegerPositive", 0x02, "00 C8", kSNMPTypeInteger, true, 200},
                      STypeCase{"OctetString", 0x04, "68 69", kSNMPTypeOctetString, false, 0},
                      STypeCase{"Null", 0x05, "", kSNMPTypeNull, false, 0},
                      STypeCase{"ObjectIdentifier", 0x06, "2B 06 01 04 01 B9 17", kSNMPTypeObjectIdentifier, false, 0},
                      STypeCase{"IpAddress", 0x40, "7F 00 00 01", kSNMPTypeIpAddress, false, 0},
                      STypeCase{"Counter", 0x41, "05", kSNMPTypeCounter, true, 5},
                      STypeCase{"CounterAbove2p31", 0x41, "00 B2 D0 5E 00", kSNMPTypeCounter, true, 3000000000ll},
                      STypeCase{"CounterMax", 0x41, "00 FF FF FF FF", kSNMPTypeCounter, true, 4294967295ll},
                      STypeCase{"CounterWithoutSignByte", 0x41, "80 00 00 00", kSNMPTypeCounter, true, 2147483648ll},
                      STypeCase{"GaugeAbove2p31", 0x42, "00 80 00 00 01", kSNMPTypeGauge, true, 2147483649ll},
                      STypeCase{"TimeTicksAbove2p31", 0x43, "00 F0 00 00 00", kSNMPTypeTimeTicks, true, 4026531840ll},
                      STypeCase{"Opaque", 0x44, "01 02 03", kSNMPTypeOpaque, false, 0},
                      STypeCase{"OtherTag", 0x47, "AA", static_cast<int32_t>(0x80000047u), false, 0}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(SNMPv1BehaviorTest, UnsignedTypesHoldFull32Bits)
{
    // No InitPacket here: the packet starts without fields, and the test adds one of each type it
    // needs.
    auto spPacket = vlqtest::NewPacket(m_spBehavior);
    ASSERT_EQ(VL_OK, spPacket->AddField("c", kSNMPTypeCounter, "UNKNOWN"));
    ASSERT_EQ(VL_OK, spPacket->setField("c", int64_t(3000000000ll)));
    std::string strValue;
    spPacket->GetField("c", strValue);
    // The leading 00 is there because B2 has its top bit set and would otherwise mark the number
    // as negative.
    EXPECT_EQ("00 B2 D0 5E 00", Hex(strValue));
    uint32_t nRead = 0;
    ASSERT_EQ(VL_OK, spPacket->getField("c", nRead));
    EXPECT_EQ(3000000000u, nRead);
    // The first number above 32 bits, and below it a negative one: both are refused when set,
    // before anything is encoded.
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spPacket->setField("c", int64_t(4294967296ll)));
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spPacket->setField("c", int64_t(-1)));

    ASSERT_EQ(VL_OK, spPacket->AddField("i", kSNMPTypeInteger, "UNKNOWN"));
    // INTEGER takes the fewest bytes that keep the sign: 200 needs two, since C8 alone would read
    // as -56, while -1 and 0 take one each.
    for (const auto& c : {std::make_pair(int64_t(200), "00 C8"), std::make_pair(int64_t(-1), "FF"),
                          std::make_pair(int64_t(0), "00")})
    {
        ASSERT_EQ(VL_OK, spPacket->setField("i", c.first));
        spPacket->GetField("i", strValue);
        EXPECT_EQ(c.second, Hex(strValue));
    }
    ASSERT_EQ(VL_OK, spPacket->AddField("s", kSNMPTypeOctetString, "UNKNOWN"));
    EXPECT_EQ(VL_E_NOT_SUPPORTED, spPacket->setField("s", int64_t(1)));
    ASSERT_EQ(VL_OK, spPacket->AddField("ip", kSNMPTypeIpAddress, "UNKNOWN"));
    // An IpAddress is four bytes, and "abc" has three.
    EXPECT_EQ(VL_E_INVALID_ARG, spPacket->SetField("ip", "abc"));
    std::string strInitial;
    EXPECT_EQ(VL_E_NOT_SUPPORTED, m_spBehavior->GetInitialValue(4, strInitial));
}

// A value of a size its type refuses fails the decode with the setter's code; the field stays
// added with its initial (empty) value, and the bindings before it keep theirs.
TEST_F(SNMPv1BehaviorTest, RefusedValueSizeLeavesTheFieldEmpty)
{
    const struct
    {
        const char* m_szName;
        unsigned char m_cTag;
        const char* m_szContent;
        // Too few bytes and too many give different codes. The counter's value is only 1, but six
        // bytes exceed the five that a 32-bit number with a sign byte can need, so its size alone
        // refuses it.
        uint32_t m_nResult;
    } aCases[] = {{"IpAddressOfThree", 0x40, "7F 00 01", VL_E_INVALID_ARG},
                  {"IpAddressOfFive", 0x40, "7F 00 00 01 02", VL_E_OUT_OF_RANGE},
                  {"CounterOfSixBytes", 0x41, "00 00 00 00 00 01", VL_E_OUT_OF_RANGE}};
    for (const auto& row : aCases)
    {
        SCOPED_TRACE(row.m_szName);
        // The good binding comes first, to show that a later failure does not undo it.
        const std::string strBytes = Response({Binding("1.3.6.1.2.1.1.5.0", kBERTagOctetString, "hi"),
                                               Binding("1.3.6.1.2.1.4.20.1.1", row.m_cTag, Bytes(row.m_szContent))});
        std::unique_ptr<CPacket> spPacket;
        EXPECT_EQ(row.m_nResult, Decode(strBytes, spPacket));
        // GetField has to overwrite this, so a call that succeeds without writing is not mistaken
        // for an empty value.
        std::string strValue = "unread";
        ASSERT_EQ(VL_OK, spPacket->GetField("1.3.6.1.2.1.4.20.1.1", strValue));
        EXPECT_EQ("", strValue);
        ASSERT_EQ(VL_OK, spPacket->GetField("1.3.6.1.2.1.1.5.0", strValue));
        EXPECT_EQ("hi", strValue);
        int64_t nRequestId = 0;
        ASSERT_EQ(VL_OK, spPacket->getField("request-id", nRequestId));
        EXPECT_EQ(1, nRequestId);
    }
}

// Decoding into a packet that holds a message field already fails on that field as adding it
// would, with the fields before it added (empty) and nothing after it.
TEST_F(SNMPv1BehaviorTest, DecodingIntoAPacketWithAMessageFieldRefusesTheDuplicate)
{
    auto spPacket = vlqtest::NewPacket(m_spBehavior);
    ASSERT_EQ(VL_OK, spPacket->AddField("PDU Type", kSNMPTypeInteger, "UNKNOWN"));
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->DecodePacket(Response(Binding("1.3", kBERTagNull, "")), *spPacket, 0,
                                                           nullptr));
    std::vector<std::string> vecNames;
    ASSERT_EQ(VL_OK, spPacket->EnumFields(vecNames));
    // "PDU Type" is first because the test added it. The decoder adds version and community before
    // it reaches that name and stops there.
    EXPECT_EQ((std::vector<std::string>{"PDU Type", "version", "community"}), vecNames);
    std::string strValue = "unread";
    ASSERT_EQ(VL_OK, spPacket->GetField("community", strValue));
    // The community is empty although the message has one: the fields are added first and get
    // their values afterwards.
    EXPECT_EQ("", strValue);
}

struct SBadMessageCase
{
    const char* m_szName;
    std::string m_strBytes;
    uint32_t m_nResult;
};

class SNMPv1BadMessageTest : public SNMPv1BehaviorTest, public ::testing::WithParamInterface<SBadMessageCase>
{
};

TEST_P(SNMPv1BadMessageTest, IsRefusedWithItsCode)
{
    std::unique_ptr<CPacket> spPacket;
    EXPECT_EQ(GetParam().m_nResult, Decode(GetParam().m_strBytes, spPacket));
}

// 33 bytes with one binding: the OID 1.3 (2B) and an empty OCTET STRING (04 00). The table below
// changes single bytes by position: 0 outer tag, 2 and 4 version tag and value, 13 PDU tag, 25
// length of the list, 26 binding tag, 28 name tag. A change in the layout here means new positions
// there.
std::string Good()
{
    // GetResponse, request-id 1, sysName = "hi".
    return Bytes("30 1F 02 01 00 04 06 70 75 62 6C 69 63 A2 12 02 01 01 02 01 00 02 01 00 30 07 30 05 06 01 2B 04 00");
}

// Works on its own copy and changes one byte only; the lengths around it are not adjusted and the
// index is not checked.
std::string WithByte(std::string strBytes, size_t nIndex, unsigned char c)
{
    strBytes[nIndex] = static_cast<char>(c);
    return strBytes;
}

// The code tells where a length goes wrong. A message longer than the data is VL_E_DATA_TOO_SHORT:
// 20 bytes hold 18 of the 31 announced. An inner element longer than the one around it is
// VL_E_INVALID_ARG, as with a list of 30 hex (48) bytes where 7 are left. A Trap (A4) is known but
// not supported, while A7 is not known. The same OID twice is refused because it would name the
// same field twice.
INSTANTIATE_TEST_SUITE_P(
    Messages, SNMPv1BadMessageTest,
    ::testing::Values(
        SBadMessageCase{"Empty", "", VL_E_DATA_TOO_SHORT},
        SBadMessageCase{"WrongOuterTag", WithByte(Good(), 0, 0x31), VL_E_INVALID_ARG},
        SBadMessageCase{"OuterLongerThanData", Good().substr(0, 20), VL_E_DATA_TOO_SHORT},
        SBadMessageCase{"OnlyTag", Bytes("30"), VL_E_DATA_TOO_SHORT},
        SBadMessageCase{"Version1", WithByte(Good(), 4, 0x01), VL_E_INVALID_ARG},
        SBadMessageCase{"VersionNotInteger", WithByte(Good(), 2, 0x04), VL_E_INVALID_ARG},
        SBadMessageCase{"Trap", WithByte(Good(), 13, 0xA4), VL_E_NOT_SUPPORTED},
        SBadMessageCase{"UnknownPdu", WithByte(Good(), 13, 0xA7), VL_E_INVALID_ARG},
        SBadMessageCase{"ListLongerThanPdu", WithByte(Good(), 25, 0x30), VL_E_INVALID_ARG},
        SBadMessageCase{"BindingNotSequence", WithByte(Good(), 26, 0x31), VL_E_INVALID_ARG},
        SBadMessageCase{"NameNotOid", WithByte(Good(), 28, 0x04), VL_E_INVALID_ARG},
        SBadMessageCase{"BindingWithoutValue",
                        Bytes("30 1D 02 01 00 04 06 70 75 62 6C 69 63 A2 10 02 01 01 02 01 00 02 01 00 30 05 30 03 06 01 2B"),
                        VL_E_INVALID_ARG},
        SBadMessageCase{"CounterBeyond32Bits",
                        Bytes("30 24 02 01 00 04 06 70 75 62 6C 69 63 A2 17 02 01 01 02 01 00 02 01 00 30 0C 30 0A 06 01 2B 41 05 01 00 00 00 00"),
                        VL_E_OUT_OF_RANGE},
        SBadMessageCase{"SameOidTwice",
                        Bytes("30 26 02 01 00 04 06 70 75 62 6C 69 63 A2 19 02 01 01 02 01 00 02 01 00 30 0E 30 05 06 01 2B 05 00 30 05 06 01 2B 05 00"),
                        VL_E_INVALID_ARG},
        SBadMessageCase{"RequestIdTooLong",
                        Bytes("30 27 02 01 00 04 06 70 75 62 6C 69 63 A2 1A 02 09 01 00 00 00 00 00 00 00 00 02 01 00 02 01 00 30 07 30 05 06 01 2B 05 00"),
                        VL_E_OUT_OF_RANGE}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(SNMPv1BehaviorTest, EveryTruncationOfAGoodMessageIsRefused)
{
    const std::string strGood = Good();
    std::unique_ptr<CPacket> spPacket;
    ASSERT_EQ(VL_OK, Decode(strGood, spPacket));
    std::string strValue;
    ASSERT_EQ(VL_OK, spPacket->GetField("1.3", strValue));
    EXPECT_EQ("", strValue);
    // The outer header announces 31 bytes, so none of the shorter pieces can satisfy it, wherever
    // the cut falls. An incomplete datagram therefore has one code.
    for (size_t n = 0; n < strGood.size(); ++n)
        EXPECT_EQ(VL_E_DATA_TOO_SHORT, Decode(strGood.substr(0, n), spPacket)) << n;
    EXPECT_EQ(VL_OK, Decode(strGood + "trailing", spPacket)) << "bytes after the message are ignored";
}

TEST_F(SNMPv1BehaviorTest, RepliesMatchByTypeAndRequestId)
{
    // Both sides start as a "Default" request; changing the type and id is enough, since the test
    // compares packets without encoding them.
    const auto packetOf = [&](int64_t nType, int64_t nId) {
        auto spPacket = Request("Default", nId);
        EXPECT_EQ(VL_OK, spPacket->setField("PDU Type", nType));
        return spPacket;
    };
    // Types 0, 1 and 3 are answered by 2, and 2 is answered by 3, each with the same id. An equal
    // id is not enough, as 0 against 0 shows, nor is a fitting type with another id.
    const struct
    {
        int64_t m_nSent, m_nSentId, m_nReceived, m_nReceivedId;
        bool m_bReply;
    } aCases[] = {{0, 7, 2, 7, true}, {1, 7, 2, 7, true}, {3, 7, 2, 7, true}, {2, 9, 3, 9, true},
                  {0, 7, 2, 8, false}, {0, 7, 0, 7, false}, {2, 7, 2, 7, false}};
    for (const auto& c : aCases)
    {
        // Starts as the opposite of the expected answer, so IsReplyOf has to write it.
        bool bReply = !c.m_bReply;
        ASSERT_EQ(VL_OK, packetOf(c.m_nSent, c.m_nSentId)->IsReplyOf(*packetOf(c.m_nReceived, c.m_nReceivedId), bReply));
        EXPECT_EQ(c.m_bReply, bReply) << c.m_nSent << "/" << c.m_nReceived;
    }
    bool bReply = false;
    // The sender's type decides here: for 4 and 5 the call itself fails, each with its own code,
    // instead of answering false.
    EXPECT_EQ(VL_E_NOT_SUPPORTED, packetOf(4, 1)->IsReplyOf(*packetOf(2, 1), bReply));
    EXPECT_EQ(VL_E_INVALID_ARG, packetOf(5, 1)->IsReplyOf(*packetOf(2, 1), bReply));
}

TEST_F(SNMPv1BehaviorTest, KeyNamesAndSplits)
{
    std::string strName;
    // A request name gets the protocol prefix, an alias turns into its OID, and a name that is
    // neither is refused.
    ASSERT_EQ(VL_OK, m_spBehavior->GetKeyName("Get", strName));
    EXPECT_EQ("SNMPv1.Get", strName);
    ASSERT_EQ(VL_OK, m_spBehavior->GetKeyName("sysName", strName));
    EXPECT_EQ("1.3.6.1.2.1.1.5.0", strName);
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->GetKeyName("none", strName));

    // Bindings of 40 encoded bytes: 30 26 06 0C <12 OID bytes> 04 16 <22 value bytes>, in a SetRequest.
    auto spPacket = Request("Default");
    // Type 3 is a SetRequest, which sends its values, so the 22 value bytes count towards the
    // size.
    ASSERT_EQ(VL_OK, spPacket->setField("PDU Type", int64_t(3)));
    for (int i = 0; i < 100; ++i)
    {
        // The last arc runs from 1000 to 1099 and takes two bytes throughout, which keeps the
        // bindings equally long.
        const std::string strOID = "1.3.6.1.4.1.7319.1.1.1." + std::to_string(1000 + i);
        ASSERT_EQ(VL_OK, spPacket->AddField(strOID, kSNMPTypeOctetString, "UNKNOWN"));
        ASSERT_EQ(VL_OK, spPacket->SetField(strOID, std::string(22, 'x')));
    }
    std::vector<uint32_t> vecCounts;
    ASSERT_EQ(VL_OK, spPacket->SplitVariableBindings(vecCounts, 150));
    // 28 bindings are 1120 bytes and 29 would be 1160, so the budget left with 150 lies between
    // the two. The counts add up to the 100 bindings, with the remaining 16 in the last piece.
    EXPECT_EQ((std::vector<uint32_t>{28, 28, 28, 16}), vecCounts);
    vecCounts.clear();
    ASSERT_EQ(VL_OK, spPacket->SplitVariableBindings(vecCounts, 1280));
    EXPECT_EQ(0u, vecCounts.front()) << "a first binding that alone reaches the budget";
}

TEST(SNMPv1DefinitionTest, RefusesBadDefinitionsByTheRuleTheyBreak)
{
    // A row holds its name, the XML, the expected result and a text from the log, which begins
    // with the function that refused and its code. The last row has no log text because it is
    // accepted: a second request of the same name adds its objects to the first.
    vlqtest::CheckDefinitionCases([] { return std::make_unique<CSNMPv1Behavior>(); },
                                  {
                                      {"request of the response type", R"(<SNMPv1><RequestPDU name="a" type="2" community="c"/></SNMPv1>)", VL_E_DEFINITION, "parsePDUElement:80003003 NAME:type, VALUE:2"},
                                      {"request without type", R"(<SNMPv1><RequestPDU name="a" community="c"/></SNMPv1>)", VL_E_DEFINITION, "parsePDUElement:80003003 NO TYPE COMMAND!"},
                                      {"request without name", R"(<SNMPv1><RequestPDU type="0" community="c"/></SNMPv1>)", VL_E_DEFINITION, "parsePDUElement:80003003 NO NAME COMMAND!"},
                                      {"request without community", R"(<SNMPv1><RequestPDU name="a" type="0"/></SNMPv1>)", VL_E_DEFINITION, "parsePDUElement:80003003 NO COMMUNITY COMMAND!"},
                                      {"object outside a request", R"(<SNMPv1><Object oid="1.3" type="INTEGER"/></SNMPv1>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Object ON LEVEL1 IS UNKNOWN ELEMENT!"},
                                      {"object of an unknown type", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"><Object oid="1.3" type="Float"/></RequestPDU></SNMPv1>)", VL_E_DEFINITION, "parseObjectElement:80003003 NO TYPE OBJECT!"},
                                      {"object without OID", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"><Object type="INTEGER"/></RequestPDU></SNMPv1>)", VL_E_DEFINITION, "parseObjectElement:80003003 NO OID OBJECT!"},
                                      {"one OID twice", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"><Object oid="1.3" type="INTEGER"/><Object oid="1.3" type="INTEGER"/></RequestPDU></SNMPv1>)", VL_E_DEFINITION, "parseObjectElement:80003003 1.3 ALREADY EXISTS!"},
                                      {"one alias twice", R"(<SNMPv1><OIDAlias oid="1.3" alias="x"/><OIDAlias oid="1.4" alias="x"/></SNMPv1>)", VL_E_DEFINITION, "parseAliasElement:80003003 x ALREADY EXISTS!"},
                                      {"alias of an impossible OID", R"(<SNMPv1><OIDAlias oid="1.40" alias="x"/></SNMPv1>)", VL_E_DEFINITION, "parseAliasElement:80003003 NAME:oid, VALUE:1.40"},
                                      {"alias without name", R"(<SNMPv1><OIDAlias oid="1.3"/></SNMPv1>)", VL_E_DEFINITION, "parseAliasElement:80003003 NO ALIAS ALIAS!"},
                                      {"element inside an object", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"><Object oid="1.3" type="INTEGER"><Deep/></Object></RequestPDU></SNMPv1>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Deep ON LEVEL3 IS UNKNOWN ELEMENT!"},
                                      {"text that is not XML", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"></SNMPv1>)", VL_E_DEFINITION_XML, "ParseXMLElement:80003001 PXP:"},
                                      {"request named twice adds objects", R"(<SNMPv1><RequestPDU name="a" type="0" community="c"><Object oid="1.3" type="INTEGER"/></RequestPDU><RequestPDU name="a" type="1" community="d"><Object oid="1.4" type="Counter"/></RequestPDU></SNMPv1>)", VL_OK, nullptr},
                                  });
}

// A real agent on loopback, with the test's own configuration and community.
class SNMPv1AgentTest : public SNMPv1BehaviorTest
{
protected:
    // The base class runs first, because it creates the behaviour. TearDown runs after a skip too,
    // and then finds m_pid at -1 and m_strDir empty, so it does nothing.
    void SetUp() override
    {
        SNMPv1BehaviorTest::SetUp();
        if (!vlqtest::HaveProgram("snmpd"))
            GTEST_SKIP() << "snmpd is not installed";
        // An array and not a pointer to the literal, because mkdtemp writes the final name over
        // the XXXXXX.
        char szDir[] = "/tmp/qd_snmpd_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szDir));
        m_strDir = szDir;
        // Spreads test processes that run side by side over the ports 20000 to 39999: process
        // 43210 gets 20000+3210 = 23210.
        m_nPort = 20000 + static_cast<int>(getpid() % 20000);
        std::ofstream conf(m_strDir + "/snmpd.conf");
        conf << "agentAddress udp:127.0.0.1:" << m_nPort << "\n"
             << "rocommunity " << kCommunity << " 127.0.0.1\n"
             << "sysName qd-test-agent\nsysContact qd-contact\n";
        // Closed before the fork, so the agent finds the whole file and the child holds no
        // unwritten buffer of it.
        conf.close();
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0)
        {
            const std::string strConf = m_strDir + "/snmpd.conf";
            const std::string strPid = m_strDir + "/snmpd.pid";
            freopen("/dev/null", "w", stdout);
            // -f keeps snmpd in the foreground, so m_pid is the agent itself and the signal in
            // TearDown reaches it. -C together with -c makes it read only the configuration
            // written above.
            execlp("snmpd", "snmpd", "-f", "-Lo", "-C", "-c", strConf.c_str(), "-p", strPid.c_str(), nullptr);
            // Reached only if execlp fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test process.
            _exit(127);
        }
    }

    void TearDown() override
    {
        // The check matters: kill with -1 would signal every process this user may signal, and
        // with 0 the whole process group.
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            // Waits until the agent is gone, so it is no longer using the directory removed below
            // and leaves no zombie.
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_strDir.empty())
            std::system(("rm -rf " + m_strDir).c_str());
    }

    // Sends the request until the agent answers (it needs a moment to start), decodes the reply.
    std::unique_ptr<CPacket> Exchange(CPacket& request)
    {
        std::string strBinary;
        EXPECT_EQ(VL_OK, request.ToBinary(strBinary, 0, nullptr));
        // Port 0 lets the system choose a free one.
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
        // 200000 microseconds are 200 ms, so the 50 tries wait about 10 seconds in all before
        // giving up.
        socket.setReceiveTimeout(Poco::Timespan(0, 200000));
        const Poco::Net::SocketAddress agent("127.0.0.1", static_cast<Poco::UInt16>(m_nPort));
        char aBuffer[2048];
        for (int nTry = 0; nTry < 50; ++nTry)
        {
            // Sends the same bytes on each try, so a late answer to an earlier try still has the
            // right request-id.
            socket.sendTo(strBinary.data(), static_cast<int>(strBinary.size()), agent);
            try
            {
                Poco::Net::SocketAddress sender;
                const int n = socket.receiveFrom(aBuffer, sizeof(aBuffer), sender);
                std::unique_ptr<CPacket> spReply;
                EXPECT_EQ(VL_OK, Decode(std::string(aBuffer, static_cast<size_t>(n)), spReply));
                return spReply;
            }
            catch (const Poco::TimeoutException&)
            {
            }
        }
        ADD_FAILURE() << "the agent did not answer";
        // Callers have to check for null before they use the reply.
        return nullptr;
    }

    std::string m_strDir;
    int m_nPort = 0;
    pid_t m_pid = -1;
};

TEST_F(SNMPv1AgentTest, GetAndGetNextAreAnswered)
{
    auto spGet = Request("Get");
    auto spReply = Exchange(*spGet);
    ASSERT_TRUE(spReply);
    bool bReply = false;
    ASSERT_EQ(VL_OK, spGet->IsReplyOf(*spReply, bReply));
    EXPECT_TRUE(bReply);
    int64_t nStatus = -1;
    ASSERT_EQ(VL_OK, spReply->getField("error-status", nStatus));
    EXPECT_EQ(0, nStatus);
    std::string strName;
    ASSERT_EQ(VL_OK, spReply->GetField("1.3.6.1.2.1.1.5.0", strName));
    EXPECT_EQ("qd-test-agent", strName);
    int32_t eType = 0;
    ASSERT_EQ(VL_OK, spReply->GetFieldType("1.3.6.1.2.1.1.3.0", eType));
    EXPECT_EQ(kSNMPTypeTimeTicks, eType);
    uint32_t nTicks = 0;
    // The uptime itself is unpredictable, so only its being readable as a 32-bit number is
    // checked.
    EXPECT_EQ(VL_OK, spReply->getField("1.3.6.1.2.1.1.3.0", nTicks));

    auto spNext = Request("Next");
    spReply = Exchange(*spNext);
    ASSERT_TRUE(spReply);
    std::vector<std::string> vecNames;
    spReply->EnumFields(vecNames);
    // Six message fields and the one binding.
    ASSERT_EQ(7u, vecNames.size());
    // GetNext returns the object after the one asked for: the request names 1.3.6.1.2.1.1.4.0, and
    // the next one the agent has is the name set in its configuration.
    EXPECT_EQ("1.3.6.1.2.1.1.5.0", vecNames[6]);
    ASSERT_EQ(VL_OK, spReply->GetField(vecNames[6], strName));
    EXPECT_EQ("qd-test-agent", strName);
}

TEST_F(SNMPv1BehaviorTest, DissectorAcceptsOurRequests)
{
    if (!vlqtest::HaveProgram("tshark") || !vlqtest::HaveProgram("text2pcap"))
        GTEST_SKIP() << "tshark or text2pcap is not installed";
    for (const char* szRequest : {"Get", "Next", "Set"})
    {
        // A fixed id, so that it can be searched for in the dissector's text.
        auto spPacket = Request(szRequest, 42);
        std::vector<std::string> vecNames;
        spPacket->EnumFields(vecNames);
        int32_t eType = 0;
        spPacket->GetFieldType(vecNames[6], eType);
        ASSERT_EQ(VL_OK, eType == kSNMPTypeInteger ? spPacket->setField(vecNames[6], int64_t(300))
                                                    : spPacket->SetField(vecNames[6], "value"));
        std::string strBinary;
        // Mode 2 makes "Get" carry its value too, so the dissector also sees that form.
        ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, 2, nullptr));
        bool bOk = false;
        // The destination port 161 is the standard SNMP port, by which the dissector recognises
        // the protocol.
        const std::string strText = vlqtest::DissectUdp(strBinary, 40000, 161, bOk);
        ASSERT_TRUE(bOk) << strText;
        // A wrong length or tag would show up as this word in the dissector's text, even where our
        // own decoder made the same mistake.
        EXPECT_EQ(std::string::npos, strText.find("Malformed")) << strText;
        EXPECT_NE(std::string::npos, strText.find("Simple Network Management Protocol")) << strText;
        EXPECT_NE(std::string::npos, strText.find("request-id: 42")) << strText;
        EXPECT_NE(std::string::npos, strText.find(vecNames[6])) << strText;
        EXPECT_NE(std::string::npos, strText.find(std::string("community: ") + kCommunity)) << strText;
    }
}

} // namespace
