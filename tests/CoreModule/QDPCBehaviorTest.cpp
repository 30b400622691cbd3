// CoreModule tests - QDPC behaviour
// Header and packet bytes, decoding order of checks, sized, counted, child and dependent fields, versions.
#include <gtest/gtest.h>

#include "VLProtocol/QDPCBehavior.h"
#include "VLSDK/VLResultCode.h"
#include "support/BehaviorDefinitions.h"
#include "support/DefinitionCases.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

// Every fixture test loads these definitions, and each function covers its own field rules: 0200
// sized and terminated fields, 0300 counted groups, 0400 conditions, 0500 versions, 0600 children,
// digit sizes and result filters, 0700 a size larger than the data, 0800 a condition on the
// request. The expected lists below compare names, widths and order, so adding, moving or resizing
// a field here changes the results of the tests that use its function.
const char* const kDefinitions = R"(<QDPC>
  <Function deviceType="00" function="0000"><Command name="00-0000P" packetType="P" /></Function>
  <Function deviceType="00" function="0100"><Command name="00-0100I" packetType="I" /></Function>
  <Function deviceType="01" function="0200">
    <Command name="01-0200I" packetType="I" />
    <Command name="01-0200i" packetType="i" />
    <Field name="Len" size="1" />
    <Field name="Name" sizeField="Len" />
    <Field name="Code" size="2" />
    <Field name="Term" size="10" terminator="00" />
    <Field name="Pref" size="500" />
    <Field name="Tail" size="501" />
  </Function>
  <Function deviceType="01" function="0300">
    <Command name="01-0300S" packetType="S" />
    <Command name="01-0300s" packetType="s" />
    <Field name="Count" size="1" />
    <Field name="A" size="1" counterField="Count" />
    <Field name="B" size="2" counterField="Count" />
    <Field name="After" size="1" />
    <Field name="Last" size="1" zeroable="1" />
  </Function>
  <Function deviceType="01" function="0400">
    <Command name="01-0400S" packetType="S" />
    <Field name="Mode" size="1" />
    <Field name="Opt" size="2" dependFieldName="Mode" dependFieldValue="01" />
    <Field name="NotOpt" size="1" dependFieldName="Mode" dependFieldValue="01" dependReverse="1" />
    <Field name="Pair" size="2" />
    <Field name="PairOpt" size="1" dependFieldName="Pair" dependFieldValue="0102" />
  </Function>
  <Function deviceType="01" function="0500">
    <Command name="01-0500S" packetType="S" />
    <Field name="Cnt" size="1" />
    <Field name="X" size="1" counterField="Cnt" version="A-C" />
    <Field name="Y" size="1" counterField="Cnt" version="C" />
  </Function>
  <Function deviceType="01" function="0600">
    <Command name="01-0600q" packetType="q" />
    <Field name="N" size="1" />
    <Field name="Item" size="1" counterField="N" />
    <Field name="P" size="1" parentFieldName="Item" />
    <Field name="Q" size="1" parentFieldName="Item" />
    <Field name="H" size="1" />
    <Field name="L" size="1" />
    <Field name="Digits" sizeFieldHigh="H" sizeFieldLow="L" />
    <Field name="OnlyOk" size="1" result="0" />
    <Field name="OnlyErr" size="2" result="1" />
  </Function>
  <Function deviceType="02" function="0700">
    <Command name="02-0700c" packetType="c" />
    <Field name="W" size="2" />
    <Field name="Wide" sizeField="W" />
    <Field name="Next" size="1" />
  </Function>
  <Function deviceType="01" function="0800">
    <Command name="01-0800I" packetType="I" />
    <Command name="01-0800i" packetType="i" />
    <Field name="Mode" size="1" />
    <Field name="Echo" size="1" dependFieldName="Mode" dependFieldValue="5" dependSend="1" />
  </Function>
</QDPC>)";

// A datagram: header with the letter, device type, function and result, DataLength = body size.
std::string Datagram(char cLetter, uint8_t nDeviceType, uint16_t nFunction, uint16_t nResult, const std::string& strBody)
{
    // The header comes to 14 bytes: five of magic, the letter, the device type, one zero byte,
    // then three 16-bit numbers. Encoded packets carry FF where this helper writes zero, and
    // decoding accepts the zero.
    std::string strOut = "KAVRO";
    strOut.push_back(cLetter);
    strOut.push_back(static_cast<char>(nDeviceType));
    strOut.push_back('\0');
    // Each number goes out high byte first, so function 0x0200 becomes 02 00 and a 17-byte body
    // gives the length 00 11. The casts give the braced list one element type, which the loop
    // needs.
    for (const uint32_t nValue : {uint32_t(nFunction), uint32_t(nResult), uint32_t(strBody.size())})
    {
        strOut.push_back(static_cast<char>((nValue >> 8) & 0xFF));
        strOut.push_back(static_cast<char>(nValue & 0xFF));
    }
    return strOut + strBody;
}

// Gives each test a newly loaded behaviour. Tests build packets by name with Init or from bytes
// with Decode, then compare the ordered result of Body.
class QDPCBehaviorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_spBehavior = new CQDPCBehavior();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on definitions
        // that failed to load.
        ASSERT_EQ(VL_OK, vlqtest::LoadDefinitions(*m_spBehavior, kDefinitions));
    }

    // Uses EXPECT because the ASSERT macros need a function returning void. The packet is
    // therefore returned even when its name is refused, and the failure is only recorded.
    std::unique_ptr<CPacket> Init(const std::string& strName)
    {
        auto spPacket = vlqtest::NewPacket(m_spBehavior);
        EXPECT_EQ(VL_OK, m_spBehavior->InitPacket(strName, *spPacket));
        return spPacket;
    }

    // Returns the result code instead of checking it, so that tests can expect failures. The
    // caller's packet is replaced on each call, which keeps fields of an earlier decode out of the
    // next comparison. No request is passed, which matters for fields that depend on one.
    uint32_t Decode(const std::string& strBytes, std::unique_ptr<CPacket>& spPacket)
    {
        spPacket = vlqtest::NewPacket(m_spBehavior);
        return m_spBehavior->DecodePacket(strBytes, *spPacket, 0, nullptr);
    }

    // The body fields (after the 7 header fields) as "name=HEX" items.
    static std::vector<std::string> Body(const CPacket& packet)
    {
        std::vector<std::string> vecNames;
        packet.EnumFields(vecNames);
        std::vector<std::string> vecOut;
        // Starting at 7 skips the header fields; a packet with seven names or fewer gives an empty
        // list.
        for (size_t i = 7; i < vecNames.size(); ++i)
        {
            // Declared inside the loop so that a field without a value shows as "name=" and not
            // with the bytes of the field before it.
            std::string strValue;
            packet.GetField(vecNames[i], strValue);
            vecOut.push_back(vecNames[i] + "=" + Hex(strValue));
        }
        return vecOut;
    }

    // Held through the interface; tests that need ApplyCounter or DecodePacketForRequest cast it
    // down, which is valid because SetUp always creates a CQDPCBehavior.
    Poco::SharedPtr<IProtocolBehavior> m_spBehavior;
};

TEST_F(QDPCBehaviorTest, BuiltInCommandsEncodeTheHeader)
{
    std::string strBinary;
    ASSERT_EQ(VL_OK, Init("00-0100I")->ToBinary(strBinary, 0, nullptr));
    // After the magic come 49 for 'I', device type 00, the FF byte, function 01 00, result 00 00
    // and length 00 00. The same string is reused for the next packet, so ToBinary has to replace
    // its contents, not append to them.
    EXPECT_EQ("4B 41 56 52 4F 49 00 FF 01 00 00 00 00 00", Hex(strBinary));
    ASSERT_EQ(VL_OK, Init("00-0000P")->ToBinary(strBinary, 0, nullptr));
    EXPECT_EQ("4B 41 56 52 4F 50 00 FF 00 00 00 00 00 00", Hex(strBinary));
    auto spUnknown = vlqtest::NewPacket(m_spBehavior);
    // Calls InitPacket directly, since Init would record the expected refusal as a failure.
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->InitPacket("00-0100X", *spUnknown));
}

TEST_F(QDPCBehaviorTest, EncodingSetsDataLengthAndConcatenatesFields)
{
    auto spPacket = Init("01-0200I");
    // Plain sizes start filled with zeros, Name is empty because Len is 0, and the fields of size
    // 500 and 501 start empty because their width comes from their content.
    EXPECT_EQ((std::vector<std::string>{"Len=00", "Name=", "Code=00 00", "Term=00 00 00 00 00 00 00 00 00 00", "Pref=",
                                        "Tail="}),
              Body(*spPacket));
    // Len has to be set before Name, because the width of Name is checked against the current
    // value of Len.
    ASSERT_EQ(VL_OK, spPacket->setField("Len", uint8_t(3)));
    ASSERT_EQ(VL_OK, spPacket->SetField("Name", "abc"));
    // The refused value leaves "abc" in place, as the encoded body below shows.
    EXPECT_EQ(VL_E_INVALID_ARG, spPacket->SetField("Name", "ab")) << "the width follows Len";
    ASSERT_EQ(VL_OK, spPacket->setField("Code", uint16_t(0x0102)));
    // Two bytes are accepted for a size of 10 because the value ends with its terminator; it is
    // encoded as it stands, without padding.
    ASSERT_EQ(VL_OK, spPacket->SetField("Term", Bytes("41 00")));
    // The leading 00 04 counts the whole value, its own two bytes included, so two bytes of
    // content follow.
    ASSERT_EQ(VL_OK, spPacket->SetField("Pref", Bytes("00 04 78 79")));
    ASSERT_EQ(VL_OK, spPacket->SetField("Tail", std::string(600, 't')));
    std::string strBinary;
    ASSERT_EQ(VL_OK, spPacket->ToBinary(strBinary, 0, nullptr));
    // The body is 1 + 3 + 2 + 2 + 4 + 600 = 612 bytes, which is 02 64 in the last two header
    // bytes.
    EXPECT_EQ("4B 41 56 52 4F 49 01 FF 02 00 00 00 02 64", Hex(strBinary.substr(0, 14)));
    EXPECT_EQ(Bytes("03") + "abc" + Bytes("01 02 41 00 00 04 78 79") + std::string(600, 't'), strBinary.substr(14));
    // 0x10000 needs a third byte and Code has two. Passing it as uint32_t keeps the value whole
    // until the range check; as uint16_t it would already be 0.
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spPacket->setField("Code", uint32_t(0x10000)));
}

TEST_F(QDPCBehaviorTest, RepliesMatchByLetterCaseAndFunction)
{
    // Can overwrite the letter after Init, because function 0100 defines only the 'I' command and
    // the tests also need its 'i' counterpart.
    const auto packetOf = [&](const char* szCommand, const char* szLetter = nullptr) {
        auto spPacket = Init(szCommand);
        if (szLetter != nullptr)
        {
            EXPECT_EQ(VL_OK, spPacket->SetField("PacketType", szLetter));
        }
        return spPacket;
    };
    bool bReply = false;
    // The match works in both directions: 'I' answers 'i' here and 'i' answers 'I' below, while
    // two packets with the same letter case do not match.
    ASSERT_EQ(VL_OK, packetOf("00-0100I")->IsReplyOf(*packetOf("00-0100I", "i"), bReply));
    EXPECT_TRUE(bReply);
    ASSERT_EQ(VL_OK, packetOf("00-0100I", "i")->IsReplyOf(*packetOf("00-0100I"), bReply));
    EXPECT_TRUE(bReply);
    ASSERT_EQ(VL_OK, packetOf("00-0100I")->IsReplyOf(*packetOf("00-0100I"), bReply));
    EXPECT_FALSE(bReply);
    // The letters differ in case as a reply needs, so the mismatch comes from the function and
    // device type.
    ASSERT_EQ(VL_OK, packetOf("00-0100I")->IsReplyOf(*packetOf("01-0200i"), bReply));
    EXPECT_FALSE(bReply) << "another function";
}

TEST_F(QDPCBehaviorTest, KeyNamesUseTheRequestLetter)
{
    std::string strName;
    // The lookup goes from a field name to the command that owns it. Tail belongs to a function
    // with both 'I' and 'i', and the key takes the upper-case one.
    ASSERT_EQ(VL_OK, m_spBehavior->GetKeyName("Tail", strName));
    EXPECT_EQ("QDPC.01-0200I", strName);
    // Function 0600 defines only 'q', so the 'Q' in the key is derived from the letter and is not
    // the name of a defined command.
    ASSERT_EQ(VL_OK, m_spBehavior->GetKeyName("Item", strName));
    EXPECT_EQ("QDPC.01-0600Q", strName) << "a reply command is named by its request's upper-case letter";
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->GetKeyName("Nobody", strName));
}

// One datagram and the code its decoding must return.
struct SCheckCase
{
    // Becomes the suffix of the gtest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* m_szName;
    std::string m_strBytes;
    uint32_t m_nResult;
};

// Inherits SetUp, so each case runs against the loaded definitions.
class QDPCDecodeCheckTest : public QDPCBehaviorTest, public ::testing::WithParamInterface<SCheckCase>
{
};

TEST_P(QDPCDecodeCheckTest, ChecksInOrder)
{
    std::unique_ptr<CPacket> spPacket;
    EXPECT_EQ(GetParam().m_nResult, Decode(GetParam().m_strBytes, spPacket));
}

// The cases fix which check wins when several could fail. "KAV" fails on the magic and not on its
// length; "KAVROZ" is short too, but its letter is refused first. The cut body keeps 16 of 18
// bytes and has no 'i' definition, yet reports the length, so the length check precedes the
// lookup. HeaderOnly is complete and fails because function 0100 defines only 'I'.
INSTANTIATE_TEST_SUITE_P(
    Checks, QDPCDecodeCheckTest,
    ::testing::Values(SCheckCase{"Empty", "", VL_E_INVALID_ARG}, SCheckCase{"ShortMagic", "KAV", VL_E_INVALID_ARG},
                      SCheckCase{"WrongMagic", "KAVRX" + std::string(20, '\0'), VL_E_INVALID_ARG},
                      SCheckCase{"MagicOnly", "KAVRO", VL_E_DATA_TOO_SHORT},
                      SCheckCase{"ForeignLetter", "KAVROZ", VL_E_INVALID_ARG},
                      SCheckCase{"ShortHeader", "KAVROi" + Bytes("00 FF 01 00"), VL_E_DATA_TOO_SHORT},
                      SCheckCase{"BodyShorterThanDataLength",
                                 Datagram('i', 0, 0x0100, 0, "abcd").substr(0, 16), VL_E_DATA_TOO_SHORT},
                      SCheckCase{"NoDefinition", Datagram('i', 9, 0x0100, 0, ""), VL_E_DEFINITION},
                      SCheckCase{"HeaderOnly", Datagram('i', 0, 0x0100, 0, ""), VL_E_DEFINITION},
                      SCheckCase{"Known", Datagram('I', 0, 0x0100, 0, ""), VL_OK}),
    [](const auto& info) { return std::string(info.param.m_szName); });

TEST_F(QDPCBehaviorTest, DecodesSizedFieldsAndTakesTheSurplus)
{
    // Term takes "xy" and stops at the 00, using 3 of its 10 bytes. Pref reads 00 04 and so takes
    // four bytes in all, which leaves "rest" for Tail.
    const std::string strBody = Bytes("03") + "abc" + Bytes("01 02") + "xy" + Bytes("00") + Bytes("00 04 61 62") + "rest";
    std::unique_ptr<CPacket> spPacket;
    // The "++" lies beyond the 17 bytes that DataLength announces. It is accepted, and Tail, which
    // takes all that is left, includes it.
    ASSERT_EQ(VL_OK, Decode(Datagram('i', 1, 0x0200, 0, strBody) + "++", spPacket));
    EXPECT_EQ((std::vector<std::string>{"Len=03", "Name=61 62 63", "Code=01 02", "Term=78 79 00", "Pref=00 04 61 62",
                                        "Tail=72 65 73 74 2B 2B"}),
              Body(*spPacket));
    std::string strHeader;
    ASSERT_EQ(VL_OK, spPacket->GetField("PacketType", strHeader));
    EXPECT_EQ("i", strHeader);
}

TEST_F(QDPCBehaviorTest, TooWideFieldStaysUndecodedAndTheNextReadsFromThere)
{
    std::unique_ptr<CPacket> spPacket;
    // W is 0x0258, so Wide asks for 600 bytes while one remains. Wide stays listed but empty, the
    // read position does not move, and Next takes the 07; the decode still succeeds.
    ASSERT_EQ(VL_OK, Decode(Datagram('c', 2, 0x0700, 0, Bytes("02 58 07")), spPacket));
    EXPECT_EQ((std::vector<std::string>{"W=02 58", "Wide=", "Next=07"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, CountedGroupDecodesInstanceByInstance)
{
    std::unique_ptr<CPacket> spPacket;
    // With a count of 2 the bytes are read as A1, B1, A2, B2, then After and Last. The list shows
    // the instances after the fixed fields although their bytes come before After.
    ASSERT_EQ(VL_OK, Decode(Datagram('s', 1, 0x0300, 0, Bytes("02 0A 00 0B 0C 00 0D 0E 0F")), spPacket));
    EXPECT_EQ((std::vector<std::string>{"Count=02", "After=0E", "Last=0F", "A1=0A", "B1=00 0B", "A2=0C", "B2=00 0D"}),
              Body(*spPacket));
    // A zeroable field that finds no bytes is removed; a counter far beyond the data stays bounded.
    ASSERT_EQ(VL_OK, Decode(Datagram('s', 1, 0x0300, 0, Bytes("00 0E")), spPacket));
    // A count of 0 leaves no A or B, After takes the 0E, and nothing remains for Last.
    EXPECT_EQ((std::vector<std::string>{"Count=00", "After=0E"}), Body(*spPacket));
    ASSERT_EQ(VL_OK, Decode(Datagram('s', 1, 0x0300, 0, Bytes("FF 01")), spPacket));
    // Instances are created even when the data runs out: 2 + 2 * 255 = 512 fields. Last is not
    // among them, because it is zeroable and finds no bytes.
    EXPECT_EQ(2u + 2 * 255, Body(*spPacket).size()) << "After, the counter and 255 instances of A and B";
}

TEST_F(QDPCBehaviorTest, CounterValueRebuildsInstances)
{
    auto spPacket = Init("01-0300S");
    // Setting the counter creates the instances at once. They start empty, unlike the fixed
    // fields, which Init fills with zeros.
    ASSERT_EQ(VL_OK, spPacket->setField("Count", uint8_t(3)));
    EXPECT_EQ((std::vector<std::string>{"Count=03", "After=00", "Last=00", "A1=", "B1=", "A2=", "B2=", "A3=", "B3="}),
              Body(*spPacket));
    // Lowering the counter removes the instances above the new value; zero, below, removes the
    // whole group.
    ASSERT_EQ(VL_OK, spPacket->setField("Count", uint8_t(1)));
    EXPECT_EQ((std::vector<std::string>{"Count=01", "After=00", "Last=00", "A1=", "B1="}), Body(*spPacket));
    ASSERT_EQ(VL_OK, spPacket->setField("Count", uint8_t(0)));
    EXPECT_EQ((std::vector<std::string>{"Count=00", "After=00", "Last=00"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, CounterIsBoundedWhateverItHolds)
{
    CQDPCBehavior& behavior = static_cast<CQDPCBehavior&>(*m_spBehavior);
    auto spPacket = Init("01-0300S");
    // Called directly because Count is one byte wide and could not hold this value. The call
    // succeeds and stops at the limit instead of failing.
    ASSERT_EQ(VL_OK, behavior.ApplyCounter(*spPacket, "Count", 0xFFFFFFFFu));
    EXPECT_EQ(3u + 2 * kQDPCMaxCountedInstances, Body(*spPacket).size());
    ASSERT_EQ(VL_OK, behavior.ApplyCounter(*spPacket, "Count", 1));
    // Three fixed fields plus A1 and B1.
    EXPECT_EQ(5u, Body(*spPacket).size()) << "instances of an earlier, larger value are gone";
}

TEST_F(QDPCBehaviorTest, DependentFieldsFollowTheirField)
{
    auto spPacket = Init("01-0400S");
    // Mode is 00, so Opt, which wants 01, is absent, while the reversed NotOpt is present. Pair
    // does not equal 0102, so PairOpt is absent as well.
    EXPECT_EQ((std::vector<std::string>{"Mode=00", "NotOpt=00", "Pair=00 00"}), Body(*spPacket));
    ASSERT_EQ(VL_OK, spPacket->setField("Mode", uint8_t(1)));
    // A field that appears after Init is added at the end and starts empty, so Opt follows Pair
    // here although it is defined before it.
    EXPECT_EQ((std::vector<std::string>{"Mode=01", "Pair=00 00", "Opt="}), Body(*spPacket));
    ASSERT_EQ(VL_OK, spPacket->setField("Mode", uint8_t(2)));
    EXPECT_EQ((std::vector<std::string>{"Mode=02", "Pair=00 00", "NotOpt="}), Body(*spPacket));
    // A value of several bytes is read two digits per byte.
    ASSERT_EQ(VL_OK, spPacket->SetField("Pair", Bytes("01 02")));
    EXPECT_EQ((std::vector<std::string>{"Mode=02", "Pair=01 02", "NotOpt=", "PairOpt="}), Body(*spPacket));
    ASSERT_EQ(VL_OK, spPacket->SetField("Pair", Bytes("02 02")));
    // Only the field that depends on Pair is removed; NotOpt depends on Mode and stays.
    EXPECT_EQ((std::vector<std::string>{"Mode=02", "Pair=02 02", "NotOpt="}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, DecodingEvaluatesConditionsOnReceivedValues)
{
    std::unique_ptr<CPacket> spPacket;
    // Conditions are evaluated while reading, in definition order. Mode 01 lets Opt take AA BB and
    // makes NotOpt take nothing; had NotOpt taken a byte, Pair would be 02 CC and PairOpt would
    // not apply.
    ASSERT_EQ(VL_OK, Decode(Datagram('S', 1, 0x0400, 0, Bytes("01 AA BB 01 02 CC")), spPacket));
    EXPECT_EQ((std::vector<std::string>{"Mode=01", "Pair=01 02", "Opt=AA BB", "PairOpt=CC"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, ConditionsOnTheRequestNeedTheRequest)
{
    // Echo depends on Mode of the request, not of the reply, so the 07 received here does not
    // decide whether 09 is read.
    const std::string strReply = Datagram('i', 1, 0x0800, 0, Bytes("07 09"));
    std::unique_ptr<CPacket> spPacket;
    // Decoding still succeeds without a request; Echo is left out and the 09 stays unread.
    ASSERT_EQ(VL_OK, Decode(strReply, spPacket));
    EXPECT_EQ((std::vector<std::string>{"Mode=07"}), Body(*spPacket)) << "without the request the body stops";

    // Ownership moves from the unique_ptr into the shared packet pointer that
    // DecodePacketForRequest takes.
    VLPacketPtr spRequest(Init("01-0800I").release());
    ASSERT_EQ(VL_OK, spRequest->setField("Mode", uint8_t(5)));
    CQDPCBehavior& behavior = static_cast<CQDPCBehavior&>(*m_spBehavior);
    spPacket = vlqtest::NewPacket(m_spBehavior);
    ASSERT_EQ(VL_OK, behavior.DecodePacketForRequest(strReply, *spPacket, spRequest, 0, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Mode=07", "Echo=09"}), Body(*spPacket));
    // The reply bytes are the same as before; only the request changes, from the matching 5 to 6,
    // and Echo disappears.
    ASSERT_EQ(VL_OK, spRequest->setField("Mode", uint8_t(6)));
    spPacket = vlqtest::NewPacket(m_spBehavior);
    ASSERT_EQ(VL_OK, behavior.DecodePacketForRequest(strReply, *spPacket, spRequest, 0, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Mode=07"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, VersionsRemoveTheirInstances)
{
    auto spPacket = Init("01-0500S");
    EXPECT_TRUE(spPacket->HasVersionFields());
    EXPECT_FALSE(Init("01-0300S")->HasVersionFields());
    ASSERT_EQ(VL_OK, spPacket->setField("Cnt", uint8_t(2)));
    // 'B' lies within the range A-C of X, so both of its instances go. Y carries only C and stays
    // until the next call, and the counter keeps its value throughout.
    ASSERT_EQ(VL_OK, spPacket->RemoveFieldsOfVersion('B'));
    EXPECT_EQ((std::vector<std::string>{"Cnt=02", "Y1=", "Y2="}), Body(*spPacket));
    ASSERT_EQ(VL_OK, spPacket->RemoveFieldsOfVersion('C'));
    EXPECT_EQ((std::vector<std::string>{"Cnt=02"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, ChildrenDigitsAndResultFilter)
{
    std::unique_ptr<CPacket> spPacket;
    // Item takes no byte itself: its children P and Q are read for each of the two instances. H
    // and L hold the characters '0' and '3', 30 and 33 in hex, and together give Digits a width of
    // 3.
    const std::string strBody = Bytes("02 11 12 21 22") + "03" + "xyz" + Bytes("05");
    ASSERT_EQ(VL_OK, Decode(Datagram('q', 1, 0x0600, 0, strBody), spPacket));
    EXPECT_EQ((std::vector<std::string>{"N=02", "H=30", "L=33", "Digits=78 79 7A", "OnlyOk=05", "Item1.P=11",
                                        "Item1.Q=12", "Item2.P=21", "Item2.Q=22"}),
              Body(*spPacket));
    // The first 00 is one zero byte for N, while the plain "00" is two characters that give Digits
    // a width of 0. With result 1 the two last bytes go to OnlyErr, and OnlyOk is left out.
    const std::string strError = Bytes("00") + "00" + Bytes("AB CD");
    ASSERT_EQ(VL_OK, Decode(Datagram('q', 1, 0x0600, 1, strError), spPacket));
    EXPECT_EQ((std::vector<std::string>{"N=00", "H=30", "L=30", "Digits=", "OnlyErr=AB CD"}), Body(*spPacket));
}

TEST_F(QDPCBehaviorTest, EveryPrefixOfAGoodDatagramIsHandled)
{
    // The body has 11 bytes and the datagram 25. Pref is 00 02, a length that covers only itself,
    // and Tail gets the final "t".
    const std::string strGood = Datagram('i', 1, 0x0200, 0, Bytes("03") + "abc" + Bytes("01 02 41 00 00 02") + "t");
    std::unique_ptr<CPacket> spPacket;
    // The upper bound is inclusive, so the complete datagram is tried as well as the empty one.
    for (size_t n = 0; n <= strGood.size(); ++n)
    {
        const uint32_t nResult = Decode(strGood.substr(0, n), spPacket);
        // Below 5 bytes the magic is incomplete; from 5 to 24 the header or the announced body is,
        // and only 25 bytes succeed.
        EXPECT_EQ(n < 5 ? VL_E_INVALID_ARG : n == strGood.size() ? VL_OK : VL_E_DATA_TOO_SHORT, nResult) << n;
    }
}

// Needs no fixture, because every case brings its own definitions.
TEST(QDPCDefinitionTest, RefusesBadDefinitionsByTheRuleTheyBreak)
{
    // Each case gives a label, the XML, the expected code and the expected message, or nullptr
    // when the definitions are accepted. Device types are read as hex: "100" is 256 and exceeds a
    // byte. In the duplicate key message, 1,1,73 is device type, function and the character code
    // of 'I'. The last case declares "s" before "f" refers to it, since a packed size naming an
    // unknown field is refused.
    vlqtest::CheckDefinitionCases([] { return std::make_unique<CQDPCBehavior>(); },
                                  {
                                      {"two commands with one key", R"(<QDPC><Function deviceType="01" function="1"><Command name="a" packetType="I"/><Command name="b" packetType="I"/></Function></QDPC>)", VL_E_DEFINITION, "registerCommand:80003003 1,1,73 ALREADY EXISTS!"},
                                      {"two commands with one name", R"(<QDPC><Function deviceType="01" function="1"><Command name="a" packetType="I"/></Function><Function deviceType="01" function="2"><Command name="a" packetType="I"/></Function></QDPC>)", VL_E_DEFINITION, "registerCommand:80003003 a ALREADY EXISTS!"},
                                      {"device type above a byte", R"(<QDPC><Function deviceType="100" function="1"/></QDPC>)", VL_E_DEFINITION, "parseFunctionElement:80003003 NAME:deviceType, VALUE:100"},
                                      {"negative device type", R"(<QDPC><Function deviceType="-1" function="1"/></QDPC>)", VL_E_DEFINITION, "parseFunctionElement:80003003 NAME:deviceType, VALUE:-1"},
                                      {"function without device type", R"(<QDPC><Function function="1"/></QDPC>)", VL_E_DEFINITION, "parseFunctionElement:80003003 NO DEVICETYPE COMMAND!"},
                                      {"unknown packet letter", R"(<QDPC><Function deviceType="1" function="1"><Command name="a" packetType="X"/></Function></QDPC>)", VL_E_DEFINITION, "parseCommandElement:80003003 NAME:packetType, VALUE:X"},
                                      {"command without name", R"(<QDPC><Function deviceType="1" function="1"><Command packetType="I"/></Function></QDPC>)", VL_E_DEFINITION, "registerCommand:80003003 NO NAME COMMAND!"},
                                      {"field without name", R"(<QDPC><Function deviceType="1" function="1"><Field size="1"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NO NAME FIELD!"},
                                      {"size above 502", R"(<QDPC><Function deviceType="1" function="1"><Field name="f" size="503"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NAME:size, VALUE:503"},
                                      {"terminator of one digit", R"(<QDPC><Function deviceType="1" function="1"><Field name="f" terminator="0"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NAME:terminator, VALUE:0"},
                                      {"value before its condition", R"(<QDPC><Function deviceType="1" function="1"><Field name="f" dependFieldValue="01"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NAME:dependFieldValue, VALUE:01"},
                                      {"packed size of an unknown field", R"(<QDPC><Function deviceType="1" function="1"><Field name="f" sizeFieldPack="none"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NAME:sizeFieldPack, VALUE:none"},
                                      {"unknown attribute", R"(<QDPC><Function deviceType="1" function="1"><Field name="f" colour="red"/></Function></QDPC>)", VL_E_DEFINITION, "parseFieldElement:80003003 NAME:colour, VALUE:red"},
                                      {"field outside a function", R"(<QDPC><Field name="f"/></QDPC>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Field ON LEVEL1 IS UNKNOWN ELEMENT!"},
                                      {"element inside a command", R"(<QDPC><Function deviceType="1" function="1"><Command name="a" packetType="I"><Deep/></Command></Function></QDPC>)", VL_E_DEFINITION, "ParseXMLElement:80003003 Deep ON LEVEL3 IS UNKNOWN ELEMENT!"},
                                      {"blanks, prefix and empty function", R"(<QDPC><Function deviceType=" 0x1F" function=""><Command name="a" packetType="n"/><Field name="s" size="2"/><Field name="f" sizeFieldPack="s" result="0x10"/></Function></QDPC>)", VL_OK, nullptr},
                                  });
}

} // namespace
