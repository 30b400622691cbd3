// Tests of CQDVariant storage: the modified flag, strict getters, references and objects, Dump,
// the adapter, XML documents through the registered document interface, and secret values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "QDVariantDocumentIF.h"
#include "support/FamilyExceptionCapture.h"
#include "support/VariantTestValues.h"

// The base library only knows documents by name; this test program gives them a body.
class CQDXmlDocument
{
public:
    // The fake document interface near the end treats this text as the whole document: copying,
    // comparing and turning into text all work on it alone.
    std::string m_strText;
};

namespace
{
using namespace vt;

// An empty holder gives 0, so a test that expects a nonzero line also proves that something was
// raised.
int ThrownLine(const std::function<void()>& fn)
{
    TQDExceptionHolder ex = CatchFamily(fn);
    return ex ? ex->GetLine() : 0;
}

// ---- modified flag ------------------------------------------------------------------------------

TEST(VariantModifyFlag, SettingTheSameValueKeepsTheFlag)
{
    CQDVariant v;
    EXPECT_FALSE(v.IsModify());
    v.SetInt(5);
    EXPECT_TRUE(v.IsModify());
    // The first SetInt has left the flag raised. Without this reset the second SetInt(5) could not
    // show whether it touched the flag.
    v.ResetModify();
    v.SetInt(5);
    EXPECT_FALSE(v.IsModify());
    v.SetInt(6);
    EXPECT_TRUE(v.IsModify());
    // Another kind with the same bytes is a change of kind.
    v.ResetModify();
    v.SetUInt(6);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(v.GetType(), QD_VT_UINT);
}

TEST(VariantModifyFlag, NaNAlwaysCountsAsAChange)
{
    CQDVariant v;
    // NaN does not compare equal to itself, so the same NaN set twice still raises the flag. The
    // 1.0 pair further down shows that ordinary floating values keep to the same-value rule.
    v.SetFloat(std::nanf(""));
    v.ResetModify();
    v.SetFloat(std::nanf(""));
    EXPECT_TRUE(v.IsModify());
    v.SetDouble(1.0);
    v.ResetModify();
    v.SetDouble(1.0);
    EXPECT_FALSE(v.IsModify());
}

TEST(VariantModifyFlag, StringCharsetIsNotAValueChange)
{
    CQDVariant v;
    v.SetString("ab", QD_CHARSET_UTF8);
    v.ResetModify();
    // This overload brings its own ASCII label, yet the text is unchanged, so the held UTF-8 label
    // stays and the flag remains clear.
    v.SetString(CQDString("ab", QD_CHARSET_ASCII));
    EXPECT_FALSE(v.IsModify());
    EXPECT_EQ(v.GetString().GetCharset(), QD_CHARSET_UTF8);
    // Text with a charset: an unchanged text keeps the old charset, a new text is relabelled.
    v.SetString("ab", QD_CHARSET_ASCII);
    EXPECT_EQ(v.GetString().GetCharset(), QD_CHARSET_UTF8);
    EXPECT_FALSE(v.IsModify());
    v.SetString("cd", QD_CHARSET_ASCII);
    EXPECT_EQ(v.GetString().GetCharset(), QD_CHARSET_ASCII);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Text(v.GetString()), "cd");
}

TEST(VariantModifyFlag, EmptyingAndClearing)
{
    CQDVariant v;
    v.SetEmpty();
    EXPECT_FALSE(v.IsModify());
    v.SetInt(1);
    v.ResetModify();
    v.SetEmpty();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_TRUE(v.IsModify());
    v.SetString("x", QD_CHARSET_UTF8);
    // Clear and SetEmpty both leave the variant empty, but Clear also drops the flag that
    // SetString has just raised, while SetEmpty on a held value raises it.
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(v.IsModify());
    v.SetModify(true);
    EXPECT_TRUE(v.IsModify());
    v.SetModify(false);
    EXPECT_FALSE(v.IsModify());
}

TEST(VariantModifyFlag, NullReferenceEmptiesOnlyANonEmptyVariant)
{
    CQDVariant v;
    // A null pointer does not produce a reference or object kind. It empties the variant, so
    // nothing changes here, while the 3 stored below is lost and raises the flag.
    v.SetReference(nullptr);
    v.SetObject(nullptr);
    EXPECT_FALSE(v.IsModify());
    v.SetInt(3);
    v.ResetModify();
    v.SetReference(nullptr);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_TRUE(v.IsModify());
}

TEST(VariantModifyFlag, BinarySetters)
{
    CQDVariant v;
    const unsigned char bytes[] = {1, 2, 3};
    v.SetBinary(bytes, 3);
    v.ResetModify();
    v.SetBinary(bytes, 3);
    EXPECT_FALSE(v.IsModify());
    // Length is part of the value: {1, 2} is a prefix of the held {1, 2, 3}, and it still counts
    // as a change.
    v.SetBinary(bytes, 2);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Bytes(v.ToBinary(nullptr, 0)), (std::vector<unsigned char>{1, 2}));
    // Growing past the held capacity.
    const unsigned char more[] = {9, 8, 7, 6, 5};
    v.SetBinary(more, 5);
    EXPECT_EQ(v.GetSize(), 5);
    EXPECT_EQ(v.GetBinary()[4], 5);
    // A null pointer is accepted when the length is 0 and gives an empty binary. The same pointer
    // with a length of 3 is refused in the next test.
    v.SetBinary(nullptr, 0);
    EXPECT_EQ(v.GetSize(), 0);
    CQDByteArray array;
    array.Append(bytes, 3);
    v.ResetModify();
    // The held binary is empty at this point, so going from 0 to 3 bytes raises the flag. The
    // repeat below finds equal bytes and leaves it alone.
    v.SetBinary(array);
    EXPECT_TRUE(v.IsModify());
    v.ResetModify();
    v.SetBinary(array);
    EXPECT_FALSE(v.IsModify());
}

TEST(VariantModifyFlag, BadBinaryArgumentsRaiseAndKeepTheValue)
{
    CQDVariant v;
    const unsigned char bytes[] = {1, 2};
    v.SetBinary(bytes, 2);
    v.ResetModify();
    // Both refusals, a null pointer with a positive length and a negative length, must come before
    // any change to the variant: the two bytes and the cleared flag are checked afterwards.
    EXPECT_EQ(ThrownName([&] { v.SetBinary(nullptr, 3); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { v.SetBinary(bytes, -1); }), "EQDInvalidParamException");
    EXPECT_EQ(Bytes(v.ToBinary(nullptr, 0)), (std::vector<unsigned char>{1, 2}));
    EXPECT_FALSE(v.IsModify());
}

TEST(VariantModifyFlag, SocketAddressPortAndHostChangesAreKept)
{
    CQDVariant v;
    CQDSocketAddress address;
    address.Set(0, "127.0.0.1", 80);
    v.SetSocketAddress(address);
    v.ResetModify();
    v.SetSocketAddress(address);
    EXPECT_FALSE(v.IsModify());
    // The raw bytes are the same, but the port is a different value.
    address.SetPort(161);
    v.SetSocketAddress(address);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(v.GetSocketAddress().GetPort(), 161);
    // Two names that do not resolve have no raw bytes at all; the second must still be taken.
    address.Set(0, "no-such-host-a.invalid", 161);
    v.SetSocketAddress(address);
    address.Set(0, "no-such-host-b.invalid", 161);
    // The reset comes after the first name is stored, and both addresses use port 161, so the flag
    // can only be raised by the difference in host text. The .invalid domain is reserved, which
    // keeps the names from resolving.
    v.ResetModify();
    v.SetSocketAddress(address);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Text(v.GetSocketAddress().GetHost()), "no-such-host-b.invalid");
}

TEST(VariantModifyFlag, DateTimeSetterAndTimeFlags)
{
    CQDDateTime time;
    // The text has no date, so the result is a time-of-day value. All later expectations build on
    // it, hence the ASSERT.
    ASSERT_TRUE(time.FromString("07:30"));
    CQDVariant v;
    v.SetDateTime(time);
    v.ResetModify();
    v.SetDateTime(time);
    EXPECT_FALSE(v.IsModify());
    // Same packed words without the time-of-day flag: another value.
    CQDDateTime full(time);
    // Dropping the time-only mark brings the date part into view: the same 07:30 now reads as
    // 1970/01/01 07:30:00.
    full.SetTimeOnly(false);
    v.SetDateTime(full);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Text(v.ToString(nullptr)), "1970/01/01 07:30:00");

    v.ResetModify();
    // The argument is an offset in minutes: 540 / 60 = 9 hours, shown as +09:00. The clock reading
    // stays 07:30:00, so this attaches an offset and does not shift the time.
    v.ForwardToValue(540);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Text(v.ToString(nullptr)), "1970/01/01 07:30:00+09:00");
    v.ResetModify();
    // Marking the value as time-only hides the date, the seconds and the offset in the text, and
    // the change of mark counts as a modification.
    v.SetDateTimeFlag(true);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(Text(v.ToString(nullptr)), "07:30");

    CQDVariant number;
    number.SetInt(1);
    number.ResetModify();
    // On a variant that holds no date and time, both calls are ignored without an exception: the 1
    // and the cleared flag survive.
    number.ForwardToValue(60);
    number.SetDateTimeFlag(true);
    EXPECT_FALSE(number.IsModify());
    EXPECT_EQ(number.GetInt(), 1);
}

TEST(VariantModifyFlag, AssignCopiesTheFlagOnlyWhenAsked)
{
    CQDVariant source;
    source.SetInt(4);
    source.ResetModify();
    CQDVariant target;
    // With false the target's flag follows its own change, from empty to 4, and is raised. With
    // true it takes over the source's cleared flag. The copy constructor and operator= below carry
    // the flag over as well.
    target.Assign(source, false);
    EXPECT_TRUE(target.IsModify());
    target.Assign(source, true);
    EXPECT_FALSE(target.IsModify());
    const CQDVariant copy(source);
    EXPECT_EQ(copy.GetInt(), 4);
    EXPECT_FALSE(copy.IsModify());
    source.SetModify(true);
    // The target already holds 4, so the raised flag it ends with comes from the source and not
    // from a change of value.
    target = source;
    EXPECT_TRUE(target.IsModify());
}

// ---- kinds, getters and copies ------------------------------------------------------------------

TEST(VariantKinds, SetTypeCreatesEmptyHeldObjects)
{
    CQDVariant v;
    v.SetType(QD_VT_STRING);
    EXPECT_TRUE(v.IsModify());
    EXPECT_EQ(v.GetString().GetLength(), 0);
    EXPECT_EQ(v.GetString().GetCharset(), QD_CHARSET_UTF8);
    v.SetType(QD_VT_BINARY);
    EXPECT_EQ(v.GetSize(), 0);
    // An empty binary has a null data pointer, so callers must go by GetSize before they read
    // through it.
    EXPECT_EQ(v.GetBinary(), nullptr);
    v.SetType(QD_VT_DATETIME);
    EXPECT_EQ(v.GetDateTime().GetValue(), 0u);
    v.SetType(QD_VT_SOCKETADDRESS);
    EXPECT_EQ(Text(v.GetSocketAddress().GetHost()), "0.0.0.0");
    v.SetType(QD_VT_INT);
    EXPECT_EQ(v.GetInt(), 0);
    v.SetInt(9);
    v.ResetModify();
    // Asking for the kind already held is no reset: the 9 stays and the flag is not raised.
    // Changing to another kind, as above, starts from that kind's empty or zero value.
    v.SetType(QD_VT_INT);
    EXPECT_EQ(v.GetInt(), 9);
    EXPECT_FALSE(v.IsModify());
    // 21 is not an accepted kind. It must be refused before the old value is released, so the 9 is
    // still there afterwards.
    EXPECT_EQ(ThrownName([&] { v.SetType(21); }), "EQDInvalidParamException");
    EXPECT_EQ(v.GetInt(), 9);
}

struct SGetterRow
{
    // Serves as the test name suffix, so it must be unique and use only letters, digits and
    // underscores. The test also compares it with "GetLong" and "GetReference", so renaming those
    // rows would break the skips.
    const char* szName;
    std::function<void(const CQDVariant&)> get;
    // The line number the raised exception must carry. It is compared exactly, and since the rows
    // all differ, it shows that the exception came from the getter under test.
    int nLine;
};

// Lets GoogleTest print a failing row by its name; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const SGetterRow& row) { return os << row.szName; }

const SGetterRow kGetterRows[] = {
    {"GetBool", [](const CQDVariant& v) { v.GetBool(); }, 145},
    {"GetChar", [](const CQDVariant& v) { v.GetChar(); }, 156},
    {"GetByte", [](const CQDVariant& v) { v.GetByte(); }, 167},
    {"GetShort", [](const CQDVariant& v) { v.GetShort(); }, 177},
    {"GetUShort", [](const CQDVariant& v) { v.GetUShort(); }, 188},
    {"GetInt", [](const CQDVariant& v) { v.GetInt(); }, 199},
    {"GetUInt", [](const CQDVariant& v) { v.GetUInt(); }, 210},
    {"GetLong", [](const CQDVariant& v) { v.GetLong(); }, 221},
    {"GetULong", [](const CQDVariant& v) { v.GetULong(); }, 232},
    {"GetInt64", [](const CQDVariant& v) { v.GetInt64(); }, 243},
    {"GetUInt64", [](const CQDVariant& v) { v.GetUInt64(); }, 254},
    {"GetFloat", [](const CQDVariant& v) { v.GetFloat(); }, 266},
    {"GetDouble", [](const CQDVariant& v) { v.GetDouble(); }, 277},
    {"GetString", [](const CQDVariant& v) { v.GetString(); }, 288},
    {"GetBinary", [](const CQDVariant& v) { v.GetBinary(); }, 303},
    {"GetDateTime", [](const CQDVariant& v) { v.GetDateTime(); }, 318},
    {"GetSocketAddress", [](const CQDVariant& v) { v.GetSocketAddress(); }, 334},
    {"GetXmlDocument", [](const CQDVariant& v) { v.GetXmlDocument(); }, 349},
    {"GetReference", [](const CQDVariant& v) { v.GetReference(); }, 364},
    {"GetObject", [](const CQDVariant& v) { v.GetObject(); }, 379},
};

class VariantStrictGetter : public ::testing::TestWithParam<SGetterRow>
{
};

// A reference is not followed: a reference to a value of every kind is still the wrong kind.
TEST_P(VariantStrictGetter, WrongKindRaisesInvalidCall)
{
    // Each getter runs against two variants, a long and a reference to that long. GetLong on the
    // reference must therefore raise, although the value behind it has the right kind.
    CQDVariant target;
    target.SetLong(1);
    CQDVariant reference;
    reference.SetReference(&target);
    for (const CQDVariant* v : {&target, &reference})
    {
        // Just the one matching pair is skipped for each variant. GetReference on the long and
        // GetLong on the reference still go through the check.
        if (v->GetType() == QD_VT_LONG && std::string(GetParam().szName) == "GetLong")
            continue;
        if (v->GetType() == QD_VT_REFERENCE && std::string(GetParam().szName) == "GetReference")
            continue;
        TQDExceptionHolder ex = CatchFamily([&] { GetParam().get(*v); });
        // The holder is dereferenced next, so a getter that raised nothing has to end the test
        // here.
        ASSERT_TRUE(ex);
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidCallException");
        EXPECT_EQ(ex->GetLine(), GetParam().nLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Getters, VariantStrictGetter, ::testing::ValuesIn(kGetterRows),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(VariantKinds, CopiesAreDeep)
{
    CQDVariant text;
    text.SetString("one", QD_CHARSET_UTF8);
    CQDVariant copy(text);
    // The non-const getter gives access to the held string itself, so this writes into the
    // original. A copy that shared the string would read "two" as well.
    text.GetString() = "two";
    EXPECT_EQ(Text(copy.GetString()), "one");

    const unsigned char bytes[] = {1, 2};
    CQDVariant binary;
    binary.SetBinary(bytes, 2);
    CQDVariant binaryCopy;
    binaryCopy = binary;
    // Writes through the pointer into the held buffer. The assigned copy still reads 1 and so has
    // its own bytes.
    binary.GetBinary()[0] = 7;
    EXPECT_EQ(binaryCopy.GetBinary()[0], 1);

    CQDVariant self;
    self.SetString("same", QD_CHARSET_UTF8);
    const CQDVariant& same = self;  // a self-assignment, as through an alias
    // An assignment that released the held text before reading its source would lose it here,
    // because both sides are the same variant.
    self = same;
    EXPECT_EQ(Text(self.GetString()), "same");
}

// ---- references and objects ---------------------------------------------------------------------

TEST(VariantReference, GettersAreStrictConversionsFollow)
{
    CQDVariant target;
    target.SetInt(42);
    CQDVariant reference;
    reference.SetReference(&target);
    // The strict getter stops at the reference and raises with GetInt's own line, the same 199 as
    // in the getter table. ToInt, one line below, follows the reference and finds 42.
    EXPECT_EQ(ThrownLine([&] { reference.GetInt(); }), 199);
    EXPECT_EQ(reference.ToInt(0), 42);
    EXPECT_EQ(reference.GetType(), QD_VT_REFERENCE);
    EXPECT_EQ(reference.GetValueType(), QD_VT_INT);
    EXPECT_EQ(reference.GetReference(), &target);
    EXPECT_FALSE(reference.IsEmpty());
}

TEST(VariantReference, CopiesShareTheTargetAndSetValueWritesThrough)
{
    CQDVariant target;
    target.SetInt(1);
    CQDVariant reference;
    reference.SetReference(&target);
    CQDVariant copy(reference);
    EXPECT_EQ(copy.GetReference(), &target);

    CQDVariant value;
    value.SetString("7", QD_CHARSET_UTF8);
    // SetValue goes through the reference and replaces the target, kind included: the int 1
    // becomes the string "7". The original reference sees it too because both point at the same
    // target, and the copy itself remains a reference.
    copy.SetValue(value);
    EXPECT_EQ(target.GetType(), QD_VT_STRING);
    EXPECT_EQ(Text(reference.ToString(nullptr)), "7");
    EXPECT_EQ(copy.GetType(), QD_VT_REFERENCE);

    // Assign and operator= replace the reference itself.
    CQDVariant other;
    other.SetInt(5);
    reference = other;
    EXPECT_EQ(reference.GetInt(), 5);
    EXPECT_EQ(Text(target.ToString(nullptr)), "7");
}

TEST(VariantReference, SetValueReadsReferencesAndObjectsOnTheRight)
{
    CQDVariant inner;
    inner.SetDouble(2.5);
    CQDVariant reference;
    reference.SetReference(&inner);
    CQDVariant target;
    // The right side is resolved before it is stored, so the target becomes a double of 2.5 and
    // not a second reference to the inner variant.
    target.SetValue(reference);
    EXPECT_EQ(target.GetType(), QD_VT_DOUBLE);
    EXPECT_EQ(target.GetDouble(), 2.5);

    CQDVariantAdapter adapter(&inner);
    CQDVariant object;
    object.SetObject(&adapter);
    CQDVariant fromObject;
    fromObject.SetValue(object);
    EXPECT_EQ(fromObject.GetDouble(), 2.5);

    // Unchanged values leave the flag alone.
    fromObject.ResetModify();
    // The comparison is made with the value behind the object: 2.5 is set over 2.5, so the flag
    // stays clear.
    fromObject.SetValue(object);
    EXPECT_FALSE(fromObject.IsModify());
}

TEST(VariantReference, CyclesAreRefused)
{
    CQDVariant a;
    EXPECT_EQ(ThrownName([&] { a.SetReference(&a); }), "EQDInvalidParamException");
    EXPECT_TRUE(a.IsEmpty());
    CQDVariant b;
    CQDVariant c;
    b.SetReference(&a);
    c.SetReference(&b);
    // With b referring to a and c to b, this call would close the loop a, c, b, a. The whole chain
    // has to be walked to notice it, since c does not point at a directly. The refusal leaves a
    // empty.
    EXPECT_EQ(ThrownName([&] { a.SetReference(&c); }), "EQDInvalidParamException");
    EXPECT_TRUE(a.IsEmpty());
    // Assigning a reference to oneself would close the same loop.
    a.SetInt(1);
    CQDVariant toA;
    toA.SetReference(&a);
    // The check must come before the old value is dropped, so a keeps its 1.
    EXPECT_EQ(ThrownName([&] { a = toA; }), "EQDInvalidParamException");
    EXPECT_EQ(a.GetInt(), 1);
}

TEST(VariantObject, ReadsAndWritesThroughTheInterface)
{
    CQDVariant wrapped;
    wrapped.SetShort(12);
    CQDVariantAdapter adapter(&wrapped);
    CQDVariant object;
    object.SetObject(&adapter);
    EXPECT_EQ(object.GetType(), QD_VT_OBJECT);
    EXPECT_EQ(object.GetValueType(), QD_VT_SHORT);
    // The variant returns the very pointer it was given, not a copy, so the adapter and the
    // variant it wraps must live as long as the object is in use.
    EXPECT_EQ(object.GetObject(), &adapter);
    EXPECT_EQ(object.ToInt(0), 12);
    CQDVariant value;
    value.SetString("hi", QD_CHARSET_UTF8);
    // Writing through the object replaces the wrapped short with a string. The size read back
    // through the object is then that of "hi", 2.
    object.SetValue(value);
    EXPECT_EQ(Text(wrapped.GetString()), "hi");
    EXPECT_EQ(object.GetSize(), 2);
}

TEST(VariantObject, AnObjectThatPresentsItselfRaisesInsteadOfRecursing)
{
    CQDVariant v;
    CQDVariantAdapter adapter(&v);
    // The variant now holds an adapter that presents the same variant. Unlike a loop of plain
    // references, this is accepted when set and raises once a value is followed. GetObject does
    // not follow, so it still works.
    v.SetObject(&adapter);
    EXPECT_EQ(ThrownName([&] { v.ToInt(0); }), "EQDInvalidCallException");
    EXPECT_EQ(ThrownName([&] { v.Dump(); }), "EQDInvalidCallException");
    EXPECT_EQ(v.GetObject(), &adapter);

    // The same loop through a reference.
    CQDVariant reference;
    CQDVariantAdapter toReference(&reference);
    CQDVariant object;
    object.SetObject(&toReference);
    // The loop runs from reference to object to adapter and back to reference. Because it passes
    // through an object, SetReference accepts it, and the exception comes with the first call that
    // follows it.
    reference.SetReference(&object);
    EXPECT_EQ(ThrownName([&] { reference.GetValueType(); }), "EQDInvalidCallException");
    EXPECT_EQ(ThrownName([&] { return object + object; }), "EQDInvalidCallException");
}

TEST(VariantAdapter, WithAndWithoutAWrappedVariant)
{
    CQDVariantAdapter adapter(nullptr);
    EXPECT_EQ(adapter.GetType(), QD_VT_EMPTY);
    CQDVariant out;
    out.SetInt(3);
    out.ResetModify();
    // With nothing wrapped, the output is emptied and not left as it was. Losing the 3 raises its
    // flag.
    adapter.GetValue(out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(out.IsModify());
    CQDVariant value;
    value.SetInt(1);
    adapter.SetValue(value);   // nothing wrapped: ignored

    CQDVariant target;
    target.SetInt(1);
    CQDVariant reference;
    reference.SetReference(&target);
    // The adapter reports the wrapped variant's own kind and does not follow it: GetType gives the
    // reference kind, and GetValue hands out the reference with its target unchanged.
    adapter.SetVariant(&reference);
    EXPECT_EQ(adapter.GetType(), QD_VT_REFERENCE);
    adapter.GetValue(out);
    EXPECT_EQ(out.GetReference(), &target);

    CQDVariant plain;
    adapter.SetVariant(&plain);
    // Clearing the source's flag is what makes the last check meaningful. Going from empty to 1
    // would otherwise raise the flag on the wrapped variant.
    value.ResetModify();
    adapter.SetValue(value);
    EXPECT_EQ(plain.GetInt(), 1);
    EXPECT_FALSE(plain.IsModify());   // the flag is copied with the value
}

// ---- Dump ---------------------------------------------------------------------------------------

struct SDumpRow
{
    const char* szName;
    // Builds the variant when the test runs, so the table holds recipes and not live variants.
    TMaker make;
    bool bModify;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const SDumpRow& row) { return os << row.szName; }

TMaker Utf16LE(const char* ascii)
{
    // The maker runs long after this function has returned, so it captures its own copy of the
    // text and not the caller's pointer.
    const std::string text(ascii);
    return Make([text](CQDVariant& v) {
        // Widens each character to one 16-bit unit, which is right for ASCII input only. "ab"
        // becomes 0x0061 and 0x0062, matching the 61006200 in the dump table.
        std::vector<unsigned short> units(text.begin(), text.end());
        // The assignment below receives a bare pointer without a length, so the terminating zero
        // marks where the text ends.
        units.push_back(0);
        CQDString s(QD_CHARSET_UTF16LE);
        s = units.data();
        v.SetString(s);
    });
}

// A directly held, non-empty string shows its text and then its bytes in hex, with a charset label
// for CP932 and UTF-16LE; ASCII text leaves the first brackets empty. An empty string has no hex
// part. References and objects show what they lead to, and a string behind an object comes without
// hex.
const SDumpRow kDumpRows[] = {
    {"Int", Int(12), false, "[12]"},
    {"IntModified", Int(12), true, "[12](is modify)"},
    {"Empty", Empty(), false, "[<Empty>]"},
    {"Binary", Binary({0x01, 0x02, 0xFF}), false, "[binary:0102FF]"},
    {"BinaryEmpty", Binary({}), false, "[binary:]"},
    {"StringUtf8", String("ab"), false, "[ab][binary:6162]"},
    {"StringAsciiShowsOnlyHex", String("ab", QD_CHARSET_ASCII), false, "[][binary:6162]"},
    {"StringCP932", String("ab", 45), false, "[ab[CP932]][binary:6162]"},
    {"StringUtf16LE", Utf16LE("ab"), false, "[ab[UTF-16LE]][binary:61006200]"},
    {"StringEmpty", String(""), false, "[]"},
    {"Bool", Bool(true), false, "[true]"},
    {"Double", Double(2.5), false, "[2.5]"},
    {"DateTime", DateTime("2009/05/07 09:05:00"), false, "[2009/05/07 09:05:00]"},
    {"Address", Address("10.0.0.1", 80), false, "[10.0.0.1]"},
    {"Reference", Ref(Int(3)), false, "[3]"},
    {"Object", Object(String("x")), false, "[x]"},
};

class VariantDump : public ::testing::TestWithParam<SDumpRow>
{
};

TEST_P(VariantDump, Text)
{
    CQDVariant v = GetParam().make();
    // Setting a value raises the flag, so the row's own choice is applied after making it. That
    // decides whether the suffix appears.
    v.SetModify(GetParam().bModify);
    const CQDString dump = v.Dump();
    EXPECT_EQ(Text(dump), GetParam().expected);
    EXPECT_EQ(dump.GetCharset(), QD_CHARSET_UTF8);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VariantDump, ::testing::ValuesIn(kDumpRows),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(VariantSecret, DumpShowsNoSecretValue)
{
    CQDVariant password;
    password.SetString("hunter2", QD_CHARSET_UTF8);
    password.SetSecret(true);
    password.ResetModify();
    EXPECT_EQ(Text(password.Dump()), "[<Secret>]");
    // The value itself is untouched.
    EXPECT_EQ(Text(password.ToString(nullptr)), "hunter2");

    const CQDVariant copy(password);
    EXPECT_EQ(Text(copy.Dump()), "[<Secret>]");
    CQDVariant reference;
    reference.SetReference(&password);
    // The suffix reflects the reference's own flag, raised by SetReference, while the password's
    // flag is clear. The secret mark is taken from the target.
    EXPECT_EQ(Text(reference.Dump()), "[<Secret>](is modify)");
    CQDVariant assigned;
    // The mark travels with the value: the receiving variant was not secret before, and its dump
    // must hide the text too.
    assigned.SetValue(reference);
    EXPECT_EQ(Text(assigned.Dump()), "[<Secret>](is modify)");
    CQDVariantAdapter adapter(&password);
    CQDVariant object;
    object.SetObject(&adapter);
    EXPECT_EQ(Text(object.Dump()), "[<Secret>](is modify)");

    // The mark belongs to the slot: it stays across Clear and new values.
    password.Clear();
    password.SetString("new", QD_CHARSET_UTF8);
    EXPECT_TRUE(password.IsSecret());
    password.SetSecret(false);
    EXPECT_EQ(Text(password.Dump()), "[new][binary:6E6577](is modify)");
}

// ---- XML documents ------------------------------------------------------------------------------

// A stand-in for the XML library: a document is its text; text that does not look like an
// element is refused as the parser would refuse it.
class CFakeDocuments : public IQDVariantDocumentIF
{
public:
    CQDXmlDocument* CreateDocument() override
    {
        // Counts documents created and not yet released. The caller owns the returned pointer
        // until it passes it to ReleaseDocument.
        ++m_nLive;
        return new CQDXmlDocument();
    }
    void ReleaseDocument(CQDXmlDocument* document) override
    {
        --m_nLive;
        delete document;
    }
    void CopyDocument(CQDXmlDocument& target, const CQDXmlDocument& source) override
    {
        target.m_strText = source.m_strText;
    }
    bool IsEqualDocument(const CQDXmlDocument& a, const CQDXmlDocument& b) override
    {
        return a.m_strText == b.m_strText;
    }
    CQDString DocumentToText(const CQDXmlDocument& document) override
    {
        return CQDString(document.m_strText.c_str());
    }
    void ParseDocument(CQDXmlDocument& document, const CQDString& text) override
    {
        const std::string t = Text(text);
        // Cleared before the check, so a refused text leaves an empty document and not the
        // previous content.
        document.m_strText.clear();
        // The size test has to come first, because front and back are undefined on an empty
        // string. "<a/>" passes, while "not xml" fails on its first character.
        if (t.size() < 2 || t.front() != '<' || t.back() != '>')
            throw new EQDInvalidParamException("QDStd", "FakeDocuments", 1);
        document.m_strText = t;
    }

    int m_nLive = 0;
};

class VariantXmlDocument : public ::testing::Test
{
protected:
    void SetUp() override { IQDVariantDocumentIF::Register(&m_documents); }
    void TearDown() override
    {
        // The registration outlives the fixture, while the registered object is a member of it. It
        // is withdrawn here so that no later test reaches a destroyed interface, and so that the
        // unregistered case below finds none.
        IQDVariantDocumentIF::Register(nullptr);
        // Variants local to the test body are already destroyed when TearDown runs, so a count
        // other than 0 means a document was leaked or released twice.
        EXPECT_EQ(m_documents.m_nLive, 0);
    }

    static CQDVariant Parsed(const char* text) { return Converted(QD_VT_XMLDOCUMENT, String(text)); }

    CFakeDocuments m_documents;
};

TEST(VariantXmlDocumentUnregistered, KindCannotBeTakenAndValueStays)
{
    CQDVariant v;
    v.SetInt(2);
    // Uses no fixture, so no document interface is registered. The kind is refused before the held
    // 2 is given up.
    EXPECT_EQ(ThrownName([&] { v.SetType(QD_VT_XMLDOCUMENT); }), "EQDUnsupportedException");
    EXPECT_EQ(v.GetInt(), 2);
}

TEST_F(VariantXmlDocument, ChangeTypeParsesTextAndRejectedTextEmpties)
{
    CQDVariant doc = Parsed("<a/>");
    ASSERT_EQ(doc.GetType(), QD_VT_XMLDOCUMENT);
    EXPECT_EQ(doc.GetXmlDocument().m_strText, "<a/>");
    EXPECT_TRUE(doc.IsModify());

    // The parser's exception does not leave the conversion. The result is an empty variant with
    // the flag raised.
    CQDVariant bad = Parsed("not xml");
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_TRUE(bad.IsModify());

    // New text into a document already held: the content changes, and so does the flag.
    doc.ResetModify();
    CQDVariant text;
    text.SetString("<b/>", QD_CHARSET_UTF8);
    doc.ChangeType(QD_VT_XMLDOCUMENT, text);
    EXPECT_EQ(doc.GetXmlDocument().m_strText, "<b/>");
    EXPECT_TRUE(doc.IsModify());
    doc.ResetModify();
    // The same text is parsed again into a held document, and the flag stays clear, so documents
    // are compared by content.
    doc.ChangeType(QD_VT_XMLDOCUMENT, text);
    EXPECT_FALSE(doc.IsModify());
    doc.ChangeType(QD_VT_XMLDOCUMENT, bad);
    EXPECT_TRUE(doc.IsEmpty());
}

TEST_F(VariantXmlDocument, ConversionsSizeAndEquality)
{
    const CQDVariant doc = Parsed("<a>1</a>");
    // A document has no plain string form, so the caller's default comes back, and Dump shows
    // empty brackets. Its text is available through ToBinary, as 8 bytes without a terminator.
    EXPECT_EQ(Text(doc.ToString("dflt")), "dflt");
    EXPECT_EQ(Text(doc.Dump()), "[](is modify)");
    const std::vector<unsigned char> expected = {'<', 'a', '>', '1', '<', '/', 'a', '>'};
    EXPECT_EQ(Bytes(doc.ToBinary(nullptr, 0)), expected);
    EXPECT_EQ(doc.GetSize(), 8);
    EXPECT_FALSE(doc.IsNumeric());
    EXPECT_TRUE(doc.IsEqual(Parsed("<a>1</a>")));
    EXPECT_FALSE(doc.IsEqual(Parsed("<a>2</a>")));
    CQDVariant text;
    text.SetString("<a>1</a>", QD_CHARSET_UTF8);
    // Equal characters are not enough: a document and a string of the same text are different
    // values.
    EXPECT_FALSE(doc.IsEqual(text));
    // Ordering and arithmetic both raise for documents. The two line numbers tell which operator
    // refused.
    EXPECT_EQ(ThrownLine([&] { return doc < text; }), 1929);
    EXPECT_EQ(ThrownLine([&] { return doc + text; }), 1820);
}

TEST_F(VariantXmlDocument, CopiesAreDeepAndReferencesAreCopiedAsDocuments)
{
    CQDVariant doc = Parsed("<a/>");
    CQDVariant copy(doc);
    doc.GetXmlDocument().m_strText = "<changed/>";
    EXPECT_EQ(copy.GetXmlDocument().m_strText, "<a/>");
    EXPECT_NE(&copy.GetXmlDocument(), &doc.GetXmlDocument());

    // The script interpreter assigns variables through references.
    CQDVariant reference;
    reference.SetReference(&copy);
    CQDVariant target;
    // The reference is followed and its document copied, so the target becomes an independent
    // document and not another reference.
    target.ChangeType(QD_VT_XMLDOCUMENT, reference);
    ASSERT_EQ(target.GetType(), QD_VT_XMLDOCUMENT);
    EXPECT_EQ(target.GetXmlDocument().m_strText, "<a/>");
    // Replacing the document with an int must release it at once. Three were alive, and the two
    // held by doc and copy remain.
    target.SetInt(1);
    EXPECT_EQ(m_documents.m_nLive, 2);
}
} // namespace
