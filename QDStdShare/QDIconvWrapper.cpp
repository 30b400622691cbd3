// QDStdShare - base library
// QDIconvWrapper: the charset table, unit sizes, system charset and conversion over the C library's iconv.
#include "QDIconvWrapper.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "QDException.h"
#include "QDGlobalInstance.h"
#include "QDString.h"

namespace
{
const char kModule[] = "QDStd";
const char kFile[] = "QDIconvWrapper";

const char kIconvOpenEntry[] = "iconv_open";
const char kIconvEntry[] = "iconv";
const char kIconvCloseEntry[] = "iconv_close";
// Appended to the target name: drop what cannot be converted instead of failing.
const char kDiscardSuffix[] = "//IGNORE";
// GetCharsetFromName's name for the system charset.
const char kSystemCharsetName[] = "MBCS";

// The converter's answer for a failed open or conversion.
void* const kInvalidHandle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
const size_t kConvertFailed = static_cast<size_t>(-1);

// The output buffer holds this many bytes per input byte; a conversion that needs more fails.
const size_t kOutputFactor = 6;
// Unit sizes are measured by converting this one ASCII byte into a buffer of this size.
const char kMeasureText[] = "a";
const char kMeasureFrom[] = "ASCII";
const size_t kMeasureBufferSize = 6;

// Byte-order marks, dropped from the front of every conversion output.
const unsigned char kBomLE[] = {0xFF, 0xFE};
const unsigned char kBomBE[] = {0xFE, 0xFF};

// The converter's Shift_JIS writes U+203E (overline) as 0x7E and U+00A5 (yen sign) as 0x5C, and reads
// those bytes back as them; UTF-8 text going to or coming from Shift_JIS swaps them with "~" and "\".
const char kOverlineUtf8[] = "\xE2\x80\xBE";
const char kYenUtf8[] = "\xC2\xA5";
const char kTilde[] = "~";
const char kBackslash[] = "\\";

// The charset table: id (the index) -> the name the converter is opened with.
const char* const kCharsetNames[QD_CHARSET_LAST + 1] = {
    "ASCII", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-7",
    "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R",
    "KOI8-U", "KOI8-RU", "CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1257", "CP850", "CP866",
    "CP20866", "CP28592", "MacRoman", "MacCentralEurope", "MacIceland", "MacCroatian", "MacRomania",
    "MacCyrillic", "MacUkraine", "MacGreek", "MacTurkish", "Macintosh", "ISO-8859-6", "ISO-8859-8",
    "CP1255", "CP1256", "CP862", "MacHebrew", "MacArabic", "EUC-JP", "SHIFT_JIS", "CP932", "ISO-2022-JP",
    "ISO-2022-JP-2", "ISO-2022-JP-1", "EUC-CN", "HZ", "GBK", "GB18030", "EUC-TW", "BIG5", "CP936", "CP950",
    "BIG5-HKSCS", "ISO-2022-CN", "ISO-2022-CN-EXT", "EUC-KR", "CP949", "CP50225", "ISO-2022-KR", "JOHAB",
    "ARMSCII-8", "Georgian-Academy", "Georgian-PS", "KOI8-T", "TIS-620", "CP874", "MacThai", "MuleLao-1",
    "CP1133", "CP1258", "HP-ROMAN8", "NEXTSTEP", "UTF-8", "UCS-2", "UCS-2BE", "UCS-2LE", "UCS-4",
    "UCS-4BE", "UCS-4LE", "UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE", "UTF-32LE", "UTF-7",
    "C99", "JAVA", "UCS-2-INTERNAL", "UCS-4-INTERNAL", "CP437", "CP737", "CP775", "CP852", "CP853",
    "CP855", "CP857", "CP858", "CP860", "CP861", "CP863", "CP865", "CP869", "CP1125", "CP864",
    "EUC-JISX0213", "Shift_JISX0213", "ISO-2022-JP-3", "TDS565", "RISCOS-LATIN1"};

// Charsets whose C library converter reads or writes out of bounds on some input (found by
// fuzzing): no text goes into them or comes out of them, and no converter for them is opened.
const char* const kRefusedCharsets[] = {"ISO-2022-CN-EXT"};

bool IsRefusedCharset(const CQDString& name)
{
    for (const char* refused : kRefusedCharsets)
        if (name.Compare(refused) == 0)
            return true;
    return false;
}

// Raises EQDUnsupportedException naming the operation and the charset when the charset is refused.
void RefuseCharset(const char* operation, const CQDString& name)
{
    if (!IsRefusedCharset(name))
        return;
    CQDString text(operation);
    text += name;
    QD_THROW_ARGS(EQDUnsupportedException, kModule, kFile, text.GetBuffer());
}

// Locale codesets that the C library spells otherwise than the table (compared in upper case).
const struct
{
    const char* szCodeset;
    int eCharset;
} kCodesetAliases[] = {
    {"ANSI_X3.4-1968", QD_CHARSET_ASCII},
    {"GB2312", 49},
    {"SJIS", QD_CHARSET_SHIFT_JIS},
};

std::string ToUpperAscii(std::string text)
{
    for (char& ch : text)
        ch = CQDString::ToUpperChar(ch);
    return text;
}

void ReplaceAll(std::string& text, const char* find, const char* with)
{
    const size_t findLength = std::strlen(find);
    const size_t withLength = std::strlen(with);
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + withLength))
        text.replace(at, findLength, with);
}

bool StartsWithBom(const char* data, size_t length)
{
    return length >= 2 && (std::memcmp(data, kBomLE, 2) == 0 || std::memcmp(data, kBomBE, 2) == 0);
}

using TGlobalIconv = TQDGlobalInstance<CQDIconvWrapper>;
const TGlobalIconv::CBuilder s_globalIconv;
} // namespace

CQDIconvWrapper::CQDIconvWrapper(const char* libraryName)
    : m_pIconvOpenFunc(nullptr), m_pIconvCloseFunc(nullptr), m_pIconvFunc(nullptr), m_bLoaded(false),
      m_bReady(false), m_eSystemCharset(QD_CHARSET_NONE)
{
    QD_SILENT_BEGIN
        FillTables();
        FindSystemCharset();
        Load(libraryName);
        m_pIconvOpenFunc = reinterpret_cast<TIconvOpenFunc>(GetProcAddress(kIconvOpenEntry));
        m_pIconvCloseFunc = reinterpret_cast<TIconvCloseFunc>(GetProcAddress(kIconvCloseEntry));
        m_pIconvFunc = reinterpret_cast<TIconvFunc>(GetProcAddress(kIconvEntry));
        m_bLoaded = true;
        MeasureCharSizes();
        m_bReady = true;
    QD_SILENT_END
}

CQDIconvWrapper::~CQDIconvWrapper()
{
    m_bLoaded = false;
    m_CharsetNameMap.clear();
    m_NameCharsetMap.clear();
    m_CharSizeMap.clear();
    m_CodesetCharsetMap.clear();
}

void CQDIconvWrapper::FillTables()
{
    for (int id = 0; id <= QD_CHARSET_LAST; ++id)
        m_CharsetNameMap.emplace(id, kCharsetNames[id]);
    for (const auto& [id, name] : m_CharsetNameMap)
        m_NameCharsetMap.emplace(name, id);
    for (const auto& [id, name] : m_CharsetNameMap)
        m_CodesetCharsetMap.emplace(ToUpperAscii(name), id);
    for (const auto& alias : kCodesetAliases)
        m_CodesetCharsetMap.emplace(alias.szCodeset, alias.eCharset);
}

// The codeset of the locale the environment names (LC_ALL, LC_CTYPE, LANG), read without changing
// the process's own locale; an unusable setting counts as the "C" locale, as it does for setlocale.
void CQDIconvWrapper::FindSystemCharset()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return;
    const char* codeset = nl_langinfo_l(CODESET, locale);
    const auto found = m_CodesetCharsetMap.find(ToUpperAscii(codeset != nullptr ? codeset : ""));
    if (found != m_CodesetCharsetMap.end())
        m_eSystemCharset = found->second;
    freelocale(locale);
}

void CQDIconvWrapper::MeasureCharSizes()
{
    for (const auto& [id, name] : m_CharsetNameMap)
    {
        if (IsRefusedCharset(CQDString(name.c_str())))
            continue;
        void* handle = m_pIconvOpenFunc(name.c_str(), kMeasureFrom);
        if (handle == kInvalidHandle)
            continue;
        char buffer[kMeasureBufferSize];
        std::string text(kMeasureText);
        char* in = &text[0];
        size_t inLeft = text.size();
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        if (m_pIconvFunc(handle, &in, &inLeft, &out, &outLeft) != kConvertFailed)
        {
            size_t produced = sizeof(buffer) - outLeft;
            if (produced > 1 && StartsWithBom(buffer, produced))
                produced -= 2;
            if (produced > 0)
                m_CharSizeMap[id] = static_cast<int>(produced);
        }
        CloseConverter(handle);
    }
}

void CQDIconvWrapper::CloseConverter(void* handle) const
{
    if (m_pIconvCloseFunc != nullptr && handle != nullptr && handle != kInvalidHandle)
        m_pIconvCloseFunc(handle);
}

bool CQDIconvWrapper::IsUsable() const { return m_bReady && m_bLoaded; }

int CQDIconvWrapper::ResolveSystem(int charset) const
{
    if (charset != QD_CHARSET_SYSTEM)
        return charset;
    return m_bReady ? m_eSystemCharset : static_cast<int>(QD_CHARSET_NONE);
}

int CQDIconvWrapper::LookupCharSize(int charset) const
{
    if (!m_bReady)
        return 1;
    const auto found = m_CharSizeMap.find(ResolveSystem(charset));
    return found != m_CharSizeMap.end() ? found->second : 1;
}

CQDString CQDIconvWrapper::LookupCharsetName(int charset) const
{
    if (!m_bReady)
        return CQDString();
    const auto found = m_CharsetNameMap.find(ResolveSystem(charset));
    return found != m_CharsetNameMap.end() ? CQDString(found->second.c_str()) : CQDString();
}

int CQDIconvWrapper::LookupCharsetFromName(const char* name) const
{
    if (!m_bReady || name == nullptr)
        return QD_CHARSET_NONE;
    if (std::strcmp(name, kSystemCharsetName) == 0)
        return m_eSystemCharset;
    const auto found = m_NameCharsetMap.find(name);
    return found != m_NameCharsetMap.end() ? found->second : static_cast<int>(QD_CHARSET_NONE);
}

CQDString CQDIconvWrapper::ConvertBytes(int from, const void* data, int bytes, int to, bool discard) const
{
    QD_WRAP_BEGIN
        CQDString result(QD_CHARSET_UTF8);
        if (data == nullptr)
            bytes = 0;
        if (!IsUsable())
        {
            result.SetData(data, bytes, from);
            return result;
        }
        if (bytes < 1)
        {
            result.SetCharset(to);
            return result;
        }
        const CQDString fromName = LookupCharsetName(from);
        const CQDString toName = LookupCharsetName(to);
        if (fromName == toName)
        {
            result.SetData(data, bytes, from);
            return result;
        }
        // An id without a name gets no converter (the library would read an empty name as the
        // locale's charset).
        result.SetCharset(QD_CHARSET_NONE);
        if (fromName.GetLength() == 0 || toName.GetLength() == 0)
            return result;
        RefuseCharset("Convert from ", fromName);
        RefuseCharset("Convert to ", toName);

        std::string target(toName.GetBuffer(), toName.GetLength());
        if (discard)
            target += kDiscardSuffix;
        void* handle = m_pIconvOpenFunc(target.c_str(), fromName.GetBuffer());
        if (handle == kInvalidHandle)
            return result;
        struct SCloser
        {
            const CQDIconvWrapper* pOwner;
            void* hHandle;
            ~SCloser() { pOwner->CloseConverter(hHandle); }
        } closer{this, handle};

        std::string input(static_cast<const char*>(data), static_cast<size_t>(bytes));
        if (from == QD_CHARSET_UTF8 && to == QD_CHARSET_SHIFT_JIS)
        {
            ReplaceAll(input, kTilde, kOverlineUtf8);
            ReplaceAll(input, kBackslash, kYenUtf8);
        }

        const size_t capacity = input.size() * kOutputFactor;
        std::unique_ptr<char[]> output(new (std::nothrow) char[capacity]);
        if (!output)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);

        char* in = &input[0];
        size_t inLeft = input.size();
        char* out = output.get();
        size_t outLeft = capacity;
        while (m_pIconvFunc(handle, &in, &inLeft, &out, &outLeft) == kConvertFailed)
        {
            // Discarding drops an invalid sequence, an unconvertible character and an incomplete
            // sequence at the end; output beyond the buffer always fails.
            if (!discard || errno == E2BIG)
                return result;
            if (errno == EINVAL || inLeft == 0)
                break;
            ++in;
            --inLeft;
        }
        // Return a stateful target (ISO-2022 and the like) to its initial state, so that the text
        // ends complete and can be joined with more.
        if (m_pIconvFunc(handle, nullptr, nullptr, &out, &outLeft) == kConvertFailed)
            return result;

        size_t produced = capacity - outLeft;
        if (produced > static_cast<size_t>(INT32_MAX))
            return result;
        const char* begin = output.get();
        if (StartsWithBom(begin, produced))
        {
            begin += 2;
            produced -= 2;
        }
        if (from == QD_CHARSET_SHIFT_JIS && to == QD_CHARSET_UTF8)
        {
            std::string text(begin, produced);
            ReplaceAll(text, kOverlineUtf8, kTilde);
            ReplaceAll(text, kYenUtf8, kBackslash);
            result.SetData(text.data(), static_cast<int>(text.size()), to);
        }
        else
        {
            result.SetData(begin, static_cast<int>(produced), to);
        }
        return result;
    QD_WRAP_END(kModule, kFile)
}

int CQDIconvWrapper::GetCharSize(int charset)
{
    // The charset of nearly every string, measured as one byte a unit: answered without a lookup.
    if (charset == QD_CHARSET_UTF8)
        return 1;
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    return self != nullptr ? self->LookupCharSize(charset) : 1;
}

int CQDIconvWrapper::GetSystemCharset()
{
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    return self != nullptr && self->m_bReady ? self->m_eSystemCharset : static_cast<int>(QD_CHARSET_NONE);
}

CQDString CQDIconvWrapper::GetCharsetName(int charset)
{
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    return self != nullptr ? self->LookupCharsetName(charset) : CQDString();
}

int CQDIconvWrapper::GetCharsetFromName(const char* name)
{
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    return self != nullptr ? self->LookupCharsetFromName(name) : static_cast<int>(QD_CHARSET_NONE);
}

CQDString CQDIconvWrapper::Convert(int from, const void* data, int bytes, int to, bool discard)
{
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    if (self != nullptr)
        return self->ConvertBytes(from, data, bytes, to, discard);
    CQDString result(QD_CHARSET_UTF8);
    result.SetData(data, data != nullptr ? bytes : 0, from);
    return result;
}

bool CQDIconvWrapper::IsReady()
{
    const CQDIconvWrapper* self = TGlobalIconv::Get();
    return self != nullptr && self->IsUsable();
}

CQDIconvWrapper* CQDIconvWrapper::SetInstance(CQDIconvWrapper* instance) { return TGlobalIconv::SetOverride(instance); }
