// xml - XML documents
// PXP_Parser: the house XML pull parser; fixed buffers, one event per Next, errors as codes.
#include "PXP_Parser.h"

#include "QDHexDigit.h"

#include <cstring>
#include <initializer_list>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
// The end of the input is a byte in the data, not a length: the scanning loops compare *m_pCur
// with this mark and stop there. A 0x1A byte in the input itself reads the same way. Outside
// ReadConstruct after the root element, meeting it is a syntax error.
constexpr unsigned char END_MARK = 0x1A;
constexpr int SPARE_BYTES = 16;       // beyond each byte-buffer limit: carry, end mark, terminator
// Beyond the text limit: a reference that opens a chunk (up to 17 bytes), held-back "-" or "]"
// runs, the rest of a cut character and the terminator.
constexpr int TEXT_SPARE_BYTES = 32;
constexpr int MAX_CARRY = 3;          // longest incomplete character kept between blocks
constexpr int REFERENCE_MAX = 15;     // bytes between "&" and ";"
// Both maxima count characters without the terminator, so the arrays behind them need one byte
// more.
constexpr int VERSION_MAX = 9;
constexpr int ENCODING_MAX = 13;
constexpr unsigned int UNICODE_MAX = 0x10FFFF;

inline bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that stop the plain copy of text: markup, references, CR, the end mark, and the zero byte.
struct TextStops
{
    bool stop[256] = {};
    // The complement of IsSpace as a table, used to keep the whitespace flag of a chunk while its
    // bytes are copied.
    bool notSpace[256] = {};
    constexpr TextStops()
    {
        stop[static_cast<unsigned char>('<')] = true;
        stop[static_cast<unsigned char>('&')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[END_MARK] = true;
        for (int i = 0; i < 256; ++i)
            notSpace[i] = !(i == ' ' || i == '\t' || i == '\r' || i == '\n');
    }
};
constexpr TextStops g_TextStops;

// Bytes that end the plain run of a start tag's element name, of an attribute name, and of an
// attribute value in either quotes.
struct MarkupStops
{
    // The colon is a stop here, so that ReadStartTag can cut the prefix off as soon as it meets
    // one.
    bool elementName[256] = {};
    // The colon is no stop here: it stays in the name, and ReadAttribute looks for it in each
    // copied run.
    bool attributeName[256] = {};
    bool doubleQuoted[256] = {};
    bool singleQuoted[256] = {};
    constexpr MarkupStops()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n'})
        {
            elementName[c] = true;
            attributeName[c] = true;
        }
        for (unsigned char c : {'>', '/', ':'})
            elementName[c] = true;
        attributeName[static_cast<unsigned char>('=')] = true;
        // The cast gives the list a single element type, which the deduced initializer_list needs.
        // The two quote characters are set apart below, so each kind of value may contain the
        // other quote as a plain byte.
        for (unsigned char c : {'<', '\t', '\n', '\r', '&', static_cast<char>(END_MARK)})
            doubleQuoted[c] = singleQuoted[c] = true;
        doubleQuoted[static_cast<unsigned char>('"')] = true;
        singleQuoted[static_cast<unsigned char>('\'')] = true;
        elementName[END_MARK] = attributeName[END_MARK] = true;
    }
};
constexpr MarkupStops g_MarkupStops;

// Writes one code point as 1 to 4 bytes and returns their count, without a terminator or a range
// check; DecodeReference has tested the value with IsXmlChar before. U+3042 takes the three-byte
// branch: 0xE0 | 3, 0x80 | 1, 0x80 | 2, which is E3 81 82.
int EncodeUtf8(unsigned int cp, unsigned char* out)
{
    if (cp < 0x80)
    {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// The Char production of XML 1.0.
bool IsXmlChar(unsigned int cp)
{
    // The gaps matter as much as the ranges: zero, the surrogates D800-DFFF and FFFE/FFFF are
    // refused, so a numeric reference cannot bring them into the text.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= UNICODE_MAX);
}

// Replaces a record table without keeping its contents. The old table goes first, so the pointer
// holds either the new table or null. The null test relies on record types whose operator new
// reports failure as null, as the one of PXP_Object does.
template <class T>
bool ReallocRecords(T*& table, int count)
{
    delete[] table;
    table = new T[count];
    return table != nullptr;
}

// Frees before it allocates, so old contents are lost and both blocks never exist together. On
// failure the pointer is null, which FreeBuffers and the next Initialize can handle.
bool ReallocBytes(unsigned char*& buffer, int size)
{
    std::free(buffer);
    buffer = static_cast<unsigned char*>(std::malloc(size));
    return buffer != nullptr;
}
}  // namespace

// Nothing is allocated here; the default limits are replaced by those given to Initialize. The
// parser cannot read before Initialize and then SetInputStream have succeeded.
PXP_Parser::PXP_Parser() : m_Limits{250, 32, 100, 8192, 32, 512, 4096, 10}
{
    m_EndMark[0] = END_MARK;
}

PXP_Parser::~PXP_Parser() { FreeBuffers(); }

// Runs both from the destructor and after a failed Initialize, so each pointer is set back to null
// to make a second run harmless. The null values also tell Initialize to allocate again and
// SetInputStream that the parser is not ready. The input stream is not deleted: it stays with the
// caller.
void PXP_Parser::FreeBuffers()
{
    std::free(m_pText);
    std::free(m_pRaw);
    std::free(m_pNames);
    std::free(m_pValues);
    std::free(m_pConverted);
    delete[] m_pAttributes;
    delete[] m_pElements;
    delete[] m_pNamespaces;
    delete[] m_pEntities;
    delete m_pTranslater;
    m_pText = m_pRaw = m_pNames = m_pValues = m_pConverted = nullptr;
    m_pAttributes = nullptr;
    m_pElements = nullptr;
    m_pNamespaces = nullptr;
    m_pEntities = nullptr;
    m_pTranslater = nullptr;
}

// ---- set-up -------------------------------------------------------------------------------------

bool PXP_Parser::Initialize(const PXP_Limits* limits)
{
    // The converted buffer is sized by the read limit, which may change now, so it is dropped with
    // the translater. EnsureTranslater creates both again when a document needs them.
    std::free(m_pConverted);
    m_pConverted = nullptr;
    delete m_pTranslater;
    m_pTranslater = nullptr;

    m_pStream = nullptr;
    // A null cursor makes Next report an input stream error until SetInputStream has supplied the
    // first block.
    m_pCur = m_pEnd = nullptr;
    m_nCarry = 0;
    m_bInputEnded = false;
    m_ucPrevByte = 0;
    m_nEvent = PXP_EVENT_NONE;
    m_nError = PXP_NO_ERROR;
    // Document states: 0 before the root element, 1 inside it, 2 after it, 3 when the input starts
    // with an XML declaration that is still to be read.
    m_nDocState = 0;
    m_nEncodingKind = PXP_ENCODING_UNKNOWN;
    m_bGtPending = m_bEmptyElement = m_bContinued = m_bWhitespace = m_bDoctypeSeen = false;
    m_nDepth = m_nNamespaceCount = m_nAttributeCount = m_nNameUsed = m_nValueUsed = 0;
    m_nPendingRun = m_nPendingRef = 0;
    m_bHasEncoding = false;

    // Unusable limits are reported with the same code as a failed allocation. Buffers and m_Limits
    // of an earlier call stay as they are, but the error set here keeps Next from reading. The
    // entity table is the one size that may be zero.
    if (limits == nullptr || limits->nTextSize < 1 || limits->nMaxAttributes < 1 || limits->nMaxDepth < 1 ||
        limits->nReadSize < 1 || limits->nMaxNamespaces < 1 || limits->nNameSize < 1 || limits->nValueSize < 1 ||
        limits->nEntityTable < 0)
    {
        m_nError = PXP_MEMORY_ALLOCATION_ERROR;
        return false;
    }

    // Below, the allocation stands before "&& ok", so it is carried out even when an earlier one
    // has failed. A buffer whose limit has not changed is kept and reused for the next document.
    bool ok = true;
    auto resizeBytes = [&](unsigned char*& buffer, int32_t oldLimit, int32_t newLimit, int spare = SPARE_BYTES) {
        if (buffer == nullptr || oldLimit != newLimit)
            ok = ReallocBytes(buffer, newLimit + spare) && ok;
    };
    resizeBytes(m_pText, m_Limits.nTextSize, limits->nTextSize, TEXT_SPARE_BYTES);
    resizeBytes(m_pRaw, m_Limits.nReadSize, limits->nReadSize);
    resizeBytes(m_pNames, m_Limits.nNameSize, limits->nNameSize);
    resizeBytes(m_pValues, m_Limits.nValueSize, limits->nValueSize);
    if (m_pAttributes == nullptr || m_Limits.nMaxAttributes != limits->nMaxAttributes)
        ok = ReallocRecords(m_pAttributes, limits->nMaxAttributes + 1) && ok;
    if (m_pElements == nullptr || m_Limits.nMaxDepth != limits->nMaxDepth)
        ok = ReallocRecords(m_pElements, limits->nMaxDepth + 1) && ok;
    if (m_pNamespaces == nullptr || m_Limits.nMaxNamespaces != limits->nMaxNamespaces)
        ok = ReallocRecords(m_pNamespaces, limits->nMaxNamespaces + 1) && ok;
    if (m_pEntities == nullptr || m_Limits.nEntityTable != limits->nEntityTable)
        ok = ReallocRecords(m_pEntities, limits->nEntityTable + 1) && ok;
    // Stored even when an allocation failed. That does no harm, because FreeBuffers then leaves
    // null pointers, and null forces a new allocation whatever the limits say.
    m_Limits = *limits;
    if (!ok)
    {
        // Whatever was allocated goes too, so that the next Initialize starts afresh.
        FreeBuffers();
        m_nError = PXP_MEMORY_ALLOCATION_ERROR;
        return false;
    }
    return true;
}

// A count above size is cut down, so offsets computed from the result stay inside the caller's
// buffer. A negative result passes through: SetInputStream treats it as an error on its first
// read, the later reads take it as the end of the data.
int PXP_Parser::ReadStream(unsigned char* buffer, int size)
{
    int n = m_pStream->Read(buffer, size);
    return n > size ? size : n;
}

// Creates the translater and its output buffer on first use and sets the encoding. TranslateBlock
// may write 3 bytes per input byte plus 4, and ConvertRaw appends an end mark; the 16 spare bytes
// cover both. With a read size of 8192 that gives 3 * 8195 + 16 = 24601 bytes.
bool PXP_Parser::EnsureTranslater(int kind)
{
    if (m_pTranslater == nullptr)
        m_pTranslater = new PXP_EncodeTranslater;
    if (m_pConverted == nullptr)
        m_pConverted = static_cast<unsigned char*>(std::malloc(3 * (m_Limits.nReadSize + MAX_CARRY) + SPARE_BYTES));
    if (m_pTranslater == nullptr || m_pConverted == nullptr)
    {
        m_nError = PXP_MEMORY_ALLOCATION_ERROR;
        return false;
    }
    m_pTranslater->SetEncodingKind(kind);
    return true;
}

// Judges the encoding by the first bytes: byte order marks first, then the pattern of "<?xml" in
// the two UTF-16 orders and in single bytes. The caller must pass at least 12 bytes, zero-filled
// if the input is shorter, since a mark of 2 bytes and a pattern of 10 are compared. Input that
// matches nothing is taken as UTF-8 without a declaration.
void PXP_Parser::DetectEncoding(const unsigned char* head, int* pKind, int* pSkip, bool* pbDeclaration)
{
    static const unsigned char kUtf16LEDecl[10] = {0x3C, 0, 0x3F, 0, 0x78, 0, 0x6D, 0, 0x6C, 0};
    static const unsigned char kUtf16BEDecl[10] = {0, 0x3C, 0, 0x3F, 0, 0x78, 0, 0x6D, 0, 0x6C};
    int kind = PXP_ENCODING_UTF8;
    int skip = 0;
    bool declaration = false;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
    {
        skip = 3;
        declaration = std::memcmp(head + 3, "<?xml", 5) == 0;
    }
    else if (head[0] == 0xFF && head[1] == 0xFE)
    {
        kind = PXP_ENCODING_UTF16LE;
        skip = 2;
        declaration = std::memcmp(head + 2, kUtf16LEDecl, 10) == 0;
    }
    else if (head[0] == 0xFE && head[1] == 0xFF)
    {
        kind = PXP_ENCODING_UTF16BE;
        skip = 2;
        declaration = std::memcmp(head + 2, kUtf16BEDecl, 10) == 0;
    }
    else if (std::memcmp(head, kUtf16LEDecl, 10) == 0)
    {
        kind = PXP_ENCODING_UTF16LE;
        declaration = true;
    }
    else if (std::memcmp(head, kUtf16BEDecl, 10) == 0)
    {
        kind = PXP_ENCODING_UTF16BE;
        declaration = true;
    }
    else if (std::memcmp(head, "<?xml", 5) == 0)
    {
        // Single-byte "<?xml" without a byte order mark leaves the encoding open until
        // ReadDeclaration has seen the name. This kind also makes Fill read byte by byte.
        kind = PXP_ENCODING_UNKNOWN;
        declaration = true;
    }
    *pKind = kind;
    *pSkip = skip;
    *pbDeclaration = declaration;
}

// Reads the first bytes, settles the encoding as far as they allow, and leaves the cursor behind
// the byte order mark. It resets the input position but not the event, depth or error, so each
// document needs Initialize first. The stream pointer is kept, so the stream must live as long as
// the parser reads from it. Empty input still returns true; Next then reports the syntax error.
bool PXP_Parser::SetInputStream(PXP_InputStream* stream)
{
    if (m_pText == nullptr)
    {
        // Not initialised (or a failed Initialize).
        m_nError = m_nError != PXP_NO_ERROR ? m_nError : PXP_MEMORY_ALLOCATION_ERROR;
        return false;
    }
    m_pStream = stream;
    m_pCur = m_pEnd = nullptr;
    m_nCarry = 0;
    m_ucPrevByte = 0;
    if (stream == nullptr)
    {
        m_nError = PXP_INPUT_STREAM_ERROR;
        return false;
    }
    // The first bytes; a stream that hands out fewer bytes per call is asked again.
    unsigned char head[DETECT_BYTES] = {};
    int got = 0;
    bool ended = false;
    while (got < DETECT_BYTES)
    {
        int n = ReadStream(head + got, DETECT_BYTES - got);
        // A failure counts as an error when no byte has arrived yet. After that it is treated like
        // the end of the data, and the bytes already read are parsed.
        if (n < 0 && got == 0)
        {
            m_nError = PXP_INPUT_STREAM_ERROR;
            return false;
        }
        if (n < 1)
        {
            ended = true;
            break;
        }
        got += n;
    }

    int kind = PXP_ENCODING_UTF8;
    int skip = 0;
    bool declaration = false;
    DetectEncoding(head, &kind, &skip, &declaration);
    if (skip > got)
        skip = got;
    m_nEncodingKind = kind;
    // State 3 sends the first call of Next to ReadDeclaration instead of ReadConstruct.
    m_nDocState = declaration ? 3 : 0;
    m_bInputEnded = ended;

    int rest = got - skip;
    std::memcpy(m_pRaw, head + skip, rest);
    // UTF-16 input goes through the translater from its first byte, so the parsing code below sees
    // UTF-8 only. Passing ended as the final flag makes ConvertRaw close very short input with the
    // end mark.
    if (kind == PXP_ENCODING_UTF16LE || kind == PXP_ENCODING_UTF16BE)
    {
        if (!EnsureTranslater(kind))
            return false;
        m_nCarry = 0;
        if (!ConvertRaw(rest, ended))
            return false;
        return true;
    }
    // Nothing is left after the byte order mark, or the stream was empty. Fill either reads the
    // first real block or sets the end mark, so the cursor points at a readable byte in both
    // cases.
    if (rest == 0)
    {
        Fill();
        return true;
    }
    // With an unknown kind the bytes are not checked as UTF-8, because the declaration may still
    // name Shift_JIS or EUC-JP.
    int valid = kind == PXP_ENCODING_UTF8 ? ValidUtf8Prefix(m_pRaw, rest) : rest;
    m_pCur = m_pRaw;
    m_pEnd = m_pRaw + valid;
    if (valid < rest)
    {
        // The first offending byte is overwritten by the end mark and reading stops there. The
        // text before it is still parsed and gives its events.
        m_pRaw[valid] = END_MARK;
        m_pEnd = m_pRaw + valid + 1;
        m_bInputEnded = true;
    }
    return true;
}

// ---- reading ------------------------------------------------------------------------------------

void PXP_Parser::SetEndMark()
{
    // Points the cursor at a block of one byte that holds the end mark. Stepping past it calls
    // Fill, which finds m_bInputEnded set and comes back here, so a loop that reads on meets the
    // mark again instead of leaving the buffer.
    m_bInputEnded = true;
    m_pCur = m_EndMark;
    m_pEnd = m_EndMark + 1;
}

// The last byte of a block is kept in m_ucPrevByte, so a character split between two blocks is
// judged as if it lay in one piece.
int PXP_Parser::ValidUtf8Prefix(const unsigned char* p, int length) { return ValidUtf8Length(p, length, &m_ucPrevByte); }

// Returns how many leading bytes pass, or length when they all do. Each byte is judged by its
// predecessor alone: a lead byte must be followed by a continuation byte, and a continuation byte
// may not follow ASCII. The number of continuation bytes is not counted. In 41 80 the second byte
// fails and the result is 1; C3 A9 passes. *pPrev is updated only on full success.
int PXP_Parser::ValidUtf8Length(const unsigned char* p, int length, unsigned char* pPrev)
{
    unsigned char prev = *pPrev;
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    constexpr uint64_t LOW_BITS = 0x0101010101010101ull;
    for (int i = 0; i < length; ++i)
    {
        // Sixteen, then eight ASCII bytes, none of them zero, after a byte that starts no
        // sequence: all valid.
#ifdef __SSE2__
        while (prev < 0x80 && i + 16 <= length)
        {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // The first mask has a bit for each byte of 0x80 or more, the second for each zero
            // byte. If either is set, the block is left to the slower loops, which find the exact
            // position.
            if ((_mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()))) != 0)
                break;
            prev = p[i + 15];
            i += 16;
        }
#endif
        while (prev < 0x80 && i + 8 <= length)
        {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            // Tests eight bytes at once. A byte of 0x80 or more shows its own high bit; a zero
            // byte borrows in the subtraction, becomes 0xFF and so sets the high bit as well. The
            // memcpy above makes the load independent of alignment.
            if (((word | ((word - LOW_BITS) & ~word)) & HIGH_BITS) != 0)
                break;
            prev = p[i + 7];
            i += 8;
        }
        // The fast loops may have used up the input, and p[i] would then lie behind it.
        if (i == length)
            break;
        unsigned char b = p[i];
        bool prevLead = prev >= 0xC0 && prev <= 0xF7;
        if (b < 0x80)
        {
            // ASCII directly after a lead byte means a broken sequence. A zero byte is refused
            // wherever it stands, so the zero-terminated names, values and texts are not cut short
            // by one in the UTF-8 input.
            if (prevLead || b == 0)
                return i;
        }
        else if (b <= 0xBF)
        {
            if (prev < 0x80 || prev > 0xF7)
                return i;
        }
        else if (b <= 0xF7)
        {
            // Two lead bytes in a row are an error; a lead byte after a continuation byte starts
            // the next character.
            if (prevLead)
                return i;
        }
        else
            return i;
        prev = b;
    }
    *pPrev = prev;
    return length;
}

// Converts raw[0..length) (carry included) into the converted buffer and points the cursor at it.
// Returns false only on an allocation failure. An empty result reads further blocks.
bool PXP_Parser::ConvertRaw(int length, bool bFinal)
{
    int outLength = 0;
    int consumed = 0;
    bool zero = false;
    if (!m_pTranslater->TranslateBlock(m_pRaw, length, bFinal, m_pConverted, &outLength, &consumed, &zero))
    {
        // The end mark is set along with the error, so the cursor stays readable for the method
        // that is just parsing. That method may then call Fail with a syntax error, but Fail keeps
        // the memory error recorded here.
        m_nError = PXP_MEMORY_ALLOCATION_ERROR;
        SetEndMark();
        return false;
    }
    // The unread bytes of an incomplete character move to the front of the raw buffer, where Fill
    // appends the next block behind them. Source and target may overlap, hence memmove.
    m_nCarry = length - consumed;
    if (m_nCarry > 0)
        std::memmove(m_pRaw, m_pRaw + consumed, m_nCarry);
    if (zero || bFinal)
    {
        // A zero unit ends the input there; nothing after it is read.
        m_pConverted[outLength++] = END_MARK;
        m_bInputEnded = true;
        m_nCarry = 0;
    }
    // Happens when the block held just a part of a character, such as one byte of a UTF-16 unit.
    // Fill reads more and calls this method again; since an ended stream makes the call final and
    // adds the end mark, this comes to an end.
    if (outLength == 0)
    {
        Fill();
        return true;
    }
    m_pCur = m_pConverted;
    m_pEnd = m_pConverted + outLength;
    return true;
}

// Loads the next block once the cursor has reached m_pEnd. On return m_pCur points at a readable
// byte, if need be the end mark, which is why the reading loops use *m_pCur without a length test.
// The old block is overwritten, so whatever a caller still needs from it must be copied before
// stepping.
void PXP_Parser::Fill()
{
    for (;;)
    {
        if (m_bInputEnded)
        {
            SetEndMark();
            return;
        }
        if (m_nEncodingKind == PXP_ENCODING_UNKNOWN)
        {
            // Byte by byte up to the next ">", so nothing after the declaration is read too early.
            int n = 0;
            // Takes up to nReadSize + 1 bytes; these and the end mark added below fit into the
            // spare bytes of the raw buffer. The kind is read again on each call of Fill, so the
            // block after the declaration is already read in the encoding it named.
            while (n <= m_Limits.nReadSize)
            {
                if (ReadStream(m_pRaw + n, 1) < 1)
                {
                    m_bInputEnded = true;
                    break;
                }
                if (m_pRaw[n++] == '>')
                    break;
            }
            // The stream ended without a byte. The next round finds m_bInputEnded set and places
            // the end mark.
            if (n == 0)
                continue;
            if (m_bInputEnded)
                m_pRaw[n++] = END_MARK;
            m_pCur = m_pRaw;
            m_pEnd = m_pRaw + n;
            return;
        }
        if (m_pTranslater != nullptr && m_nEncodingKind != PXP_ENCODING_UTF8)
        {
            // The carry may hold the unread rest of the declaration's block; the raw buffer takes
            // at most one block plus an incomplete character.
            int want = m_Limits.nReadSize + MAX_CARRY - m_nCarry;
            // The carry may add to a full block but not replace part of it. With a read size of
            // 8192 and 1 byte carried, 8194 is cut to 8192, and 8193 bytes are then converted
            // together.
            if (want > m_Limits.nReadSize)
                want = m_Limits.nReadSize;
            int n = want > 0 ? ReadStream(m_pRaw + m_nCarry, want) : 0;
            // Final means that a read was tried and gave nothing. If the carry alone fills the
            // buffer, no read takes place and the carry is converted as an ordinary block.
            bool final = want > 0 && n < 1;
            // When the read failed, n may be negative and must not be added to the carry. The
            // result of ConvertRaw needs no handling here, because the error and the end mark are
            // already set.
            if (!ConvertRaw(m_nCarry + (final ? 0 : n), final))
                return;
            return;
        }
        int n = ReadStream(m_pRaw, m_Limits.nReadSize);
        if (n < 1)
        {
            // A read error in the middle of the document looks the same as its end. Unless the
            // root element is already closed, the parser then reports a syntax error at the mark.
            SetEndMark();
            return;
        }
        int valid = ValidUtf8Prefix(m_pRaw, n);
        m_pCur = m_pRaw;
        m_pEnd = m_pRaw + valid;
        if (valid < n)
        {
            // The first byte that breaks UTF-8 becomes the end of the input.
            m_pRaw[valid] = END_MARK;
            m_pEnd = m_pRaw + valid + 1;
            m_bInputEnded = true;
        }
        return;
    }
}

// The declaration named an 8-bit Japanese encoding: the unread rest of the block is converted.
void PXP_Parser::SwitchToConverted(int kind)
{
    // Called with the cursor on the closing quote of the encoding name. The bytes behind it are
    // still in the declared encoding, so they become the carry that the next Fill converts.
    m_nEncodingKind = kind;
    unsigned char* restStart = m_pCur + 1;
    int rest = static_cast<int>(m_pEnd - restStart);
    // The rest is moved only if the cursor really lies in the raw buffer and not on the separate
    // end mark.
    bool rawBlock = m_pCur >= m_pRaw && m_pCur < m_pRaw + m_Limits.nReadSize + SPARE_BYTES;
    // The move may overwrite the quote under the cursor. That is harmless because ReadDeclaration
    // goes on with Step and does not look at it again.
    if (rest > 0 && rawBlock)
        std::memmove(m_pRaw, restStart, rest);
    m_nCarry = rest > 0 && rawBlock ? rest : 0;
    m_pEnd = m_pCur + 1;  // stepping past the current byte reads the converted text
}

// ---- events -------------------------------------------------------------------------------------

int PXP_Parser::Fail(int error)
{
    // The first error wins. A failed allocation or read sets its own code and an end mark, and the
    // syntax error that follows from the mark must not hide it.
    if (m_nError == PXP_NO_ERROR)
        m_nError = error;
    m_nEvent = PXP_EVENT_ERROR;
    return PXP_EVENT_ERROR;
}

// Delivers one event per call. Work that belongs to the previous event is done first, since its
// data had to stay readable for the accessors until now. Errors and the end of the document are
// final: further calls return the same event.
int PXP_Parser::Next()
{
    if (m_nError != PXP_NO_ERROR)
        return m_nEvent = PXP_EVENT_ERROR;
    if (m_pStream == nullptr || m_pCur == nullptr)
        return Fail(PXP_INPUT_STREAM_ERROR);

    switch (m_nEvent)
    {
    case PXP_EVENT_ERROR:
    case PXP_EVENT_END_DOCUMENT:
        return m_nEvent;
    case PXP_EVENT_START_TAG:
        // An empty element such as <a/> gives its end tag without reading input. The ">" is still
        // pending and is passed by the call after that.
        if (m_bEmptyElement)
        {
            m_bEmptyElement = false;
            return m_nEvent = PXP_EVENT_END_TAG;
        }
        break;
    case PXP_EVENT_END_TAG:
        // The element is closed one call late, so that its name and namespaces can still be
        // queried during the end tag event.
        CloseElement();
        break;
    case PXP_EVENT_TEXT:
    case PXP_EVENT_COMMENT:
    case PXP_EVENT_CDATA:
        // A text, comment or CDATA section longer than the buffer goes on with another event of
        // the same kind, without looking for new markup in between.
        if (m_bContinued)
            return m_nEvent == PXP_EVENT_TEXT ? ReadText() : ReadDelimited(m_nEvent);
        break;
    default:
        break;
    }
    if (m_nDocState == 3)
        return ReadDeclaration();
    return ReadConstruct();
}

// Takes the namespaces declared by the innermost element out of scope; they are the last entries
// of the table. When the root element closes, the state changes to 2, where just white space,
// comments, processing instructions and the end may follow.
void PXP_Parser::CloseElement()
{
    if (m_nDepth <= 0)
        return;
    m_nNamespaceCount -= m_pElements[m_nDepth - 1].nNamespaceDecls;
    if (--m_nDepth == 0)
        m_nDocState = 2;
}

// Counts the bytes up to the next stop in the current block without moving the cursor. As a block
// is not empty here, 0 means that the byte at the cursor is itself a stop, and the callers then
// handle that byte singly.
int PXP_Parser::PlainRun(const bool* stops) const
{
    const unsigned char* p = m_pCur;
    const int avail = static_cast<int>(m_pEnd - p);
    int k = 0;
    while (k < avail && !stops[p[k]])
        ++k;
    return k;
}

// The count must not exceed the bytes left in the block, which holds for results of PlainRun.
// Refilling at the end of the block keeps the cursor on a readable byte.
void PXP_Parser::Skip(int count)
{
    m_pCur += count;
    if (m_pCur == m_pEnd)
        Fill();
}

void PXP_Parser::SkipWhitespace()
{
    while (IsSpace(*m_pCur))
        Step();
}

// Compares byte by byte with Step, so the text may cross a block boundary. After a mismatch the
// cursor stays where the difference was found; there is no way back, and the callers report an
// error.
bool PXP_Parser::Match(const char* text)
{
    for (; *text != 0; ++text)
    {
        if (*m_pCur != static_cast<unsigned char>(*text))
            return false;
        Step();
    }
    return true;
}

int PXP_Parser::ReadConstruct()
{
    // The ">" of the last markup was left unread until now. Thus no further block is requested
    // from the stream before the event for that markup has been delivered.
    if (m_bGtPending)
    {
        m_bGtPending = false;
        Step();
    }
    for (;;)
    {
        unsigned char c = *m_pCur;
        if (c == '<')
            return ReadMarkup();
        if (m_nDocState == 1)
        {
            int event = ReadText();
            if (event != PXP_EVENT_NONE)
                return event;
            continue;  // an empty chunk: the markup follows at once
        }
        // Outside the root element white space is skipped without an event.
        if (IsSpace(c))
        {
            Step();
            continue;
        }
        // The end mark is accepted here once the root element is closed. An empty document or one
        // with a prolog alone ends in the syntax error below.
        if (c == END_MARK && m_nDocState == 2)
            return m_nEvent = PXP_EVENT_END_DOCUMENT;
        return Fail(PXP_SYNTAX_ERROR);
    }
}

// Chooses the reader by the byte after "<" and checks that the construct is allowed in the current
// document state. End tags and CDATA need state 1, a DOCTYPE needs state 0 and may come once,
// comments and processing instructions may stand anywhere.
int PXP_Parser::ReadMarkup()
{
    Step();  // "<"
    unsigned char c = *m_pCur;
    if (c == '/')
    {
        if (m_nDocState != 1)
            return Fail(PXP_SYNTAX_ERROR);
        Step();
        return ReadEndTag();
    }
    if (c == '?')
    {
        Step();
        return ReadProcessingInstruction();
    }
    if (c == '!')
    {
        Step();
        c = *m_pCur;
        if (c == '-')
        {
            Step();
            if (*m_pCur != '-')
                return Fail(PXP_SYNTAX_ERROR);
            Step();
            // Reset here and not in ReadDelimited, because a continued chunk must take over the
            // run its predecessor had begun.
            m_nPendingRun = 0;
            return ReadDelimited(PXP_EVENT_COMMENT);
        }
        if (c == '[' && m_nDocState == 1)
        {
            Step();
            if (!Match("CDATA["))
                return Fail(PXP_SYNTAX_ERROR);
            m_nPendingRun = 0;
            return ReadDelimited(PXP_EVENT_CDATA);
        }
        if (c == 'D' && m_nDocState == 0 && !m_bDoctypeSeen)
        {
            Step();
            return ReadDoctype();
        }
        return Fail(PXP_SYNTAX_ERROR);
    }
    if (m_nDocState == 2)
        return Fail(PXP_SYNTAX_ERROR);  // a second root element
    // Set before the tag is read. A failure inside the tag is final anyway, so the state need not
    // be restored.
    m_nDocState = 1;
    return ReadStartTag();
}

// Skips the content; it is not stored for the accessors. The cursor stays on the closing ">".
int PXP_Parser::ReadProcessingInstruction()
{
    for (;;)
    {
        unsigned char c = *m_pCur;
        if (c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR);
        if (c == '?')
        {
            Step();
            if (*m_pCur == '>')
            {
                m_bGtPending = true;
                return m_nEvent = PXP_EVENT_PROCESSING_INSTRUCTION;
            }
            continue;
        }
        Step();
    }
}

// Skips the document type up to its ">" and stores none of it. Entities declared in the internal
// subset are therefore unknown to DecodeReference, which leaves references to them as they were
// written.
int PXP_Parser::ReadDoctype()
{
    if (!Match("OCTYPE") || !IsSpace(*m_pCur))
        return Fail(PXP_SYNTAX_ERROR);
    Step();
    for (;;)
    {
        unsigned char c = *m_pCur;
        if (c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR);
        if (c == '>')
            break;
        if (c == '[')
        {
            // The subset ends at the first "]", after which just white space and ">" are accepted.
            while (*m_pCur != ']')
            {
                if (*m_pCur == END_MARK)
                    return Fail(PXP_SYNTAX_ERROR);
                Step();
            }
            Step();
            SkipWhitespace();
            if (*m_pCur != '>')
                return Fail(PXP_SYNTAX_ERROR);
            break;
        }
        Step();
    }
    m_bDoctypeSeen = true;
    m_bGtPending = true;
    return m_nEvent = PXP_EVENT_DOCTYPE;
}

// Reads version, encoding and standalone. The version must be present and come before the
// encoding, and neither may appear twice. The encoding name is compared with what DetectEncoding
// found, and may switch the input to the translater while the declaration is still being read.
int PXP_Parser::ReadDeclaration()
{
    m_bHasEncoding = false;
    m_szVersion[0] = m_szEncoding[0] = 0;
    if (!Match("<?xml") || !IsSpace(*m_pCur))
        return Fail(PXP_SYNTAX_ERROR);
    bool version = false;
    for (;;)
    {
        SkipWhitespace();
        unsigned char c = *m_pCur;
        if (c == '?')
        {
            Step();
            if (*m_pCur != '>' || !version)
                return Fail(PXP_SYNTAX_ERROR);
            break;
        }
        char* value = nullptr;
        int max = 0;
        if (c == 'v')
        {
            if (version || !Match("version"))
                return Fail(PXP_SYNTAX_ERROR);
            value = m_szVersion;
            max = VERSION_MAX;
            version = true;
        }
        else if (c == 'e')
        {
            if (!version || m_bHasEncoding || !Match("encoding"))
                return Fail(PXP_SYNTAX_ERROR);
            value = m_szEncoding;
            max = ENCODING_MAX;
            m_bHasEncoding = true;
        }
        else if (c == 's')
        {
            // The rest from "s" up to the "?" is skipped without checking its name or value.
            while (*m_pCur != '?')
            {
                if (*m_pCur == END_MARK)
                    return Fail(PXP_SYNTAX_ERROR);
                Step();
            }
            continue;
        }
        else
            return Fail(PXP_SYNTAX_ERROR);

        SkipWhitespace();
        if (*m_pCur != '=')
            return Fail(PXP_SYNTAX_ERROR);
        Step();
        SkipWhitespace();
        unsigned char quote = *m_pCur;
        if (quote != '"' && quote != '\'')
            return Fail(PXP_SYNTAX_ERROR);
        Step();
        int n = 0;
        while (*m_pCur != quote)
        {
            unsigned char b = *m_pCur;
            // Accepts printable ASCII without spaces and ">". The end mark lies below "!" and so
            // ends an unclosed value with the same error.
            if (b < '!' || b > '~' || b == '>')
                return Fail(PXP_SYNTAX_ERROR);
            // Tested before storing, so that the terminator still fits behind max characters.
            if (n == max)
                return Fail(PXP_BUFFER_OVERFLOW_ERROR);
            value[n++] = static_cast<char>(b);
            Step();
        }
        value[n] = 0;
        if (n == 0)
            return Fail(PXP_SYNTAX_ERROR);

        // The pointer tells which of the two values was read. An encoding name is compared in
        // upper case, while GetEncoding returns it as written.
        if (value == m_szEncoding)
        {
            char upper[ENCODING_MAX + 1];
            for (int i = 0; i <= n; ++i)
            {
                unsigned char b = static_cast<unsigned char>(m_szEncoding[i]);
                // Characters above "z" are shifted too, but none of the accepted names contains
                // the results. The terminator is copied along, being smaller than "a".
                upper[i] = static_cast<char>(b >= 'a' ? b - 0x20 : b);
            }
            int kind = m_nEncodingKind;
            // The name must fit the bytes seen so far. UTF-16 names are accepted if the input was
            // recognised as UTF-16, and the Japanese encodings if it was still open. A UTF-8 byte
            // order mark followed by encoding="Shift_JIS" ends in the disagreement error.
            if (std::strcmp(upper, "UTF-8") == 0 && (kind == PXP_ENCODING_UNKNOWN || kind == PXP_ENCODING_UTF8))
                m_nEncodingKind = PXP_ENCODING_UTF8;
            else if (std::strcmp(upper, "UTF-16") == 0 && (kind == PXP_ENCODING_UTF16LE || kind == PXP_ENCODING_UTF16BE))
                ;
            else if (std::strcmp(upper, "UTF-16LE") == 0 && kind == PXP_ENCODING_UTF16LE)
                ;
            else if (std::strcmp(upper, "UTF-16BE") == 0 && kind == PXP_ENCODING_UTF16BE)
                ;
            else if ((std::strcmp(upper, "SHIFT_JIS") == 0 || std::strcmp(upper, "EUC-JP") == 0) &&
                     kind == PXP_ENCODING_UNKNOWN)
            {
                int newKind = upper[0] == 'S' ? PXP_ENCODING_SHIFT_JIS : PXP_ENCODING_EUC_JP;
                // The translater must exist before the switch, because stepping over the closing
                // quote already converts the next bytes.
                if (!EnsureTranslater(newKind))
                    return Fail(PXP_MEMORY_ALLOCATION_ERROR);
                SwitchToConverted(newKind);
            }
            else
                return Fail(PXP_ENCODING_DISAGREEMENT_ERROR);
        }
        Step();  // the closing quote
    }
    // A declaration that names no encoding means UTF-8. This is settled while the ">" is still
    // unread, so the next Fill leaves the byte-by-byte mode.
    if (m_nEncodingKind == PXP_ENCODING_UNKNOWN)
        m_nEncodingKind = PXP_ENCODING_UTF8;
    m_nDocState = 0;
    m_bGtPending = true;
    return m_nEvent = PXP_EVENT_DECLARATION;
}

// Searches from the newest declaration back, so an inner element's binding hides an outer one with
// the same prefix. A null prefix asks for the default namespace and ignores the length. The given
// prefix need not be terminated, which lets ReadStartTag pass a name that still contains its
// colon.
PXP_NamespaceInfo* PXP_Parser::LookupNamespace(const char* prefix, int length) const
{
    for (int i = m_nNamespaceCount - 1; i >= 0; --i)
    {
        const PXP_NamespaceInfo& ns = m_pNamespaces[i];
        if (prefix == nullptr)
        {
            if (ns.pPrefix == nullptr)
                return &m_pNamespaces[i];
        }
        else if (ns.pPrefix != nullptr && std::strlen(ns.pPrefix) == static_cast<size_t>(length) &&
                 std::memcmp(ns.pPrefix, prefix, length) == 0)
            return &m_pNamespaces[i];
    }
    return nullptr;
}

// Reads the name, then the attributes, and last resolves the prefixes. The record at index
// m_nDepth is filled while the depth is still the old one; it counts as open only when the whole
// tag was good.
int PXP_Parser::ReadStartTag()
{
    unsigned char c = *m_pCur;
    if (c == '>' || c == '<' || c == ':' || c == '/' || c == END_MARK)
        return Fail(PXP_SYNTAX_ERROR);
    if (m_nDepth >= m_Limits.nMaxDepth)
        return Fail(PXP_BUFFER_OVERFLOW_ERROR);

    PXP_ElementInfo& element = m_pElements[m_nDepth];
    char prefix[PXP_MAX_PREFIX + 1];
    int prefixLength = -1;
    int length = 0;
    for (;;)
    {
        // The plain run in the block at once.
        if (const int k = PlainRun(g_MarkupStops.elementName))
        {
            if (length + k > PXP_MAX_LOCAL_NAME)
                return Fail(PXP_BUFFER_OVERFLOW_ERROR);
            std::memcpy(element.szLocalName + length, m_pCur, k);
            length += k;
            Skip(k);
            continue;
        }
        c = *m_pCur;
        // The end mark also leaves the loop; the attribute loop below then reports it as a syntax
        // error.
        if (c == '>' || c == '/' || IsSpace(c) || c == END_MARK)
            break;
        if (c == ':')
        {
            if (length > PXP_MAX_PREFIX)
                return Fail(prefixLength < 0 ? PXP_BUFFER_OVERFLOW_ERROR : PXP_SYNTAX_ERROR);
            // What was collected so far turns out to be the prefix. For svg:rect, "svg" moves to
            // prefix with length 3, and "rect" is then collected from the start of szLocalName.
            std::memcpy(prefix, element.szLocalName, length);
            prefixLength = length;
            length = 0;
        }
        else
        {
            if (length == PXP_MAX_LOCAL_NAME)
                return Fail(PXP_BUFFER_OVERFLOW_ERROR);
            element.szLocalName[length++] = static_cast<char>(c);
        }
        Step();
    }
    element.szLocalName[length] = 0;
    element.nLocalLength = length;
    element.nNamespaceDecls = 0;
    element.pNamespace = nullptr;

    // The name and value buffers start afresh with each start tag. Attribute pointers handed out
    // by the accessors are therefore good until the next start tag is read.
    m_nAttributeCount = m_nNameUsed = m_nValueUsed = 0;
    m_bEmptyElement = false;
    bool anyPrefixed = false;
    for (;;)
    {
        SkipWhitespace();
        c = *m_pCur;
        if (c == '<' || c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR);
        if (c == '>')
            break;
        if (c == '/')
        {
            Step();
            if (*m_pCur != '>')
                return Fail(PXP_SYNTAX_ERROR);
            m_bEmptyElement = true;
            break;
        }
        int declsBefore = m_nNamespaceCount;
        if (!ReadAttribute())
            return PXP_EVENT_ERROR;
        // Remembers how many namespaces this element added, 0 or 1 per attribute, so that
        // CloseElement can remove exactly those.
        element.nNamespaceDecls += m_nNamespaceCount - declsBefore;
        anyPrefixed = anyPrefixed || m_pAttributes[m_nAttributeCount - 1].bPrefixed;
    }

    // Prefixes are resolved once the whole tag is known.
    element.pNamespace = LookupNamespace(prefixLength < 0 ? nullptr : prefix, prefixLength);
    // An unknown prefix is an error, whereas an unprefixed name without a default namespace simply
    // has no namespace.
    if (prefixLength >= 0 && element.pNamespace == nullptr)
        return Fail(PXP_SYNTAX_ERROR);
    if (anyPrefixed)
    {
        for (int i = 0; i < m_nAttributeCount; ++i)
        {
            PXP_AttributeInfo& attr = m_pAttributes[i];
            if (!attr.bPrefixed)
                continue;
            // The name lies in the parser's own m_pNames, so it may be changed. The colon is
            // overwritten with a terminator, which makes two strings out of one: xlink:href of
            // length 10 becomes "xlink" and "href" of length 10 - 6 = 4.
            char* name = const_cast<char*>(attr.pName);
            char* colon = std::strchr(name, ':');
            attr.pNamespace = LookupNamespace(name, static_cast<int>(colon - name));
            if (attr.pNamespace == nullptr)
                return Fail(PXP_SYNTAX_ERROR);
            *colon = 0;
            attr.pPrefix = name;
            attr.pName = colon + 1;
            attr.nNameLength -= static_cast<int>(colon + 1 - name);
        }
    }
    ++m_nDepth;
    m_bGtPending = true;
    return m_nEvent = PXP_EVENT_START_TAG;
}

// Reads one name="value" pair into the shared buffers and appends a record for it; a namespace
// declaration gets an entry in the namespace table as well. On false the error has already been
// set by Fail, so the caller just returns.
bool PXP_Parser::ReadAttribute()
{
    // Name.
    unsigned char* name = m_pNames + m_nNameUsed;
    int length = 0;
    bool hasColon = false;
    for (;;)
    {
        // The plain run in the block at once; a byte is stored while the names still have room.
        if (const int k = PlainRun(g_MarkupStops.attributeName))
        {
            // The comparison with >= keeps one byte for the terminator. With a limit of 100 and 20
            // bytes used, a name of 79 bytes fits and one of 80 does not.
            if (m_nNameUsed + length + k >= m_Limits.nNameSize)
                return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
            // Must be done before Skip, which may overwrite the block the run lies in.
            hasColon = hasColon || std::memchr(m_pCur, ':', k) != nullptr;
            std::memcpy(name + length, m_pCur, k);
            length += k;
            Skip(k);
            continue;
        }
        unsigned char c = *m_pCur;
        if (IsSpace(c) || c == '=')
            break;
        return Fail(PXP_SYNTAX_ERROR), false;  // the end mark
    }
    name[length] = 0;
    if (length == 0)
        return Fail(PXP_SYNTAX_ERROR), false;
    SkipWhitespace();

    const char* szName = reinterpret_cast<const char*>(name);
    const bool startsX = name[0] == 'x';
    bool defaultDecl = startsX && std::strcmp(szName, "xmlns") == 0;
    bool prefixDecl = startsX && std::strncmp(szName, "xmlns:", 6) == 0;
    const char* declPrefix = szName + 6;
    if (prefixDecl)
    {
        // Refuses an empty prefix and those beginning with "xml".
        if (std::strncmp(declPrefix, "xml", 3) == 0 || *declPrefix == 0)
            return Fail(PXP_SYNTAX_ERROR), false;
        // Checked here so that the strcpy into szPrefix below stays within its bounds.
        if (std::strlen(declPrefix) > static_cast<size_t>(PXP_MAX_PREFIX))
            return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
    }
    // Names with "xml:" and the declarations themselves are not resolved and keep their full name,
    // colon included.
    bool prefixed = hasColon && !prefixDecl && std::strncmp(szName, "xml:", 4) != 0;

    // "=" and the quote.
    if (*m_pCur != '=')
        return Fail(PXP_SYNTAX_ERROR), false;
    Step();
    SkipWhitespace();
    unsigned char quote = *m_pCur;
    if (quote != '"' && quote != '\'')
        return Fail(PXP_SYNTAX_ERROR), false;
    Step();

    // Value, normalised.
    const bool* valueStops = quote == '"' ? g_MarkupStops.doubleQuoted : g_MarkupStops.singleQuoted;
    unsigned char* value = m_pValues + m_nValueUsed;
    int room = m_Limits.nValueSize - m_nValueUsed - 1;  // one byte stays for the terminator
    // The room is -1 when earlier values and their terminators have filled the buffer to the last
    // byte.
    if (room < 0)
        return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
    int n = 0;
    for (;;)
    {
        // Plain bytes (spaces included) go straight into the buffer, the block's run at once.
        if (const int k = PlainRun(valueStops))
        {
            if (n + k > room)
                return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
            std::memcpy(value + n, m_pCur, k);
            n += k;
            Skip(k);
            continue;
        }
        unsigned char c = *m_pCur;
        if (c == quote)
            break;
        if (c == '<' || c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR), false;
        // Holds the longest result of ReadReference: "&", 15 bytes and ";" make 17.
        unsigned char piece[20];
        int pieceLength = 1;
        piece[0] = c;
        if (c == '\t' || c == '\n')
        {
            piece[0] = ' ';
            Step();
        }
        else if (c == '\r')
        {
            Step();
            c = *m_pCur;
            if (c == END_MARK)
                return Fail(PXP_SYNTAX_ERROR), false;
            // CR LF is one space; any other byte after a CR is taken as it is.
            piece[0] = c == '\n' ? ' ' : c;
            Step();
        }
        else if (c == '&')
        {
            // The quote is passed as forbidden, so an unfinished reference cannot swallow the end
            // of the value. A character from a reference is stored as it is: &#10; stays a line
            // feed, while a literal one became a space above.
            pieceLength = ReadReference(quote, piece);
            if (pieceLength < 0)
                return false;
        }
        if (n + pieceLength > room)
            return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
        std::memcpy(value + n, piece, pieceLength);
        n += pieceLength;
    }
    value[n] = 0;
    Step();  // the closing quote

    // Record.
    if (m_nAttributeCount >= m_Limits.nMaxAttributes)
        return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
    // Names are compared as written, with prefix and colon, since they are split only after the
    // last attribute. The length test spares most comparisons.
    for (int i = 0; i < m_nAttributeCount; ++i)
    {
        if (m_pAttributes[i].nNameLength == length && std::memcmp(m_pAttributes[i].pName, szName, length) == 0)
            return Fail(PXP_SYNTAX_ERROR), false;
    }
    if (defaultDecl || prefixDecl)
    {
        if (n > PXP_MAX_URI)
            return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
        if (m_nNamespaceCount >= m_Limits.nMaxNamespaces)
            return Fail(PXP_BUFFER_OVERFLOW_ERROR), false;
        // The default namespace is marked by a null pPrefix, which is what LookupNamespace tests
        // for.
        PXP_NamespaceInfo& ns = m_pNamespaces[m_nNamespaceCount++];
        if (prefixDecl)
        {
            std::strcpy(ns.szPrefix, declPrefix);
            ns.pPrefix = ns.szPrefix;
        }
        else
        {
            ns.szPrefix[0] = 0;
            ns.pPrefix = nullptr;
        }
        // The URI is copied, because the value buffer is reused by the next start tag while the
        // declaration stays in force until its element closes.
        std::memcpy(ns.szURI, value, n + 1);
        ns.pURI = ns.szURI;
    }
    PXP_AttributeInfo& attr = m_pAttributes[m_nAttributeCount++];
    attr.pName = szName;
    attr.pValue = reinterpret_cast<const char*>(value);
    attr.pPrefix = nullptr;
    attr.nNameLength = length;
    attr.nValueLength = n;
    attr.bPrefixed = prefixed;
    attr.pNamespace = nullptr;
    m_nNameUsed += length + 1;
    m_nValueUsed += n + 1;
    return true;
}

// Compares the tag with the innermost open element instead of collecting its name. The depth is
// left unchanged; CloseElement lowers it in the next call of Next.
int PXP_Parser::ReadEndTag()
{
    unsigned char c = *m_pCur;
    if (m_nDepth <= 0 || c == ':' || c == '<' || c == '>')
        return Fail(PXP_SYNTAX_ERROR);
    const PXP_ElementInfo& element = m_pElements[m_nDepth - 1];
    // The namespace was found by the prefix of the start tag, so its pPrefix is the text expected
    // here. An element in the default namespace has a null pPrefix and must be closed without one.
    if (element.pNamespace != nullptr && element.pNamespace->pPrefix != nullptr)
    {
        if (!Match(element.pNamespace->pPrefix) || !Match(":"))
            return Fail(PXP_SYNTAX_ERROR);
    }
    // The name in the block at once when it lies there whole, followed by another byte.
    const int length = element.nLocalLength;
    // The strict comparison leaves at least one byte in the block, so the cursor may move without
    // a refill. A name that reaches the block's end or crosses it is matched byte by byte.
    if (m_pEnd - m_pCur > length && std::memcmp(m_pCur, element.szLocalName, length) == 0)
        m_pCur += length;
    else if (!Match(element.szLocalName))
        return Fail(PXP_SYNTAX_ERROR);
    SkipWhitespace();
    // Also catches a name that merely begins like the open element's, such as </ab> for <a>.
    if (*m_pCur != '>')
        return Fail(PXP_SYNTAX_ERROR);
    m_bGtPending = true;
    return m_nEvent = PXP_EVENT_END_TAG;
}

// Reads a reference from "&" on and writes its replacement to out, which must hold 17 bytes.
// Returns the number of bytes, or -1 after setting the error. The forbidden byte is the one that
// ends the surroundings: "<" in text, the quote in a value.
int PXP_Parser::ReadReference(unsigned char forbidden, unsigned char* out)
{
    Step();  // "&"
    // The name is collected here because the reference may be split between two blocks.
    unsigned char name[REFERENCE_MAX + 1];
    int n = 0;
    for (;;)
    {
        unsigned char c = *m_pCur;
        if (c == ';')
            break;
        if (c == END_MARK || c == forbidden)
            return Fail(PXP_SYNTAX_ERROR), -1;
        // Fifteen bytes without a ";" give 16 bytes of plain text. The byte at the cursor is still
        // unread and is handled by the caller's loop.
        if (n == REFERENCE_MAX)
        {
            // Not a reference: the "&" and the bytes read stand for themselves.
            out[0] = '&';
            std::memcpy(out + 1, name, n);
            return n + 1;
        }
        name[n++] = c;
        Step();
    }
    Step();  // ";"
    const int count = DecodeReference(name, n, out);
    if (count < 0)
        return Fail(PXP_SYNTAX_ERROR), -1;
    return count;
}

// Turns the bytes between "&" and ";" into their replacement. Numeric references become UTF-8, the
// five predefined names one character, other names are written back unchanged: &nbsp; gives the
// same 6 bytes. -1 means a malformed number or a character XML does not allow.
int PXP_Parser::DecodeReference(const unsigned char* name, int length, unsigned char* out)
{
    const int n = length;
    if (n > 0 && name[0] == '#')
    {
        bool hex = n > 1 && name[1] == 'x';
        unsigned int value = 0;
        for (int i = hex ? 2 : 1; i < n; ++i)
        {
            int digit = hex ? QDHexDigitValue(name[i]) : (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : -1);
            if (digit < 0)
                return -1;
            value = value * (hex ? 16 : 10) + static_cast<unsigned int>(digit);
            // Testing after each digit also keeps the value from overflowing: the largest
            // intermediate result is 0x10FFFF * 16 + 15.
            if (value > UNICODE_MAX)
                return -1;
        }
        // A reference without digits leaves the value 0, which is refused here too.
        if (!IsXmlChar(value))
            return -1;
        return EncodeUtf8(value, out);
    }
    // The predefined entities, told apart by their length first.
    char ch = 0;
    if (n == 2 && name[1] == 't')
        ch = name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    else if (n == 3 && std::memcmp(name, "amp", 3) == 0)
        ch = '&';
    else if (n == 4)
        ch = std::memcmp(name, "apos", 4) == 0 ? '\'' : std::memcmp(name, "quot", 4) == 0 ? '"' : 0;
    if (ch != 0)
    {
        out[0] = static_cast<unsigned char>(ch);
        return 1;
    }
    // An undeclared entity stays as it was written.
    out[0] = '&';
    std::memcpy(out + 1, name, static_cast<size_t>(n));
    out[n + 1] = ';';
    return n + 2;
}

// A chunk cut at the text limit takes the continuation bytes of its last character (up to 3).
int PXP_Parser::CompleteCharacter(int used)
{
    // If the limit falls behind the first byte of E3 81 82, the other two are appended here and
    // the chunk becomes two bytes longer than the limit. The spare bytes of the text buffer take
    // them.
    for (int k = 0; k < 3 && (*m_pCur & 0xC0) == 0x80; ++k)
    {
        m_pText[used++] = *m_pCur;
        Step();
    }
    return used;
}

// Collects text up to the next "<" or the text limit, with references replaced and line ends
// turned into LF. A chunk that stops at the limit is marked as continued, and Next calls this
// method again. PXP_EVENT_NONE means that there was no text to deliver.
int PXP_Parser::ReadText()
{
    const int limit = m_Limits.nTextSize;
    unsigned char* text = m_pText;
    int used = 0;
    bool whitespace = true;
    // A reference that no longer fitted into the previous chunk comes first in this one.
    if (m_nPendingRef > 0)
    {
        for (int i = 0; i < m_nPendingRef; ++i)
            whitespace = whitespace && !g_TextStops.notSpace[m_PendingRef[i]];
        std::memcpy(text, m_PendingRef, m_nPendingRef);
        used = m_nPendingRef;
        m_nPendingRef = 0;
    }
    bool continued = false;
    for (;;)
    {
        if (used >= limit)
        {
            // When markup follows directly, the full chunk is the last one, so no empty chunk
            // comes after it.
            if (*m_pCur != '<')
                continued = true;
            break;
        }
        // Plain bytes straight from the block.
        unsigned char* p = m_pCur;
        int avail = static_cast<int>(m_pEnd - p);
        int room = limit - used;
        // The run is bounded by both the block and the space left, so one memcpy can take it over.
        int max = avail < room ? avail : room;
        int k = 0;
        bool ws = whitespace;
        while (k < max && !g_TextStops.stop[p[k]])
        {
            ws = ws && !g_TextStops.notSpace[p[k]];
            ++k;
        }
        if (k > 0)
        {
            std::memcpy(text + used, p, k);
            used += k;
            whitespace = ws;
            m_pCur = p + k;
            if (m_pCur == m_pEnd)
                Fill();
            continue;
        }
        unsigned char c = *m_pCur;
        if (c == '<')
            break;
        // Text inside the root element may not run into the end of the input; what was collected
        // is not delivered.
        if (c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR);
        // CR and CR LF both become a single LF. Step refills the block when needed, so the pair is
        // recognised across a block boundary too.
        if (c == '\r')
        {
            text[used++] = '\n';
            Step();
            if (*m_pCur == '\n')
                Step();
            continue;
        }
        // "&"
        unsigned char piece[20];
        int n = ReadReference('<', piece);
        if (n < 0)
            return PXP_EVENT_ERROR;
        // A replacement is not split. With a limit of 250 and 249 bytes used, the 6 bytes of
        // &nbsp; wait in m_PendingRef and the chunk ends at 249. They do not touch the whitespace
        // flag, which belongs to this chunk.
        if (used + n > limit)
        {
            std::memcpy(m_PendingRef, piece, n);
            m_nPendingRef = n;
            continued = true;
            break;
        }
        for (int i = 0; i < n; ++i)
            whitespace = whitespace && !g_TextStops.notSpace[piece[i]];
        std::memcpy(text + used, piece, n);
        used += n;
    }
    // With a reference held back, the cursor is already past it, and the bytes there do not
    // continue this chunk's last character.
    if (continued && m_nPendingRef == 0)
    {
        used = CompleteCharacter(used);
        // Completing the character may have reached the markup.
        if (*m_pCur == '<')
            continued = false;
    }
    text[used] = 0;
    m_nTextLength = used;
    m_bContinued = continued;
    if (used == 0 && !continued)
        return PXP_EVENT_NONE;
    m_bWhitespace = whitespace;
    return m_nEvent = PXP_EVENT_TEXT;
}

// Comment and CDATA content up to "-->" or "]]>"; the last two closing bytes are held back.
int PXP_Parser::ReadDelimited(int event)
{
    // The byte that makes up the closing run. How many of them are held back is kept in
    // m_nPendingRun, a member, so a closing sequence may also be split between two chunks.
    const unsigned char runByte = event == PXP_EVENT_COMMENT ? '-' : ']';
    const int limit = m_Limits.nTextSize;
    unsigned char* text = m_pText;
    int used = 0;
    bool whitespace = true;
    auto emit = [&](unsigned char b) {
        text[used++] = b;
        whitespace = whitespace && !g_TextStops.notSpace[b];
    };
    for (;;)
    {
        if (used >= limit)
        {
            // A full chunk still takes the closing run, so that no empty chunk follows it.
            while (*m_pCur == runByte && m_nPendingRun < 2)
            {
                ++m_nPendingRun;
                Step();
            }
            if (*m_pCur == '>' && m_nPendingRun >= 2)
            {
                m_nPendingRun = 0;
                break;
            }
            // If the run was not followed by ">", the count stays set, and the next chunk either
            // completes the closing sequence or writes the held bytes out.
            used = CompleteCharacter(used);
            text[used] = 0;
            m_nTextLength = used;
            m_bContinued = true;
            m_bWhitespace = whitespace;
            return m_nEvent = event;
        }
        unsigned char c = *m_pCur;
        if (c == END_MARK)
            return Fail(PXP_SYNTAX_ERROR);
        if (c == runByte)
        {
            // Two bytes are held back at most; a third shows that the first was content. In
            // "a--->" one "-" is written, two stay held, and the ">" ends the comment with the
            // text "a-".
            if (m_nPendingRun < 2)
                ++m_nPendingRun;
            else
                emit(runByte);
            Step();
            continue;
        }
        if (c == '>' && m_nPendingRun >= 2)
        {
            m_nPendingRun = 0;
            break;
        }
        // Another byte proves that the held run was content, so it is written first to keep the
        // order. This can exceed the limit by up to two bytes, which the spare bytes allow for.
        for (; m_nPendingRun > 0; --m_nPendingRun)
            emit(runByte);
        emit(c);
        Step();
    }
    text[used] = 0;
    m_nTextLength = used;
    m_bContinued = false;
    m_bWhitespace = whitespace;
    // The cursor still stands on the ">", which the next ReadConstruct steps over.
    m_bGtPending = true;
    return m_nEvent = event;
}

// ---- accessors ----------------------------------------------------------------------------------

const char* PXP_Parser::GetVersion() const
{
    // The declaration's values can be read during its own event; afterwards the result is null.
    return m_nEvent == PXP_EVENT_DECLARATION ? m_szVersion : nullptr;
}

const char* PXP_Parser::GetEncoding() const
{
    // Null also when the declaration has no encoding, which differs from the kind the parser then
    // assumes.
    return m_nEvent == PXP_EVENT_DECLARATION && m_bHasEncoding ? m_szEncoding : nullptr;
}

const char* PXP_Parser::GetName() const
{
    // The current element is the one at depth - 1 for end tags too, because the depth is lowered
    // in the following call of Next.
    return IsElementEvent() && m_nDepth > 0 ? m_pElements[m_nDepth - 1].szLocalName : nullptr;
}

int PXP_Parser::GetNameLength() const
{
    return IsElementEvent() && m_nDepth > 0 ? m_pElements[m_nDepth - 1].nLocalLength : -1;
}

const char* PXP_Parser::GetPrefix() const
{
    if (!IsElementEvent() || m_nDepth <= 0 || m_pElements[m_nDepth - 1].pNamespace == nullptr)
        return nullptr;
    // Null for an element in the default namespace, even though GetNamespaceURI returns its URI.
    return m_pElements[m_nDepth - 1].pNamespace->pPrefix;
}

const char* PXP_Parser::GetNamespaceURI() const
{
    if (!IsElementEvent() || m_nDepth <= 0 || m_pElements[m_nDepth - 1].pNamespace == nullptr)
        return nullptr;
    return m_pElements[m_nDepth - 1].pNamespace->pURI;
}

// Counts the namespaces in scope, those of the enclosing elements included.
int PXP_Parser::GetNamespaceCount() const { return IsElementEvent() ? m_nNamespaceCount : -1; }

int PXP_Parser::GetDeclaredNamespaceCount() const
{
    // The element's own declarations are the last ones in the table. With 5 in scope and 2
    // declared here, they have the indexes 3 and 4.
    return IsElementEvent() && m_nDepth > 0 ? m_pElements[m_nDepth - 1].nNamespaceDecls : 0;
}

const char* PXP_Parser::GetNamespacePrefix(int index) const
{
    // Null has two meanings: an index or event that does not fit, or the default namespace.
    // GetNamespaceURI with the same index tells them apart.
    return IsElementEvent() && index >= 0 && index < m_nNamespaceCount ? m_pNamespaces[index].pPrefix : nullptr;
}

const char* PXP_Parser::GetNamespaceURI(int index) const
{
    return IsElementEvent() && index >= 0 && index < m_nNamespaceCount ? m_pNamespaces[index].pURI : nullptr;
}

const char* PXP_Parser::FindNamespaceURI(const char* prefix) const
{
    // Unlike the indexed accessors this does not depend on the event; it searches the declarations
    // in scope at the moment. A null prefix asks for the default namespace.
    const PXP_NamespaceInfo* ns = LookupNamespace(prefix, prefix == nullptr ? 0 : static_cast<int>(std::strlen(prefix)));
    return ns == nullptr ? nullptr : ns->pURI;
}

// Namespace declarations are counted as well, since ReadAttribute records them like other
// attributes.
int PXP_Parser::GetAttributeCount() const { return m_nEvent == PXP_EVENT_START_TAG ? m_nAttributeCount : -1; }

const char* PXP_Parser::GetAttributeName(int index) const
{
    // For a resolved prefix this is the part after the colon. Names with "xml:" and "xmlns:" are
    // returned in full.
    return m_nEvent == PXP_EVENT_START_TAG && index >= 0 && index < m_nAttributeCount ? m_pAttributes[index].pName
                                                                                        : nullptr;
}

const char* PXP_Parser::GetAttributeValue(int index) const
{
    return m_nEvent == PXP_EVENT_START_TAG && index >= 0 && index < m_nAttributeCount ? m_pAttributes[index].pValue
                                                                                        : nullptr;
}

int PXP_Parser::GetAttributeNameLength(int index) const
{
    return m_nEvent == PXP_EVENT_START_TAG && index >= 0 && index < m_nAttributeCount ? m_pAttributes[index].nNameLength
                                                                                        : -1;
}

int PXP_Parser::GetAttributeValueLength(int index) const
{
    return m_nEvent == PXP_EVENT_START_TAG && index >= 0 && index < m_nAttributeCount ? m_pAttributes[index].nValueLength
                                                                                        : -1;
}

const char* PXP_Parser::GetAttributePrefix(int index) const
{
    // Null for unprefixed attributes and also for "xml:" and "xmlns:" names, whose prefix stays in
    // the name.
    return m_nEvent == PXP_EVENT_START_TAG && index >= 0 && index < m_nAttributeCount ? m_pAttributes[index].pPrefix
                                                                                        : nullptr;
}

const char* PXP_Parser::GetAttributeNamespaceURI(int index) const
{
    // An attribute without a prefix has no namespace: the default namespace is not applied to it.
    if (m_nEvent != PXP_EVENT_START_TAG || index < 0 || index >= m_nAttributeCount ||
        m_pAttributes[index].pNamespace == nullptr)
        return nullptr;
    return m_pAttributes[index].pNamespace->pURI;
}

const char* PXP_Parser::GetText() const
{
    // The text lies in a buffer that the next chunk overwrites, so a caller that joins continued
    // chunks must copy each one first.
    return IsContentEvent() ? reinterpret_cast<const char*>(m_pText) : nullptr;
}

int PXP_Parser::GetTextLength() const { return IsContentEvent() ? m_nTextLength : -1; }

// Describes the current chunk alone. A long text may begin with a chunk of white space and go on
// with other characters.
bool PXP_Parser::IsWhitespace() const { return IsContentEvent() && m_bWhitespace; }

bool PXP_Parser::IsContinued() const { return IsContentEvent() && m_bContinued; }
