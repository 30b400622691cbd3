// QDScript - script engine
// QDScript: CQDScript, one compiled function held as a "QDSCRIPT" image, and its loader.
#include "QDScript.h"

#include <cstring>
#include <new>

#include "QDByteOrder.h"
#include "QDException.h"
#include "QDScriptException.h"
#include "QDScriptImage.h"

namespace
{
// Checks a compiled function's image and reads names, code and line numbers straight from its
// bytes. Load takes the image, Validate tests the header and section offsets, and CheckCode walks
// the instructions before the code table is built. Pool, parameters, code and line table follow
// one another, so each section ends where the next begins and the last at the image's end. When a
// check fails, the bytes stay until Unload but the section pointers are null, which the getters
// answer with 0 or an empty text.
const char* const kModule = "QDScript";
const char* const kFile = "QDScript";

uint32_t ReadField(const unsigned char* p) { return CQDByteOrder::GetUInt32(QD_BYTEORDER_BIG_ENDIAN, p); }
}  // namespace

CQDScript::CQDScript()
    : m_pImage(nullptr),
      m_nSize(0),
      m_bAttached(false),
      m_pPool(nullptr),
      m_pParams(nullptr),
      m_pCode(nullptr),
      m_pLines(nullptr),
      m_byReturnKind(0)
{
}

// Once the delegated constructor is done, a throw from Copy runs the destructor, which frees a
// buffer already taken over.
CQDScript::CQDScript(const CQDScript& other) : CQDScript() { Copy(other); }

CQDScript::~CQDScript() { Unload(); }

CQDScript& CQDScript::operator=(const CQDScript& other)
{
    Copy(other);
    return *this;
}

// An attached image must outlive its use here; any other must come from new[]. The image must not
// be the buffer this object already owns, because Unload frees that before the new one is read.
void CQDScript::Load(const unsigned char* image, unsigned size, bool attached)
{
    QD_WRAP_BEGIN
    Unload();
    // The bytes are kept from here on, also when a check fails: an owned buffer is ours to free.
    m_pImage = image;
    m_nSize = size;
    m_bAttached = attached;
    // Validate reads the header fields without testing the size, so a shorter image has to stop
    // here.
    if (size <= static_cast<unsigned>(QD_SCRIPT_HEADER_SIZE - 1))
        Fail(__LINE__, QD_SCRIPT_INVALID_SIZE);
    Validate();
    QD_WRAP_END(kModule, kFile)
}

// Never returns. The source name is filled in at the very end of Validate, so errors raised while
// loading carry an empty one.
void CQDScript::Fail(int line, int errorCode) const
{
    throw new EQDScriptException(kModule, kFile, line, errorCode, m_strSourceName.GetBuffer(), 0);
}

void CQDScript::Validate()
{
    const unsigned char* p = m_pImage;
    if (p == nullptr)
        Fail(__LINE__, QD_SCRIPT_INVALID_SIZE);
    if (std::memcmp(p, QD_SCRIPT_MAGIC, QD_SCRIPT_MAGIC_SIZE) != 0)
        Fail(__LINE__, QD_SCRIPT_NOT_SCRIPT_CODE);
    if (p[QD_SCRIPT_OFS_VERSION] >= QD_SCRIPT_VERSION_LIMIT)
        Fail(__LINE__, QD_SCRIPT_UNSUPPORTED_VERSION);
    if (ReadField(p + QD_SCRIPT_OFS_TOTAL_SIZE) != m_nSize)
        Fail(__LINE__, QD_SCRIPT_INVALID_SIZE);
    m_byReturnKind = p[QD_SCRIPT_OFS_RETURN_KIND];

    const uint32_t pool = ReadField(p + QD_SCRIPT_OFS_POOL);
    const uint32_t params = ReadField(p + QD_SCRIPT_OFS_PARAMS);
    const uint32_t code = ReadField(p + QD_SCRIPT_OFS_CODE);
    const uint32_t lines = ReadField(p + QD_SCRIPT_OFS_LINES);
    // An offset equal to the size is allowed: it marks an empty section at the end, such as an
    // absent line table.
    for (uint32_t offset : {pool, params, code, lines})
        if (offset > m_nSize)
            Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
    // The sections lie after the header, in their written order, with whole parameter entries.
    if (pool < static_cast<uint32_t>(QD_SCRIPT_HEADER_SIZE) || pool > params || params > code || code > lines ||
        (code - params) % QD_SCRIPT_PARAM_ENTRY_SIZE != 0)
        Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
    // Every pool string ends inside the pool.
    if (params > pool && p[params - 1] != 0)
        Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
    // A line table, when present, is its head and whole entries.
    const uint32_t lineBytes = m_nSize - lines;
    // The head size is tested before the subtraction, which would wrap around for fewer bytes.
    if (lineBytes != 0 && (lineBytes < static_cast<uint32_t>(QD_SCRIPT_LINE_HEAD_SIZE) ||
                           (lineBytes - QD_SCRIPT_LINE_HEAD_SIZE) % QD_SCRIPT_LINE_ENTRY_SIZE != 0))
        Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);

    // Set before the remaining checks because CheckCode and the code table work through these
    // pointers; the handler below takes them back on a failure.
    m_pPool = p + pool;
    m_pParams = p + params;
    m_pCode = p + code;
    m_pLines = p + lines;
    try
    {
        const uint32_t poolSize = params - pool;
        // The pool offset follows the entry's first byte. With an empty pool any parameter fails
        // here.
        for (const unsigned char* entry = m_pParams; entry < m_pCode; entry += QD_SCRIPT_PARAM_ENTRY_SIZE)
            if (ReadField(entry + 1) >= poolSize)
                Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
        if (lineBytes != 0 && ReadField(m_pLines) >= poolSize)
            Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
        CheckCode();
        m_CodeTable.Build(*this);
    }
    catch (...)
    {
        ClearSections();
        throw;
    }

    m_strName = GetPoolString(0);
    // The source name follows the name's zero byte: after "main" at 0 it starts at 5. If the pool
    // ends there, GetPoolString returns an empty text.
    m_strSourceName = GetPoolString(static_cast<uint32_t>(m_strName.GetLength() + 1));
}

void CQDScript::CheckCode() const
{
    const uint32_t poolSize = static_cast<uint32_t>(m_pParams - m_pPool);
    const uint32_t codeSize = static_cast<uint32_t>(m_pLines - m_pCode);
    uint32_t at = 0;
    while (at < codeSize)
    {
        const uint8_t opcode = m_pCode[at];
        const uint32_t operand = static_cast<uint32_t>(QDScriptOperandSize(opcode));
        // Since at is below codeSize, the subtraction cannot wrap. With 6 code bytes and an opcode
        // at 3, two bytes are left, so a four-byte operand fails.
        if (operand > codeSize - at - 1)
            Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
        const unsigned char* value = m_pCode + at + 1;
        if (QDScriptOperandIsPoolOffset(opcode) && ReadField(value) >= poolSize)
            Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
        // A target equal to codeSize is accepted: it is the end of the code.
        if ((opcode == QD_OP_JUMP || opcode == QD_OP_JUMP_IF_FALSE) && ReadField(value) > codeSize)
            Fail(__LINE__, QD_SCRIPT_INVALID_POINTER);
        at += 1 + operand;
    }
}

void CQDScript::ClearSections()
{
    m_pPool = nullptr;
    m_pParams = nullptr;
    m_pCode = nullptr;
    m_pLines = nullptr;
    m_byReturnKind = 0;
    m_CodeTable.Clear();
}

const CQDString& CQDScript::GetName() const { return m_strName; }

const CQDString& CQDScript::GetSourceName() const { return m_strSourceName; }

int CQDScript::GetSize() const { return static_cast<int>(m_nSize); }

const unsigned char* CQDScript::GetData() const { return m_pImage; }

int CQDScript::GetCodeSize() const { return m_pCode != nullptr ? static_cast<int>(m_pLines - m_pCode) : 0; }

int CQDScript::GetParamCount() const
{
    return m_pParams != nullptr ? static_cast<int>((m_pCode - m_pParams) / QD_SCRIPT_PARAM_ENTRY_SIZE) : 0;
}

void CQDScript::Copy(const CQDScript& other)
{
    QD_WRAP_BEGIN
    if (&other == this)
        return;
    if (other.m_pImage == nullptr)
    {
        Unload();
        return;
    }
    // The copy of an attached script shares its bytes, which must then outlive both objects.
    if (other.m_bAttached)
    {
        Load(other.m_pImage, other.m_nSize, true);
        return;
    }
    // Allocated before Load drops the present image, so running out of memory leaves this object
    // unchanged.
    unsigned char* copy = new (std::nothrow) unsigned char[other.m_nSize];
    if (copy == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    std::memcpy(copy, other.m_pImage, other.m_nSize);
    Load(copy, other.m_nSize, false);
    QD_WRAP_END(kModule, kFile)
}

int CQDScript::GetLine(const unsigned char* instruction) const
{
    if (m_pCode == nullptr || instruction < m_pCode)
        return 0;
    const unsigned char* end = m_pImage + m_nSize;
    if (end - m_pLines < QD_SCRIPT_LINE_HEAD_SIZE)
        return 0;
    const uint32_t d = static_cast<uint32_t>(instruction - m_pCode);
    uint32_t prevOffset = 0;
    uint32_t prevLine = 0;
    for (const unsigned char* entry = m_pLines + QD_SCRIPT_LINE_HEAD_SIZE; entry + QD_SCRIPT_LINE_ENTRY_SIZE <= end;
         entry += QD_SCRIPT_LINE_ENTRY_SIZE)
    {
        const uint32_t offset = ReadField(entry);
        if (prevOffset <= d && d < offset)
            return static_cast<int>(prevLine);
        prevOffset = offset;
        prevLine = ReadField(entry + 4);
    }
    return d >= prevOffset ? static_cast<int>(prevLine) : 0;
}

// Passing false makes Unload free the image with delete[], so it must then have come from new[].
void CQDScript::SetAttached(bool attached) { m_bAttached = attached; }

void CQDScript::Unload()
{
    if (!m_bAttached)
        delete[] m_pImage;
    // Cleared so that a second Unload, as from the destructor, deletes nothing.
    m_pImage = nullptr;
    m_nSize = 0;
    ClearSections();
    m_strName.Empty();
    m_strSourceName.Empty();
}

CQDString CQDScript::ReadString(const unsigned char*& cursor) const
{
    const unsigned char* at = cursor;
    // The cursor moves on even when the result is empty, so a caller reading several fields stays
    // in step.
    cursor += 4;
    if (m_pImage == nullptr || at < m_pImage || at + 4 > m_pImage + m_nSize)
        return CQDString();
    return GetPoolString(ReadField(at));
}

CQDString CQDScript::GetPoolString(uint32_t offset) const
{
    if (m_pPool == nullptr || offset >= static_cast<uint32_t>(m_pParams - m_pPool))
        return CQDString();
    // The pool ends with a zero byte (checked by Load), so strlen stays inside it.
    const char* text = reinterpret_cast<const char*>(m_pPool + offset);
    return CQDString(text, static_cast<int>(std::strlen(text)), QD_CHARSET_UTF8);
}
