// QDStdShare - base library
// QDVariantFastPath: CQDVariantFastPath, CQDVariant's operators on numbers held in place, for inner loops.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "QDCompiler.h"
#include "QDVariant.h"

// The fast paths are meant to be inlined into the loop that uses them (not under AddressSanitizer,
// where every inlined copy keeps stack slots of its own and a deep nesting of script runs would
// outgrow the machine stack).
#if defined(QD_ADDRESS_SANITIZER)
#define QD_FAST_PATH_INLINE inline
#else
#define QD_FAST_PATH_INLINE QD_ALWAYS_INLINE inline
#endif

// CQDVariantFastPath: what CQDVariant's operators, comparisons, conversions and assignments give
// for numbers (and for equal-kind texts where noted), computed in place: no temporary variant, no
// allocation, no conversion matrix. Each function answers false and changes nothing when an operand
// is not covered: a kind other than bool, the integers (char to uint64) and double; a value behind
// an object or behind more than one reference; a secret mark the operator would carry over; a
// division or remainder by zero. The caller then uses the operator itself, which also raises the
// errors. A result is written as a copy of the operator's new result would be: the kind and value,
// the modified flag set, no secret mark (a held text of the target is released first).
class CQDVariantFastPath
{
public:
    using EOperator = CQDVariant::EOperator;

    // result = left op right for Mul, Div, Add, Sub, Mod, And, Or, Xor, Shl, Shr. result may be
    // left or right.
    QD_FAST_PATH_INLINE static bool Arithmetic(EOperator op, const CQDVariant& left, const CQDVariant& right, CQDVariant& result)
    {
        // The common case first: 32-bit signed values (int variables, literals) without marks.
        const CQDVariant* a = Holder(left);
        const CQDVariant* b = Holder(right);
        if (a != nullptr && b != nullptr && IsInt32(a->m_nType) && IsInt32(b->m_nType) &&
            !(left.m_bSecret | a->m_bSecret | right.m_bSecret | b->m_bSecret))
            return Integer<int32_t, int32_t>(op, *a, static_cast<uint64_t>(static_cast<int64_t>(Load<int32_t>(*b))),
                                             result);
        return AnyArithmetic(op, left, right, result);
    }

    static bool AnyArithmetic(EOperator op, const CQDVariant& left, const CQDVariant& right, CQDVariant& result)
    {
        const CQDVariant* a = Holder(left);
        const CQDVariant* b = Holder(right);
        if (a == nullptr || b == nullptr || left.m_bSecret || a->m_bSecret || right.m_bSecret || b->m_bSecret)
            return false;
        const int kindA = a->m_nType;
        const int kindB = b->m_nType;
        if (IsInteger(kindA) && IsIntegerOrBool(kindB))
        {
            const uint64_t bits = Wide(*b);
            switch (kindA)
            {
            case QD_VT_CHAR: return Integer<char, int32_t>(op, *a, bits, result);
            case QD_VT_BYTE: return Integer<unsigned char, uint32_t>(op, *a, bits, result);
            case QD_VT_SHORT: return Integer<short, int32_t>(op, *a, bits, result);
            case QD_VT_USHORT: return Integer<unsigned short, uint32_t>(op, *a, bits, result);
            case QD_VT_INT: return Integer<int, int32_t>(op, *a, bits, result);
            case QD_VT_UINT: return Integer<unsigned int, uint32_t>(op, *a, bits, result);
            case QD_VT_LONG: return Integer<int32_t, int32_t>(op, *a, bits, result);
            case QD_VT_ULONG: return Integer<uint32_t, uint32_t>(op, *a, bits, result);
            case QD_VT_INT64: return Integer<int64_t, int64_t>(op, *a, bits, result);
            default: return Integer<uint64_t, uint64_t>(op, *a, bits, result);
            }
        }
        double x = 0.0;
        if (kindA != QD_VT_DOUBLE || !AsDouble(*b, x))
            return false;
        const double v = Load<double>(*a);
        double r;
        switch (op)
        {
        case EOperator::Add: r = v + x; break;
        case EOperator::Sub: r = v - x; break;
        case EOperator::Mul: r = v * x; break;
        case EOperator::Div: r = v / x; break;
        default: return false;
        }
        SetNumber(result, QD_VT_DOUBLE, r);
        return true;
    }

    // out = left op right for Less, LessEqual, Greater, GreaterEqual; also texts against texts.
    QD_FAST_PATH_INLINE static bool Compare(EOperator op, const CQDVariant& left, const CQDVariant& right, bool& out)
    {
        const CQDVariant* a = Holder(left);
        const CQDVariant* b = Holder(right);
        if (a != nullptr && b != nullptr && IsInt32(a->m_nType) && IsInt32(b->m_nType))
        {
            out = Ordered(op, Load<int32_t>(*a), Load<int32_t>(*b));
            return true;
        }
        return AnyCompare(op, left, right, out);
    }

    static bool AnyCompare(EOperator op, const CQDVariant& left, const CQDVariant& right, bool& out)
    {
        const CQDVariant* a;
        const CQDVariant* b;
        if (!Holders(left, right, a, b))
            return false;
        const int kindA = a->m_nType;
        const int kindB = b->m_nType;
        if (kindA == QD_VT_EMPTY)
        {
            out = false;
            return true;
        }
        if (kindA == QD_VT_STRING && kindB == QD_VT_STRING)
        {
            out = Ordered(op, Text(*a).Compare(Text(*b)), 0);
            return true;
        }
        if (IsInteger(kindA) && IsIntegerOrBool(kindB))
        {
            const uint64_t bits = Wide(*b);
            switch (kindA)
            {
            case QD_VT_CHAR: out = Ordered(op, Load<char>(*a), static_cast<char>(bits)); break;
            case QD_VT_BYTE: out = Ordered(op, Load<unsigned char>(*a), static_cast<unsigned char>(bits)); break;
            case QD_VT_SHORT: out = Ordered(op, Load<short>(*a), static_cast<short>(bits)); break;
            case QD_VT_USHORT: out = Ordered(op, Load<unsigned short>(*a), static_cast<unsigned short>(bits)); break;
            case QD_VT_INT:
            case QD_VT_LONG: out = Ordered(op, Load<int32_t>(*a), static_cast<int32_t>(bits)); break;
            case QD_VT_UINT:
            case QD_VT_ULONG: out = Ordered(op, Load<uint32_t>(*a), static_cast<uint32_t>(bits)); break;
            case QD_VT_INT64: out = Ordered(op, Load<int64_t>(*a), static_cast<int64_t>(bits)); break;
            default: out = Ordered(op, Load<uint64_t>(*a), bits); break;
            }
            return true;
        }
        double x = 0.0;
        if (kindA != QD_VT_DOUBLE || !AsDouble(*b, x))
            return false;
        out = Ordered(op, Load<double>(*a), x);
        return true;
    }

    // out = left == right (equality decided by the left kind); also texts against texts.
    static bool IsEqual(const CQDVariant& left, const CQDVariant& right, bool& out)
    {
        const CQDVariant* a;
        const CQDVariant* b;
        if (!Holders(left, right, a, b))
            return false;
        const int kindA = a->m_nType;
        const int kindB = b->m_nType;
        if (kindA == QD_VT_EMPTY)
        {
            // The other operand's own kind, as the operator looks at it.
            out = right.m_nType == QD_VT_EMPTY;
            return true;
        }
        if (kindA == QD_VT_STRING && kindB == QD_VT_STRING)
        {
            out = Text(*a).Compare(Text(*b)) == 0;
            return true;
        }
        if (!IsIntegerOrBool(kindA) && kindA != QD_VT_DOUBLE)
            return false;
        if (kindA == QD_VT_DOUBLE)
        {
            double x = 0.0;
            if (!AsDouble(*b, x))
                return false;
            out = Load<double>(*a) == x;
            return true;
        }
        if (!IsIntegerOrBool(kindB))
            return false;
        const uint64_t bits = Wide(*b);
        switch (kindA)
        {
        case QD_VT_BOOL: out = Load<bool>(*a) == (bits != 0); break;
        case QD_VT_CHAR: out = Load<char>(*a) == static_cast<char>(bits); break;
        case QD_VT_BYTE: out = Load<unsigned char>(*a) == static_cast<unsigned char>(bits); break;
        case QD_VT_SHORT: out = Load<short>(*a) == static_cast<short>(bits); break;
        case QD_VT_USHORT: out = Load<unsigned short>(*a) == static_cast<unsigned short>(bits); break;
        case QD_VT_INT:
        case QD_VT_LONG:
        case QD_VT_UINT:
        case QD_VT_ULONG: out = Load<uint32_t>(*a) == static_cast<uint32_t>(bits); break;
        default: out = Load<uint64_t>(*a) == bits; break;
        }
        return true;
    }

    // out = value.ToBool(false).
    QD_FAST_PATH_INLINE static bool ToBool(const CQDVariant& value, bool& out)
    {
        const CQDVariant* a = Holder(value);
        if (a == nullptr)
            return false;
        const int kind = a->m_nType;
        if (kind == QD_VT_EMPTY)
            out = false;
        else if (IsIntegerOrBool(kind))
            out = Wide(*a) != 0;
        else if (kind == QD_VT_DOUBLE)
            out = Load<double>(*a) != 0.0;
        else if (kind == QD_VT_FLOAT)
            out = Load<float>(*a) != 0.0f;
        else
            return false;
        return true;
    }

    // The script assignment: the value converted to the kind the target holds (through one
    // reference), then set into that variable (ChangeType, then SetValue). Covers bool, integer and
    // double targets from numbers, and text targets from non-empty texts.
    QD_FAST_PATH_INLINE static bool AssignConverted(CQDVariant& target, const CQDVariant& value)
    {
        // The common case first: a 32-bit variable given a 32-bit signed value.
        CQDVariant* v = const_cast<CQDVariant*>(Holder(target));
        const CQDVariant* b = Holder(value);
        if (v != nullptr && b != nullptr && v->m_nType >= QD_VT_INT && v->m_nType <= QD_VT_ULONG &&
            IsInt32(b->m_nType))
            return Change<uint32_t>(*v, Load<uint32_t>(*b));
        return AnyAssignConverted(target, value);
    }

    static bool AnyAssignConverted(CQDVariant& target, const CQDVariant& value)
    {
        CQDVariant* v = const_cast<CQDVariant*>(Holder(target));
        const CQDVariant* b = Holder(value);
        if (v == nullptr || b == nullptr)
            return false;
        const int kind = v->m_nType;
        const int kindB = b->m_nType;
        if (kind == QD_VT_STRING)
        {
            if (kindB != QD_VT_STRING || Text(*b).GetLength() == 0)
                return false;
            CQDString& held = Text(*v);
            if (held.Compare(Text(*b)) != 0)
            {
                held = Text(*b);
                v->m_bModify = true;
            }
            return true;
        }
        if (IsIntegerOrBool(kind) && IsIntegerOrBool(kindB))
        {
            return ChangeWidth(*v, kind, Wide(*b));
        }
        double x = 0.0;
        if (kind == QD_VT_BOOL && kindB == QD_VT_DOUBLE)
            return Change<bool>(*v, Load<double>(*b) != 0.0);
        if (kind != QD_VT_DOUBLE || !AsDouble(*b, x))
            return false;
        // NaN never compares equal, so setting NaN always counts as a change.
        if (!(Load<double>(*v) == x))
        {
            Store(*v, x);
            v->m_bModify = true;
        }
        return true;
    }

    // The script's ++ and -- on a reference to an integer variable: the variable steps by one
    // (wrapping), and slot becomes the old value (post) or stays the reference (pre).
    QD_FAST_PATH_INLINE static bool Step(CQDVariant& slot, bool increment, bool post)
    {
        if (slot.m_nType != QD_VT_REFERENCE || slot.m_bSecret)
            return false;
        CQDVariant* v = const_cast<CQDVariant*>(Holder(slot));
        if (v == nullptr || v->m_bSecret || !IsInteger(v->m_nType))
            return false;
        const int kind = v->m_nType;
        const uint64_t old = Wide(*v);
        StoreWidth(*v, kind, increment ? old + 1 : old - 1);
        v->m_bModify = true;
        if (post)
        {
            // The old value, as a new variant of the variable's kind.
            Reset(slot, kind);
            StoreWidth(slot, kind, old);
        }
        return true;
    }

    // Whether v holds a value of its own that is not empty (no reference, no object): then every
    // function here reads v itself as it would read a new reference to v.
    QD_FAST_PATH_INLINE static bool HoldsOwnValue(const CQDVariant& v)
    {
        return v.m_nType != QD_VT_EMPTY && v.m_nType != QD_VT_REFERENCE && v.m_nType != QD_VT_OBJECT;
    }

    // v.ChangeType(type, source) for bool and integer kinds from bool and integer values, on a
    // variant without the secret mark.
    QD_FAST_PATH_INLINE static bool ChangeType(CQDVariant& v, int type, const CQDVariant& source)
    {
        const CQDVariant* b = Holder(source);
        // The common case first: a 32-bit parameter given a 32-bit signed value.
        if (b != nullptr && IsInt32(type) && IsInt32(b->m_nType) && !v.m_bSecret)
        {
            if (v.m_nType != type)
                Reset(v, type);
            return Change<uint32_t>(v, Load<uint32_t>(*b));
        }
        if (b == nullptr || v.m_bSecret || !IsIntegerOrBool(b->m_nType) || !IsIntegerOrBool(type))
            return false;
        if (v.m_nType != type)
            Reset(v, type);
        return ChangeWidth(v, type, Wide(*b));
    }

    // target.SetValue(source) for bool and integer values (through one reference) into a target
    // that is no reference or object: Assign of the value, the secret mark carried over.
    QD_FAST_PATH_INLINE static bool SetValue(CQDVariant& target, const CQDVariant& source)
    {
        const CQDVariant* b = Holder(source);
        if (b == nullptr || target.m_nType == QD_VT_REFERENCE || target.m_nType == QD_VT_OBJECT ||
            !IsIntegerOrBool(b->m_nType))
            return false;
        const int kind = b->m_nType;
        if (target.m_nType != kind)
        {
            // SetType: the old value released, the new kind marks a change; the mark stays.
            const bool secret = target.m_bSecret;
            Reset(target, kind);
            target.m_bSecret = secret;
        }
        ChangeWidth(target, kind, Wide(*b));
        if (b->m_bSecret)
            target.m_bSecret = true;
        return true;
    }

    // Whether v holds no object of its own (no text, array, date-time, address or document).
    QD_FAST_PATH_INLINE static bool HoldsNoObject(const CQDVariant& v)
    {
        return v.m_nType < QD_VT_STRING || v.m_nType > QD_VT_XMLDOCUMENT;
    }

    // v becomes what a new variant is after SetReference(target): only for a target that is no
    // reference itself (so no chain can close onto v).
    QD_FAST_PATH_INLINE static bool SetReference(CQDVariant& v, CQDVariant* target)
    {
        if (target == nullptr || target == &v || target->m_nType == QD_VT_REFERENCE)
            return false;
        Reset(v, QD_VT_REFERENCE);
        Store(v, target);
        return true;
    }

    // to becomes what a new copy of from is: for numbers, the empty kind, references and objects,
    // and non-empty texts (into a variant that holds a text already). to must be no variant a
    // reference points at (a new variant, a value stack slot).
    QD_FAST_PATH_INLINE static bool CopyFresh(CQDVariant& to, const CQDVariant& from)
    {
        const int kind = from.m_nType;
        if (kind >= QD_VT_EMPTY && kind <= QD_VT_DOUBLE)
        {
            Reset(to, kind);
            std::memcpy(to.m_abyValue, from.m_abyValue, sizeof to.m_abyValue);
        }
        else if (kind == QD_VT_STRING && to.m_nType == QD_VT_STRING && Text(from).GetLength() != 0)
        {
            Text(to) = Text(from);
        }
        else if ((kind == QD_VT_REFERENCE || kind == QD_VT_OBJECT) && Load<const void*>(from) != &to)
        {
            // The same pointer (to is new, so no chain of references can lead back to it).
            Reset(to, kind);
            std::memcpy(to.m_abyValue, from.m_abyValue, sizeof to.m_abyValue);
        }
        else
        {
            return false;
        }
        to.m_bModify = from.m_bModify;
        to.m_bSecret = from.m_bSecret;
        return true;
    }

    // v becomes a new variant of a number kind (1 to 13) holding value.
    template <class T>
    QD_FAST_PATH_INLINE static void SetNumber(CQDVariant& v, int type, T value)
    {
        Reset(v, type);
        Store(v, value);
    }

    // v becomes a new empty variant (kind 0, not modified, no secret mark).
    QD_FAST_PATH_INLINE static void SetEmpty(CQDVariant& v)
    {
        Reset(v, QD_VT_EMPTY);
        v.m_bModify = false;
    }

    // to becomes exactly what from was (a copy without copying: the held objects change hands);
    // from takes what to held.
    QD_FAST_PATH_INLINE static void Exchange(CQDVariant& to, CQDVariant& from) noexcept
    {
        std::swap(to.m_nType, from.m_nType);
        unsigned char bytes[sizeof to.m_abyValue];
        std::memcpy(bytes, to.m_abyValue, sizeof bytes);
        std::memcpy(to.m_abyValue, from.m_abyValue, sizeof bytes);
        std::memcpy(from.m_abyValue, bytes, sizeof bytes);
        std::swap(to.m_bModify, from.m_bModify);
        std::swap(to.m_bSecret, from.m_bSecret);
    }

    // a op b for Less, LessEqual, Greater, GreaterEqual.
    template <class T>
    QD_FAST_PATH_INLINE static bool Ordered(EOperator op, T a, T b)
    {
        switch (op)
        {
        case EOperator::Less: return a < b;
        case EOperator::LessEqual: return a <= b;
        case EOperator::Greater: return a > b;
        case EOperator::GreaterEqual: return a >= b;
        default: return false;
        }
    }

    // Whether Compute covers the operator (the arithmetic ones: Mul to Shr).
    QD_FAST_PATH_INLINE static bool IsIntegerOperator(EOperator op)
    {
        return op != EOperator::Less && op != EOperator::LessEqual && op != EOperator::Greater &&
               op != EOperator::GreaterEqual;
    }

    // a op b for Mul, Div, Add, Sub, Mod, And, Or, Xor, Shl, Shr as the operators compute integers
    // of the 32- or 64-bit type W, in two's complement: sums, differences and products wrap,
    // shifts take the count modulo the width (right shifts of signed values keep the sign), the
    // smallest value divided by -1 gives itself and remainder 0. b must not be 0 for Div and Mod.
    template <class W>
    QD_FAST_PATH_INLINE static W Compute(EOperator op, W a, W b)
    {
        using U = std::make_unsigned_t<W>;
        const U ua = static_cast<U>(a);
        const U ub = static_cast<U>(b);
        switch (op)
        {
        case EOperator::Shl:
        case EOperator::Shr:
        {
            const unsigned count = static_cast<unsigned>(ub) & (sizeof(W) == 8 ? 63u : 31u);
            if (op == EOperator::Shl)
                return static_cast<W>(ua << count);
            if constexpr (std::is_signed_v<W>)
                return static_cast<W>((ua >> count) | ((a < 0 && count > 0) ? ~(~U(0) >> count) : U(0)));
            else
                return static_cast<W>(ua >> count);
        }
        case EOperator::Add: return static_cast<W>(ua + ub);
        case EOperator::Sub: return static_cast<W>(ua - ub);
        case EOperator::Mul: return static_cast<W>(ua * ub);
        case EOperator::And: return static_cast<W>(ua & ub);
        case EOperator::Or: return static_cast<W>(ua | ub);
        case EOperator::Xor: return static_cast<W>(ua ^ ub);
        case EOperator::Div:
        case EOperator::Mod:
            if constexpr (std::is_signed_v<W>)
            {
                if (a == std::numeric_limits<W>::min() && b == -1)
                    return op == EOperator::Div ? a : W(0);
            }
            return op == EOperator::Div ? a / b : a % b;
        default: return W(0);
        }
    }

    // Whether v holds a 32-bit signed number (int or long) of its own, without the secret mark.
    QD_FAST_PATH_INLINE static bool IsPlainInt32(const CQDVariant& v) { return IsInt32(v.m_nType) && !v.m_bSecret; }
    // The kind of v itself (GetType without the virtual call).
    QD_FAST_PATH_INLINE static int Kind(const CQDVariant& v) { return v.m_nType; }
    // The number of a variant for which IsPlainInt32 holds.
    QD_FAST_PATH_INLINE static int32_t Int32(const CQDVariant& v) { return Load<int32_t>(v); }
    // Assignment of a 32-bit value to such a variant (the modified flag set when the value changes).
    QD_FAST_PATH_INLINE static void ChangeInt32(CQDVariant& v, int32_t value) { Change<uint32_t>(v, static_cast<uint32_t>(value)); }
    // ++ or -- on such a variant: the new value stored, the modified flag set.
    QD_FAST_PATH_INLINE static void StepInt32(CQDVariant& v, int32_t value)
    {
        Store(v, value);
        v.m_bModify = true;
    }

private:
    QD_FAST_PATH_INLINE static bool IsInt32(int kind) { return kind == QD_VT_INT || kind == QD_VT_LONG; }
    QD_FAST_PATH_INLINE static bool IsInteger(int kind) { return kind >= QD_VT_CHAR && kind <= QD_VT_UINT64; }
    QD_FAST_PATH_INLINE static bool IsIntegerOrBool(int kind) { return kind >= QD_VT_BOOL && kind <= QD_VT_UINT64; }

    // The variant that holds the value: v, or the variant one reference of v points at; null for
    // objects and longer chains.
    QD_FAST_PATH_INLINE static const CQDVariant* Holder(const CQDVariant& v)
    {
        if (v.m_nType == QD_VT_REFERENCE)
        {
            const CQDVariant* target = Load<const CQDVariant*>(v);
            return target->m_nType == QD_VT_REFERENCE || target->m_nType == QD_VT_OBJECT ? nullptr : target;
        }
        return v.m_nType == QD_VT_OBJECT ? nullptr : &v;
    }

    // The holders of both operands; false when either has none.
    QD_FAST_PATH_INLINE static bool Holders(const CQDVariant& left, const CQDVariant& right, const CQDVariant*& a,
                                            const CQDVariant*& b)
    {
        a = Holder(left);
        b = Holder(right);
        return a != nullptr && b != nullptr;
    }

    template <class T>
    QD_FAST_PATH_INLINE static T Load(const CQDVariant& v)
    {
        T value;
        std::memcpy(&value, v.m_abyValue, sizeof(T));
        return value;
    }

    template <class T>
    QD_FAST_PATH_INLINE static void Store(CQDVariant& v, T value)
    {
        std::memcpy(v.m_abyValue, &value, sizeof(T));
    }

    QD_FAST_PATH_INLINE static CQDString& Text(const CQDVariant& v) { return *Load<CQDString*>(v); }

    // A bool or integer value widened as the conversions read it: signed kinds sign-extended,
    // unsigned kinds zero-extended, bool as 0 or 1.
    QD_FAST_PATH_INLINE static uint64_t Wide(const CQDVariant& v)
    {
        switch (v.m_nType)
        {
        case QD_VT_BOOL: return Load<bool>(v) ? 1 : 0;
        case QD_VT_CHAR: return static_cast<uint64_t>(static_cast<int64_t>(Load<signed char>(v)));
        case QD_VT_BYTE: return Load<uint8_t>(v);
        case QD_VT_SHORT: return static_cast<uint64_t>(static_cast<int64_t>(Load<int16_t>(v)));
        case QD_VT_USHORT: return Load<uint16_t>(v);
        case QD_VT_INT:
        case QD_VT_LONG: return static_cast<uint64_t>(static_cast<int64_t>(Load<int32_t>(v)));
        case QD_VT_UINT:
        case QD_VT_ULONG: return Load<uint32_t>(v);
        default: return Load<uint64_t>(v);
        }
    }

    // The number as ToDouble reads it, for double, bool and integer kinds.
    QD_FAST_PATH_INLINE static bool AsDouble(const CQDVariant& v, double& out)
    {
        const int kind = v.m_nType;
        if (kind == QD_VT_DOUBLE)
            out = Load<double>(v);
        else if (kind == QD_VT_UINT64)
            out = static_cast<double>(Load<uint64_t>(v));
        else if (IsIntegerOrBool(kind))
            out = static_cast<double>(static_cast<int64_t>(Wide(v)));
        else
            return false;
        return true;
    }

    // Stores the low bytes of a widened value that the kind's own width holds.
    QD_FAST_PATH_INLINE static void StoreWidth(CQDVariant& v, int kind, uint64_t bits)
    {
        switch (kind)
        {
        case QD_VT_CHAR:
        case QD_VT_BYTE: Store(v, static_cast<uint8_t>(bits)); break;
        case QD_VT_SHORT:
        case QD_VT_USHORT: Store(v, static_cast<uint16_t>(bits)); break;
        case QD_VT_INT:
        case QD_VT_UINT:
        case QD_VT_LONG:
        case QD_VT_ULONG: Store(v, static_cast<uint32_t>(bits)); break;
        default: Store(v, bits); break;
        }
    }

    // v becomes a new variant of the kind: a held object released, the value bytes zero, modified,
    // no secret mark.
    QD_FAST_PATH_INLINE static void Reset(CQDVariant& v, int type)
    {
        if (v.m_nType >= QD_VT_STRING && v.m_nType <= QD_VT_XMLDOCUMENT)
            v.ReleaseValue();
        std::memset(v.m_abyValue, 0, sizeof v.m_abyValue);
        v.m_nType = type;
        v.m_bModify = true;
        v.m_bSecret = false;
    }

    // The setter of v's own kind (bool or an integer) with a widened value converted to it.
    QD_FAST_PATH_INLINE static bool ChangeWidth(CQDVariant& v, int kind, uint64_t bits)
    {
        switch (kind)
        {
        case QD_VT_BOOL: return Change<bool>(v, bits != 0);
        case QD_VT_CHAR:
        case QD_VT_BYTE: return Change<uint8_t>(v, static_cast<uint8_t>(bits));
        case QD_VT_SHORT:
        case QD_VT_USHORT: return Change<uint16_t>(v, static_cast<uint16_t>(bits));
        case QD_VT_INT:
        case QD_VT_UINT:
        case QD_VT_LONG:
        case QD_VT_ULONG: return Change<uint32_t>(v, static_cast<uint32_t>(bits));
        default: return Change<uint64_t>(v, bits);
        }
    }

    // The variable's setter of its own kind: a different value is stored and marks the change.
    template <class T>
    QD_FAST_PATH_INLINE static bool Change(CQDVariant& v, T value)
    {
        if (std::memcmp(v.m_abyValue, &value, sizeof(T)) != 0)
        {
            Store(v, value);
            v.m_bModify = true;
        }
        return true;
    }

    // One integer operation in two's complement, as the operator computes it: T is the left kind's
    // type, W the 32- or 64-bit type it is computed in; bits the right operand widened.
    template <class T, class W>
    QD_FAST_PATH_INLINE static bool Integer(EOperator op, const CQDVariant& left, uint64_t bits, CQDVariant& result)
    {
        const W b = static_cast<W>(static_cast<T>(bits));
        if ((op == EOperator::Div || op == EOperator::Mod) && b == 0)
            return false;
        if (!IsIntegerOperator(op))
            return false;
        // A shift count keeps its low bits through the narrowing to T (at least 8 bits wide).
        SetNumber(result, left.m_nType, static_cast<T>(Compute<W>(op, static_cast<W>(Load<T>(left)), b)));
        return true;
    }
};
