// CoreModule tests
// CPacket: the ordered field table, length rules, typed accessors, removal, copies and protocol hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/FakeBehavior.h"
#include "support/VLLogCapture.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/VLResultCode.h"

namespace
{

using vlq::CPacket;
using vlqtest::FakeConfig;
using vlqtest::kFakeVariableType;

// The codes of these fixed-width kinds equal their width in bytes: a new kWord field reads back as
// two zero bytes and takes values of exactly two.
constexpr int32_t kByte = 1;
constexpr int32_t kWord = 2;
constexpr int32_t kQuad = 8;

// A packet of a fake protocol that reports strProtocol as its name.
CPacket MakePacket(const std::string& strProtocol, bool bSignedNumbers = false)
{
    // The behaviour is given only this name and finds its settings by it, so both settings are
    // written before it is built. Each call writes bSignedNumbers again, so a signed packet made
    // earlier under the same protocol name does not leave the setting behind.
    const std::string strRegistered = "Packet" + strProtocol;
    FakeConfig(strRegistered).strProtocolName = strProtocol;
    FakeConfig(strRegistered).bSignedNumbers = bSignedNumbers;
    return CPacket(Poco::SharedPtr<vlq::IProtocolBehavior>(new vlqtest::CFakeBehavior(strRegistered)));
}

std::vector<std::string> Names(const CPacket& packet)
{
    // The check below is an EXPECT because the fatal ASSERT macros return void and cannot be used
    // in a function that returns a value.
    std::vector<std::string> vecNames;
    EXPECT_EQ(packet.EnumFields(vecNames), vlq::VL_OK);
    return vecNames;
}

TEST(PacketFields, KeepInsertionOrderTypesAndInitialValues)
{
    CPacket packet = MakePacket("Fake");
    // The names go in as b, a, c. A table that sorted its names would list a, b, c, so the
    // comparison below tells insertion order from name order.
    ASSERT_EQ(packet.AddField("b", kWord, "UShort"), vlq::VL_OK);
    ASSERT_EQ(packet.AddField("a", kByte, "Byte"), vlq::VL_OK);
    ASSERT_EQ(packet.AddField("c", kFakeVariableType, ""), vlq::VL_OK);
    EXPECT_EQ(Names(packet), (std::vector<std::string>{"b", "a", "c"}));

    int32_t eType = 0;
    std::string strTypeName;
    // Starts non-empty so that a read which writes nothing is noticed. The variable field's read
    // further down likewise has to replace the two zero bytes left by the read of "b".
    std::string strValue = "x";
    EXPECT_EQ(packet.GetFieldType("b", eType), vlq::VL_OK);
    EXPECT_EQ(eType, kWord);
    EXPECT_EQ(packet.GetFieldTypeName("b", strTypeName), vlq::VL_OK);
    EXPECT_EQ(strTypeName, "UShort");
    EXPECT_EQ(packet.GetField("b", strValue), vlq::VL_OK);
    // The expected value is built with a count because a literal of zero bytes would be taken as
    // an empty string.
    EXPECT_EQ(strValue, std::string(2, '\0'));
    EXPECT_EQ(packet.GetField("c", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, "");
}

TEST(PacketFields, RefusedAdditionsChangeNothing)
{
    // Constructed before the packet, so it is already listening when the refused addition writes
    // its error record.
    vlqtest::CVLLogCapture capture(vlq::kVLLogPrioError);
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("a", kByte, "Byte"), vlq::VL_OK);
    // 07 differs from the initial zero byte, so an addition that replaced or reset the existing
    // field would show in the value read at the end.
    ASSERT_EQ(packet.SetField("a", "\x07"), vlq::VL_OK);

    // A taken name is refused even with another type. The error record expected next is written
    // under the name AddFieldValue, although AddField was called, and gives the result code in
    // hexadecimal before the field name.
    EXPECT_EQ(packet.AddField("a", kWord, "UShort"), vlq::VL_E_INVALID_ARG);
    EXPECT_TRUE(capture.Has(vlq::kVLLogPrioError, "AddFieldValue:80000003 a ALREADY EXISTS!"));
    EXPECT_EQ(packet.AddFieldValue("a", kWord, "UShort", "zz"), vlq::VL_E_INVALID_ARG);
    // The behaviour has no initial value for this kind.
    EXPECT_EQ(packet.AddField("b", 0x20000000, ""), vlq::VL_E_NOT_SUPPORTED);

    // The name list also shows that "b", refused for its kind and not for its name, left no
    // half-made entry behind.
    EXPECT_EQ(Names(packet), std::vector<std::string>{"a"});
    std::string strValue;
    int32_t eType = 0;
    EXPECT_EQ(packet.GetField("a", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, "\x07");
    EXPECT_EQ(packet.GetFieldType("a", eType), vlq::VL_OK);
    EXPECT_EQ(eType, kByte);
}

TEST(PacketFields, MissingNamesAnswerNotFoundAndLogIt)
{
    vlqtest::CVLLogCapture capture(vlq::kVLLogPrioError);
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("a", kByte, "Byte"), vlq::VL_OK);
    // Each output starts with a recognisable value. A lookup that fails must leave its output
    // alone, so "kept", 99 and 42 have to be there after all five calls.
    std::string strValue = "kept";
    int32_t eType = 99;
    uint8_t nValue = 42;
    EXPECT_EQ(packet.GetField("nope", strValue), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(packet.GetFieldType("nope", eType), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(packet.GetFieldTypeName("nope", strValue), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(packet.SetField("nope", "x"), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(packet.getField("nope", nValue), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(strValue, "kept");
    EXPECT_EQ(eType, 99);
    EXPECT_EQ(nValue, 42);
    // The raw accessors, the type queries and the integer accessor all report a missing name with
    // the same getFieldData record. The list must be non-empty first, since the loop would pass
    // over an empty one without checking anything.
    const auto vecErrors = capture.Texts(vlq::kVLLogPrioError);
    ASSERT_FALSE(vecErrors.empty());
    for (const auto& strLine : vecErrors)
        EXPECT_EQ(strLine, "getFieldData:80000003 nope NOT EXISTS!");
}

// One length rule: a value of nLength bytes is offered to a fresh field of kind eType, and nResult
// is the code SetField must answer.
struct SLengthRow
{
    // Becomes the last part of the generated test's name, so it must be unique within the suite
    // and made of letters, digits and underscores.
    const char* szName;
    int32_t eType;
    size_t nLength;
    uint32_t nResult;
};

class PacketSetFieldLength : public testing::TestWithParam<SLengthRow>
{
};

TEST_P(PacketSetFieldLength, FollowsTheBehavioursRule)
{
    const SLengthRow& row = GetParam();
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("f", row.eType, ""), vlq::VL_OK);
    // Read from the packet instead of being assumed, because the initial value depends on the
    // kind: two zero bytes for kWord, an empty string for the variable kind.
    std::string strBefore;
    ASSERT_EQ(packet.GetField("f", strBefore), vlq::VL_OK);

    EXPECT_EQ(packet.SetField("f", std::string(row.nLength, 'v')), row.nResult);
    std::string strAfter;
    ASSERT_EQ(packet.GetField("f", strAfter), vlq::VL_OK);
    // An accepted value is stored whole, a refused one is neither cut nor padded. For three bytes
    // offered to a kWord field the answer is VL_E_OUT_OF_RANGE and the field still holds its two
    // zero bytes, not "vv".
    EXPECT_EQ(strAfter, row.nResult == vlq::VL_OK ? std::string(row.nLength, 'v') : strBefore);
}

// The two directions of a wrong length have different codes: too long is VL_E_OUT_OF_RANGE, too
// short, including empty, is VL_E_INVALID_ARG. For the variable kind the maximum itself is still
// accepted and empty is a valid value.
INSTANTIATE_TEST_SUITE_P(
    Rules, PacketSetFieldLength,
    testing::Values(SLengthRow{"ExactWidth", kWord, 2, vlq::VL_OK},
                    SLengthRow{"LongerThanExact", kWord, 3, vlq::VL_E_OUT_OF_RANGE},
                    SLengthRow{"ShorterThanExact", kWord, 1, vlq::VL_E_INVALID_ARG},
                    SLengthRow{"EmptyForExact", kWord, 0, vlq::VL_E_INVALID_ARG},
                    SLengthRow{"VariableEmpty", kFakeVariableType, 0, vlq::VL_OK},
                    SLengthRow{"VariableAtMaximum", kFakeVariableType, vlqtest::kFakeVariableMax, vlq::VL_OK},
                    SLengthRow{"VariableBeyondMaximum", kFakeVariableType, vlqtest::kFakeVariableMax + 1,
                               vlq::VL_E_OUT_OF_RANGE}),
    [](const testing::TestParamInfo<SLengthRow>& info) { return std::string(info.param.szName); });

// The ten integer accessors: the range each accepts, the value untouched outside it.
template <typename T>
class PacketTypedAccessors : public testing::Test
{
};

using AccessorTypes = testing::Types<int64_t, long long, int32_t, int16_t, int8_t, uint64_t, unsigned long long,
                                     uint32_t, uint16_t, uint8_t>;
// Types of equal width can still be distinct: on 64-bit Linux int64_t is long, not long long.
// Listing both makes each one resolve to an accessor of its own type.
TYPED_TEST_SUITE(PacketTypedAccessors, AccessorTypes);

TYPED_TEST(PacketTypedAccessors, AcceptTheirRangeOnly)
{
    using T = TypeParam;
    constexpr T kMax = std::numeric_limits<T>::max();
    constexpr T kMin = std::numeric_limits<T>::min();
    // 5 is neither an edge nor an outside value of a listed type, so finding it after a read means
    // that the read wrote nothing.
    constexpr T kSentinel = 5;
    CPacket packet = MakePacket("Fake", std::is_signed_v<T>);
    // An eight-byte field holds the edges of all listed types, so a refusal below comes from the
    // accessor's range and not from the field's width.
    ASSERT_EQ(packet.AddField("v", kQuad, ""), vlq::VL_OK);

    // The maximum goes first on purpose. For unsigned types the minimum is 0, which is also the
    // new field's value, so reading 0 proves a write only after something else was stored.
    for (T nEdge : {kMax, kMin})
    {
        ASSERT_EQ(packet.setField("v", nEdge), vlq::VL_OK);
        T nRead = kSentinel;
        EXPECT_EQ(packet.getField("v", nRead), vlq::VL_OK);
        EXPECT_EQ(nRead, nEdge);
    }
    // Eight-byte types are left out because no wider accessor could store a value beyond their
    // range, and for int64_t the sum kMax + 1 would overflow.
    if constexpr (sizeof(T) < 8)
    {
        // One past each end of the range, written through the 64-bit accessor.
        const int64_t aOutside[] = {static_cast<int64_t>(kMax) + 1,
                                    std::is_signed_v<T> ? static_cast<int64_t>(kMin) - 1 : int64_t(-1)};
        // For int8_t the two values are 128 and -129, for uint8_t they are 256 and -1.
        for (int64_t nOutside : aOutside)
        {
            // The wide write has to succeed, otherwise the read below would be refused or accepted
            // for a value left from an earlier step.
            ASSERT_EQ(packet.setField("v", nOutside), vlq::VL_OK);
            T nRead = kSentinel;
            EXPECT_EQ(packet.getField("v", nRead), vlq::VL_E_OUT_OF_RANGE) << nOutside;
            EXPECT_EQ(nRead, kSentinel);
        }
    }
}

TEST(PacketIntegerFields, OneByteFFReadsAsUnsignedOnly)
{
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("b", kByte, "Byte"), vlq::VL_OK);
    // SetField stores the raw byte without any number conversion, so the test fixes the bit
    // pattern and leaves the interpretation to the two reads.
    ASSERT_EQ(packet.SetField("b", "\xFF"), vlq::VL_OK);
    int8_t nSigned = 3;
    uint8_t nUnsigned = 3;
    // The packet was made without signed numbers, so FF is 255. That exceeds the int8_t maximum of
    // 127 and is refused instead of being returned as -1.
    EXPECT_EQ(packet.getField("b", nSigned), vlq::VL_E_OUT_OF_RANGE);
    EXPECT_EQ(nSigned, 3);
    EXPECT_EQ(packet.getField("b", nUnsigned), vlq::VL_OK);
    EXPECT_EQ(nUnsigned, 255);
}

TEST(PacketIntegerFields, SignedValuesAreSignExtended)
{
    CPacket packet = MakePacket("Fake", true);
    ASSERT_EQ(packet.AddField("w", kWord, ""), vlq::VL_OK);
    // -1 is one byte wide here and the field two, so the missing high byte is filled with the
    // sign: FF becomes FF FF.
    ASSERT_EQ(packet.setField("w", int8_t(-1)), vlq::VL_OK);
    std::string strValue;
    ASSERT_EQ(packet.GetField("w", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, "\xFF\xFF");
    // The same bits FF from an unsigned type are widened with zero and give 00 FF. The argument's
    // type decides the filling, not its top bit, and the high byte is stored first.
    ASSERT_EQ(packet.setField("w", uint8_t(255)), vlq::VL_OK);
    ASSERT_EQ(packet.GetField("w", strValue), vlq::VL_OK);
    // The explicit length is needed because the leading zero byte would otherwise end the literal
    // at once.
    EXPECT_EQ(strValue, std::string("\x00\xFF", 2));
    // Too wide for the field: the behaviour refuses it and the value stays.
    EXPECT_EQ(packet.setField("w", int32_t(70000)), vlq::VL_E_OUT_OF_RANGE);
    // 70000 is 0x11170 and needs 17 bits, one more than the field has. The 00 FF stored for 255
    // must still be there, not the low 16 bits of the refused number.
    ASSERT_EQ(packet.GetField("w", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, std::string("\x00\xFF", 2));
}

// One call of RemoveField: the fields that exist before it, its four arguments, its answer and the
// names that remain.
struct SRemoveRow
{
    const char* szName;
    std::vector<std::string> vecFields;
    std::string strName;
    // With 0 the name is used as it stands. Otherwise the numbers 1 to nCount - 1 are appended to
    // it, so 3 addresses F1 and F2, and 1 addresses nothing.
    uint32_t nCount;
    // Joined to the base name with a dot, as in "P" and "C" for "P.C". An empty string means that
    // the base name itself is removed.
    std::string strSubName;
    // Numbers the sub name by the same rule as nCount: 0 leaves it plain, 3 gives S1 and S2 for
    // each base.
    uint32_t nSubCount;
    uint32_t nResult;
    // Listed in insertion order, because the comparison with the packet's names is ordered.
    std::vector<std::string> vecLeft;
};

class PacketRemoveField : public testing::TestWithParam<SRemoveRow>
{
};

TEST_P(PacketRemoveField, RemovesTheComposedNames)
{
    const SRemoveRow& row = GetParam();
    CPacket packet = MakePacket("Fake");
    for (const auto& strField : row.vecFields)
        ASSERT_EQ(packet.AddField(strField, kByte, ""), vlq::VL_OK);
    EXPECT_EQ(packet.RemoveField(row.strName, row.nCount, row.strSubName, row.nSubCount), row.nResult);
    EXPECT_EQ(Names(packet), row.vecLeft);
    // The name list and the lookup by name are checked separately: a removed field must be gone
    // from both, and a remaining one must still be found.
    for (const auto& strField : row.vecFields)
    {
        std::string strValue;
        const bool bLeft = std::find(row.vecLeft.begin(), row.vecLeft.end(), strField) != row.vecLeft.end();
        EXPECT_EQ(packet.GetField(strField, strValue) == vlq::VL_OK, bLeft) << strField;
    }
}

// The rows differ in what a missing name does. In a plain numbered series it is passed over: F10
// goes although F3 to F9 do not exist. In a numbered base with numbered subs it ends that base's
// series only: B1.S1 is missing, so B1.S2 stays, yet B2.S1 and B2.S2 go. Under an unnumbered base
// it fails the call: B.S1 is already removed when B.S2 is not found, so the answer is an error and
// B.S3 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketRemoveField,
    testing::Values(
        SRemoveRow{"PlainName", {"a", "b", "c"}, "b", 0, "", 0, vlq::VL_OK, {"a", "c"}},
        SRemoveRow{"PlainNameMissing", {"a"}, "b", 0, "", 0, vlq::VL_E_INVALID_ARG, {"a"}},
        SRemoveRow{"ChildOfPlainName", {"P", "P.C", "P.D"}, "P", 0, "C", 0, vlq::VL_OK, {"P", "P.D"}},
        SRemoveRow{"InstancesUpToCount", {"x", "F1", "F2", "F10"}, "F", 200, "", 0, vlq::VL_OK, {"x"}},
        SRemoveRow{"CountOneRemovesNothing", {"F", "F1"}, "F", 1, "", 0, vlq::VL_OK, {"F", "F1"}},
        SRemoveRow{"CountBoundIsExclusive", {"F1", "F2", "F3"}, "F", 3, "", 0, vlq::VL_OK, {"F3"}},
        SRemoveRow{"NestedNumbersRestartPerBase",
                   {"B1.S1", "B1.S2", "B2.S1", "B3.S1"}, "B", 3, "S", 3, vlq::VL_OK, {"B3.S1"}},
        SRemoveRow{"MissingInnerEndsOnlyItsSeries", {"B1.S2", "B2.S1", "B2.S2"}, "B", 3, "S", 3, vlq::VL_OK,
                   {"B1.S2"}},
        SRemoveRow{"UnnumberedBaseNeedsEverySub", {"B.S1", "B.S3"}, "B", 0, "S", 4, vlq::VL_E_INVALID_ARG,
                   {"B.S3"}}),
    [](const testing::TestParamInfo<SRemoveRow>& info) { return std::string(info.param.szName); });

TEST(PacketCopy, IsIndependentAndSharesTheBehaviour)
{
    CPacket source = MakePacket("Fake");
    ASSERT_EQ(source.AddField("a", kByte, "Byte"), vlq::VL_OK);
    ASSERT_EQ(source.AddField("b", kWord, "UShort"), vlq::VL_OK);
    ASSERT_EQ(source.SetField("a", "\x01"), vlq::VL_OK);

    CPacket copy(source);
    // Compares addresses: the copy has to hold the very same behaviour object, not an equal one.
    EXPECT_EQ(copy.GetBehavior().get(), source.GetBehavior().get());
    EXPECT_EQ(Names(copy), Names(source));
    // The copy gets a changed value, a new field and a removed field, so that storage still shared
    // with the source would show up in one of the checks below.
    ASSERT_EQ(copy.SetField("a", "\x02"), vlq::VL_OK);
    ASSERT_EQ(copy.AddField("c", kByte, ""), vlq::VL_OK);
    ASSERT_EQ(copy.RemoveField("b", 0, "", 0), vlq::VL_OK);

    std::string strValue;
    ASSERT_EQ(source.GetField("a", strValue), vlq::VL_OK);
    EXPECT_EQ(strValue, "\x01");
    EXPECT_EQ(Names(source), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"a", "c"}));
}

TEST(PacketEncoding, BehaviourMayWriteFieldsWhileEncoding)
{
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("Length", kByte, ""), vlq::VL_OK);
    ASSERT_EQ(packet.AddField("Body", kFakeVariableType, ""), vlq::VL_OK);
    // Only the body is set. Length keeps its initial zero byte, so a 5 in the output can only have
    // been written by the behaviour during ToBinary, which therefore must let it call back into
    // the packet.
    ASSERT_EQ(packet.SetField("Body", "hello"), vlq::VL_OK);
    std::string strBinary;
    ASSERT_EQ(packet.ToBinary(strBinary, 0, nullptr), vlq::VL_OK);
    // A hex escape takes as many hex digits as follow it. This literal works because "h" is not
    // one; a body starting with a to f would be swallowed into the length byte.
    EXPECT_EQ(strBinary, "\x05hello");
}

TEST(PacketProtocolHooks, QDPCPacketsFollowUpEverySetField)
{
    // The call record is shared by all fake behaviours, so entries of earlier tests are dropped
    // before the exact comparison at the end.
    vlqtest::FakeCalls().clear();
    // The protocol name alone switches the follow-up calls on; the packet is otherwise built like
    // those of the other tests.
    CPacket packet = MakePacket("QDPC");
    ASSERT_EQ(packet.AddField("Count", kWord, ""), vlq::VL_OK);
    ASSERT_EQ(packet.AddField("Wide", kFakeVariableType, ""), vlq::VL_OK);
    ASSERT_EQ(packet.SetField("Count", std::string("\x00\x03", 2)), vlq::VL_OK);
    // The counter is the low 32 bits; more than eight significant bytes count as 0.
    ASSERT_EQ(packet.SetField("Wide", std::string("\x01\x00\x00\x00\x02", 5)), vlq::VL_OK);
    ASSERT_EQ(packet.SetField("Wide", std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x07", 9)), vlq::VL_OK);
    // Seven bytes do not fit the two-byte field. The expected record below has no entry for this
    // call, so a refused value must not trigger the follow-ups.
    EXPECT_EQ(packet.SetField("Count", "toolong"), vlq::VL_E_OUT_OF_RANGE);
    EXPECT_EQ(packet.RemoveFieldsOfVersion('B'), vlq::VL_OK);
    EXPECT_TRUE(packet.HasVersionFields());
    // Each accepted SetField gives two entries, the counter before the dependencies, while
    // AddField and HasVersionFields leave none. The five-byte value 01 00 00 00 02 is recorded as
    // 2 because its top byte lies above the low 32 bits.
    EXPECT_EQ(vlqtest::FakeCalls(),
              (std::vector<std::string>{"ApplyCounter:Count:3", "ApplyDependencies:Count", "ApplyCounter:Wide:2",
                                        "ApplyDependencies:Wide", "ApplyCounter:Wide:0", "ApplyDependencies:Wide",
                                        "RemoveFieldsOfVersion:B"}));
}

TEST(PacketProtocolHooks, ProtocolOperationsAnswerOnlyForTheirProtocol)
{
    vlqtest::FakeCalls().clear();
    CPacket other = MakePacket("KavroSLP");
    ASSERT_EQ(other.AddField("a", kByte, ""), vlq::VL_OK);
    // A successful SetField is included so that the empty call record below also proves that the
    // follow-ups stay off for this protocol.
    ASSERT_EQ(other.SetField("a", "\x01"), vlq::VL_OK);
    std::vector<uint32_t> vecCounts;
    EXPECT_EQ(other.RemoveFieldsOfVersion('A'), vlq::VL_E_PROTOCOL_OPERATION);
    EXPECT_FALSE(other.HasVersionFields());
    EXPECT_EQ(other.SplitVariableBindings(vecCounts, 10), vlq::VL_E_PROTOCOL_OPERATION);
    EXPECT_TRUE(vlqtest::FakeCalls().empty());

    // The permissions are separate: this protocol may split variable bindings but is refused the
    // removal of version fields.
    CPacket snmp = MakePacket("SNMPv1");
    EXPECT_EQ(snmp.SplitVariableBindings(vecCounts, 10), vlq::VL_OK);
    EXPECT_EQ(vecCounts, std::vector<uint32_t>{10});
    EXPECT_EQ(snmp.RemoveFieldsOfVersion('A'), vlq::VL_E_PROTOCOL_OPERATION);
}

TEST(PacketTrace, OperationsWriteEntryAndExitRecords)
{
    vlqtest::CVLLogCapture capture(vlq::kVLLogPrioInformation);
    CPacket packet = MakePacket("Fake");
    ASSERT_EQ(packet.AddField("a", kByte, ""), vlq::VL_OK);
    // Discards what was logged while the packet was set up, so that the expected sequence starts
    // with the first GetField.
    capture.Clear();
    std::string strValue;
    uint16_t nValue = 0;
    packet.GetField("a", strValue);
    packet.getField("a", nValue);
    // Two bytes for a one-byte field, chosen to fail so that an exit record with an error code is
    // covered too.
    packet.SetField("a", "ab");
    // An exit record is the method's name with its result in hexadecimal. The nesting shows who
    // calls whom: getField reads through GetField, and SetField asks GetFieldType before it judges
    // the length.
    EXPECT_EQ(capture.Texts(vlq::kVLLogPrioInformation),
              (std::vector<std::string>{"GetField", "GetField:0", "getField", "GetField", "GetField:0", "getField:0",
                                        "SetField", "GetFieldType", "GetFieldType:0", "SetField:80000006"}));
}

TEST(PacketConcurrency, ManyReadersAtOnce)
{
    CPacket packet = MakePacket("Fake");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(packet.AddField("f" + std::to_string(i), kWord, ""), vlq::VL_OK);
    // Threads only count their failures here, and the single check is made after they have all
    // ended.
    std::atomic<int> nFailures{0};
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < 8; ++t)
    {
        vecThreads.emplace_back([&]() {
            for (int n = 0; n < 200; ++n)
            {
                // Results and copies are local to each round, so the one object the threads share
                // is the source packet, read by GetField and by the copy constructor at the same
                // time.
                std::string strValue;
                std::vector<std::string> vecNames;
                CPacket copy(packet);
                if (packet.GetField("f" + std::to_string(n % 50), strValue) != vlq::VL_OK ||
                    copy.EnumFields(vecNames) != vlq::VL_OK || vecNames.size() != 50)
                    ++nFailures;
            }
        });
    }
    // All threads must be joined before the counter is read and before the packet goes out of
    // scope, since the lambda holds both by reference.
    for (auto& thread : vecThreads)
        thread.join();
    EXPECT_EQ(nFailures.load(), 0);
}

} // namespace
