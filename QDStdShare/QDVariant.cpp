// QDStdShare - base library
// QDVariant: storage, setters, getters, conversions and operators of CQDVariant.
#include "QDVariant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "QDByteArray.h"
#include "QDByteOrder.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDSocketAddress.h"
#include "QDVariantDocumentIF.h"
#include "QDVariantObjectIF.h"
#include "TQDObjectPool.h"

namespace
{
// Keeps one value of a changeable kind in a small byte buffer: numbers lie in it directly, while
// other kinds store a pointer, owned for texts, byte arrays, date-times, addresses and documents,
// borrowed for references and objects. Setters pass through SetType, which drops the old value and
// prepares the new kind, and then store only a real difference, so m_bModify records changes.
// Reading operations follow references and objects to the value behind them. The left operand's
// kind decides how arithmetic and comparison are done. Failures are thrown as exception pointers
// carrying numbers from the tables below.
const char* const kModule = "QDStd";
const char* const kFile = "QDVariant";

// Lines reported by the exceptions of this class; callers and logs identify the failing
// operation by them.
const int kLineGetNumber[] = {0, 145, 156, 167, 177, 188, 199, 210, 221, 232, 243, 254, 266, 277};
// These tables are indexed by kind minus QD_VT_STRING, so their order must follow the kind values:
// a text uses the first entry, an object the last.
const int kLineGetHeldKind[] = {288, 303, 318, 334, 349, 364, 379};   // kinds 14 to 20
const int kLineGetHeldNull[] = {292, 307, 322, 338, 353, 368, 383};   // kinds 14 to 20
const int kLineSizeNull[] = {422, 428, 434, 440, 446, 455, 462};      // kinds 14 to 20
const int kLineSetTypeAlloc = 1647;
const int kLineSetTypeInvalid = 1640;
const int kLineNoDocumentSupport = 1650;
const int kLineReferenceCycle = 1700;
const int kLineSetBinary = 1710;
const int kLineObjectDepth = 1720;

// Chains of objects and references behind an object longer than this are taken for a cycle.
const int kMaxObjectDepth = 64;

// Charset ids that Dump labels after converting the text to UTF-8.
const int kCharsetCP932 = 45;

// Byte width of the number of kinds 0 to 13.
const int kFixedSize[] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 4, 8, 8, 4, 8};

// Both tests are range checks, so the kinds from empty to double and those from string to object
// must each stay one unbroken run.
bool IsFixedKind(int type) { return type >= QD_VT_EMPTY && type <= QD_VT_DOUBLE; }
bool IsHeldKind(int type) { return type >= QD_VT_STRING && type <= QD_VT_OBJECT; }

int OperatorLine(CQDVariant::EOperator op)
{
    using E = CQDVariant::EOperator;
    switch (op)
    {
    case E::Mul: return 1784;
    case E::Div: return 1791;
    case E::Add: return 1820;
    case E::Sub: return 1827;
    case E::Mod: return 1834;
    case E::And: return 1841;
    case E::Or: return 1848;
    case E::Xor: return 1855;
    case E::Less: return 1929;
    case E::LessEqual: return 1936;
    case E::Greater: return 1943;
    case E::GreaterEqual: return 1950;
    case E::Shl: return 2036;
    case E::Shr: return 2043;
    }
    // Reached only by a value that is none of the operators above.
    return 0;
}

// Exceptions travel as pointers: a handler catches EQDException* and ends it with Delete, as
// ChangeToXmlDocument does. Being noreturn, this can also close a function that has to return a
// value.
[[noreturn]] void ThrowInvalidParam(int line) { throw new EQDInvalidParamException(kModule, kFile, line); }

// The result is never null, so callers use it without a test.
IQDVariantDocumentIF* RequireDocumentIF()
{
    IQDVariantDocumentIF* documents = IQDVariantDocumentIF::GetRegistered();
    if (documents == nullptr)
        throw new EQDUnsupportedException(kModule, kFile, kLineNoDocumentSupport);
    return documents;
}

// Owns a document made by the registered implementation.
struct DocumentDeleter
{
    // The implementation that made the document travels with it, so the same one releases it even
    // if another has been registered in the meantime.
    IQDVariantDocumentIF* pDocuments;
    void operator()(CQDXmlDocument* document) const { pDocuments->ReleaseDocument(document); }
};
using TDocumentHolder = std::unique_ptr<CQDXmlDocument, DocumentDeleter>;

TDocumentHolder NewDocument(IQDVariantDocumentIF* documents)
{
    try
    {
        // The holder owns the document until a caller takes it out with release, so an exception
        // in between does not leak it.
        return TDocumentHolder(documents->CreateDocument(), DocumentDeleter{documents});
    }
    catch (const std::bad_alloc&)
    {
        throw new EQDMemoryAllocException(kModule, kFile, kLineSetTypeAlloc);
    }
}

// The texts of string variants. Scripts make and drop them at every step, so they share the
// blocks of one process-wide pool instead of taking a heap block each.
TQDObjectPool<CQDString, 256>& StringPool() { return TQDObjectPool<CQDString, 256>::Shared(); }

// Counterpart of NewString: these texts live inside blocks of the pool and must go back there, as
// a plain delete would hand the heap an address it never gave out.
void DeleteString(CQDString* pString) { StringPool().Delete(pString); }

CQDString* NewString()
{
    CQDString* pString = StringPool().New(QD_CHARSET_UTF8);
    if (pString == nullptr)
        throw new EQDMemoryAllocException(kModule, kFile, kLineSetTypeAlloc);
    return pString;
}

// ---- number conversions -------------------------------------------------------------------------

float RoundToFloat(double value)
{
    // Out of the float range the conversion itself is undefined: give the IEEE overflow result.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and comes through as NaN.
    return static_cast<float>(value);
}

// Truncation toward zero, saturating outside the target range; NaN gives 0.
int32_t TruncateToInt32(double value)
{
    // NaN must be caught first: the range tests below are false for it, and it would reach a cast
    // whose result is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    // The limit lies a whole unit below the smallest value, because -2147483648.9 still truncates
    // to -2147483648, which fits.
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t TruncateToUInt32(double value)
{
    // Negative values stop at 0 here, unlike in TruncateToUInt64: -1.0 gives 0 in 32 bits but 2^64
    // - 1 in 64 bits.
    if (std::isnan(value) || value <= 0.0)
        return 0;
    if (value >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // The largest int64_t, 2^63 - 1, has no exact double, so the test uses 2^63 itself. The lower
    // limit -2^63 is exact and valid, which is why that test is a strict less-than.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

uint64_t TruncateToUInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    if (value >= 9223372036854775808.0)
        return static_cast<uint64_t>(value);
    // Below 2^63: a signed truncation taken as unsigned (-1.0 gives 2^64 - 1).
    return static_cast<uint64_t>(TruncateToInt64(value));
}

// Integers convert in two's complement (narrowing keeps the low bits); floats round.
template <class T>
T FromInteger(int64_t signedValue, uint64_t unsignedValue, bool isSigned)
{
    // A bool asks whether the number is nonzero instead of keeping its low bits: 256 gives true,
    // but 0 as an unsigned char.
    if constexpr (std::is_same_v<T, bool>)
        return isSigned ? signedValue != 0 : unsignedValue != 0;
    else
        return isSigned ? static_cast<T>(signedValue) : static_cast<T>(unsignedValue);
}

// The types narrower than 32 bits go through int32_t and then keep the low bits: as an unsigned
// char, 300.7 becomes 300 and then 44, while 1e10 first saturates to 2147483647 and then gives
// 255.
template <class T>
T FromFloating(double value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value != 0.0;
    else if constexpr (std::is_same_v<T, float>)
        return RoundToFloat(value);
    else if constexpr (std::is_same_v<T, double>)
        return value;
    else if constexpr (std::is_same_v<T, int64_t>)
        return TruncateToInt64(value);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return TruncateToUInt64(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return TruncateToUInt32(value);
    else
        return static_cast<T>(TruncateToInt32(value));
}

// The default goes to the string's own parser, which decides when it applies. Types narrower than
// 32 bits are parsed as a 32-bit number and then cut, so a parsed 300 becomes 44 as an unsigned
// char. A float is parsed as a double, so a value beyond its range turns into infinity.
template <class T>
T FromString(const CQDString& text, T def)
{
    if constexpr (std::is_same_v<T, bool>)
        return text.ToBool(def);
    else if constexpr (std::is_same_v<T, float>)
        return RoundToFloat(text.ToDouble(def));
    else if constexpr (std::is_same_v<T, double>)
        return text.ToDouble(def);
    else if constexpr (std::is_same_v<T, int64_t>)
        return text.ToInt64(def);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return text.ToUInt64(def);
    else if constexpr (std::is_signed_v<T>)
        return static_cast<T>(text.ToLong(static_cast<int32_t>(def)));
    else
        return static_cast<T>(text.ToULong(static_cast<uint32_t>(def)));
}

// The held bytes read as a T in host byte order; more bytes than T is wide give the default,
// fewer are completed with zero bytes at the end.
template <class T>
T FromBinary(const CQDByteArray& bytes, T def)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // Bytes are never interpreted as a truth value, whatever they hold.
        return def;
    }
    else
    {
        const int count = bytes.GetSize();
        if (count > static_cast<int>(sizeof(T)))
            return def;
        // The zeroed buffer supplies the missing bytes: 01 02 read as a 32-bit number on a
        // little-endian host is 01 02 00 00, which is 513. An empty array therefore gives 0 and
        // not the default.
        unsigned char raw[sizeof(T)] = {};
        if (count > 0)
            std::memcpy(raw, bytes.GetData(), static_cast<size_t>(count));
        T value;
        CQDByteOrder::CopyInOrder(CQDByteOrder::GetHostByteOrder(), sizeof(T), raw, &value);
        return value;
    }
}

// ---- operators ----------------------------------------------------------------------------------

template <class T>
bool Ordered(CQDVariant::EOperator op, T a, T b)
{
    using E = CQDVariant::EOperator;
    // The four cases are written out, not derived from one another, because with a NaN operand all
    // of them must be false.
    switch (op)
    {
    case E::Less: return a < b;
    case E::LessEqual: return a <= b;
    case E::Greater: return a > b;
    case E::GreaterEqual: return a >= b;
    default: return false;
    }
}

// One integer operation in two's complement: T is the kind's type, W the 32- or 64-bit type it
// is computed in (signed for the signed kinds). Wraps on overflow; division and remainder by
// zero raise; the most negative value divided by -1 wraps (remainder 0).
template <class T, class W>
T ComputeInteger(CQDVariant::EOperator op, T left, const CQDVariant& right,
                 T (CQDVariant::*conversion)(T) const, int line)
{
    using E = CQDVariant::EOperator;
    using U = std::make_unsigned_t<W>;
    // Narrow kinds are computed in 32 bits and cut back at the end: as unsigned char, 200 + 100 is
    // 300 and comes out as 44.
    const W a = static_cast<W>(left);
    if (op == E::Shl || op == E::Shr)
    {
        const unsigned mask = sizeof(W) == 8 ? 63u : 31u;
        // The shift count is read as a 32-bit long, not in the left operand's kind, and masked so
        // that the shift stays defined: for a 32-bit value a count of 33 shifts by 1, and -1
        // shifts by 31.
        const unsigned count = static_cast<uint32_t>(right.ToLong(0)) & mask;
        if (op == E::Shl)
            return static_cast<T>(static_cast<W>(static_cast<U>(a) << count));
        if constexpr (std::is_signed_v<W>)
        {
            // Arithmetic shift written without relying on the sign behaviour of >>.
            const U shifted = static_cast<U>(a) >> count;
            // Fills the vacated high bits with ones for a negative value. With a = -8 and count 1
            // the plain shift gives 0x7FFFFFFC and the fill is 0x80000000; together they are
            // 0xFFFFFFFC, which is -4.
            const U fill = (a < 0 && count > 0) ? ~(~U(0) >> count) : U(0);
            return static_cast<T>(static_cast<W>(shifted | fill));
        }
        else
        {
            return static_cast<T>(static_cast<U>(a) >> count);
        }
    }
    // The right operand is first brought to the left one's kind and only then widened, so next to
    // an unsigned char a right value of 300 counts as 44.
    const W b = static_cast<W>((right.*conversion)(T(0)));
    // Overflow is undefined for signed types but wraps for unsigned ones, so the work is done on
    // unsigned copies: 2147483647 + 1 gives -2147483648.
    const U ua = static_cast<U>(a);
    const U ub = static_cast<U>(b);
    switch (op)
    {
    case E::Add: return static_cast<T>(static_cast<W>(ua + ub));
    case E::Sub: return static_cast<T>(static_cast<W>(ua - ub));
    case E::Mul: return static_cast<T>(static_cast<W>(ua * ub));
    case E::And: return static_cast<T>(static_cast<W>(ua & ub));
    case E::Or: return static_cast<T>(static_cast<W>(ua | ub));
    case E::Xor: return static_cast<T>(static_cast<W>(ua ^ ub));
    case E::Div:
    case E::Mod:
        // The test sees the converted divisor, so 256 divided into an unsigned char has already
        // become 0 and raises.
        if (b == 0)
            ThrowInvalidParam(line);
        if constexpr (std::is_signed_v<W>)
        {
            // This quotient does not fit in W and the division would be undefined. Narrow kinds
            // need no such case: -32768 / -1 is 32768 in 32 bits and wraps when cut back to a
            // short.
            if (a == std::numeric_limits<W>::min() && b == -1)
                return static_cast<T>(op == E::Div ? a : W(0));
        }
        return static_cast<T>(op == E::Div ? a / b : a % b);
    default:
        ThrowInvalidParam(line);
    }
}

template <class T>
T ComputeFloating(CQDVariant::EOperator op, T a, T b, int line)
{
    using E = CQDVariant::EOperator;
    switch (op)
    {
    case E::Add: return a + b;
    case E::Sub: return a - b;
    case E::Mul: return a * b;
    // A zero divisor does not raise here as it does for integers; the result is infinity or NaN.
    // Remainder, bit operations and shifts have no floating form and raise.
    case E::Div: return a / b;
    default: ThrowInvalidParam(line);
    }
}
} // namespace

// ---- storage ------------------------------------------------------------------------------------

template <class T>
T CQDVariant::Load() const
{
    // Copying the bytes avoids reading the buffer through a pointer of another type, which
    // aliasing and alignment rules forbid. Nothing checks that T belongs to the current kind; the
    // caller must have done so.
    T value;
    std::memcpy(&value, m_abyValue, sizeof(T));
    return value;
}

template <class T>
void CQDVariant::Store(T value)
{
    // Only the bytes of T are written. The rest of the buffer is already zero, because a change of
    // kind goes through ReleaseValue.
    std::memcpy(m_abyValue, &value, sizeof(T));
}

// Returns the stored pointer without any check, so it means something only while m_nType is the
// kind that goes with T. The variant is const but the object behind the pointer is not.
template <class T>
T* CQDVariant::Held() const
{
    return Load<T*>();
}

CQDVariant::CQDVariant() : m_nType(QD_VT_EMPTY), m_bModify(false), m_bSecret(false), m_abyValue{} {}

// Starting from an empty variant matters, since the assignment releases whatever the target holds
// and must not meet an uninitialized pointer.
CQDVariant::CQDVariant(const CQDVariant& other) : CQDVariant()
{
    *this = other;
}

CQDVariant& CQDVariant::operator=(const CQDVariant& other)
{
    // The modified mark is taken over from the source, whereas the secret mark is only ever added
    // by Assign.
    Assign(other, true);
    return *this;
}

void CQDVariant::ReleaseValue()
{
    // References and objects fall to the default case because their pointers are borrowed; whoever
    // owns the target must keep it alive as long as this variant points to it.
    switch (m_nType)
    {
    case QD_VT_STRING: DeleteString(Held<CQDString>()); break;
    case QD_VT_BINARY: delete Held<CQDByteArray>(); break;
    case QD_VT_DATETIME: delete Held<CQDDateTime>(); break;
    case QD_VT_SOCKETADDRESS: delete Held<CQDSocketAddress>(); break;
    case QD_VT_XMLDOCUMENT:
        // Documents exist only while an implementation is registered.
        if (IQDVariantDocumentIF* documents = IQDVariantDocumentIF::GetRegistered())
            documents->ReleaseDocument(Held<CQDXmlDocument>());
        break;
    default: break;
    }
    // Zeroing removes the stale pointer and gives the next kind a defined start: numbers begin as
    // 0, references and objects as null.
    std::memset(m_abyValue, 0, sizeof m_abyValue);
    m_nType = QD_VT_EMPTY;
}

void CQDVariant::SetType(int type)
{
    // Asking for the current kind keeps the value and the modified mark, which lets each setter
    // call this first without losing what it is about to compare.
    if (type == m_nType)
        return;
    if (type < QD_VT_EMPTY || type > QD_VT_OBJECT)
        ThrowInvalidParam(kLineSetTypeInvalid);
    // Looked up before the old value is released, so that missing document support raises while
    // the variant is still intact.
    IQDVariantDocumentIF* documents = type == QD_VT_XMLDOCUMENT ? RequireDocumentIF() : nullptr;
    ReleaseValue();
    switch (type)
    {
    case QD_VT_STRING: Store(NewString()); break;
    case QD_VT_BINARY: Store(QDNewGuarded<CQDByteArray>(kModule, kFile, kLineSetTypeAlloc)); break;
    case QD_VT_DATETIME: Store(QDNewGuarded<CQDDateTime>(kModule, kFile, kLineSetTypeAlloc)); break;
    case QD_VT_SOCKETADDRESS:
        Store(QDNewGuarded<CQDSocketAddress>(kModule, kFile, kLineSetTypeAlloc));
        break;
    case QD_VT_XMLDOCUMENT: Store(NewDocument(documents).release()); break;
    default: break;
    }
    // Set only once the new value exists. If creating it throws, ReleaseValue has already left the
    // variant empty, so no kind is ever paired with a missing object.
    m_nType = type;
    m_bModify = true;
}

void CQDVariant::SetEmpty()
{
    if (m_nType != QD_VT_EMPTY)
        SetType(QD_VT_EMPTY);
}

// Differs from SetEmpty in that the variant ends up unmodified. The secret mark survives both.
void CQDVariant::Clear()
{
    ReleaseValue();
    m_bModify = false;
}

bool CQDVariant::IsEmpty() const { return m_nType == QD_VT_EMPTY; }
bool CQDVariant::IsModify() const { return m_bModify; }
void CQDVariant::SetModify(bool modify) { m_bModify = modify; }
void CQDVariant::ResetModify() { m_bModify = false; }
void CQDVariant::SetSecret(bool secret) { m_bSecret = secret; }

bool CQDVariant::IsSecret() const
{
    if (m_bSecret)
        return true;
    // A reference is as secret as its target, so the mark is looked up anew at each call and may
    // change without this variant being touched.
    if (m_nType == QD_VT_REFERENCE)
        return Held<CQDVariant>()->IsSecret();
    // An object hands out its value through operator=, which carries the mark.
    return m_nType == QD_VT_OBJECT && ObjectValue().IsSecret();
}

int CQDVariant::GetType() const { return m_nType; }

// Follows the chain to its end: a reference to a reference to an int reports QD_VT_INT here, while
// GetType reports QD_VT_REFERENCE.
int CQDVariant::GetValueType() const
{
    if (m_nType == QD_VT_REFERENCE)
        return Held<CQDVariant>()->GetValueType();
    if (m_nType == QD_VT_OBJECT)
        return ObjectValue().GetValueType();
    return m_nType;
}

CQDVariant CQDVariant::ObjectValue() const
{
    // Every reading operation follows references and objects alike, so the value is read through
    // them here at once; a chain that does not end (an object presenting itself) raises.
    CQDVariant value;
    Held<IQDVariantObjectIF>()->GetValue(value);
    // Up to 64 further steps are allowed before the limit raises. On a normal end the result is
    // neither a reference nor an object, so callers can switch on its kind directly.
    for (int depth = 0; value.m_nType == QD_VT_REFERENCE || value.m_nType == QD_VT_OBJECT; ++depth)
    {
        if (depth >= kMaxObjectDepth)
            throw new EQDInvalidCallException(kModule, kFile, kLineObjectDepth);
        // A separate variable receives the next link because value still holds the pointer being
        // followed. The secret mark of a link is not lost, as assignment only adds it.
        CQDVariant next;
        if (value.m_nType == QD_VT_REFERENCE)
            next = *value.Held<CQDVariant>();
        else
            value.Held<IQDVariantObjectIF>()->GetValue(next);
        value = next;
    }
    return value;
}

// ---- getters ------------------------------------------------------------------------------------

namespace
{
template <class T>
T* CheckHeld(int actualType, int wantedType, T* held)
{
    const int index = wantedType - QD_VT_STRING;
    // The kind is tested before the pointer, because for a number the pointer passed in is just
    // the number's bytes and says nothing.
    if (actualType != wantedType)
        throw new EQDInvalidCallException(kModule, kFile, kLineGetHeldKind[index]);
    if (held == nullptr)
        throw new EQDNullObjectException(kModule, kFile, kLineGetHeldNull[index]);
    return held;
}
} // namespace

// These getters are strict: any other kind raises instead of being converted. Reading an int with
// GetLong raises, although ToLong would return the same number.
#define QD_VARIANT_NUMBER_GETTER(Name, Type, Kind)                                    \
    Type CQDVariant::Name() const                                                     \
    {                                                                                 \
        if (m_nType != (Kind))                                                        \
            throw new EQDInvalidCallException(kModule, kFile, kLineGetNumber[(Kind)]); \
        return Load<Type>();                                                          \
    }

QD_VARIANT_NUMBER_GETTER(GetBool, bool, QD_VT_BOOL)
QD_VARIANT_NUMBER_GETTER(GetChar, char, QD_VT_CHAR)
QD_VARIANT_NUMBER_GETTER(GetByte, unsigned char, QD_VT_BYTE)
QD_VARIANT_NUMBER_GETTER(GetShort, short, QD_VT_SHORT)
QD_VARIANT_NUMBER_GETTER(GetUShort, unsigned short, QD_VT_USHORT)
QD_VARIANT_NUMBER_GETTER(GetInt, int, QD_VT_INT)
QD_VARIANT_NUMBER_GETTER(GetUInt, unsigned int, QD_VT_UINT)
QD_VARIANT_NUMBER_GETTER(GetLong, int32_t, QD_VT_LONG)
QD_VARIANT_NUMBER_GETTER(GetULong, uint32_t, QD_VT_ULONG)
QD_VARIANT_NUMBER_GETTER(GetInt64, int64_t, QD_VT_INT64)
QD_VARIANT_NUMBER_GETTER(GetUInt64, uint64_t, QD_VT_UINT64)
QD_VARIANT_NUMBER_GETTER(GetFloat, float, QD_VT_FLOAT)
QD_VARIANT_NUMBER_GETTER(GetDouble, double, QD_VT_DOUBLE)
#undef QD_VARIANT_NUMBER_GETTER

CQDString& CQDVariant::GetString() const
{
    // Hands out the held text itself. Changes made through it do not set the modified mark, and
    // the reference dies when the variant changes its kind or is released.
    return *CheckHeld(m_nType, QD_VT_STRING, Held<CQDString>());
}

unsigned char* CQDVariant::GetBinary() const
{
    // Only the bytes are returned; their number comes from GetSize. The pointer belongs to the
    // held array and must not be freed.
    return CheckHeld(m_nType, QD_VT_BINARY, Held<CQDByteArray>())->GetData();
}

CQDDateTime& CQDVariant::GetDateTime() const
{
    return *CheckHeld(m_nType, QD_VT_DATETIME, Held<CQDDateTime>());
}

CQDSocketAddress& CQDVariant::GetSocketAddress() const
{
    return *CheckHeld(m_nType, QD_VT_SOCKETADDRESS, Held<CQDSocketAddress>());
}

CQDXmlDocument& CQDVariant::GetXmlDocument() const
{
    return *CheckHeld(m_nType, QD_VT_XMLDOCUMENT, Held<CQDXmlDocument>());
}

CQDVariant* CQDVariant::GetReference() const
{
    return CheckHeld(m_nType, QD_VT_REFERENCE, Held<CQDVariant>());
}

IQDVariantObjectIF* CQDVariant::GetObject() const
{
    return CheckHeld(m_nType, QD_VT_OBJECT, Held<IQDVariantObjectIF>());
}

int CQDVariant::GetSize() const
{
    if (IsFixedKind(m_nType))
        return kFixedSize[m_nType];
    if (!IsHeldKind(m_nType))
        return 0;
    if (Held<void>() == nullptr)
        throw new EQDNullObjectException(kModule, kFile, kLineSizeNull[m_nType - QD_VT_STRING]);
    switch (m_nType)
    {
    case QD_VT_STRING: return Held<CQDString>()->GetLength();
    case QD_VT_BINARY: return Held<CQDByteArray>()->GetSize();
    case QD_VT_DATETIME: return Held<CQDDateTime>()->GetStringLength();
    case QD_VT_SOCKETADDRESS: return Held<CQDSocketAddress>()->GetRawAddressLength();
    case QD_VT_XMLDOCUMENT:
        // A document has no stored size, so it is turned into its complete text just to be
        // measured.
        return RequireDocumentIF()->DocumentToText(*Held<CQDXmlDocument>()).GetLength();
    case QD_VT_REFERENCE: return Held<CQDVariant>()->GetSize();
    default: return ObjectValue().GetSize();
    }
}

// ---- setters ------------------------------------------------------------------------------------

template <class T>
void CQDVariant::SetNumber(int type, T value)
{
    // A change of kind already zeroes the buffer and sets the modified mark. Setting an int of 0
    // on an empty variant therefore returns at the comparison below, yet counts as modified.
    SetType(type);
    if constexpr (std::is_floating_point_v<T>)
    {
        // NaN never compares equal, so setting NaN always counts as a change.
        if (Load<T>() == value)
            return;
    }
    else if (std::memcmp(m_abyValue, &value, sizeof(T)) == 0)
    {
        // Equal values leave the mark alone. For floating kinds -0.0 equals 0.0, so it does not
        // replace a stored 0.0.
        return;
    }
    Store(value);
    m_bModify = true;
}

void CQDVariant::SetBool(bool value) { SetNumber(QD_VT_BOOL, value); }
void CQDVariant::SetChar(char value) { SetNumber(QD_VT_CHAR, value); }
void CQDVariant::SetByte(unsigned char value) { SetNumber(QD_VT_BYTE, value); }
void CQDVariant::SetShort(short value) { SetNumber(QD_VT_SHORT, value); }
void CQDVariant::SetUShort(unsigned short value) { SetNumber(QD_VT_USHORT, value); }
void CQDVariant::SetInt(int value) { SetNumber(QD_VT_INT, value); }
void CQDVariant::SetUInt(unsigned int value) { SetNumber(QD_VT_UINT, value); }
void CQDVariant::SetLong(int32_t value) { SetNumber(QD_VT_LONG, value); }
void CQDVariant::SetULong(uint32_t value) { SetNumber(QD_VT_ULONG, value); }
void CQDVariant::SetInt64(int64_t value) { SetNumber(QD_VT_INT64, value); }
void CQDVariant::SetUInt64(uint64_t value) { SetNumber(QD_VT_UINT64, value); }
void CQDVariant::SetFloat(float value) { SetNumber(QD_VT_FLOAT, value); }
void CQDVariant::SetDouble(double value) { SetNumber(QD_VT_DOUBLE, value); }

void CQDVariant::SetBinary(const void* bytes, int length)
{
    // Null is accepted only together with length 0. The check comes before SetType, so a refused
    // call leaves the old value in place.
    if (length < 0 || (length > 0 && bytes == nullptr))
        ThrowInvalidParam(kLineSetBinary);
    SetType(QD_VT_BINARY);
    CQDByteArray& held = *Held<CQDByteArray>();
    if (held.IsEqual(bytes, length))
        return;
    // An existing block that is large enough is reused. With length 0 the array is merely cleared.
    if (held.GetCapacity() < length)
        held.Allocate(length);
    held.Clear();
    if (length > 0)
        held.Append(bytes, length);
    m_bModify = true;
}

void CQDVariant::SetBinary(const CQDByteArray& bytes)
{
    SetType(QD_VT_BINARY);
    CQDByteArray& held = *Held<CQDByteArray>();
    if (held.IsEqual(bytes))
        return;
    held.Assign(bytes);
    m_bModify = true;
}

void CQDVariant::SetDateTime(const CQDDateTime& value)
{
    SetType(QD_VT_DATETIME);
    CQDDateTime& held = *Held<CQDDateTime>();
    // The time-only flag is not part of the date-time equality but changes the value's meaning.
    if (held.IsEqual(value) && held.IsTimeOnly() == value.IsTimeOnly())
        return;
    held = value;
    m_bModify = true;
}

void CQDVariant::SetXmlDocument(const CQDXmlDocument& value)
{
    IQDVariantDocumentIF* documents = RequireDocumentIF();
    SetType(QD_VT_XMLDOCUMENT);
    CQDXmlDocument& held = *Held<CQDXmlDocument>();
    // Identity is tested first, so a variant given its own document is neither compared nor copied
    // onto itself.
    if (&held == &value || documents->IsEqualDocument(held, value))
        return;
    documents->CopyDocument(held, value);
    m_bModify = true;
}

void CQDVariant::SetReference(CQDVariant* value)
{
    if (value == nullptr)
    {
        // Setting null on a variant that is already empty is no change and leaves the mark as it
        // was.
        if (m_nType != QD_VT_EMPTY)
            m_bModify = true;
        ReleaseValue();
        return;
    }
    // Every operation that follows references recurses along the chain: refuse a cycle.
    for (const CQDVariant* link = value;; link = link->Held<CQDVariant>())
    {
        // If a refers to b and b to c, pointing c at a walks a, b, c, meets this variant and
        // raises. The walk also catches a variant pointed at itself, and it runs before SetType,
        // so the old value survives a refusal.
        if (link == this)
            ThrowInvalidParam(kLineReferenceCycle);
        // The walk ends at the first link that is not a reference. An object ends it too; loops
        // through objects are left to the depth limit in ObjectValue.
        if (link->m_nType != QD_VT_REFERENCE)
            break;
    }
    SetType(QD_VT_REFERENCE);
    if (Held<CQDVariant>() == value)
        return;
    Store(value);
    m_bModify = true;
}

void CQDVariant::SetObject(IQDVariantObjectIF* value)
{
    if (value == nullptr)
    {
        if (m_nType != QD_VT_EMPTY)
            m_bModify = true;
        ReleaseValue();
        return;
    }
    // No cycle check is made here, because what an object presents is known only when it is asked;
    // ObjectValue stops a chain that does not end. The pointer is borrowed and never deleted by
    // the variant.
    SetType(QD_VT_OBJECT);
    if (Held<IQDVariantObjectIF>() == value)
        return;
    Store(value);
    m_bModify = true;
}

void CQDVariant::SetString(const char* text, int charset)
{
    SetType(QD_VT_STRING);
    CQDString& held = *Held<CQDString>();
    const char* bytes = text != nullptr ? text : "";
    // An equal text returns before the charset is set, so the same bytes under another charset
    // count as no change and the held charset stays.
    if (held.Compare(bytes) == 0)
        return;
    held = bytes;
    m_bModify = true;
    held.SetCharset(charset);
}

void CQDVariant::SetString(const CQDString& value)
{
    SetType(QD_VT_STRING);
    CQDString& held = *Held<CQDString>();
    if (held.Compare(value) == 0)
        return;
    held = value;
    m_bModify = true;
}

void CQDVariant::SetSocketAddress(const CQDSocketAddress& value)
{
    SetType(QD_VT_SOCKETADDRESS);
    CQDSocketAddress& held = *Held<CQDSocketAddress>();
    CQDSocketAddress& source = const_cast<CQDSocketAddress&>(value);
    // Compared field by field: the address comparison alone looks at the raw bytes only and would
    // drop a new port or an unresolvable host name.
    if (&held == &value ||
        (held.GetFamily() == source.GetFamily() && held.GetProtocol() == source.GetProtocol() &&
         held.GetPort() == source.GetPort() && held.GetHost().Compare(source.GetHost()) == 0))
        return;
    held = value;
    m_bModify = true;
}

void CQDVariant::ForwardToValue(int bias)
{
    // Acts on a date-time held directly; other kinds, including a reference to a date-time, are
    // silently left alone. The variant is marked modified even if the bias was already in force.
    if (m_nType != QD_VT_DATETIME)
        return;
    Held<CQDDateTime>()->SetTimeZone(bias);
    m_bModify = true;
}

void CQDVariant::SetDateTimeFlag(bool timeOnly)
{
    if (m_nType != QD_VT_DATETIME)
        return;
    Held<CQDDateTime>()->SetTimeOnly(timeOnly);
    m_bModify = true;
}

void CQDVariant::Assign(const CQDVariant& source, bool copyModify)
{
    // Copies the variant as it stands: a reference is copied as a pointer to the same target, not
    // as the target's value. Going through the setters means an equal value does not count as a
    // change.
    switch (source.m_nType)
    {
    case QD_VT_EMPTY: SetEmpty(); break;
    case QD_VT_BOOL: SetBool(source.GetBool()); break;
    case QD_VT_CHAR: SetChar(source.GetChar()); break;
    case QD_VT_BYTE: SetByte(source.GetByte()); break;
    case QD_VT_SHORT: SetShort(source.GetShort()); break;
    case QD_VT_USHORT: SetUShort(source.GetUShort()); break;
    case QD_VT_INT: SetInt(source.GetInt()); break;
    case QD_VT_UINT: SetUInt(source.GetUInt()); break;
    case QD_VT_LONG: SetLong(source.GetLong()); break;
    case QD_VT_ULONG: SetULong(source.GetULong()); break;
    case QD_VT_INT64: SetInt64(source.GetInt64()); break;
    case QD_VT_UINT64: SetUInt64(source.GetUInt64()); break;
    case QD_VT_FLOAT: SetFloat(source.GetFloat()); break;
    case QD_VT_DOUBLE: SetDouble(source.GetDouble()); break;
    case QD_VT_STRING: SetString(source.GetString()); break;
    case QD_VT_BINARY:
        // The array itself is passed on, since GetBinary would give the bytes without their
        // length.
        SetBinary(*CheckHeld(source.m_nType, QD_VT_BINARY, source.Held<CQDByteArray>()));
        break;
    case QD_VT_DATETIME: SetDateTime(source.GetDateTime()); break;
    case QD_VT_SOCKETADDRESS: SetSocketAddress(source.GetSocketAddress()); break;
    case QD_VT_XMLDOCUMENT: SetXmlDocument(source.GetXmlDocument()); break;
    // Assigning a variant that refers to this one raises, as SetReference refuses the cycle.
    case QD_VT_REFERENCE: SetReference(source.GetReference()); break;
    case QD_VT_OBJECT: SetObject(source.GetObject()); break;
    default: break;
    }
    // Replaces the mark the setters have just worked out with the source's. SetValue passes false
    // and so keeps their answer to whether this value changed.
    if (copyModify)
        m_bModify = source.m_bModify;
    // The mark is only added, so overwriting a secret value with an ordinary one leaves the
    // variant secret.
    if (source.m_bSecret)
        m_bSecret = true;
}

void CQDVariant::SetValue(const CQDVariant& source)
{
    // The target is resolved before the source. Where operator= would replace a reference, this
    // writes through it: if r refers to x, r.SetValue(5) changes x and r still refers to it. Once
    // the target is a plain variant, the source is unwrapped, so that the value behind it is
    // stored and not a pointer.
    if (m_nType == QD_VT_OBJECT)
        Held<IQDVariantObjectIF>()->SetValue(source);
    else if (m_nType == QD_VT_REFERENCE)
        Held<CQDVariant>()->SetValue(source);
    else if (source.m_nType == QD_VT_REFERENCE)
        SetValue(*source.Held<CQDVariant>());
    else if (source.m_nType == QD_VT_OBJECT)
        SetValue(source.ObjectValue());
    else
        Assign(source, false);
}

void CQDVariant::ChangeType(int type, const CQDVariant& source)
{
    // A conversion is finished before its setter drops the old value, so source may be this very
    // variant. An unknown kind changes nothing.
    switch (type)
    {
    case QD_VT_EMPTY: SetEmpty(); break;
    case QD_VT_BOOL: SetBool(source.ToBool(false)); break;
    case QD_VT_CHAR: SetChar(source.ToChar(0)); break;
    case QD_VT_BYTE: SetByte(source.ToByte(0)); break;
    case QD_VT_SHORT: SetShort(source.ToShort(0)); break;
    case QD_VT_USHORT: SetUShort(source.ToUShort(0)); break;
    case QD_VT_INT: SetInt(source.ToInt(0)); break;
    case QD_VT_UINT: SetUInt(source.ToUInt(0)); break;
    case QD_VT_LONG: SetLong(source.ToLong(0)); break;
    case QD_VT_ULONG: SetULong(source.ToULong(0)); break;
    case QD_VT_INT64: SetInt64(source.ToInt64(0)); break;
    case QD_VT_UINT64: SetUInt64(source.ToUInt64(0)); break;
    case QD_VT_FLOAT: SetFloat(source.ToFloat(0.0f)); break;
    case QD_VT_DOUBLE: SetDouble(source.ToDouble(0.0)); break;
    case QD_VT_STRING: SetString(source.ToString(nullptr)); break;
    case QD_VT_BINARY: SetBinary(source.ToBinary(nullptr, 0)); break;
    case QD_VT_DATETIME: SetDateTime(source.ToDateTime()); break;
    case QD_VT_SOCKETADDRESS: SetSocketAddress(source.ToSocketAddress(nullptr)); break;
    case QD_VT_XMLDOCUMENT: ChangeToXmlDocument(source); break;
    case QD_VT_REFERENCE:
        // A pointer cannot be made from another kind of value, so anything but a reference leaves
        // this variant empty; objects below are treated the same way.
        if (source.m_nType == QD_VT_REFERENCE)
            SetReference(source.GetReference());
        else
            SetEmpty();
        break;
    case QD_VT_OBJECT:
        if (source.m_nType == QD_VT_OBJECT)
            SetObject(source.GetObject());
        else
            SetEmpty();
        break;
    default: break;
    }
}

void CQDVariant::ChangeToXmlDocument(const CQDVariant& source)
{
    // A document behind a reference or an object is copied like a held one (the script
    // interpreter hands over variables as references).
    if (source.m_nType == QD_VT_REFERENCE)
    {
        const CQDVariant& target = *source.Held<CQDVariant>();
        // Only a chain that ends in a document is followed here. Otherwise control falls through
        // to the text route, where ToString follows the chain itself.
        if (target.GetValueType() == QD_VT_XMLDOCUMENT)
            return ChangeToXmlDocument(target);
    }
    else if (source.m_nType == QD_VT_OBJECT)
    {
        const CQDVariant value = source.ObjectValue();
        if (value.GetValueType() == QD_VT_XMLDOCUMENT)
            return ChangeToXmlDocument(value);
    }
    if (source.m_nType == QD_VT_XMLDOCUMENT)
        return SetXmlDocument(source.GetXmlDocument());

    // The text is taken before this variant is touched, as source may be this variant and SetType
    // would destroy it.
    const CQDString text = source.ToString(nullptr);
    IQDVariantDocumentIF* documents = RequireDocumentIF();
    // The text replaces the content of a document already held; the copy tells whether that
    // changed the value.
    TDocumentHolder previous(nullptr, DocumentDeleter{documents});
    // The copy is needed only when the kind stays the same. Coming from another kind, SetType sets
    // the modified mark by itself.
    if (m_nType == QD_VT_XMLDOCUMENT)
    {
        previous = NewDocument(documents);
        documents->CopyDocument(*previous, *Held<CQDXmlDocument>());
    }
    SetType(QD_VT_XMLDOCUMENT);
    try
    {
        documents->ParseDocument(*Held<CQDXmlDocument>(), text);
    }
    catch (EQDException* pEx)
    {
        // A text that does not parse is not reported to the caller: the exception ends here and
        // the variant becomes empty, which is how the failure can be recognized.
        pEx->Delete();
        SetEmpty();
        return;
    }
    if (previous && !documents->IsEqualDocument(*previous, *Held<CQDXmlDocument>()))
        m_bModify = true;
}

// ---- conversions --------------------------------------------------------------------------------

template <class T>
T CQDVariant::NumberFromOwnKind(T def) const
{
    switch (m_nType)
    {
    case QD_VT_BOOL: return FromInteger<T>(Load<bool>() ? 1 : 0, 0, true);
    // Loaded as signed char so that the result does not depend on whether plain char is signed on
    // the platform: the byte 0xFF gives -1 here and 255 as a QD_VT_BYTE.
    case QD_VT_CHAR: return FromInteger<T>(Load<signed char>(), 0, true);
    case QD_VT_BYTE: return FromInteger<T>(0, Load<unsigned char>(), false);
    case QD_VT_SHORT: return FromInteger<T>(Load<int16_t>(), 0, true);
    case QD_VT_USHORT: return FromInteger<T>(0, Load<uint16_t>(), false);
    case QD_VT_INT:
    case QD_VT_LONG: return FromInteger<T>(Load<int32_t>(), 0, true);
    case QD_VT_UINT:
    case QD_VT_ULONG: return FromInteger<T>(0, Load<uint32_t>(), false);
    case QD_VT_INT64: return FromInteger<T>(Load<int64_t>(), 0, true);
    case QD_VT_UINT64: return FromInteger<T>(0, Load<uint64_t>(), false);
    case QD_VT_FLOAT:
        if constexpr (std::is_same_v<T, float>)
            return Load<float>();
        else
            return FromFloating<T>(Load<float>());
    case QD_VT_DOUBLE: return FromFloating<T>(Load<double>());
    case QD_VT_STRING: return FromString<T>(*Held<CQDString>(), def);
    case QD_VT_BINARY: return FromBinary<T>(*Held<CQDByteArray>(), def);
    // Empty, date-time, address and document have no number of their own and give the default.
    default: return def;
    }
}

// The member pointer is the public conversion that called this, so a reference repeats the whole
// conversion on its target with the same default, whatever number of links follow. An object is
// first resolved into a local copy that lives until the conversion is done.
template <class T>
T CQDVariant::ToNumber(T (CQDVariant::*conversion)(T) const, T def) const
{
    if (m_nType == QD_VT_REFERENCE)
        return (Held<CQDVariant>()->*conversion)(def);
    if (m_nType == QD_VT_OBJECT)
    {
        const CQDVariant value = ObjectValue();
        return (value.*conversion)(def);
    }
    return NumberFromOwnKind<T>(def);
}

bool CQDVariant::ToBool(bool def) const { return ToNumber(&CQDVariant::ToBool, def); }
char CQDVariant::ToChar(char def) const { return ToNumber(&CQDVariant::ToChar, def); }
unsigned char CQDVariant::ToByte(unsigned char def) const { return ToNumber(&CQDVariant::ToByte, def); }
short CQDVariant::ToShort(short def) const { return ToNumber(&CQDVariant::ToShort, def); }
unsigned short CQDVariant::ToUShort(unsigned short def) const { return ToNumber(&CQDVariant::ToUShort, def); }
int CQDVariant::ToInt(int def) const { return ToNumber(&CQDVariant::ToInt, def); }
unsigned int CQDVariant::ToUInt(unsigned int def) const { return ToNumber(&CQDVariant::ToUInt, def); }
int32_t CQDVariant::ToLong(int32_t def) const { return ToNumber(&CQDVariant::ToLong, def); }
uint32_t CQDVariant::ToULong(uint32_t def) const { return ToNumber(&CQDVariant::ToULong, def); }
int64_t CQDVariant::ToInt64(int64_t def) const { return ToNumber(&CQDVariant::ToInt64, def); }
uint64_t CQDVariant::ToUInt64(uint64_t def) const { return ToNumber(&CQDVariant::ToUInt64, def); }
float CQDVariant::ToFloat(float def) const { return ToNumber(&CQDVariant::ToFloat, def); }
double CQDVariant::ToDouble(double def) const { return ToNumber(&CQDVariant::ToDouble, def); }

CQDString CQDVariant::ToString(const char* def) const
{
    CQDString text(QD_CHARSET_UTF8);
    // The decimal digits of an integer, as the string's own number setters write them into a
    // UTF-8 text, without their intermediate string.
    const auto setDecimal = [&text](auto value) {
        // The longest results, -9223372036854775808 and 18446744073709551615, take 20 characters,
        // so 24 always suffice and the error code of to_chars need not be read. No terminator is
        // written; the length is passed on instead.
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.SetData(digits, static_cast<int>(end - digits), QD_CHARSET_NONE);
    };
    switch (m_nType)
    {
    case QD_VT_BOOL: text.SetBool(Load<bool>()); break;
    // Widened to a number before printing, so a char of 65 gives "65" and not "A".
    case QD_VT_CHAR: setDecimal(int32_t{Load<signed char>()}); break;
    case QD_VT_BYTE: setDecimal(int32_t{Load<unsigned char>()}); break;
    case QD_VT_SHORT: setDecimal(int32_t{Load<int16_t>()}); break;
    case QD_VT_INT:
    case QD_VT_LONG: setDecimal(Load<int32_t>()); break;
    case QD_VT_USHORT: setDecimal(uint32_t{Load<uint16_t>()}); break;
    case QD_VT_UINT:
    case QD_VT_ULONG: setDecimal(Load<uint32_t>()); break;
    case QD_VT_INT64: setDecimal(Load<int64_t>()); break;
    case QD_VT_UINT64: setDecimal(Load<uint64_t>()); break;
    case QD_VT_FLOAT: text.SetDouble(Load<float>()); break;
    case QD_VT_DOUBLE: text.SetDouble(Load<double>()); break;
    // The held text is returned with its own charset, so the result is not necessarily UTF-8,
    // unlike the texts built from numbers above.
    case QD_VT_STRING: return *Held<CQDString>();
    case QD_VT_BINARY:
    {
        const CQDByteArray& bytes = *Held<CQDByteArray>();
        const int count = bytes.GetSize();
        if (count < 1)
        {
            text = def;
            break;
        }
        // Bytes that read as a time (2 bytes) or DateAndTime (8 or 11 bytes) print as that
        // date-time; everything else is taken as text bytes unchanged.
        CQDDateTime date;
        date.FromBinary(bytes.GetData(), count);
        // Equality with a default date-time is the sign that nothing was recognized, so bytes that
        // really encode the default one are treated as text.
        if (!date.IsEqual(CQDDateTime()))
            return date.ToString();
        text.Append(bytes.GetData(), count);
        break;
    }
    case QD_VT_DATETIME: return Held<CQDDateTime>()->ToString();
    // Only the host goes into the text; the port is not carried along.
    case QD_VT_SOCKETADDRESS: return Held<CQDSocketAddress>()->GetHost();
    case QD_VT_REFERENCE: return Held<CQDVariant>()->ToString(def);
    case QD_VT_OBJECT: return ObjectValue().ToString(def);
    default:
        // Empty and document: the default text.
        text = def;
        break;
    }
    return text;
}

CQDByteArray CQDVariant::ToBinary(const void* defBytes, int defLength) const
{
    CQDByteArray bytes;
    if (IsFixedKind(m_nType))
    {
        // A number gives its bytes as they lie in memory, so the int 1 is 01 00 00 00 on a
        // little-endian host. Only an empty variant uses the default bytes.
        if (m_nType != QD_VT_EMPTY)
            bytes.Append(m_abyValue, kFixedSize[m_nType]);
        else if (defLength >= 1 && defBytes != nullptr)
            bytes.Append(defBytes, defLength);
        return bytes;
    }
    switch (m_nType)
    {
    case QD_VT_STRING:
    {
        const CQDString& text = *Held<CQDString>();
        const int length = text.GetLength();
        // Only texts of these lengths are tried as a date-time, and only a successful, non-default
        // result is used. A text of 20 characters always goes out as its plain bytes.
        if (length == 5 || length == 19 || length == 23 || length == 25 || length == 29)
        {
            CQDDateTime date;
            if (date.FromString(text.GetBuffer()) && !date.IsEqual(CQDDateTime()))
                return date.ToBinary();
        }
        if (length > 0)
            bytes.Append(text.GetBuffer(), length);
        return bytes;
    }
    case QD_VT_BINARY: return *Held<CQDByteArray>();
    case QD_VT_DATETIME: return Held<CQDDateTime>()->ToBinary();
    case QD_VT_SOCKETADDRESS:
    {
        CQDSocketAddress& address = *Held<CQDSocketAddress>();
        const int length = address.GetRawAddressLength();
        if (length > 0)
            bytes.Append(address.GetRawAddress(), length);
        return bytes;
    }
    case QD_VT_XMLDOCUMENT:
    {
        const CQDString text = RequireDocumentIF()->DocumentToText(*Held<CQDXmlDocument>());
        if (text.GetLength() > 0)
            bytes.Append(text.GetBuffer(), text.GetLength());
        return bytes;
    }
    case QD_VT_REFERENCE: return Held<CQDVariant>()->ToBinary(defBytes, defLength);
    case QD_VT_OBJECT: return ObjectValue().ToBinary(defBytes, defLength);
    default: return bytes;
    }
}

CQDDateTime CQDVariant::ToDateTime() const
{
    CQDDateTime date;
    if (m_nType == QD_VT_BINARY)
    {
        const CQDByteArray& bytes = *Held<CQDByteArray>();
        // An empty array does not return here but takes the text route below, like a number, a
        // reference or an object.
        if (bytes.GetSize() >= 1)
        {
            date.FromBinary(bytes.GetData(), bytes.GetSize());
            return date;
        }
    }
    else if (m_nType == QD_VT_DATETIME)
    {
        return *Held<CQDDateTime>();
    }
    // ToString follows references and objects, so a date-time behind a reference is written as
    // text and parsed again. The result of FromString is not examined, so a text it rejects is not
    // reported.
    const CQDString text = ToString(nullptr);
    date.FromString(text.GetBuffer());
    return date;
}

CQDSocketAddress CQDVariant::ToSocketAddress(const char* defHost) const
{
    switch (m_nType)
    {
    case QD_VT_SOCKETADDRESS: return *Held<CQDSocketAddress>();
    case QD_VT_REFERENCE: return Held<CQDVariant>()->ToSocketAddress(defHost);
    case QD_VT_OBJECT: return ObjectValue().ToSocketAddress(defHost);
    default: break;
    }
    CQDSocketAddress address;
    // The default host goes in first and stays unless a text or a 4-byte array replaces it below;
    // a number, for instance, yields the default.
    address.SetHost(defHost);
    if (m_nType == QD_VT_STRING)
    {
        address.SetHost(Held<CQDString>()->Convert(QD_CHARSET_UTF8).GetBuffer());
    }
    else if (m_nType == QD_VT_BINARY)
    {
        const CQDByteArray& bytes = *Held<CQDByteArray>();
        // SetRawAddress is given no length, so the array must be checked to hold exactly four
        // bytes before its pointer is passed.
        if (bytes.GetSize() == 4)
            address.SetRawAddress(bytes.GetData());
    }
    return address;
}

bool CQDVariant::IsNumeric() const
{
    // Empty and bool count as numeric as well, so Arithmetic lets them past its check and deals
    // with them in its switch.
    if (IsFixedKind(m_nType))
        return true;
    switch (m_nType)
    {
    case QD_VT_STRING:
    {
        // An empty text counts as numeric (it reads as 0) whether or not it ever held bytes.
        const CQDString& text = *Held<CQDString>();
        return text.GetLength() == 0 || text.IsNumeric();
    }
    case QD_VT_REFERENCE: return Held<CQDVariant>()->IsNumeric();
    case QD_VT_OBJECT: return ObjectValue().IsNumeric();
    default: return false;
    }
}

bool CQDVariant::IsEqual(const CQDVariant& other) const
{
    // The other operand is converted to this one's kind, so equality is not symmetric: the int 1
    // equals the double 1.5, which truncates to 1, but the double 1.5 does not equal the int 1.
    switch (m_nType)
    {
    // An empty left side equals only a variant that is itself empty. The other way round, an int 0
    // equals an empty variant, since that converts to the default 0.
    case QD_VT_EMPTY: return other.m_nType == QD_VT_EMPTY;
    case QD_VT_BOOL: return Load<bool>() == other.ToBool(false);
    case QD_VT_CHAR: return Load<char>() == other.ToChar(0);
    case QD_VT_BYTE: return Load<unsigned char>() == other.ToByte(0);
    case QD_VT_SHORT: return Load<short>() == other.ToShort(0);
    case QD_VT_USHORT: return Load<unsigned short>() == other.ToUShort(0);
    case QD_VT_INT: return Load<int>() == other.ToInt(0);
    case QD_VT_UINT: return Load<unsigned int>() == other.ToUInt(0);
    case QD_VT_LONG: return Load<int32_t>() == other.ToLong(0);
    case QD_VT_ULONG: return Load<uint32_t>() == other.ToULong(0);
    case QD_VT_INT64: return Load<int64_t>() == other.ToInt64(0);
    case QD_VT_UINT64: return Load<uint64_t>() == other.ToUInt64(0);
    case QD_VT_FLOAT: return Load<float>() == other.ToFloat(0.0f);
    case QD_VT_DOUBLE: return Load<double>() == other.ToDouble(0.0);
    case QD_VT_STRING: return *Held<CQDString>() == other.ToString(nullptr);
    case QD_VT_BINARY: return Held<CQDByteArray>()->IsEqual(other.ToBinary(nullptr, 0));
    case QD_VT_DATETIME: return Held<CQDDateTime>()->IsEqual(other.ToDateTime());
    case QD_VT_SOCKETADDRESS: return Held<CQDSocketAddress>()->Compare(other.ToSocketAddress(nullptr)) == 0;
    case QD_VT_XMLDOCUMENT:
        // The right side is not unwrapped for documents: a reference to an equal document compares
        // as different, while a reference on the left is followed.
        return other.m_nType == QD_VT_XMLDOCUMENT &&
               RequireDocumentIF()->IsEqualDocument(*Held<CQDXmlDocument>(), *other.Held<CQDXmlDocument>());
    case QD_VT_REFERENCE: return Held<CQDVariant>()->IsEqual(other);
    case QD_VT_OBJECT: return ObjectValue().IsEqual(other);
    default: return false;
    }
}

CQDString CQDVariant::Dump() const
{
    QD_WRAP_BEGIN
    CQDString out("[");
    // Tested before anything is printed, so a secret value shows up neither as text nor as bytes.
    // The test also covers a mark on the target of a reference or on the value of an object.
    if (IsSecret())
    {
        out += "<Secret>";
    }
    else if (m_nType == QD_VT_EMPTY)
    {
        out += "<Empty>";
    }
    else if (m_nType == QD_VT_STRING)
    {
        const CQDString text = ToString(nullptr);
        const char* label = nullptr;
        switch (text.GetCharset())
        {
        case QD_CHARSET_UTF8: out += text; break;
        case kCharsetCP932: label = "[CP932]"; break;
        case QD_CHARSET_UTF16: label = "[UTF-16]"; break;
        case QD_CHARSET_UTF16BE: label = "[UTF-16BE]"; break;
        case QD_CHARSET_UTF16LE: label = "[UTF-16LE]"; break;
        // A text in any other charset is not shown as characters; only its bytes appear below.
        default: break;
        }
        if (label != nullptr)
        {
            out += text.Convert(QD_CHARSET_UTF8);
            out += label;
        }
        // Closes the bracket of the text and opens a second one, so "abc" is dumped as
        // [abc][binary: followed by its bytes and ]. An empty text gets no second part.
        if (GetSize() >= 1)
        {
            CQDString hex;
            hex.BinaryToHexString(reinterpret_cast<const unsigned char*>(text.GetBuffer()), text.GetLength(), true);
            out += "][binary:";
            out += hex;
        }
    }
    else if (m_nType == QD_VT_BINARY)
    {
        const CQDByteArray& bytes = *Held<CQDByteArray>();
        CQDString hex;
        hex.BinaryToHexString(bytes.GetData(), bytes.GetSize(), true);
        out += "binary:";
        out += hex;
    }
    else
    {
        out += ToString(nullptr);
    }
    out += "]";
    if (m_bModify)
        out += "(is modify)";
    return out;
    QD_WRAP_END(kModule, kFile)
}

// ---- operators ----------------------------------------------------------------------------------

CQDVariant CQDVariant::Arithmetic(EOperator op, const CQDVariant& right) const
{
    // Addition is sorted out before the numeric check, because a text on the left means
    // concatenation even if it reads as a number: "1" + 2 is "12", whereas "1" - 2 is the long -1.
    // References and objects are resolved here too, so that a text behind them is also
    // concatenated.
    if (op == EOperator::Add)
    {
        if (m_nType == QD_VT_REFERENCE)
            return Held<CQDVariant>()->Arithmetic(op, right);
        if (m_nType == QD_VT_OBJECT)
            return ObjectValue().Arithmetic(op, right);
        if (m_nType == QD_VT_STRING)
        {
            // Concatenation: the left text and charset, then the right operand's text bytes.
            CQDVariant result;
            result.SetType(QD_VT_STRING);
            CQDString& text = *result.Held<CQDString>();
            text = *Held<CQDString>();
            text += right.ToString(nullptr);
            return result;
        }
    }
    const int line = OperatorLine(op);
    // Both sides must be numeric, so a text that is not a number raises here instead of quietly
    // counting as 0.
    if (!IsNumeric() || !right.IsNumeric())
        ThrowInvalidParam(line);

    CQDVariant result;
    switch (m_nType)
    {
    // An empty left side gives an empty result whatever the operator, even for a division by zero.
    case QD_VT_EMPTY: break;
    case QD_VT_CHAR:
        result.SetChar(ComputeInteger<char, int32_t>(op, Load<char>(), right, &CQDVariant::ToChar, line));
        break;
    case QD_VT_BYTE:
        result.SetByte(ComputeInteger<unsigned char, uint32_t>(op, Load<unsigned char>(), right,
                                                               &CQDVariant::ToByte, line));
        break;
    case QD_VT_SHORT:
        result.SetShort(ComputeInteger<short, int32_t>(op, Load<short>(), right, &CQDVariant::ToShort, line));
        break;
    case QD_VT_USHORT:
        result.SetUShort(ComputeInteger<unsigned short, uint32_t>(op, Load<unsigned short>(), right,
                                                                  &CQDVariant::ToUShort, line));
        break;
    case QD_VT_INT:
        // The left kind is also the kind of the result: the int 7 divided by the double 2.5 uses 2
        // as divisor and gives the int 3, while the double 7.0 divided by the int 2 gives 3.5.
        result.SetInt(ComputeInteger<int, int32_t>(op, Load<int>(), right, &CQDVariant::ToInt, line));
        break;
    case QD_VT_UINT:
        result.SetUInt(ComputeInteger<unsigned int, uint32_t>(op, Load<unsigned int>(), right,
                                                              &CQDVariant::ToUInt, line));
        break;
    case QD_VT_LONG:
        result.SetLong(ComputeInteger<int32_t, int32_t>(op, Load<int32_t>(), right, &CQDVariant::ToLong, line));
        break;
    case QD_VT_ULONG:
        result.SetULong(ComputeInteger<uint32_t, uint32_t>(op, Load<uint32_t>(), right,
                                                           &CQDVariant::ToULong, line));
        break;
    case QD_VT_INT64:
        result.SetInt64(ComputeInteger<int64_t, int64_t>(op, Load<int64_t>(), right,
                                                         &CQDVariant::ToInt64, line));
        break;
    case QD_VT_UINT64:
        result.SetUInt64(ComputeInteger<uint64_t, uint64_t>(op, Load<uint64_t>(), right,
                                                            &CQDVariant::ToUInt64, line));
        break;
    case QD_VT_FLOAT:
        result.SetFloat(ComputeFloating(op, Load<float>(), right.ToFloat(0.0f), line));
        break;
    case QD_VT_DOUBLE:
        result.SetDouble(ComputeFloating(op, Load<double>(), right.ToDouble(0.0), line));
        break;
    case QD_VT_STRING:
        // A text that reads as a number takes part as a 32-bit long.
        result.SetLong(ComputeInteger<int32_t, int32_t>(op, ToLong(0), right, &CQDVariant::ToLong, line));
        break;
    // Addition has already left through the branch at the top, so this serves the other operators.
    case QD_VT_REFERENCE: return Held<CQDVariant>()->Arithmetic(op, right);
    case QD_VT_OBJECT: return ObjectValue().Arithmetic(op, right);
    default:
        // Bool, binary, date-time, socket address and document take no part in arithmetic.
        ThrowInvalidParam(line);
    }
    return result;
}

bool CQDVariant::Comparison(EOperator op, const CQDVariant& right) const
{
    switch (m_nType)
    {
    // Empty is not ordered against anything: all four comparisons are false, even empty <= empty,
    // although empty == empty is true.
    case QD_VT_EMPTY: return false;
    // As in IsEqual, the right side takes the left side's kind: the int 1 is not less than the
    // double 1.5, because that truncates to 1.
    case QD_VT_CHAR: return Ordered(op, Load<char>(), right.ToChar(0));
    case QD_VT_BYTE: return Ordered(op, Load<unsigned char>(), right.ToByte(0));
    case QD_VT_SHORT: return Ordered(op, Load<short>(), right.ToShort(0));
    case QD_VT_USHORT: return Ordered(op, Load<unsigned short>(), right.ToUShort(0));
    case QD_VT_INT: return Ordered(op, Load<int>(), right.ToInt(0));
    case QD_VT_UINT: return Ordered(op, Load<unsigned int>(), right.ToUInt(0));
    case QD_VT_LONG: return Ordered(op, Load<int32_t>(), right.ToLong(0));
    case QD_VT_ULONG: return Ordered(op, Load<uint32_t>(), right.ToULong(0));
    case QD_VT_INT64: return Ordered(op, Load<int64_t>(), right.ToInt64(0));
    case QD_VT_UINT64: return Ordered(op, Load<uint64_t>(), right.ToUInt64(0));
    case QD_VT_FLOAT: return Ordered(op, Load<float>(), right.ToFloat(0.0f));
    case QD_VT_DOUBLE: return Ordered(op, Load<double>(), right.ToDouble(0.0));
    // The sign of Compare against 0 stands for the order, so a number on the right takes part as
    // its text, not as a value.
    case QD_VT_STRING: return Ordered(op, Held<CQDString>()->Compare(right.ToString(nullptr)), 0);
    case QD_VT_SOCKETADDRESS:
        return Ordered(op, Held<CQDSocketAddress>()->Compare(right.ToSocketAddress(nullptr)), 0);
    case QD_VT_REFERENCE: return Held<CQDVariant>()->Comparison(op, right);
    case QD_VT_OBJECT: return ObjectValue().Comparison(op, right);
    default: ThrowInvalidParam(OperatorLine(op));
    }
}

namespace
{
// A result computed from marked operands stays marked.
void MarkResult(CQDVariant& result, const CQDVariant& left, const CQDVariant* right)
{
    if (left.IsSecret() || (right != nullptr && right->IsSecret()))
        result.SetSecret(true);
}
} // namespace

// The operands are asked for the mark, not the result, because Arithmetic builds its result in a
// fresh variant that knows nothing of them. The comparisons return a plain bool and carry no mark.
#define QD_VARIANT_ARITHMETIC(Symbol, Op)                                 \
    CQDVariant CQDVariant::operator Symbol(const CQDVariant& right) const \
    {                                                                     \
        CQDVariant result = Arithmetic(EOperator::Op, right);             \
        MarkResult(result, *this, &right);                                \
        return result;                                                    \
    }

QD_VARIANT_ARITHMETIC(+, Add)
QD_VARIANT_ARITHMETIC(-, Sub)
QD_VARIANT_ARITHMETIC(*, Mul)
QD_VARIANT_ARITHMETIC(/, Div)
QD_VARIANT_ARITHMETIC(%, Mod)
QD_VARIANT_ARITHMETIC(&, And)
QD_VARIANT_ARITHMETIC(|, Or)
QD_VARIANT_ARITHMETIC(^, Xor)
QD_VARIANT_ARITHMETIC(<<, Shl)
QD_VARIANT_ARITHMETIC(>>, Shr)
#undef QD_VARIANT_ARITHMETIC

CQDVariant CQDVariant::operator~() const
{
    // Resolved first, so the switch below meets only kinds that hold a value of their own.
    if (m_nType == QD_VT_REFERENCE)
        return ~*Held<CQDVariant>();
    if (m_nType == QD_VT_OBJECT)
        return ~ObjectValue();
    CQDVariant result;
    switch (m_nType)
    {
    // Kinds narrower than an int are widened before inversion and return an int: the byte 5 gives
    // -6, not the byte 250.
    case QD_VT_CHAR: result.SetInt(~static_cast<int32_t>(Load<signed char>())); break;
    case QD_VT_BYTE: result.SetInt(~static_cast<int32_t>(Load<unsigned char>())); break;
    case QD_VT_SHORT: result.SetInt(~static_cast<int32_t>(Load<int16_t>())); break;
    case QD_VT_USHORT: result.SetInt(~static_cast<int32_t>(Load<uint16_t>())); break;
    case QD_VT_INT: result.SetInt(~Load<int32_t>()); break;
    case QD_VT_UINT: result.SetUInt(~Load<uint32_t>()); break;
    case QD_VT_LONG: result.SetLong(~Load<int32_t>()); break;
    case QD_VT_ULONG: result.SetULong(~Load<uint32_t>()); break;
    case QD_VT_INT64: result.SetInt64(~Load<int64_t>()); break;
    case QD_VT_UINT64: result.SetUInt64(~Load<uint64_t>()); break;
    // A text counts as a 32-bit long, as in the other operators, so "5" gives the long -6.
    case QD_VT_STRING: result.SetLong(~ToLong(0)); break;
    // These kinds do not raise as they would in binary arithmetic; the result stays empty.
    default: break;   // empty, bool, floating point, binary, date-time, address, document
    }
    MarkResult(result, *this, nullptr);
    return result;
}

bool CQDVariant::operator<(const CQDVariant& right) const { return Comparison(EOperator::Less, right); }
bool CQDVariant::operator<=(const CQDVariant& right) const { return Comparison(EOperator::LessEqual, right); }
bool CQDVariant::operator>(const CQDVariant& right) const { return Comparison(EOperator::Greater, right); }
bool CQDVariant::operator>=(const CQDVariant& right) const { return Comparison(EOperator::GreaterEqual, right); }
bool CQDVariant::operator==(const CQDVariant& right) const { return IsEqual(right); }
// Defined as the negation of IsEqual, so a NaN differs from everything, itself included.
bool CQDVariant::operator!=(const CQDVariant& right) const { return !IsEqual(right); }
// Overloaded operators do not short-circuit: the expression on the right is always evaluated
// before the call, and only its conversion to bool is skipped when the left side already decides.
bool CQDVariant::operator&&(const CQDVariant& right) const { return ToBool(false) && right.ToBool(false); }
bool CQDVariant::operator||(const CQDVariant& right) const { return ToBool(false) || right.ToBool(false); }
