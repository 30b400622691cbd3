// xml - XML documents
// QDXmlBufferReader: CQDXmlBufferReader, the loader's reader of a whole UTF-8 document held in one buffer.
#include "QDXmlBufferReader.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "QDXmlTreeBuilder.h"

namespace
{
constexpr unsigned char END_MARK = 0x1A;
constexpr int REFERENCE_MAX = 15;  // bytes between "&" and ";" the PXP parser looks at
constexpr int LOCAL_NAME_MAX = PXP_MAX_LOCAL_NAME;
constexpr int VERSION_MAX = 9;
constexpr int ENCODING_MAX = 13;

enum : unsigned char
{
    SPACE = 1,         // space, tab, CR, LF
    ELEMENT_STOP = 2,  // ends an element name: space, ">", "/", ":", the end mark
    ATTRIBUTE_STOP = 4,  // ends an attribute name: space, "=", ":", the end mark
    TEXT_STOP = 8,     // a text byte that is not taken as it is: "<", "&", CR, the end mark
    // A value byte that is not taken as it is: "<", tab, LF, CR, "&", the end mark and the quote
    // (double, single).
    DOUBLE_QUOTED_STOP = 16,
    SINGLE_QUOTED_STOP = 32,
};

struct ByteClasses
{
    unsigned char c[256] = {};
    constexpr ByteClasses()
    {
        for (unsigned char b : {' ', '\t', '\r', '\n'})
            c[b] |= SPACE | ELEMENT_STOP | ATTRIBUTE_STOP;
        for (unsigned char b : {'>', '/', ':'})
            c[b] |= ELEMENT_STOP;
        for (unsigned char b : {'=', ':'})
            c[b] |= ATTRIBUTE_STOP;
        for (unsigned char b : {'<', '\t', '\n', '\r', '&'})
            c[b] |= DOUBLE_QUOTED_STOP | SINGLE_QUOTED_STOP;
        c[static_cast<unsigned char>('"')] |= DOUBLE_QUOTED_STOP;
        c[static_cast<unsigned char>('\'')] |= SINGLE_QUOTED_STOP;
        for (unsigned char b : {'<', '&', '\r'})
            c[b] |= TEXT_STOP;
        c[END_MARK] |= ELEMENT_STOP | ATTRIBUTE_STOP | TEXT_STOP | DOUBLE_QUOTED_STOP | SINGLE_QUOTED_STOP;
    }
};
constexpr ByteClasses g_Classes;

inline unsigned char ClassOf(char b) { return g_Classes.c[static_cast<unsigned char>(b)]; }
inline bool IsSpace(char b) { return (ClassOf(b) & SPACE) != 0; }

#ifdef __SSE2__
inline __m128i Equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

inline __m128i Spaces(__m128i v)
{
    return _mm_or_si128(_mm_or_si128(Equal(v, ' '), Equal(v, '\t')), _mm_or_si128(Equal(v, '\r'), Equal(v, '\n')));
}

// The bytes of v of class kStops (the quote standing for the quoted classes), one bit each.
template <unsigned char kStops>
inline unsigned StopBits(__m128i v, char quote)
{
    __m128i m = Equal(v, static_cast<char>(END_MARK));
    if (kStops == ELEMENT_STOP || kStops == ATTRIBUTE_STOP)
        m = _mm_or_si128(m, Spaces(v));
    if (kStops == ELEMENT_STOP)
        m = _mm_or_si128(m, _mm_or_si128(Equal(v, '>'), _mm_or_si128(Equal(v, '/'), Equal(v, ':'))));
    if (kStops == ATTRIBUTE_STOP)
        m = _mm_or_si128(m, _mm_or_si128(Equal(v, '='), Equal(v, ':')));
    if (kStops == TEXT_STOP || kStops == DOUBLE_QUOTED_STOP)
        m = _mm_or_si128(m, _mm_or_si128(Equal(v, '<'), _mm_or_si128(Equal(v, '&'), Equal(v, '\r'))));
    if (kStops == DOUBLE_QUOTED_STOP)
        m = _mm_or_si128(m, _mm_or_si128(Equal(v, quote), _mm_or_si128(Equal(v, '\t'), Equal(v, '\n'))));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

// The first byte of class kStops from p on (DOUBLE_QUOTED_STOP standing for both quoted classes,
// with the quote given); sixteen bytes a step while they lie before limit.
template <unsigned char kStops>
const char* SkipTo(const char* p, const char* limit, char quote = 0)
{
    const unsigned char quoted = quote == '"' ? DOUBLE_QUOTED_STOP : SINGLE_QUOTED_STOP;
    const unsigned char stops = kStops != DOUBLE_QUOTED_STOP ? kStops : quoted;
#ifdef __SSE2__
    while (limit - p >= 16)
    {
        const unsigned bits = StopBits<kStops>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), quote);
        if (bits != 0)
            return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    while ((ClassOf(*p) & stops) == 0)
        ++p;
    return p;
}

#ifdef __SSE2__
// The bytes of v (each after the one before it, the first after prev) that the PXP parser's UTF-8
// check refuses, one bit each: a zero byte, a byte from 0xF8 on, a byte other than a continuation
// after a lead byte (0xC0 to 0xF7), and a continuation (0x80 to 0xBF) after an ASCII byte.
inline unsigned Utf8Faults(__m128i v, unsigned char prev)
{
    // Bytes as signed numbers in their unsigned order: ASCII below 0, continuations 0 to 63, lead
    // bytes 64 to 119, the rest above.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i before = _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(prev));
    const __m128i s = _mm_xor_si128(v, flip);
    const __m128i sBefore = _mm_xor_si128(before, flip);
    const __m128i continuation = _mm_and_si128(_mm_cmpgt_epi8(s, _mm_set1_epi8(-1)), _mm_cmplt_epi8(s, _mm_set1_epi8(64)));
    const __m128i leadBefore =
        _mm_and_si128(_mm_cmpgt_epi8(sBefore, _mm_set1_epi8(63)), _mm_cmplt_epi8(sBefore, _mm_set1_epi8(120)));
    const __m128i asciiBefore = _mm_cmplt_epi8(sBefore, _mm_setzero_si128());
    __m128i faults = _mm_or_si128(_mm_cmpgt_epi8(s, _mm_set1_epi8(119)), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    faults = _mm_or_si128(faults, _mm_andnot_si128(continuation, leadBefore));
    faults = _mm_or_si128(faults, _mm_and_si128(continuation, asciiBefore));
    return static_cast<unsigned>(_mm_movemask_epi8(faults));
}
#endif

// Whether data[0..length) is UTF-8 as the PXP parser checks it and holds no end-of-input mark:
// sixteen bytes a step, of which those that are all plain ASCII (no zero byte) after a byte that
// starts no sequence need no closer look.
bool IsPlainUtf8(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    unsigned char prev = 0;
    size_t i = 0;
#ifdef __SSE2__
    const __m128i mark = _mm_set1_epi8(static_cast<char>(END_MARK));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i marks = _mm_cmpeq_epi8(v, mark);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks, _mm_cmpeq_epi8(v, zero)), v)) != 0 || prev >= 0x80)
        {
            if (_mm_movemask_epi8(marks) != 0 || Utf8Faults(v, prev) != 0)
                return false;
        }
        prev = p[i + 15];
    }
#endif
    if (std::memchr(p + i, END_MARK, length - i) != nullptr)
        return false;
    while (i < length)
    {
        const int step = length - i > (1u << 30) ? (1 << 30) : static_cast<int>(length - i);
        if (PXP_Parser::ValidUtf8Length(p + i, step, &prev) != step)
            return false;
        i += static_cast<size_t>(step);
    }
    return true;
}

// Whether a declared encoding is that name (upper case), its letters compared as the PXP parser
// compares them: each byte from "a" on taken as the byte 0x20 below it.
bool IsEncoding(const std::string& value, const char* name)
{
    if (value.size() != std::strlen(name))
        return false;
    for (size_t i = 0; i < value.size(); ++i)
    {
        const unsigned char b = static_cast<unsigned char>(value[i]);
        if ((b >= 'a' ? b - 0x20 : b) != static_cast<unsigned char>(name[i]))
            return false;
    }
    return true;
}

// The bytes of a text of up to 8 as a little-endian word.
constexpr uint64_t Word(const char* text)
{
    uint64_t word = 0;
    for (int i = 0; text[i] != 0; ++i)
        word |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return word;
}

// The first "pattern" in [p, end), or NULL.
const char* Find(const char* p, const char* end, const char* pattern, size_t length)
{
    while (p + length <= end)
    {
        const char* hit = static_cast<const char*>(std::memchr(p, pattern[0], static_cast<size_t>(end - p)));
        if (hit == nullptr || hit + length > end)
            return nullptr;
        if (std::memcmp(hit, pattern, length) == 0)
            return hit;
        p = hit + 1;
    }
    return nullptr;
}
}  // namespace

bool CQDXmlBufferReader::Read(const char* data, size_t length, int kind)
{
    m_nKind = kind;
    m_nSwitchKind = PXP_ENCODING_UTF8;
    if (length == 0 || static_cast<unsigned char>(data[length - 1]) != END_MARK)
        return false;

    m_pCur = data;
    m_pEnd = data + length - 1;
    m_pBegin = data;
    m_pBufferEnd = data + length;
    m_nState = 0;
    m_Open.clear();
    m_Namespaces.clear();
    m_bDoctype = false;
    m_bDeclaration = m_bEncoding = false;
    m_bByteOrderMark = kind == PXP_ENCODING_UTF8 && m_pEnd - m_pCur >= 3 && std::memcmp(m_pCur, "\xEF\xBB\xBF", 3) == 0;
    if (m_bByteOrderMark)
        m_pCur += 3;
    // The declaration first (it may name an encoding to convert from), then the whole input as the
    // PXP parser takes it: UTF-8 throughout, the mark only at the end.
    if (m_pEnd - m_pCur >= 5 && std::memcmp(m_pCur, "<?xml", 5) == 0 && !ReadDeclaration())
        return false;
    if (!IsPlainUtf8(data, length - 1))
        return false;

    for (;;)
    {
        if (m_nState == 1)
        {
            if (*m_pCur != '<' && !ReadText())
                return false;
        }
        else
        {
            SkipWhitespace();
            if (*m_pCur != '<')
                return m_nState == 2 && m_pCur == m_pEnd;
        }
        // Markup at the cursor.
        const char c = m_pCur[1];
        if (c == '/')
        {
            if (m_nState != 1)
                return false;
            m_pCur += 2;
            if (!ReadEndTag())
                return false;
        }
        else if (c == '?')
        {
            m_pCur += 2;
            if (!SkipPast("?>", 2, nullptr))
                return false;
        }
        else if (c == '!')
        {
            if (m_pCur[2] == '-')
            {
                if (m_pCur[3] != '-')
                    return false;
                m_pCur += 4;
                if (!ReadComment())
                    return false;
            }
            else if (m_pCur[2] == '[' && m_nState == 1)
            {
                if (m_pEnd - m_pCur < 9 || std::memcmp(m_pCur + 3, "CDATA[", 6) != 0)
                    return false;
                m_pCur += 9;
                if (!SkipPast("]]>", 3, nullptr))  // the loader keeps no CDATA sections
                    return false;
            }
            else if (m_pCur[2] == 'D' && m_nState == 0 && !m_bDoctype)
            {
                m_pCur += 3;
                if (!ReadDoctype())
                    return false;
            }
            else
                return false;  // an error
        }
        else
        {
            if (m_nState == 2)
                return false;
            m_nState = 1;
            ++m_pCur;
            if (!ReadStartTag())
                return false;
        }
    }
}

const CQDXmlChars::Block* CQDXmlBufferReader::ShareOther(const char* text, int length)
{
    if (length <= 0 || length > RECENT_BYTES)
        return m_Builder.Copy(text, length);
    char bytes[RECENT_BYTES] = {};
    std::memcpy(bytes, text, static_cast<size_t>(length));
    uint64_t head = 0;
    uint64_t tail = 0;
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + 8, 8);
    TRecent& slot = RecentSlot(head, tail, length);
    if (slot.nLength == length && slot.uHead == head && slot.uTail == tail)
        return slot.pBlock;
    return Remember(slot, head, tail, length);
}

const CQDXmlChars::Block* CQDXmlBufferReader::Remember(TRecent& slot, uint64_t head, uint64_t tail, int length)
{
    slot.nLength = length;
    slot.uHead = head;
    slot.uTail = tail;
    slot.pBlock = m_Builder.CopyWords(head, tail, length);
    return slot.pBlock;
}

void CQDXmlBufferReader::SkipWhitespace()
{
    while (IsSpace(*m_pCur))
        ++m_pCur;
}

char CQDXmlBufferReader::ReadEquals()
{
    SkipWhitespace();
    if (*m_pCur != '=')
        return 0;
    ++m_pCur;
    SkipWhitespace();
    const char quote = *m_pCur;
    if (quote != '"' && quote != '\'')
        return 0;
    ++m_pCur;
    return quote;
}

bool CQDXmlBufferReader::SkipPast(const char* close, size_t closeLength, const char** pStart)
{
    const char* hit = Find(m_pCur, m_pEnd, close, closeLength);
    if (hit == nullptr)
        return false;
    if (pStart != nullptr)
        *pStart = hit;
    m_pCur = hit + closeLength;
    return true;
}

bool CQDXmlBufferReader::ReadDoctype()
{
    // Nothing of it is kept: up to its ">", or an internal subset up to its first "]" and then
    // white space and ">" (entity declarations are not read).
    if (m_pEnd - m_pCur < 7 || std::memcmp(m_pCur, "OCTYPE", 6) != 0 || !IsSpace(m_pCur[6]))
        return false;
    m_pCur += 7;
    while (*m_pCur != '>' && *m_pCur != '[')
    {
        if (m_pCur == m_pEnd)
            return false;
        ++m_pCur;
    }
    if (*m_pCur == '[')
    {
        const char* close = static_cast<const char*>(std::memchr(m_pCur, ']', static_cast<size_t>(m_pEnd - m_pCur)));
        if (close == nullptr)
            return false;
        m_pCur = close + 1;
        SkipWhitespace();
        if (*m_pCur != '>')
            return false;
    }
    ++m_pCur;
    m_bDoctype = true;
    return true;
}

bool CQDXmlBufferReader::ReadDeclaration()
{
    m_pCur += 5;  // "<?xml"
    if (!IsSpace(*m_pCur))
        return false;
    bool version = false;
    for (;;)
    {
        SkipWhitespace();
        const char c = *m_pCur;
        if (c == '?')
        {
            if (m_pCur[1] != '>' || !version)
                return false;
            m_pCur += 2;
            break;
        }
        std::string* value = nullptr;
        int max = 0;
        if (c == 'v')
        {
            if (version || std::strncmp(m_pCur, "version", 7) != 0)
                return false;
            m_pCur += 7;
            value = &m_strVersion;
            max = VERSION_MAX;
            version = true;
        }
        else if (c == 'e')
        {
            if (!version || m_bEncoding || std::strncmp(m_pCur, "encoding", 8) != 0)
                return false;
            m_pCur += 8;
            value = &m_strEncoding;
            max = ENCODING_MAX;
            m_bEncoding = true;
        }
        else if (c == 's')
        {
            const char* mark = static_cast<const char*>(std::memchr(m_pCur, '?', static_cast<size_t>(m_pEnd - m_pCur)));
            if (mark == nullptr)
                return false;
            m_pCur = mark;
            continue;
        }
        else
            return false;

        const char quote = ReadEquals();
        if (quote == 0)
            return false;
        const char* start = m_pCur;
        while (*m_pCur != quote)
        {
            const unsigned char b = static_cast<unsigned char>(*m_pCur);
            if (b < '!' || b > '~' || b == '>' || m_pCur - start == max)
                return false;
            ++m_pCur;
        }
        if (m_pCur == start)
            return false;
        value->assign(start, static_cast<size_t>(m_pCur - start));
        ++m_pCur;  // the closing quote
        if (value == &m_strEncoding && !AcceptEncoding())
            return false;
    }
    m_bDeclaration = true;
    // The loader refuses other versions; the PXP parser's reading gives that error.
    return m_strVersion == "1.0";
}

bool CQDXmlBufferReader::AcceptEncoding()
{
    switch (m_nKind)
    {
    case PXP_ENCODING_UTF16LE:
        return IsEncoding(m_strEncoding, "UTF-16") || IsEncoding(m_strEncoding, "UTF-16LE");
    case PXP_ENCODING_UTF16BE:
        return IsEncoding(m_strEncoding, "UTF-16") || IsEncoding(m_strEncoding, "UTF-16BE");
    case PXP_ENCODING_SHIFT_JIS:
        return IsEncoding(m_strEncoding, "SHIFT_JIS");
    case PXP_ENCODING_EUC_JP:
        return IsEncoding(m_strEncoding, "EUC-JP");
    default:
        break;
    }
    if (IsEncoding(m_strEncoding, "UTF-8"))
        return true;
    // The PXP parser converts what follows the closing quote, unless a byte-order mark said UTF-8.
    if (!m_bByteOrderMark && IsEncoding(m_strEncoding, "SHIFT_JIS"))
        m_nSwitchKind = PXP_ENCODING_SHIFT_JIS;
    else if (!m_bByteOrderMark && IsEncoding(m_strEncoding, "EUC-JP"))
        m_nSwitchKind = PXP_ENCODING_EUC_JP;
    m_nSwitchOffset = static_cast<size_t>(m_pCur - m_pBegin);
    return false;
}

bool CQDXmlBufferReader::ReadStartTag()
{
    const char first = *m_pCur;
    if (first == '>' || first == '<' || first == ':' || first == '/' ||
        static_cast<int>(m_Open.size()) >= m_Limits.nMaxDepth)
        return false;
    const char* name = m_pCur;
    int prefix = 0;  // the bytes before its ":" (0: none)
    m_pCur = SkipTo<ELEMENT_STOP>(m_pCur, m_pBufferEnd);
    int length = static_cast<int>(m_pCur - name);
    if (*m_pCur == ':')
    {
        // A prefix (looked up once the start tag is complete) and the local name after it.
        prefix = length;
        m_pCur = SkipTo<ELEMENT_STOP>(m_pCur + 1, m_pBufferEnd);
        length = static_cast<int>(m_pCur - name);
        if (*m_pCur == ':' || prefix > PXP_MAX_PREFIX || length == prefix + 1)
            return false;
    }
    if (length == 0 || length - (prefix > 0 ? prefix + 1 : 0) > LOCAL_NAME_MAX)
        return false;
    TOpenName open{Share(name, length), 0};
    m_Builder.OpenElement(open.pName);
    m_Open.push_back(open);
    m_TagPrefixes.clear();
    int attributes = 0;
    int nameUsed = 0;
    int valueUsed = 0;
    for (;;)
    {
        SkipWhitespace();
        const char c = *m_pCur;
        if (c == '>' || c == '/')
        {
            if (c == '/' && m_pCur[1] != '>')
                return false;
            // The prefixes are looked up among the declarations in scope, this tag's included.
            if (prefix > 0 && !IsDeclared(name, prefix))
                return false;
            for (const TPrefix& used : m_TagPrefixes)
            {
                if (!IsDeclared(used.pText, used.nLength))
                    return false;
            }
            m_Builder.EndStartTag();
            if (c == '>')
            {
                ++m_pCur;
                return true;
            }
            m_pCur += 2;
            m_Builder.EndElement();
            CloseOpen();
            return true;
        }
        if (c == '<' || ++attributes > m_Limits.nMaxAttributes || !ReadAttribute(&nameUsed, &valueUsed))
            return false;
    }
}

int CQDXmlBufferReader::NameKind(const char* name, int length, int colon)
{
    if (colon < 0)
        return length == 5 && std::memcmp(name, "xmlns", 5) == 0 ? NAME_DEFAULT : NAME_PLAIN;
    if (colon == 5 && std::memcmp(name, "xmlns", 5) == 0)
    {
        // The PXP parser refuses an empty prefix, a long one and one beginning "xml"; one holding
        // a ":" is left to it.
        const char* declared = name + 6;
        const int n = length - 6;
        if (n == 0 || n > PXP_MAX_PREFIX || (n >= 3 && std::memcmp(declared, "xml", 3) == 0) ||
            std::memchr(declared, ':', static_cast<size_t>(n)) != nullptr)
            return -1;
        return NAME_NAMESPACE;
    }
    if (colon == 3 && std::memcmp(name, "xml", 3) == 0)
        return NAME_PLAIN;
    return colon > 0 ? NAME_PREFIXED : -1;
}

bool CQDXmlBufferReader::IsDeclared(const char* prefix, int length) const
{
    for (auto it = m_Namespaces.rbegin(); it != m_Namespaces.rend(); ++it)
    {
        if (it->nLength == length && std::memcmp(it->pText, prefix, static_cast<size_t>(length)) == 0)
            return true;
    }
    return false;
}

void CQDXmlBufferReader::CloseOpen()
{
    m_Namespaces.resize(m_Namespaces.size() - static_cast<size_t>(m_Open.back().nDeclarations));
    m_Open.pop_back();
    if (m_Open.empty())
        m_nState = 2;
}

bool CQDXmlBufferReader::ReadAttribute(int* pNameUsed, int* pValueUsed)
{
    const char* name = m_pCur;
    int colon = -1;
    m_pCur = SkipTo<ATTRIBUTE_STOP>(m_pCur, m_pBufferEnd);
    // The scan stops at each ":" too.
    while (*m_pCur == ':')
    {
        if (colon < 0)
            colon = static_cast<int>(m_pCur - name);
        m_pCur = SkipTo<ATTRIBUTE_STOP>(m_pCur + 1, m_pBufferEnd);
    }
    const int length = static_cast<int>(m_pCur - name);
    const int kind = length == 0 ? -1 : NameKind(name, length, colon);
    if (kind < 0)
        return false;
    const Block* nameBlock = Share(name, length);
    if (*pNameUsed + length >= m_Limits.nNameSize)
        return false;
    const char quote = ReadEquals();
    if (quote == 0)
        return false;
    const unsigned char stops = quote == '"' ? DOUBLE_QUOTED_STOP : SINGLE_QUOTED_STOP;
    const char* value = m_pCur;
    m_pCur = SkipTo<DOUBLE_QUOTED_STOP>(m_pCur, m_pBufferEnd, quote);
    int valueLength = static_cast<int>(m_pCur - value);
    if (*m_pCur != quote)
    {
        // Normalised: tab and LF become spaces, references their characters (never more bytes
        // than they are written with).
        const char* close = static_cast<const char*>(std::memchr(m_pCur, quote, static_cast<size_t>(m_pEnd - m_pCur)));
        if (close == nullptr)
            return false;
        char* const out = Scratch(static_cast<size_t>(valueLength) + static_cast<size_t>(close - m_pCur));
        CopyRun(out, value, static_cast<size_t>(valueLength));
        char* w = out + valueLength;
        while (m_pCur != close)
        {
            const char c = *m_pCur;
            if (c == '\t' || c == '\n')
            {
                *w++ = ' ';
                ++m_pCur;
            }
            else if (c == '&')
            {
                if (!DecodeReference(quote, &w))
                    return false;
            }
            else if ((ClassOf(c) & stops) != 0)
                return false;  // "<" is an error; CR and the end mark are left to the PXP parser
            else
            {
                const char* run = m_pCur;
                m_pCur = SkipTo<DOUBLE_QUOTED_STOP>(m_pCur, m_pBufferEnd, quote);
                CopyRun(w, run, static_cast<size_t>(m_pCur - run));
                w += m_pCur - run;
            }
        }
        value = out;
        valueLength = static_cast<int>(w - out);
    }
    ++m_pCur;  // the closing quote
    if (valueLength > m_Limits.nValueSize - *pValueUsed - 1)
        return false;
    *pNameUsed += length + 1;
    *pValueUsed += valueLength + 1;
    const Block* valueBlock = Share(value, valueLength);
    if (kind == NAME_PLAIN)
        return m_Builder.AddNewAttribute(nameBlock, valueBlock);
    if (kind == NAME_PREFIXED)
    {
        m_TagPrefixes.push_back({name, colon});
        return m_Builder.AddNewAttribute(nameBlock, valueBlock);
    }
    // A declaration: in scope at once, for the whole of its start tag.
    if (valueLength > PXP_MAX_URI || static_cast<int>(m_Namespaces.size()) >= m_Limits.nMaxNamespaces)
        return false;
    m_Namespaces.push_back(kind == NAME_DEFAULT ? TPrefix{nullptr, 0} : TPrefix{name + 6, length - 6});
    ++m_Open.back().nDeclarations;
    return m_Builder.AddNewDeclaration(nameBlock, valueBlock);
}

bool CQDXmlBufferReader::ReadEndTag()
{
    const char c = *m_pCur;
    if (m_Open.empty() || c == ':' || c == '<' || c == '>')
        return false;
    const TOpenName& open = m_Open.back();
    const int length = open.pName->nLength;
    if (m_pEnd - m_pCur <= length)
        return false;
    if (std::memcmp(m_pCur, open.pName->Text(), static_cast<size_t>(length)) != 0)
        return false;
    m_pCur += length;
    SkipWhitespace();
    if (*m_pCur != '>')
        return false;
    ++m_pCur;
    m_Builder.EndElement();
    CloseOpen();
    return true;
}

bool CQDXmlBufferReader::ReadText()
{
    const char* text = m_pCur;
    m_pCur = SkipTo<TEXT_STOP>(m_pCur, m_pBufferEnd);
    int length = static_cast<int>(m_pCur - text);
    if (*m_pCur != '<')
    {
        // Rewritten: CR and CR LF become LF, references their characters (never more bytes than
        // they are written with).
        const char* close = static_cast<const char*>(std::memchr(m_pCur, '<', static_cast<size_t>(m_pEnd - m_pCur)));
        if (close == nullptr)
            return false;
        char* const out = Scratch(static_cast<size_t>(length) + static_cast<size_t>(close - m_pCur));
        CopyRun(out, text, static_cast<size_t>(length));
        char* w = out + length;
        while (m_pCur != close)
        {
            const char c = *m_pCur;
            if (c == '\r')
            {
                *w++ = '\n';
                m_pCur += m_pCur[1] == '\n' ? 2 : 1;
            }
            else if (c == '&')
            {
                if (!DecodeReference('<', &w))
                    return false;
            }
            else if ((ClassOf(c) & TEXT_STOP) != 0)
                return false;  // the end mark
            else
            {
                const char* run = m_pCur;
                m_pCur = SkipTo<TEXT_STOP>(m_pCur, m_pBufferEnd);
                CopyRun(w, run, static_cast<size_t>(m_pCur - run));
                w += m_pCur - run;
            }
        }
        text = out;
        length = static_cast<int>(w - out);
    }
    // A longer text comes from the PXP parser in chunks, each a node of its own.
    if (length >= m_Limits.nTextSize)
        return false;
    m_Builder.Text(Share(text, length));
    return true;
}

bool CQDXmlBufferReader::ReadComment()
{
    const char* start = m_pCur;
    const char* close = nullptr;
    if (!SkipPast("-->", 3, &close))
        return false;
    const int length = static_cast<int>(close - start);
    if (length >= m_Limits.nTextSize)
        return false;
    m_Builder.Comment(Share(start, length));
    return true;
}

bool CQDXmlBufferReader::DecodeReference(char forbidden, char** pOut)
{
    // The usual entities told by the bytes after "&" at once (the buffer has eight of them: at
    // worst the end mark, the zero byte and what the test then reads no further).
    if (m_pBufferEnd - m_pCur > 8)
    {
        uint64_t word = 0;
        std::memcpy(&word, m_pCur + 1, 8);
        char ch = 0;
        int length = 0;
        const uint64_t three = word & 0xFFFFFF;
        if (three == Word("lt;"))
            ch = '<', length = 3;
        else if (three == Word("gt;"))
            ch = '>', length = 3;
        else if ((word & 0xFFFFFFFF) == Word("amp;"))
            ch = '&', length = 4;
        else if ((word & 0xFFFFFFFFFF) == Word("quot;"))
            ch = '"', length = 5;
        if (ch != 0)
        {
            *(*pOut)++ = ch;
            m_pCur += 1 + length;
            return true;
        }
    }
    const char* name = m_pCur + 1;
    const char* p = name;
    while (*p != ';')
    {
        if (*p == forbidden || static_cast<unsigned char>(*p) == END_MARK || p - name == REFERENCE_MAX)
            return false;
        ++p;
    }
    const int n = PXP_Parser::DecodeReference(reinterpret_cast<const unsigned char*>(name), static_cast<int>(p - name),
                                              reinterpret_cast<unsigned char*>(*pOut));
    if (n < 0)
        return false;
    *pOut += n;
    m_pCur = p + 1;
    return true;
}

void CQDXmlBufferReader::CopyRun(char* out, const char* from, size_t bytes) const
{
    // Runs between references are mostly short: sixteen bytes a step where the buffer has them
    // past the run (the scratch buffer always has the room).
    if (bytes <= RECENT_BYTES && from >= m_pBegin && m_pBufferEnd - from >= RECENT_BYTES)
    {
        std::memcpy(out, from, RECENT_BYTES);
        return;
    }
    std::memcpy(out, from, bytes);
}

char* CQDXmlBufferReader::Scratch(size_t bytes)
{
    bytes += RECENT_BYTES;  // room for CopyRun's whole steps
    if (m_Scratch.size() < bytes)
        m_Scratch.resize(bytes);
    return m_Scratch.data();
}
