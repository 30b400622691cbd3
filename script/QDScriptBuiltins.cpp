// QDScript - script engine
// QDScriptBuiltins: CQDScriptBuiltins, the functions every script can call for strings, binaries, byte order and IPv4.
#include "QDScriptBuiltins.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "QDBoostWrapper.h"
#include "QDByteArray.h"
#include "QDByteOrder.h"
#include "QDScript.h"
#include "QDScriptException.h"
#include "QDScriptInterpreter.h"
#include "QDScriptParams.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"

const char* const CQDScriptBuiltins::kIPv4Pattern =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0[1-9][0-9]|[1-9][0-9]|00[0-9]|0[0-9]|[0-9])\\.){3}"
    "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0[1-9][0-9]|[1-9][0-9]|00[0-9]|0[0-9]|[0-9])";

namespace
{
// One call: its arguments, where it was made, and the result.
struct CBuiltinCall
{
    const CQDScript& script;
    // The arguments in order (nCount of them).
    const CQDVariant* const* ppArgs;
    // The first argument as a variant the call may change, or null where the arguments are the
    // caller's variables, read in place.
    CQDVariant* pFirst;
    int nCount;
    CQDVariant& result;
    const unsigned char* instruction;

    const CQDVariant& Arg(int i) const { return *ppArgs[i]; }
    CQDString Text(int i) const { return Arg(i).ToString(nullptr); }
    CQDByteArray Binary(int i) const { return Arg(i).ToBinary(nullptr, 0); }
    CQDVariant& Result() const { return result; }
    // The argument's value, seen through references.
    const CQDVariant& Value(int i) const
    {
        const CQDVariant* value = &Arg(i);
        while (value->GetType() == QD_VT_REFERENCE)
            value = value->GetReference();
        return *value;
    }
    // Text(i) without the copy where the argument holds a string the copy would not change (UTF-8
    // or ASCII without a zero byte); otherwise the copy, made into spare.
    const CQDString& TextView(int i, CQDString& spare) const
    {
        const CQDVariant& value = Value(i);
        if (value.GetType() == QD_VT_STRING)
        {
            const CQDString& text = value.GetString();
            const int charset = text.GetCharset();
            if ((charset == QD_CHARSET_UTF8 || charset == QD_CHARSET_ASCII) &&
                (text.IsAscii() || std::memchr(text.GetBuffer(), 0, static_cast<size_t>(text.GetLength())) == nullptr))
                return text;
        }
        spare = Text(i);
        return spare;
    }
    // The bytes of Binary(i), in place where the argument holds a binary, else copied into spare.
    std::pair<const unsigned char*, int> BinaryView(int i, CQDByteArray& spare) const
    {
        const CQDVariant& value = Value(i);
        if (value.GetType() == QD_VT_BINARY)
            return {value.GetBinary(), value.GetSize()};
        spare = Binary(i);
        return {spare.GetData(), spare.GetSize()};
    }
    [[noreturn]] void Fail() const
    {
        CQDScriptInterpreter::Fail(script, instruction, QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    }
};

using TBuiltin = void (*)(const CBuiltinCall& call);

struct BUILTIN_ROW
{
    const char* pszName;
    int nMinArgs;
    int nMaxArgs;
    TBuiltin pFunc;
    // Whether the built-in changes its first argument (it then needs a variant of its own).
    bool bChangesFirst;
};

// The most arguments a built-in takes.
const int kMostArgs = 3;

void SetBytes(CQDVariant& result, const unsigned char* bytes, int length)
{
    result.SetBinary(length > 0 ? bytes : nullptr, length);
}

// The bytes of hex text (optional "0x", an odd digit count padded in front); none for text that is
// not hex.
std::vector<unsigned char> DecodeHex(const CQDString& text)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(text.GetLength() / 2 + 1));
    const int written = text.HexStringToBinary(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(written, 0)));
    return bytes;
}

CQDString EncodeHex(const unsigned char* bytes, int length)
{
    CQDString hex;
    if (length > 0)
        hex.BinaryToHexString(bytes, length, true);
    return hex;
}

// "Big" or "Little" in the second argument (any case), else def.
int OrderOf(const CBuiltinCall& call, int def)
{
    if (call.nCount < 2)
        return def;
    const CQDString word = call.Text(1);
    if (word.CompareNoCase("Little") == 0)
        return QD_BYTEORDER_LITTLE_ENDIAN;
    if (word.CompareNoCase("Big") == 0)
        return QD_BYTEORDER_BIG_ENDIAN;
    return def;
}

void Mid(const CBuiltinCall& c)
{
    CQDString spare;
    const CQDString& text = c.TextView(0, spare);
    const int first = c.Arg(1).ToInt(0);
    c.Result().SetString(c.nCount == 3 ? text.MidChar(first, c.Arg(2).ToInt(0)) : text.MidChar(first));
}

void MidB(const CBuiltinCall& c)
{
    CQDString spare;
    const CQDString& text = c.TextView(0, spare);
    const int first = c.Arg(1).ToInt(0);
    c.Result().SetString(c.nCount == 3 ? text.Mid(first, c.Arg(2).ToInt(0)) : text.Mid(first));
}

void Len(const CBuiltinCall& c)
{
    CQDString spare;
    c.Result().SetInt(c.TextView(0, spare).GetCharLength());
}

void LenB(const CBuiltinCall& c)
{
    CQDString spare;
    c.Result().SetInt(c.TextView(0, spare).GetLength());
}

void SubBinary(const CBuiltinCall& c)
{
    CQDByteArray spare;
    const auto [data, length] = c.BinaryView(0, spare);
    const int first = c.Arg(1).ToInt(0);
    if (first < 0 || first >= length)
        return SetBytes(c.Result(), nullptr, 0);
    int count = length - first;
    if (c.nCount == 3)
    {
        // A negative count selects nothing.
        const int64_t asked = c.Arg(2).ToInt(0);
        count = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(asked, count)));
    }
    SetBytes(c.Result(), count > 0 ? data + first : nullptr, count);
}

void DataLength(const CBuiltinCall& c)
{
    CQDByteArray spare;
    c.Result().SetLong(c.BinaryView(0, spare).second);
}

void Convert(const CBuiltinCall& c)
{
    const bool discard = c.nCount == 3 ? c.Arg(2).ToBool(false) : true;
    c.Result().SetString(c.Text(0).Convert(c.Text(1).GetBuffer(), discard));
}

void Compare(const CBuiltinCall& c) { c.Result().SetInt(c.Text(0).Compare(c.Text(1))); }

void CompareNoCase(const CBuiltinCall& c) { c.Result().SetInt(c.Text(0).CompareNoCase(c.Text(1))); }

void StringToHexString(const CBuiltinCall& c)
{
    const CQDString text = c.Text(0);
    c.Result().SetString(EncodeHex(reinterpret_cast<const unsigned char*>(text.GetBuffer()), text.GetLength()));
}

void HexStringToString(const CBuiltinCall& c)
{
    const std::vector<unsigned char> bytes = DecodeHex(c.Text(0));
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    c.Result().SetString(CQDString(bytes.data(), static_cast<int>(end - bytes.begin()), QD_CHARSET_UTF8));
}

void ConvertNetworkAddress(const CBuiltinCall& c)
{
    CQDSocketAddress address = c.Arg(0).ToSocketAddress(nullptr);
    address.AndMask(c.Arg(1).ToSocketAddress(nullptr));
    c.Result().SetSocketAddress(address);
}

void BinaryToHexString(const CBuiltinCall& c)
{
    CQDByteArray bytes = c.Binary(0);
    c.Result().SetString(EncodeHex(bytes.GetData(), bytes.GetSize()));
}

void HexStringToBinary(const CBuiltinCall& c)
{
    const std::vector<unsigned char> bytes = DecodeHex(c.Text(0));
    SetBytes(c.Result(), bytes.data(), static_cast<int>(bytes.size()));
}

void StringToBinary(const CBuiltinCall& c)
{
    // The argument itself becomes the binary (a reference argument is replaced, its variable kept).
    CQDVariant& argument = *c.pFirst;
    CQDVariant binary;
    binary.ChangeType(QD_VT_BINARY, argument);
    argument = binary;
    CQDByteArray bytes = binary.ToBinary(nullptr, 0);
    SetBytes(c.Result(), bytes.GetData(), bytes.GetSize());
}

void BinaryToString(const CBuiltinCall& c)
{
    CQDByteArray bytes = c.Binary(0);
    const CQDString charset = c.nCount == 2 ? c.Text(1) : CQDString("UTF-8");
    CQDString text;
    if (bytes.GetSize() > 0)
        text.Assign(bytes.GetData(), bytes.GetSize(), charset.GetBuffer());
    else
        text.Assign("", 0, charset.GetBuffer());
    c.Result().SetString(text);
}

void ByteToBinary(const CBuiltinCall& c)
{
    const unsigned char byte = c.Arg(0).ToByte(0);
    SetBytes(c.Result(), &byte, 1);
}

void BinaryToByte(const CBuiltinCall& c)
{
    CQDByteArray spare;
    const auto [data, length] = c.BinaryView(0, spare);
    if (length != 1)
        c.Fail();
    c.Result().SetByte(data[0]);
}

// A 16- or 32-bit number as bytes in the order word's order (default: the host's).
template <class T>
void NumberToBinary(const CBuiltinCall& c)
{
    unsigned char bytes[sizeof(T)];
    const int order = OrderOf(c, CQDByteOrder::GetHostByteOrder());
    if constexpr (sizeof(T) == 2)
        CQDByteOrder::SetUInt16(c.Arg(0).ToUShort(0), order, bytes);
    else
        CQDByteOrder::SetUInt32(c.Arg(0).ToULong(0), order, bytes);
    SetBytes(c.Result(), bytes, sizeof bytes);
}

// The first bytes of a binary as a 16- or 32-bit number in the order word's order (default:
// big-endian); 0 when the binary is shorter.
template <class T>
void BinaryToNumber(const CBuiltinCall& c)
{
    CQDByteArray bytes = c.Binary(0);
    const int order = OrderOf(c, QD_BYTEORDER_BIG_ENDIAN);
    const bool enough = bytes.GetSize() >= static_cast<int>(sizeof(T));
    if constexpr (sizeof(T) == 2)
        c.Result().SetUShort(enough ? CQDByteOrder::GetUInt16(order, bytes.GetData()) : 0);
    else
        c.Result().SetULong(enough ? CQDByteOrder::GetUInt32(order, bytes.GetData()) : 0);
}

void StringToUInt(const CBuiltinCall& c) { c.Result().SetUInt(c.Arg(0).ToUInt(0)); }

void MergeBinary(const CBuiltinCall& c)
{
    CQDByteArray a = c.Binary(0);
    CQDByteArray b = c.Binary(1);
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(a.GetSize()) + static_cast<size_t>(b.GetSize()));
    bytes.insert(bytes.end(), a.GetData(), a.GetData() + a.GetSize());
    bytes.insert(bytes.end(), b.GetData(), b.GetData() + b.GetSize());
    SetBytes(c.Result(), bytes.data(), static_cast<int>(bytes.size()));
}

void IsIPv4String(const CBuiltinCall& c)
{
    CQDString text = c.Text(0);
    if (text.GetCharset() != QD_CHARSET_UTF8)
        text = text.Convert(QD_CHARSET_UTF8);
    // A zero byte inside the text would hide the rest of it from the match.
    const bool whole = static_cast<int>(std::strlen(text.GetBuffer())) == text.GetLength();
    c.Result().SetBool(text.GetLength() > 0 && whole &&
                       CQDBoostWrapper::RegexMatch(CQDScriptBuiltins::kIPv4Pattern, text.GetBuffer()));
}

void IPv4StringToULong(const CBuiltinCall& c)
{
    // Up to four parts at the first three dots, each a decimal number (0 when not); missing parts
    // count 0. No range check: a part above 255 spills into the byte above it.
    const CQDString text = c.Text(0);
    uint32_t value = 0;
    int start = 0;
    for (int part = 0; part < 4 && start >= 0; ++part)
    {
        const int dot = part < 3 ? text.Find(".", start) : -1;
        const CQDString piece = dot >= 0 ? text.Mid(start, dot - start) : text.Mid(start);
        value |= piece.ToULong(0) << (8 * (3 - part));
        start = dot >= 0 ? dot + 1 : -1;
    }
    c.Result().SetULong(value);
}

void ReplaceString(const CBuiltinCall& c)
{
    CQDString text = c.Text(0);
    text.Replace(c.Text(1).GetBuffer(), c.Text(2).GetBuffer());
    c.Result().SetString(text);
}

const BUILTIN_ROW kBuiltins[] = {
    {"Mid", 2, 3, Mid, false},
    {"MidB", 2, 3, MidB, false},
    {"Len", 1, 1, Len, false},
    {"LenB", 1, 1, LenB, false},
    {"SubBinary", 2, 3, SubBinary, false},
    {"DataLength", 1, 1, DataLength, false},
    {"Convert", 2, 3, Convert, false},
    {"Compare", 2, 2, Compare, false},
    {"CompareNoCase", 2, 2, CompareNoCase, false},
    {"StringToHexString", 1, 1, StringToHexString, false},
    {"HexStringToString", 1, 1, HexStringToString, false},
    {"ConvertNetworkAddress", 2, 2, ConvertNetworkAddress, false},
    {"BinaryToHexString", 1, 1, BinaryToHexString, false},
    {"HexStringToBinary", 1, 1, HexStringToBinary, false},
    {"StringToBinary", 1, 2, StringToBinary, true},
    {"BinaryToString", 1, 2, BinaryToString, false},
    {"ByteToBinary", 1, 1, ByteToBinary, false},
    {"BinaryToByte", 1, 1, BinaryToByte, false},
    {"UShortToBinary", 1, 2, NumberToBinary<uint16_t>, false},
    {"BinaryToUShort", 1, 2, BinaryToNumber<uint16_t>, false},
    {"ULongToBinary", 1, 2, NumberToBinary<uint32_t>, false},
    {"BinaryToULong", 1, 2, BinaryToNumber<uint32_t>, false},
    {"StringToUInt", 1, 1, StringToUInt, false},
    {"MergeBinary", 2, 2, MergeBinary, false},
    {"IsIPv4String", 1, 1, IsIPv4String, false},
    {"IPv4StringToULong", 1, 1, IPv4StringToULong, false},
    {"ReplaceString", 3, 3, ReplaceString, false},
};

// The row of a name: the names sorted once, then a binary search on the exact bytes.
int FindRow(const CQDString& name)
{
    static const std::vector<std::pair<std::string_view, int>> s_sorted = [] {
        std::vector<std::pair<std::string_view, int>> rows;
        for (const BUILTIN_ROW& row : kBuiltins)
            rows.emplace_back(row.pszName, static_cast<int>(&row - kBuiltins));
        std::sort(rows.begin(), rows.end());
        return rows;
    }();
    if (name.GetCharset() != QD_CHARSET_UTF8)
        return -1;
    const std::string_view key(name.GetBuffer(), static_cast<size_t>(name.GetLength()));
    const auto found = std::lower_bound(s_sorted.begin(), s_sorted.end(), key,
                                        [](const auto& row, std::string_view k) { return row.first < k; });
    return found != s_sorted.end() && found->first == key ? found->second : -1;
}

// The count is checked before any argument is read; the result starts empty.
void RunRow(const BUILTIN_ROW& row, const CBuiltinCall& call)
{
    if (call.nCount < row.nMinArgs || call.nCount > row.nMaxArgs)
        call.Fail();
    call.result.Clear();
    row.pFunc(call);
}
}  // namespace

bool CQDScriptBuiltins::Call(const CQDScript& script, const CQDString& name, CQDScriptParams& args,
                             const unsigned char* instruction)
{
    const int builtin = FindRow(name);
    if (builtin < 0)
        return false;
    const CQDVariant* values[kMostArgs] = {};
    const int count = args.GetCount();
    if (count <= kMostArgs)
    {
        int i = 0;
        for (auto it = args.Begin(); !it.IsEnd() && i < count; it.Next())
            values[i++] = it.Get();
    }
    CQDVariant* first = count > 0 ? args.GetAt(0) : nullptr;
    RunRow(kBuiltins[builtin], CBuiltinCall{script, values, first, count, args.GetReturnValue(), instruction});
    return true;
}

int CQDScriptBuiltins::Find(const CQDString& name) { return FindRow(name); }

bool CQDScriptBuiltins::IsBuiltin(const CQDString& name) { return FindRow(name) >= 0; }

void CQDScriptBuiltins::Run(int builtin, const CQDScript& script, CQDVariant* args, int count, CQDVariant& result,
                            const unsigned char* instruction)
{
    const CQDVariant* values[kMostArgs] = {};
    for (int i = 0; i < count && i < kMostArgs; ++i)
        values[i] = &args[i];
    RunRow(kBuiltins[builtin], CBuiltinCall{script, values, count > 0 ? args : nullptr, count, result, instruction});
}

bool CQDScriptBuiltins::RunInPlace(int builtin, const CQDScript& script, const CQDVariant* const* args, int count,
                                   CQDVariant& result, const unsigned char* instruction)
{
    const BUILTIN_ROW& row = kBuiltins[builtin];
    if (row.bChangesFirst)
        return false;
    RunRow(row, CBuiltinCall{script, args, nullptr, count, result, instruction});
    return true;
}

bool CQDScript::CallBuiltin(const CQDString& name, CQDScriptParams& args, const unsigned char* instruction) const
{
    return CQDScriptBuiltins::Call(*this, name, args, instruction);
}
