// fuzz - fuzz targets
// fuzz_dui_script_functions: the dialog script functions that need no dialog (strings, bits, IP
// addresses, zero padding, file-type lists) called with arguments cut from the input. Every call
// must end without raising, results must stay inside their texts, and the IPv6 text of any 16
// bytes must convert back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DUIScriptFileFunctions.h"
#include "DUIScriptIPAddressFunctions.h"
#include "DUIScriptLimitFunctions.h"
#include "DUIScriptStringFunctions.h"
#include "QDByteArray.h"
#include "QDException.h"
#include "QDScriptParams.h"
#include "QDVariant.h"

namespace
{
// Fields of the input are separated by this byte.
constexpr char kSeparator = '\x1f';
constexpr int kIPv6Bytes = 16;

// The length is passed explicitly because a field may hold zero bytes: only 0x1f separates fields.
CQDVariant Text(const std::string& text)
{
    CQDVariant value;
    value.SetString(CQDString(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8));
    return value;
}

CQDVariant Bytes(const std::string& bytes)
{
    CQDVariant value;
    value.SetBinary(bytes.data(), static_cast<int>(bytes.size()));
    return value;
}

// Calls the function; any exception is a fault, as these functions only refuse counts.
CQDVariant Call(TDUIScriptFunctionHandler function, const std::vector<CQDVariant>& args)
{
    CQDScriptParams params;
    for (const CQDVariant& arg : args)
        *params.AddNew() = arg;
    try
    {
        // The handler gets null for its first and last arguments and an empty string, so only
        // functions that work without a dialog can go through here.
        function(nullptr, CQDString(), params, nullptr);
    }
    catch (EQDException* e)
    {
        e->Delete();
        std::abort();
    }
    // A handler leaves its result in the parameter object, so it is copied out before that local
    // object is destroyed.
    return params.GetReturnValue();
}

// Starts from bytes, not text, because one IPv6 address has several valid spellings; only the
// binary form can be compared exactly.
void CheckIPv6RoundTrip(const CQDByteArray& bytes)
{
    CQDVariant binary;
    binary.SetBinary(bytes);
    const CQDVariant text = Call(DUIScriptIPv6ConvertBinaryToString, {binary});
    const CQDVariant back = Call(DUIScriptIPv6ConvertStringToBinary, {text});
    if (!back.ToBinary(nullptr, 0).IsEqual(bytes))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    size_t start = 0;
    // Takes at most three fields; whatever follows a third separator is in no field, though it
    // still counts in the raw input used below.
    while (fields.size() < 3)
    {
        const size_t cut = input.find(kSeparator, start);
        fields.push_back(input.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    // Missing fields become empty strings. The references below are taken only after this, since
    // growing the vector could invalidate them.
    fields.resize(3);
    const std::string& a = fields[0];
    const std::string& b = fields[1];
    const std::string& c = fields[2];
    int number = 0;
    // Copies at most four bytes, so a shorter input leaves the remaining bytes of the number zero.
    // These bytes overlap the first field, and the result may be negative.
    std::memcpy(&number, input.data(), input.size() < sizeof(number) ? input.size() : sizeof(number));

    Call(DUIScriptConvertToString, {Text(a)});
    Call(DUIScriptGetHexDumpString, {Bytes(a), Text(b)});
    Call(DUIScriptGetHexDumpString, {Bytes(a)});
    Call(DUIScriptCompareString, {Text(a), Text(b)});
    Call(DUIScriptReplaceSpecifiedString, {Text(a), Text(b), Text(c)});
    Call(DUIScriptGetTokenString, {Text(a), Text(b), Text(c)});

    CQDVariant start3;
    start3.SetLong(number);
    // -1 is the one negative answer accepted below, so a -2 fallback ends in the abort.
    const int found = Call(DUIScriptFindString, {Text(a), Text(b), start3}).ToInt(-2);
    const CQDString haystack = Text(a).ToString("");
    const CQDString needle = Text(b).ToString("");
    // The range is tested before Mid reads the text. With a haystack of 5 and a needle of 2,
    // position 3 passes and 4 aborts.
    if (found != -1 && (found < 0 || found + needle.GetLength() > haystack.GetLength() ||
                        haystack.Mid(found, needle.GetLength()).Compare(needle) != 0))
        std::abort();

    // Runs past both ends of the 1 to 4 byte range, so out-of-range counts are tested too.
    for (int bytes = -1; bytes <= 6; ++bytes)
    {
        CQDVariant value;
        value.SetULong(static_cast<uint32_t>(number));
        CQDVariant count;
        count.SetLong(bytes);
        const uint32_t once = Call(DUIScriptInvertBitStream, {value, count}).ToULong(0);
        CQDVariant again;
        again.SetULong(once);
        const uint32_t twice = Call(DUIScriptInvertBitStream, {again, count}).ToULong(0);
        // Inverting twice must give back the low bits: count 2 gives width 16 and mask 0xFFFF, so
        // 0x12345678 must return 0x5678. Counts of 0 or less must give 0, and counts above 4 act
        // as 4.
        const int width = bytes <= 0 ? 0 : (bytes > 4 ? 32 : 8 * bytes);
        // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = width == 32 ? UINT32_MAX : (width == 0 ? 0 : (1U << width) - 1);
        if (twice != (static_cast<uint32_t>(number) & mask))
            std::abort();
    }

    Call(DUIScriptIPv4ConvertStringToULong, {Text(a)});
    Call(DUIScriptIPv4ConvertULongToString, {Text(a)});
    Call(DUIScriptIPv6ConvertStringToPrefix, {Text(a)});
    const CQDByteArray parsed = Call(DUIScriptIPv6ConvertStringToBinary, {Text(a)}).ToBinary(nullptr, 0);
    if (parsed.GetSize() != 0 && parsed.GetSize() != kIPv6Bytes)
        std::abort();
    if (parsed.GetSize() == kIPv6Bytes)
        CheckIPv6RoundTrip(parsed);
    // Uses the raw input, separators included, so the round trip runs even when the first field is
    // no valid address.
    if (input.size() >= static_cast<size_t>(kIPv6Bytes))
    {
        CQDByteArray raw;
        raw.Append(input.data(), kIPv6Bytes);
        CheckIPv6RoundTrip(raw);
    }
    Call(DUIScriptIPv6ConvertBinaryToString, {Bytes(a)});

    // Zero padding ends, is never empty and never ends with a dot.
    const CQDString padded = Call(DUIScriptRemoveZeroPadding, {Text(a)}).ToString("");
    if (padded.GetLength() == 0 || padded.GetAt(padded.GetLength() - 1) == '.')
        std::abort();

    for (const DUI_FILE_TYPE& type : DUIScriptSplitFileTypes(Text(a).ToString("")))
    {
        // A comma is refused only in the first member; the second may contain one.
        if (type.first.Find('|', 0) >= 0 || type.second.Find('|', 0) >= 0 || type.first.Find(',', 0) >= 0)
            std::abort();
    }
    return 0;
}
