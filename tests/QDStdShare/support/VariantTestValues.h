// QDStdShare tests
// VariantTestValues: short makers of CQDVariant values for the variant tests' tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QDByteArray.h"
#include "QDDateTime.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"
#include "QDVariantAdapter.h"

namespace vt
{
// A value maker: table rows hold these so that every row gets fresh variants.
using TMaker = std::function<CQDVariant()>;

template <class TFn>
TMaker Make(TFn set)
{
    return [set] {
        CQDVariant v;
        set(v);
        return v;
    };
}

inline TMaker Empty() { return [] { return CQDVariant(); }; }
inline TMaker Bool(bool x) { return Make([x](CQDVariant& v) { v.SetBool(x); }); }
inline TMaker Char(char x) { return Make([x](CQDVariant& v) { v.SetChar(x); }); }
inline TMaker Byte(unsigned char x) { return Make([x](CQDVariant& v) { v.SetByte(x); }); }
inline TMaker Short(short x) { return Make([x](CQDVariant& v) { v.SetShort(x); }); }
inline TMaker UShort(unsigned short x) { return Make([x](CQDVariant& v) { v.SetUShort(x); }); }
inline TMaker Int(int x) { return Make([x](CQDVariant& v) { v.SetInt(x); }); }
inline TMaker UInt(unsigned int x) { return Make([x](CQDVariant& v) { v.SetUInt(x); }); }
inline TMaker Long(int32_t x) { return Make([x](CQDVariant& v) { v.SetLong(x); }); }
inline TMaker ULong(uint32_t x) { return Make([x](CQDVariant& v) { v.SetULong(x); }); }
inline TMaker Int64(int64_t x) { return Make([x](CQDVariant& v) { v.SetInt64(x); }); }
inline TMaker UInt64(uint64_t x) { return Make([x](CQDVariant& v) { v.SetUInt64(x); }); }
inline TMaker Float(float x) { return Make([x](CQDVariant& v) { v.SetFloat(x); }); }
inline TMaker Double(double x) { return Make([x](CQDVariant& v) { v.SetDouble(x); }); }
inline TMaker String(const char* x, int charset = QD_CHARSET_UTF8)
{
    const std::string text(x);
    return Make([text, charset](CQDVariant& v) { v.SetString(text.c_str(), charset); });
}
inline TMaker Binary(std::vector<unsigned char> bytes)
{
    return Make([bytes](CQDVariant& v) { v.SetBinary(bytes.data(), static_cast<int>(bytes.size())); });
}
// A date-time from its text form.
inline TMaker DateTime(const char* text)
{
    const std::string t(text);
    return Make([t](CQDVariant& v) {
        CQDDateTime d;
        d.FromString(t.c_str());
        v.SetDateTime(d);
    });
}
inline TMaker Address(const char* host, int port = 0)
{
    const std::string h(host);
    return Make([h, port](CQDVariant& v) {
        CQDSocketAddress a;
        a.Set(0, h.c_str(), port);
        v.SetSocketAddress(a);
    });
}

// A reference to (or an object over) a target owned by the maker: rows live for the whole
// program, so a reference never outlives its target.
inline TMaker Ref(TMaker target)
{
    // The inner maker stays captured: a target that is itself a reference needs its own target.
    auto kept = std::make_shared<CQDVariant>(target());
    return Make([kept, target](CQDVariant& v) { v.SetReference(kept.get()); });
}
inline TMaker Object(TMaker target)
{
    auto kept = std::make_shared<CQDVariant>(target());
    auto adapter = std::make_shared<CQDVariantAdapter>(kept.get());
    return Make([kept, adapter, target](CQDVariant& v) { v.SetObject(adapter.get()); });
}

// A new variant set by ChangeType to the kind from the source.
inline CQDVariant Converted(int type, const TMaker& source)
{
    const CQDVariant from = source();
    CQDVariant v;
    v.ChangeType(type, from);
    return v;
}

inline std::string Text(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

inline std::vector<unsigned char> Bytes(const CQDByteArray& a)
{
    const unsigned char* p = a.GetData();
    return p == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char>(p, p + a.GetSize());
}
} // namespace vt
