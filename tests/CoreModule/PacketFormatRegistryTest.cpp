// CoreModule tests
// CPacketFormatRegistry and CProtocolBehaviorFactory: loading definitions, their errors, creating,
// copying and decoding packets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/FakeBehavior.h"
#include "support/VLLogCapture.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"
#include "VLSDK/VLResultCode.h"

namespace
{

using vlq::CPacket;
using vlq::CPacketFormatRegistry;
using vlq::CProtocolBehaviorFactory;

// Loads small XML texts into the program-wide packet format registry and drives it with fake
// behaviours, checking how packets are created by name, copied and decoded. The fixture registers
// the fakes with the factory and then empties the registry. A test loads its definitions, asks for
// packets and compares result codes, fields or the recorded fake calls. Registry, factory, fake
// settings and call list are shared state, so what one test leaves behind could change the next.
// Two parameter tables cover malformed texts and the way failed decodings combine, and the last
// test works on the factory alone.
const char* const kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- test protocols -->
<PacketFormat version="1">
  <FakeB>
    <Command name="Ping"><Field name="Id" size="var"/><Field name="Flags" size="1"/></Command>
    <Command name="Reply"><Field name="Id" size="var"/></Command>
  </FakeB>
  text between protocols
  <FakeA><Command name="Hello"><Field name="Greeting" size="var"/></Command></FakeA>
</PacketFormat>)";

// SetUp registers the same names before every test, so RegisterFake has to bear repeated calls
// although the factory itself refuses a second registration of a name.
class PacketFormatRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        vlqtest::RegisterFake("FakeA", "FakeA");
        vlqtest::RegisterFake("FakeB", "FakeB");
        // The second argument differs from the first here; definitions and packet names still say
        // FakeQ, as in FakeQ.Ask.
        vlqtest::RegisterFake("FakeQ", "QDPC");
        // Some tests compare the whole call list, so calls recorded earlier must be gone.
        vlqtest::FakeCalls().clear();
        // The registry is a singleton: formats left loaded would make a repeated Load fail on
        // commands it already holds.
        Registry().Unload();
    }
    void TearDown() override { Registry().Unload(); }

    static CPacketFormatRegistry& Registry() { return CPacketFormatRegistry::GetInstance(); }

    // The pointer starts as null, so a failed creation that leaves it alone gives an empty owner.
    // A wrong code is reported without stopping the test.
    static std::unique_ptr<CPacket> Create(const std::string& strName, uint32_t nExpected = vlq::VL_OK)
    {
        CPacket* pPacket = nullptr;
        EXPECT_EQ(Registry().Create(strName, pPacket), nExpected) << strName;
        return std::unique_ptr<CPacket>(pPacket);
    }

    // Uses the overload without a request list and checks that a packet comes out exactly when the
    // result is VL_OK.
    static std::unique_ptr<CPacket> Decode(const std::string& strBinary, uint32_t nExpected,
                                           vlq::SecureSNMPContext* pContext = nullptr)
    {
        CPacket* pPacket = nullptr;
        EXPECT_EQ(Registry().CreateFromBinary(strBinary, pPacket, 0, pContext), nExpected) << strBinary;
        EXPECT_EQ(pPacket != nullptr, nExpected == vlq::VL_OK);
        return std::unique_ptr<CPacket>(pPacket);
    }

    // Asks the packet, not the registry, for its protocol, which is how the decoding tests see
    // whose behaviour took the data.
    static std::string Protocol(const CPacket& packet)
    {
        std::string strName;
        EXPECT_EQ(packet.GetProtocolName(strName), vlq::VL_OK);
        return strName;
    }
};

TEST_F(PacketFormatRegistryTest, LoadsProtocolsAndCreatesTheirPackets)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    auto pPing = Create("FakeB.Ping");
    ASSERT_NE(pPing, nullptr);
    std::vector<std::string> vecNames;
    ASSERT_EQ(pPing->EnumFields(vecNames), vlq::VL_OK);
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Id", "Flags"}));
    EXPECT_EQ(Protocol(*pPing), "FakeB");
    EXPECT_NE(Create("FakeA.Hello"), nullptr);

    // Each start value is the opposite of, or differs from, the expected one (0 against 4242,
    // false against true, true against false), so an output left unwritten cannot pass.
    uint16_t nPort = 0;
    bool bIPv4 = false;
    bool bIPv6 = true;
    EXPECT_EQ(Registry().GetPort("FakeA", nPort), vlq::VL_OK);
    EXPECT_EQ(nPort, 4242);
    EXPECT_EQ(Registry().GetSupportIP("FakeA", bIPv4, bIPv6), vlq::VL_OK);
    EXPECT_TRUE(bIPv4);
    EXPECT_FALSE(bIPv6);
    // FakeQ is registered with the factory but has no element in the loaded text; registration
    // alone gives the registry no format.
    EXPECT_EQ(Registry().GetPort("FakeQ", nPort), vlq::VL_E_NO_PACKET_FORMAT);
    EXPECT_EQ(Registry().GetSupportIP("FakeQ", bIPv4, bIPv6), vlq::VL_E_NO_PACKET_FORMAT);

    std::string strCommand;
    // Flags belongs to Ping only, while Id is in both Ping and Reply, so this look-up has a single
    // right answer. The result carries the protocol prefix.
    EXPECT_EQ(Registry().GetCommandFromKeyName("Flags", "FakeB", strCommand), vlq::VL_OK);
    EXPECT_EQ(strCommand, "FakeB.Ping");
    EXPECT_EQ(Registry().GetCommandFromKeyName("Unknown", "FakeB", strCommand), vlq::VL_E_INVALID_ARG);
    // A protocol that is not loaded gives the same code here as an unknown field, unlike GetPort
    // and GetSupportIP, which return VL_E_NO_PACKET_FORMAT.
    EXPECT_EQ(Registry().GetCommandFromKeyName("Flags", "FakeQ", strCommand), vlq::VL_E_INVALID_ARG);
}

// A second Load extends the behaviour that the first one filled instead of replacing it: Hello
// comes from the first text, Bye from the second.
TEST_F(PacketFormatRegistryTest, RepeatedElementsAddToOneBehaviour)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    ASSERT_EQ(Registry().Load("<PacketFormat><FakeA><Command name=\"Bye\"/></FakeA></PacketFormat>"), vlq::VL_OK);
    EXPECT_NE(Create("FakeA.Hello"), nullptr);
    EXPECT_NE(Create("FakeA.Bye"), nullptr);
    // A command the behaviour holds already fails inside it; what was loaded stays.
    EXPECT_EQ(Registry().Load("<PacketFormat><FakeA><Command name=\"Bye\"/></FakeA></PacketFormat>"),
              vlq::VL_E_DEFINITION);
    EXPECT_NE(Create("FakeA.Bye"), nullptr);
}

// Code and log line are checked separately, because a text may be refused without any error line,
// as in the UnregisteredProtocol row.
struct SMalformedRow
{
    // Becomes part of the generated test name, so it must be unique within the table and made of
    // letters, digits or underscores.
    const char* szName;
    const char* szText;
    uint32_t nResult;
    const char* szLogLine;  // expected error line, empty for none
};

// WithParamInterface adds only the parameter; the Test base, and with it SetUp and TearDown, comes
// from the registry fixture.
class PacketFormatRegistryMalformed : public PacketFormatRegistryTest,
                                      public testing::WithParamInterface<SMalformedRow>
{
};

TEST_P(PacketFormatRegistryMalformed, GivesItsCodeAndLogLine)
{
    const SMalformedRow& row = GetParam();
    // Has to exist before Load runs, or the line that Load logs would be missed.
    vlqtest::CVLLogCapture capture(vlq::kVLLogPrioError);
    EXPECT_EQ(Registry().Load(row.szText), row.nResult);
    const auto vecErrors = capture.Texts(vlq::kVLLogPrioError);
    // An empty szLogLine demands silence. The message with front() is built only when the
    // expectation fails, that is, when the list has an element. Otherwise exactly one line must
    // match, text and number alike.
    if (*row.szLogLine == '\0')
        EXPECT_TRUE(vecErrors.empty()) << vecErrors.front();
    else
        EXPECT_EQ(vecErrors, std::vector<std::string>{row.szLogLine});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketFormatRegistryMalformed,
    testing::Values(
        SMalformedRow{"RootNotPacketFormat", "<Formats><FakeA/></Formats>", vlq::VL_E_DEFINITION,
                      "parseXML:80003003 Formats IS NOT PACKETFORMAT!"},
        SMalformedRow{"UnregisteredProtocol", "<PacketFormat><Nobody/></PacketFormat>", vlq::VL_E_INVALID_ARG, ""},
        SMalformedRow{"NotWellFormed", "<PacketFormat><FakeA/></Other>", vlq::VL_E_DEFINITION_XML,
                      "parseXML:80003001 PXP:1"},
        SMalformedRow{"Unterminated", "<PacketFormat><FakeA/>", vlq::VL_E_DEFINITION_XML, "parseXML:80003001 PXP:1"},
        // Inside a protocol element the behaviour reads, and reports, the parser's error.
        SMalformedRow{"NotWellFormedInsideProtocol", "<PacketFormat><FakeA></PacketFormat>",
                      vlq::VL_E_DEFINITION_XML, ""},
        SMalformedRow{"NotXMLAtAll", "just text", vlq::VL_E_DEFINITION_XML, "parseXML:80003001 PXP:1"},
        SMalformedRow{"BehaviourRejects", "<PacketFormat><FakeA><Reject/></FakeA></PacketFormat>",
                      vlq::VL_E_DEFINITION, ""}),
    [](const testing::TestParamInfo<SMalformedRow>& info) { return std::string(info.param.szName); });

// Every cut of a valid text either loads or fails with a definition code; none crashes or hangs.
TEST_F(PacketFormatRegistryTest, TruncatedDefinitionsFailCleanly)
{
    // The loop stops one character short of the full text. Each shorter prefix lacks at least the
    // final bracket of the closing root tag, so only the three failure codes are accepted.
    const std::string strText = kDefinitions;
    for (size_t nLength = 0; nLength < strText.size(); ++nLength)
    {
        // A cut behind a complete Command can leave that command loaded. Without unloading, the
        // next cut could fail as a duplicate and no longer show how the cut itself is handled.
        Registry().Unload();
        const uint32_t nResult = Registry().Load(strText.substr(0, nLength));
        EXPECT_TRUE(nResult == vlq::VL_E_DEFINITION_XML || nResult == vlq::VL_E_DEFINITION ||
                    nResult == vlq::VL_E_INVALID_ARG)
            << nLength << ": " << std::hex << nResult;
    }
    // Commands left by the last cut would make the full text fail as a repetition. Its success
    // also shows that failed loads leave nothing that Unload does not remove.
    Registry().Unload();
    EXPECT_EQ(Registry().Load(strText), vlq::VL_OK);
}

TEST_F(PacketFormatRegistryTest, UnregisteredProtocolLeavesTheRegistryEmpty)
{
    EXPECT_EQ(Registry().Load("<PacketFormat><Nobody><Command name=\"X\"/></Nobody></PacketFormat>"),
              vlq::VL_E_INVALID_ARG);
    uint16_t nPort = 0;
    EXPECT_EQ(Registry().GetPort("Nobody", nPort), vlq::VL_E_NO_PACKET_FORMAT);
    // No behaviour is loaded that could be tried, so even data that FakeA decodes elsewhere ends
    // in the general failure.
    Decode("FakeA:Hello", vlq::VL_E_FAIL);
}

TEST_F(PacketFormatRegistryTest, CreateByNameFailures)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    // The name is split into protocol and command. Without a dot there is no command; FakeQ is not
    // loaded; FakeB is loaded but does not hold Missing. Only the unloaded protocol gives
    // VL_E_NO_PACKET_FORMAT.
    Create("FakeB", vlq::VL_E_INVALID_ARG);
    Create("FakeQ.Ping", vlq::VL_E_NO_PACKET_FORMAT);
    Create("FakeB.Missing", vlq::VL_E_INVALID_ARG);
    // An empty protocol part counts as a protocol that is not loaded, not as a malformed name.
    Create(".Ping", vlq::VL_E_NO_PACKET_FORMAT);
}

TEST_F(PacketFormatRegistryTest, CopiesOnlyCPackets)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    auto pSource = Create("FakeB.Ping");
    // Gives the source a value of its own, so that a fresh packet of the same format would not
    // pass for a copy.
    ASSERT_EQ(pSource->SetField("Id", "7"), vlq::VL_OK);
    CPacket* pCopy = nullptr;
    ASSERT_EQ(Registry().Create(pSource.get(), pCopy), vlq::VL_OK);
    std::unique_ptr<CPacket> pOwned(pCopy);
    std::string strValue;
    ASSERT_EQ(pCopy->GetField("Id", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, "7");
    // pOwned still holds the copy that pCopy points to, so only the result code is looked at here.
    EXPECT_EQ(Registry().Create(static_cast<const vlq::IVLPacket*>(nullptr), pCopy), vlq::VL_E_INVALID_ARG);
}

TEST_F(PacketFormatRegistryTest, PacketsOutliveUnload)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    auto pPing = Create("FakeB.Ping");
    ASSERT_EQ(pPing->SetField("Id", "abc"), vlq::VL_OK);
    // From here the packet has to live on what it holds itself; the next line shows that the
    // registry no longer knows the format.
    ASSERT_EQ(Registry().Unload(), vlq::VL_OK);
    Create("FakeB.Ping", vlq::VL_E_NO_PACKET_FORMAT);
    std::string strBinary;
    EXPECT_EQ(pPing->ToBinary(strBinary, 0, nullptr), vlq::VL_OK);
    // The explicit length of 4 keeps the zero byte after abc, which a string built from the bare
    // literal would drop.
    EXPECT_EQ(strBinary, std::string("abc\0", 4));
}

TEST_F(PacketFormatRegistryTest, DecodingTriesEveryProtocol)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    // FakeB stands first in the definitions, but FakeA is tried first by name, so this data gets
    // to FakeB only after FakeA has turned it down.
    auto pDecoded = Decode("FakeB:Reply", vlq::VL_OK);
    ASSERT_NE(pDecoded, nullptr);
    EXPECT_EQ(Protocol(*pDecoded), "FakeB");
    pDecoded = Decode("FakeA:Hello", vlq::VL_OK);
    ASSERT_NE(pDecoded, nullptr);
    EXPECT_EQ(Protocol(*pDecoded), "FakeA");
    // Decoding must not use up or disturb the loaded formats.
    EXPECT_NE(Create("FakeB.Ping"), nullptr);
}

TEST_F(PacketFormatRegistryTest, AFailedAttemptLeavesNothingToTheNextProtocol)
{
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    // FakeA is tried first; with its own packet empty or not, FakeB's decoding is FakeB's alone.
    for (const bool bLeaves : {false, true})
    {
        // With true, FakeA puts a field into its packet before it fails, which must not show up in
        // the packet FakeB hands out.
        vlqtest::FakeConfig("FakeA").bFieldOnForeignData = bLeaves;
        auto pDecoded = Decode("FakeB:Reply", vlq::VL_OK);
        ASSERT_NE(pDecoded, nullptr);
        EXPECT_EQ(Protocol(*pDecoded), "FakeB") << bLeaves;
        std::vector<std::string> vecNames;
        ASSERT_EQ(pDecoded->EnumFields(vecNames), vlq::VL_OK);
        EXPECT_EQ(vecNames, std::vector<std::string>{"Id"}) << bLeaves;
        // The packet codes as FakeB's: its one field, empty.
        std::string strBinary = "x";
        // The string held x before, so the empty result shows that encoding replaces the old
        // content and does not append to it.
        EXPECT_EQ(pDecoded->ToBinary(strBinary, 0, nullptr), vlq::VL_OK);
        EXPECT_EQ(strBinary, "") << bLeaves;
    }
}

struct SAggregateRow
{
    const char* szName;
    uint32_t nForeignA;  // FakeA's answer to data that is not its own
    const char* szData;
    uint32_t nResult;
};

class PacketFormatRegistryAggregate : public PacketFormatRegistryTest,
                                      public testing::WithParamInterface<SAggregateRow>
{
};

// FakeA answers with the row's code, then FakeB judges the data. For garbage, too short outweighs
// not recognised. VL_E_DEFINITION outweighs too short whichever of the two comes first.
// VL_E_REQUEST_REFUSED stops the search, although FakeB could decode its Reply. A code such as
// VL_E_OUT_OF_RANGE is ignored, so FakeB still succeeds.
TEST_P(PacketFormatRegistryAggregate, FailedDecodingsCombine)
{
    const SAggregateRow& row = GetParam();
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    // Set after Load, so it has to take effect on a behaviour that is already loaded.
    vlqtest::FakeConfig("FakeA").nForeignDecodeResult = row.nForeignA;
    Decode(row.szData, row.nResult);
}

// FakeA is tried before FakeB (name order); FakeB answers 0x80000003 to data that is not its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketFormatRegistryAggregate,
    testing::Values(SAggregateRow{"NobodyKnowsIt", vlq::VL_E_INVALID_ARG, "garbage", vlq::VL_E_FAIL},
                    SAggregateRow{"TooShortForOne", vlq::VL_E_DATA_TOO_SHORT, "garbage", vlq::VL_E_DATA_TOO_SHORT},
                    SAggregateRow{"NoFormatBeatsTooShort", vlq::VL_E_DATA_TOO_SHORT, "FakeB:Missing",
                                  vlq::VL_E_DEFINITION},
                    SAggregateRow{"NoFormatStaysOverTooShort", vlq::VL_E_DEFINITION, "FakeB?1",
                                  vlq::VL_E_DEFINITION},
                    SAggregateRow{"RefusalEndsTheSearch", vlq::VL_E_REQUEST_REFUSED, "FakeB:Reply",
                                  vlq::VL_E_REQUEST_REFUSED},
                    SAggregateRow{"OtherCodesArePassedOver", vlq::VL_E_OUT_OF_RANGE, "FakeB:Reply", vlq::VL_OK}),
    [](const testing::TestParamInfo<SAggregateRow>& info) { return std::string(info.param.szName); });

TEST_F(PacketFormatRegistryTest, TooShortDataIsDecodedForTheRequestItAnswers)
{
    ASSERT_EQ(Registry().Load(
                  "<PacketFormat><FakeQ><Command name=\"Reply\"><Field name=\"Id\" size=\"var\"/></Command>"
                  "<Command name=\"Ask\"><Field name=\"Id\" size=\"var\"/></Command></FakeQ></PacketFormat>"),
              vlq::VL_OK);
    // Two requests of the same format differ only in Id. The matching one stands second in the
    // list, so the search has to go past the first.
    auto pOther = Create("FakeQ.Ask");
    auto pAsked = Create("FakeQ.Ask");
    ASSERT_EQ(pOther->SetField("Id", "1"), vlq::VL_OK);
    ASSERT_EQ(pAsked->SetField("Id", "2"), vlq::VL_OK);
    // The list gets copies, since pOther and pAsked remain the owners of the originals.
    vlq::VLPacketList listRequests{vlq::VLPacketPtr(new CPacket(*pOther)), vlq::VLPacketPtr(new CPacket(*pAsked))};
    // Drops what loading and creating recorded, leaving only the calls made by the decoding below.
    vlqtest::FakeCalls().clear();

    CPacket* pPacket = nullptr;
    ASSERT_EQ(Registry().CreateFromBinary("FakeQ?2", pPacket, listRequests, 0, nullptr), vlq::VL_OK);
    std::unique_ptr<CPacket> pOwned(pPacket);
    std::string strId;
    ASSERT_EQ(pPacket->GetField("Id", strId), vlq::VL_OK);
    EXPECT_EQ(strId, "2");
    // The order matters: the packet is decoded for its request first, and the counter and the
    // dependencies are applied to the result. The request that did not match leaves no entry.
    EXPECT_EQ(vlqtest::FakeCalls(),
              (std::vector<std::string>{"DecodePacketForRequest:FakeQ?2", "ApplyCounter:Id:50", "ApplyDependencies:Id"}));

    // No request that it answers, or no request list: the data stays too short.
    ASSERT_EQ(Registry().CreateFromBinary("FakeQ?3", pPacket, listRequests, 0, nullptr), vlq::VL_E_DATA_TOO_SHORT);
    Decode("FakeQ?2", vlq::VL_E_DATA_TOO_SHORT);
}

TEST_F(PacketFormatRegistryTest, SecureExchangeAcceptsOnlyTheSecureBehaviour)
{
    // A name can be registered only once, so a fake cannot take the place of a real behaviour. A
    // registered name whose fake settings hold no protocol name is taken to be the real one.
    if (CProtocolBehaviorFactory::GetInstance().IsRegistered(vlq::kSecureSNMPProtocolName) &&
        vlqtest::FakeConfig(vlq::kSecureSNMPProtocolName).strProtocolName.empty())
        GTEST_SKIP() << "the real secure behaviour is registered in this program";
    vlqtest::RegisterFake(vlq::kSecureSNMPProtocolName, "SNMPv1");
    ASSERT_EQ(Registry().Load(kDefinitions), vlq::VL_OK);
    ASSERT_EQ(Registry().Load("<PacketFormat><KSNMPv1s><Command name=\"Default\"/></KSNMPv1s></PacketFormat>"),
              vlq::VL_OK);
    // The fakes never look into the context; only its presence matters.
    int nContextStandIn = 0;
    auto* pContext = reinterpret_cast<vlq::SecureSNMPContext*>(&nContextStandIn);
    // Plain data that another protocol would decode is refused in a secure exchange.
    Decode("FakeB:Reply", vlq::VL_E_FAIL, pContext);
    EXPECT_NE(Decode("KSNMPv1s:Default", vlq::VL_OK, pContext), nullptr);
    // The same data decodes without a context, so the refusal above came from the secure exchange
    // and not from the data.
    EXPECT_NE(Decode("FakeB:Reply", vlq::VL_OK), nullptr);
}

TEST(ProtocolBehaviorFactory, RegistersOncePerName)
{
    vlqtest::CVLLogCapture capture(vlq::kVLLogPrioError);
    vlq::TProtocolBehaviorCreator<vlqtest::CFakeBehavior> creator;
    auto& factory = CProtocolBehaviorFactory::GetInstance();
    EXPECT_FALSE(factory.IsRegistered("Twice"));
    // A marker address that is never followed. It shows that a failed Create leaves the caller's
    // pointer as it was.
    vlq::IProtocolBehavior* pBehavior = reinterpret_cast<vlq::IProtocolBehavior*>(0x1);
    EXPECT_EQ(factory.Create("Twice", pBehavior), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(pBehavior, reinterpret_cast<vlq::IProtocolBehavior*>(0x1));

    ASSERT_EQ(factory.Register("Twice", &creator), vlq::VL_OK);
    EXPECT_TRUE(factory.IsRegistered("Twice"));
    EXPECT_EQ(factory.Register("Twice", &creator), vlq::VL_E_INVALID_ARG);
    // The capture has been running since the start, so this single line also shows that neither
    // the failed Create nor the first Register logged an error.
    EXPECT_EQ(capture.Texts(vlq::kVLLogPrioError),
              std::vector<std::string>{"Register:80000003 Twice ALREADY EXISTS!"});
    // A null creator is refused before an entry is made, so the name stays unregistered.
    EXPECT_EQ(factory.Register("NullCreator", nullptr), vlq::VL_E_INVALID_ARG);
    EXPECT_FALSE(factory.IsRegistered("NullCreator"));

    // Replaces the marker with a real object, which the caller must delete; the owner is set up
    // only after this has succeeded.
    ASSERT_EQ(factory.Create("Twice", pBehavior), vlq::VL_OK);
    std::unique_ptr<vlq::IProtocolBehavior> pOwned(pBehavior);
    EXPECT_NE(dynamic_cast<vlqtest::CFakeBehavior*>(pBehavior), nullptr);
}

} // namespace
