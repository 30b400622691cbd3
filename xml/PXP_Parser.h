// xml - XML documents
// PXP_Parser: the house XML pull parser; fixed buffers, one event per Next, errors as codes.
#pragma once

#include <cstdint>

#include "PXP_EncodeTranslater.h"
#include "PXP_InputStream.h"
#include "PXP_Object.h"
#include "PXP_Records.h"

// The sizes a caller gives once to Initialize, in this order.
struct PXP_Limits
{
    int32_t nTextSize;        // most bytes of text, comment or CDATA content per event
    int32_t nMaxAttributes;   // attributes of one start tag, namespace declarations included
    int32_t nMaxDepth;        // elements open at once
    int32_t nReadSize;        // bytes requested from the stream per read
    int32_t nMaxNamespaces;   // namespace declarations in scope at once
    int32_t nNameSize;        // names of all attributes of one start tag, each with its terminator
    int32_t nValueSize;       // values of all attributes of one start tag, each with its terminator
    int32_t nEntityTable;     // entity records (the table stays empty)
};

// The limits both callers of the system use.
constexpr PXP_Limits PXP_DEFAULT_LIMITS = {32704, 32, 100, 8192, 32, 512, 4096, 10};

enum PXP_EVENT : int
{
    PXP_EVENT_ERROR = 0,
    PXP_EVENT_DECLARATION = 1,
    PXP_EVENT_END_DOCUMENT = 2,
    PXP_EVENT_START_TAG = 3,
    PXP_EVENT_END_TAG = 4,
    PXP_EVENT_TEXT = 5,
    PXP_EVENT_PROCESSING_INSTRUCTION = 6,
    PXP_EVENT_COMMENT = 7,
    PXP_EVENT_CDATA = 8,
    PXP_EVENT_DOCTYPE = 9,
    PXP_EVENT_NONE = 10,
};

enum PXP_ERROR : int
{
    PXP_NO_ERROR = 0,
    PXP_SYNTAX_ERROR = 1,
    PXP_ENCODING_DISAGREEMENT_ERROR = 2,
    PXP_INPUT_STREAM_ERROR = 3,
    PXP_NOT_SUPPORT_ENCODING_ERROR = 4,
    PXP_MEMORY_ALLOCATION_ERROR = 5,
    PXP_BUFFER_OVERFLOW_ERROR = 6,
};

class PXP_Parser : public PXP_Object
{
public:
    PXP_Parser();
    ~PXP_Parser() override;
    PXP_Parser(const PXP_Parser&) = delete;
    PXP_Parser& operator=(const PXP_Parser&) = delete;

    // Resets every state and (re)allocates the buffers whose limit changed; false with error 5 when
    // an allocation fails or a limit is not positive.
    bool Initialize(const PXP_Limits* limits);
    // Reads the first bytes and detects the encoding; false with error 3 (no stream, read error) or 5.
    bool SetInputStream(PXP_InputStream* stream);
    // Advances to the next event and returns its code; 0 and 2 are final.
    int Next();

    int GetEventType() const { return m_nEvent; }
    bool HasNext() const { return m_nEvent != PXP_EVENT_ERROR && m_nEvent != PXP_EVENT_END_DOCUMENT; }
    int GetErrorCode() const { return m_nError; }
    int GetEncodingKind() const { return m_nEncodingKind; }

    // Event 1: the declaration's texts as written (encoding NULL when absent).
    const char* GetVersion() const;
    const char* GetEncoding() const;

    // Events 3 and 4: the element's local name, prefix and namespace URI.
    const char* GetName() const;
    int GetNameLength() const;
    const char* GetPrefix() const;
    const char* GetNamespaceURI() const;
    // Events 3 and 4: declarations in scope (this element's included), counted from the outermost.
    int GetNamespaceCount() const;
    const char* GetNamespacePrefix(int index) const;
    const char* GetNamespaceURI(int index) const;
    // Events 3 and 4: how many of those declarations the current element's start tag made (the last ones).
    int GetDeclaredNamespaceCount() const;
    // The innermost declaration of prefix in scope (NULL: the default namespace), or NULL.
    const char* FindNamespaceURI(const char* prefix) const;

    // Event 3: the attributes of the start tag, namespace declarations included.
    int GetAttributeCount() const;
    const char* GetAttributeName(int index) const;
    const char* GetAttributeValue(int index) const;
    // Bytes of the attribute's local name and of its value (-1 out of range).
    int GetAttributeNameLength(int index) const;
    int GetAttributeValueLength(int index) const;
    const char* GetAttributePrefix(int index) const;
    const char* GetAttributeNamespaceURI(int index) const;

    // Events 5, 7 and 8: the chunk of content and its flags.
    const char* GetText() const;
    int GetTextLength() const;
    bool IsWhitespace() const;
    bool IsContinued() const;

    // The bytes a reference stands for, from its name (between "&" and ";"), into out (at most
    // length + 2 bytes, 4 for a character reference); -1 when the reference is malformed.
    static int DecodeReference(const unsigned char* name, int length, unsigned char* out);
    // The encoding kind that the first DETECT_BYTES bytes of an input show (missing ones zero), the
    // bytes of a byte-order mark to skip, and whether the input must begin with a declaration.
    static constexpr int DETECT_BYTES = 12;
    static void DetectEncoding(const unsigned char* head, int* pKind, int* pSkip, bool* pbDeclaration);
    // Bytes of p[0..length) that form UTF-8 as the parser takes it (no zero byte), after the byte
    // *pPrev; *pPrev becomes the last byte when all of them do.
    static int ValidUtf8Length(const unsigned char* p, int length, unsigned char* pPrev);

private:
    // Input.
    void Step()
    {
        if (++m_pCur == m_pEnd)
            Fill();
    }
    void Fill();
    // Bytes from the cursor to the first one of the block in stops (to the block's end when none).
    int PlainRun(const bool* stops) const;
    // Moves past count bytes of the block (all of them: the next block is read).
    void Skip(int count);
    void SetEndMark();
    int ReadStream(unsigned char* buffer, int size);
    bool EnsureTranslater(int kind);
    bool ConvertRaw(int length, bool bFinal);
    int ValidUtf8Prefix(const unsigned char* p, int length);
    void SwitchToConverted(int kind);

    // Constructs.
    int Fail(int error);
    int ReadConstruct();
    int ReadMarkup();
    int ReadDeclaration();
    int ReadStartTag();
    bool ReadAttribute();
    int ReadEndTag();
    int ReadText();
    int ReadDelimited(int event);
    int ReadProcessingInstruction();
    int ReadDoctype();
    void CloseElement();
    // Reads a reference at "&" into out (at most 17 bytes); the count, or -1 after setting error 1.
    int ReadReference(unsigned char forbidden, unsigned char* out);
    bool Match(const char* text);
    void SkipWhitespace();
    int CompleteCharacter(int used);
    PXP_NamespaceInfo* LookupNamespace(const char* prefix, int length) const;

    void FreeBuffers();
    bool IsElementEvent() const { return m_nEvent == PXP_EVENT_START_TAG || m_nEvent == PXP_EVENT_END_TAG; }
    bool IsContentEvent() const
    {
        return m_nEvent == PXP_EVENT_TEXT || m_nEvent == PXP_EVENT_COMMENT || m_nEvent == PXP_EVENT_CDATA;
    }

    PXP_Limits m_Limits;
    PXP_InputStream* m_pStream = nullptr;
    PXP_EncodeTranslater* m_pTranslater = nullptr;

    unsigned char* m_pText = nullptr;
    unsigned char* m_pRaw = nullptr;
    unsigned char* m_pNames = nullptr;
    unsigned char* m_pValues = nullptr;
    unsigned char* m_pConverted = nullptr;
    PXP_AttributeInfo* m_pAttributes = nullptr;
    PXP_ElementInfo* m_pElements = nullptr;
    PXP_NamespaceInfo* m_pNamespaces = nullptr;
    PXP_EntityInfo* m_pEntities = nullptr;

    // Cursor over the current block (raw or converted); m_pCur < m_pEnd always holds while reading.
    unsigned char* m_pCur = nullptr;
    unsigned char* m_pEnd = nullptr;
    unsigned char m_EndMark[2] = {};
    int m_nCarry = 0;            // unconverted bytes kept at the front of the raw buffer
    bool m_bInputEnded = false;  // the stream gave its last byte; further blocks are the end mark
    unsigned char m_ucPrevByte = 0;

    int m_nEvent = PXP_EVENT_NONE;
    int m_nError = PXP_NO_ERROR;
    int m_nDocState = 0;
    int m_nEncodingKind = PXP_ENCODING_UNKNOWN;
    bool m_bGtPending = false;
    bool m_bEmptyElement = false;
    bool m_bContinued = false;
    bool m_bWhitespace = false;
    bool m_bDoctypeSeen = false;
    int m_nDepth = 0;
    int m_nNamespaceCount = 0;
    int m_nAttributeCount = 0;
    int m_nNameUsed = 0;
    int m_nValueUsed = 0;
    int m_nTextLength = 0;
    int m_nPendingRun = 0;  // "-" or "]" held back while a comment or CDATA section may be closing
    unsigned char m_PendingRef[20] = {};
    int m_nPendingRef = 0;
    char m_szVersion[10] = {};
    char m_szEncoding[14] = {};
    bool m_bHasEncoding = false;
};
