// QDStdShare - base library
// QDLogPacket: building, validating and reading log records.
#include "QDLogPacket.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "QDByteOrder.h"

namespace
{
// Builds, checks and reads one binary log record held in a single heap buffer: a 16-byte head, two
// numbers, two length-prefixed texts, a value and a payload. Builders pass their payload bytes to
// BuildPayload, which writes the whole record, while received bytes come in through Attach or
// CopyFrom. Both ways end in Validate, which fills the cached texts and the payload pointer that
// the getters and Read methods use. An object holds at most one record, so Clear or Detach must
// come before it is filled again.
constexpr int kLE = QD_BYTEORDER_LITTLE_ENDIAN;
constexpr int kOffType = 0;
constexpr int kOffTotal = 2;
constexpr int kOffTime = 6;
constexpr int kOffFlags = 14;
constexpr int kOffNumber1 = 16;
constexpr int kOffNumber2 = 20;
constexpr int kOffText1 = 24;
constexpr uint16_t kFlagRaw = 0x0001;

// The stored length is a single byte, so a text of 300 bytes counts as 255 and null counts as 0.
size_t CutText(const char* text) { return text == nullptr ? 0 : std::min<size_t>(std::strlen(text), CQDLogPacket::MAX_TEXT); }

// Null counts as 0, so a builder's test for a length below 1 covers a null and an empty text
// alike.
size_t TextLength(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

// Appends little-endian fields and byte runs to a payload under construction.
class CPayloadWriter
{
public:
    // Keeps only the low 8 bits, so callers check the range of a length before they write it.
    void U8(size_t v) { m_bytes.push_back(static_cast<unsigned char>(v)); }
    void U16(size_t v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void Bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    const std::vector<unsigned char>& Get() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Walks a payload by its own length prefixes; every read fails past the end.
class CPayloadReader
{
public:
    // Borrows the bytes: p must stay valid while the reader and the pointers handed out by Run are
    // in use.
    CPayloadReader(const unsigned char* p, int n) : m_p(p), m_n(n) {}
    bool U8(int* v)
    {
        if (m_at + 1 > m_n)
            return false;
        *v = m_p[m_at++];
        return true;
    }
    bool U16(int* v)
    {
        if (m_at + 2 > m_n)
            return false;
        *v = m_p[m_at] | (m_p[m_at + 1] << 8);
        m_at += 2;
        return true;
    }
    // Hands out a pointer into the payload, not a copy, and moves past the run. A prefix that
    // claims more than is left fails here: with 4 of 10 bytes read, n may be at most 6.
    bool Run(int n, const unsigned char** out)
    {
        if (n < 0 || m_at + n > m_n)
            return false;
        *out = m_p + m_at;
        m_at += n;
        return true;
    }
    bool AtEnd() const { return m_at >= m_n; }

private:
    const unsigned char* m_p;
    int m_n;
    int m_at = 0;
};

// A null out means the caller does not want this text. Payload texts are set with QD_CHARSET_NONE,
// whereas Validate sets the two header texts as UTF-8.
void SetText(CQDString* out, const unsigned char* p, int n)
{
    if (out != nullptr)
        out->SetData(p, n, QD_CHARSET_NONE);
}
}  // namespace

CQDLogPacket::CQDLogPacket() = default;

// The result of Build is dropped; after a failure the object is empty and GetBuffer returns null.
CQDLogPacket::CQDLogPacket(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2,
                           const char* text1, const char* text2, uint16_t value, int payloadLength,
                           const void* payload)
{
    Build(type, timeStamp, number1, number2, text1, text2, value, payloadLength, payload);
}

// Makes a deep copy through CopyFrom, so m_pPayload points into the new buffer and not into that
// of other. If the copy fails, the new object stays empty.
CQDLogPacket::CQDLogPacket(const CQDLogPacket& other)
{
    if (other.m_pBuffer != nullptr)
        CopyFrom(other.GetTotalLength(), other.m_pBuffer);
}

CQDLogPacket::~CQDLogPacket() { Clear(); }

// Does no check of its own: the caller must know that m_pBuffer is set and holds the bytes at
// offset.
uint32_t CQDLogPacket::ReadU32(int offset) const { return CQDByteOrder::GetUInt32(kLE, m_pBuffer + offset); }

uint16_t CQDLogPacket::ReadU16(int offset) const { return CQDByteOrder::GetUInt16(kLE, m_pBuffer + offset); }

// All builders end here. The size is computed first and the fields are then written in order:
// texts of 3 and 2 bytes with a payload of 5 give 30 + 3 + 2 + 5 = 40 bytes. The largest record is
// 30 + 255 + 255 + 65535 = 66075 bytes, so the casts of the total lose nothing.
bool CQDLogPacket::BuildPayload(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2,
                                const char* text1, const char* text2, uint16_t value,
                                const unsigned char* payload, size_t payloadLength)
{
    if (m_pBuffer != nullptr)
        return false;
    if (payloadLength > MAX_PAYLOAD || (payloadLength > 0 && payload == nullptr))
        return false;
    const size_t l1 = CutText(text1);
    const size_t l2 = CutText(text2);
    const size_t total = FIXED_SIZE + l1 + l2 + payloadLength;
    unsigned char* buffer = new (std::nothrow) unsigned char[total];
    if (buffer == nullptr)
        return false;
    CQDByteOrder::SetUInt16(type, kLE, buffer + kOffType);
    CQDByteOrder::SetUInt32(static_cast<uint32_t>(total), kLE, buffer + kOffTotal);
    CQDByteOrder::SetUInt64(timeStamp, kLE, buffer + kOffTime);
    // With no flag set the record is not raw, so Validate below goes through every field.
    CQDByteOrder::SetUInt16(0, kLE, buffer + kOffFlags);
    CQDByteOrder::SetUInt32(number1, kLE, buffer + kOffNumber1);
    CQDByteOrder::SetUInt32(number2, kLE, buffer + kOffNumber2);
    size_t at = kOffText1;
    buffer[at++] = static_cast<unsigned char>(l1);
    if (l1 > 0)
        std::memcpy(buffer + at, text1, l1);
    at += l1;
    buffer[at++] = static_cast<unsigned char>(l2);
    if (l2 > 0)
        std::memcpy(buffer + at, text2, l2);
    at += l2;
    CQDByteOrder::SetUInt16(value, kLE, buffer + at);
    CQDByteOrder::SetUInt16(static_cast<uint16_t>(payloadLength), kLE, buffer + at + 2);
    at += 4;
    if (payloadLength > 0)
        std::memcpy(buffer + at, payload, payloadLength);
    try
    {
        // Validate reads m_pBuffer, so the buffer must be in place first. From here on the object
        // owns it, and Clear frees it both on a refusal and on an exception.
        m_pBuffer = buffer;
        if (!Validate(static_cast<int>(total)))
        {
            Clear();
            return false;
        }
    }
    catch (...)
    {
        Clear();
        return false;
    }
    return true;
}

bool CQDLogPacket::Build(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2,
                         const char* text1, const char* text2, uint16_t value, int payloadLength,
                         const void* payload)
{
    // Must come before the cast to size_t, which would turn a negative length into a huge one.
    if (payloadLength < 0)
        return false;
    return BuildPayload(type, timeStamp, number1, number2, text1, text2, value,
                        static_cast<const unsigned char*>(payload), static_cast<size_t>(payloadLength));
}

bool CQDLogPacket::Build(uint16_t type, const CQDDateTime& timeStamp, uint32_t number1, uint32_t number2,
                         const char* text1, const char* text2, uint16_t value, int payloadLength,
                         const void* payload)
{
    return Build(type, timeStamp.GetValue(), number1, number2, text1, text2, value, payloadLength, payload);
}

// Payload: two tag bytes, a 16-bit length and the text, then optionally a second length and text.
// A text of 4 bytes gives 8 bytes, and a second one of 3 bytes makes it 13. A null secondText
// leaves the second part out, but an empty one is refused. BuildPayload limits the whole payload,
// so a single text can have at most 65535 - 4 = 65531 bytes.
bool CQDLogPacket::BuildTaggedText(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2,
                                   const char* text1, const char* text2, uint16_t value, uint8_t tag1,
                                   uint8_t tag2, const char* text, const char* secondText)
{
    const size_t n = TextLength(text);
    const size_t n2 = TextLength(secondText);
    if (m_pBuffer != nullptr || n < 1 || n > MAX_PAYLOAD || (secondText != nullptr && (n2 < 1 || n2 > MAX_PAYLOAD)))
        return false;
    CPayloadWriter w;
    w.U8(tag1);
    w.U8(tag2);
    w.U16(n);
    w.Bytes(text, n);
    if (secondText != nullptr)
    {
        w.U16(n2);
        w.Bytes(secondText, n2);
    }
    return BuildPayload(type, timeStamp, number1, number2, text1, text2, value, w.Get().data(), w.Get().size());
}

// Same layout as BuildTaggedText with one text, but the length is given, so the data may contain
// zero bytes.
bool CQDLogPacket::BuildTaggedData(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2,
                                   const char* text1, const char* text2, uint16_t value, uint8_t tag1,
                                   uint8_t tag2, const void* data, int dataLength)
{
    if (m_pBuffer != nullptr || data == nullptr || dataLength < 1 || dataLength > MAX_PAYLOAD)
        return false;
    CPayloadWriter w;
    w.U8(tag1);
    w.U8(tag2);
    w.U16(static_cast<size_t>(dataLength));
    w.Bytes(data, static_cast<size_t>(dataLength));
    return BuildPayload(type, timeStamp, number1, number2, text1, text2, value, w.Get().data(), w.Get().size());
}

// Texts 1 and 3 have an 8-bit length and texts 2 and 4 a 16-bit one, hence the different limits.
// Only the fourth may be null or empty; its length of 0 is still written, because ReadFourTexts
// expects it. Lengths 2, 3, 1 and 0 give 3 + 5 + 2 + 2 = 12 bytes.
bool CQDLogPacket::BuildFourTexts(uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                                  const char* text2, uint16_t value, const char* payloadText1,
                                  const char* payloadText2, const char* payloadText3, const char* payloadText4)
{
    const size_t n1 = TextLength(payloadText1);
    const size_t n2 = TextLength(payloadText2);
    const size_t n3 = TextLength(payloadText3);
    const size_t n4 = TextLength(payloadText4);
    if (m_pBuffer != nullptr || n1 < 1 || n1 > MAX_TEXT || n2 < 1 || n2 > MAX_PAYLOAD || n3 < 1 || n3 > MAX_TEXT ||
        n4 > MAX_PAYLOAD)
        return false;
    CPayloadWriter w;
    w.U8(n1);
    w.Bytes(payloadText1, n1);
    w.U16(n2);
    w.Bytes(payloadText2, n2);
    w.U8(n3);
    w.Bytes(payloadText3, n3);
    w.U16(n4);
    w.Bytes(payloadText4, n4);
    return BuildPayload(TYPE_FOUR_TEXTS, timeStamp, number1, number2, text1, text2, value, w.Get().data(),
                        w.Get().size());
}

// Stamped with the current time; numbers, texts and value stay zero or empty, so the record has 30
// + 2 = 32 bytes.
bool CQDLogPacket::BuildWord(uint16_t payloadValue)
{
    unsigned char bytes[2];
    CQDByteOrder::SetUInt16(payloadValue, kLE, bytes);
    return BuildPayload(TYPE_WORD, CQDDateTime::GetCurrentTime().GetValue(), 0, 0, nullptr, nullptr, 0, bytes, 2);
}

// The payload is the text itself, without a prefix or a closing zero; its length is the payload
// length of the record. A text over MAX_PAYLOAD is refused in BuildPayload, not cut.
bool CQDLogPacket::BuildText(uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                             const char* text2, uint16_t value, const char* text)
{
    const size_t n = TextLength(text);
    if (n < 1)
        return false;
    return BuildPayload(TYPE_TEXT, timeStamp, number1, number2, text1, text2, value,
                        reinterpret_cast<const unsigned char*>(text), n);
}

// Like BuildText, but with time stamp, numbers and value 0 and no header texts.
bool CQDLogPacket::BuildBareText(const char* text)
{
    const size_t n = TextLength(text);
    if (n < 1)
        return false;
    return BuildPayload(TYPE_BARE_TEXT, 0, 0, 0, nullptr, nullptr, 0, reinterpret_cast<const unsigned char*>(text), n);
}

// Checks m_pBuffer against length and refills the cached texts and payload. They are reset first,
// so after a failure nothing points at old data. The buffer itself is neither freed nor changed;
// that is left to the caller.
bool CQDLogPacket::Validate(int length)
{
    m_strText1.Empty();
    m_strText2.Empty();
    m_nPayloadLength = 0;
    m_pPayload = nullptr;
    // Nothing is read before the buffer is known to hold the fields read.
    if (m_pBuffer == nullptr || length < HEAD_SIZE)
        return false;
    const uint32_t total = ReadU32(kOffTotal);
    // The record must fill the given length exactly; trailing bytes are refused as well as missing
    // ones.
    if (total != static_cast<uint32_t>(length))
        return false;
    // In a raw record the bytes after the head have no known layout. It is valid with texts and
    // payload left empty, and is read through GetBody.
    if ((ReadU16(kOffFlags) & kFlagRaw) != 0)
        return true;
    if (length < FIXED_SIZE)
        return false;
    const int l1 = m_pBuffer[kOffText1];
    // The length byte of the second text lies behind the first text, so it must be known to be
    // inside the buffer before it is read.
    if (kOffText1 + 1 + l1 + 1 > length)
        return false;
    const int l2 = m_pBuffer[kOffText1 + 1 + l1];
    const int offValue = kOffText1 + 2 + l1 + l2;
    if (offValue + 4 > length)
        return false;
    const int p = ReadU16(offValue + 2);
    // The parts must add up to the length. With texts of 3 and 2 bytes, offValue is 24 + 2 + 3 + 2
    // = 31 and the payload starts at 35; a payload of 5 ends at 40, the full length.
    if (FIXED_SIZE + l1 + l2 + p != length)
        return false;
    m_strText1.SetData(m_pBuffer + kOffText1 + 1, l1, QD_CHARSET_UTF8);
    m_strText2.SetData(m_pBuffer + kOffText1 + 2 + l1, l2, QD_CHARSET_UTF8);
    m_nPayloadLength = p;
    // Points into m_pBuffer, so it is valid only as long as that buffer is.
    m_pPayload = p > 0 ? m_pBuffer + offValue + 4 : nullptr;
    return true;
}

bool CQDLogPacket::Attach(int length, unsigned char* buffer)
{
    if (m_pBuffer != nullptr || buffer == nullptr)
        return false;
    m_pBuffer = buffer;
    if (!Validate(length))
    {
        m_pBuffer = nullptr;  // the caller keeps its buffer
        m_strText1.Empty();
        m_strText2.Empty();
        return false;
    }
    return true;
}

// The size limits are checked before anything is allocated or copied. Ownership of the copy passes
// to the object only when Attach succeeds.
bool CQDLogPacket::CopyFrom(int length, const void* bytes)
{
    if (m_pBuffer != nullptr || bytes == nullptr || length < HEAD_SIZE || length > MAX_RECORD)
        return false;
    unsigned char* copy = new (std::nothrow) unsigned char[static_cast<size_t>(length)];
    if (copy == nullptr)
        return false;
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    if (!Attach(length, copy))
    {
        // Attach has let go of the refused buffer, so it is still ours to free.
        delete[] copy;
        return false;
    }
    return true;
}

unsigned char* CQDLogPacket::Detach()
{
    unsigned char* buffer = m_pBuffer;
    // Must come before Clear, which would otherwise delete the buffer that is handed out. Clear
    // then resets the texts and the payload pointer.
    m_pBuffer = nullptr;
    Clear();
    return buffer;
}

void CQDLogPacket::Clear()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_strText1.Empty();
    m_strText2.Empty();
    m_nPayloadLength = 0;
    m_pPayload = nullptr;
}

// Bit 0 is the raw flag, so changing it changes how the record is read: setting it empties the
// cached texts and payload, clearing it makes Validate read the fields again. On a false result
// from Validate, the buffer and the new flag value stay in place.
bool CQDLogPacket::SetFlag(int bit, bool value)
{
    if (m_pBuffer == nullptr || bit < 0 || bit > 15)
        return false;
    uint16_t flags = ReadU16(kOffFlags);
    const uint16_t mask = static_cast<uint16_t>(1u << bit);
    flags = value ? static_cast<uint16_t>(flags | mask) : static_cast<uint16_t>(flags & ~mask);
    CQDByteOrder::SetUInt16(flags, kLE, m_pBuffer + kOffFlags);
    return Validate(GetTotalLength());
}

uint16_t CQDLogPacket::GetType() const { return m_pBuffer == nullptr ? 0 : ReadU16(kOffType); }

// Taken from the record's own field, which Validate has compared with the real length.
int CQDLogPacket::GetTotalLength() const { return m_pBuffer == nullptr ? 0 : static_cast<int>(ReadU32(kOffTotal)); }

CQDDateTime CQDLogPacket::GetTimeStamp() const
{
    CQDDateTime stamp;
    if (m_pBuffer != nullptr)
        stamp.SetValue(CQDByteOrder::GetUInt64(kLE, m_pBuffer + kOffTime));
    return stamp;
}

bool CQDLogPacket::IsFlagSet(int bit) const
{
    if (m_pBuffer == nullptr || bit < 0 || bit > 15)
        return false;
    return (ReadU16(kOffFlags) & (1u << bit)) != 0;
}

bool CQDLogPacket::IsRaw() const { return IsFlagSet(0); }

// Everything behind the 16-byte head; in a record that is not raw, this starts with number 1 and
// includes texts and payload.
const unsigned char* CQDLogPacket::GetBody() const { return m_pBuffer == nullptr ? nullptr : m_pBuffer + HEAD_SIZE; }

int CQDLogPacket::GetBodySize() const
{
    const int total = GetTotalLength();
    return total < HEAD_SIZE ? 0 : total - HEAD_SIZE;
}

// A raw record may end right after the head, so the fields from offset 16 on must not be read
// there.
uint32_t CQDLogPacket::GetNumber1() const { return m_pBuffer == nullptr || IsRaw() ? 0 : ReadU32(kOffNumber1); }

uint32_t CQDLogPacket::GetNumber2() const { return m_pBuffer == nullptr || IsRaw() ? 0 : ReadU32(kOffNumber2); }

// The value has no fixed place. It follows both texts, so its offset comes from their cached
// lengths: 3 and 2 give 31.
uint16_t CQDLogPacket::GetValue() const
{
    if (m_pBuffer == nullptr || IsRaw())
        return 0;
    return ReadU16(kOffText1 + 2 + m_strText1.GetLength() + m_strText2.GetLength());
}

const CQDString& CQDLogPacket::GetText1() const { return m_strText1; }

const CQDString& CQDLogPacket::GetText2() const { return m_strText2; }

int CQDLogPacket::GetText1Length() const { return m_strText1.GetLength(); }

int CQDLogPacket::GetText2Length() const { return m_strText2.GetLength(); }

const unsigned char* CQDLogPacket::GetPayload() const { return m_pPayload; }

int CQDLogPacket::GetPayloadLength() const { return m_nPayloadLength; }

const unsigned char* CQDLogPacket::GetBuffer() const { return m_pBuffer; }

// Reads in the order BuildFourTexts writes. Outputs are set only after all four parts have been
// found, so a failed read leaves them unchanged; any output may be null.
bool CQDLogPacket::ReadFourTexts(CQDString* text1, CQDString* text2, CQDString* text3, CQDString* text4) const
{
    if (GetType() != TYPE_FOUR_TEXTS || m_nPayloadLength == 0)
        return false;
    CPayloadReader r(m_pPayload, m_nPayloadLength);
    int n1, n2, n3, n4;
    const unsigned char *p1, *p2, *p3, *p4;
    if (!r.U8(&n1) || !r.Run(n1, &p1) || !r.U16(&n2) || !r.Run(n2, &p2) || !r.U8(&n3) || !r.Run(n3, &p3) ||
        !r.U16(&n4) || !r.Run(n4, &p4))
        return false;
    SetText(text1, p1, n1);
    SetText(text2, p2, n2);
    SetText(text3, p3, n3);
    SetText(text4, p4, n4);
    return true;
}

// A payload that ends after the first text is complete; bytes beyond it must form a whole second
// length and text, or the read fails. Without a second text, secondText is set with length 0.
bool CQDLogPacket::ReadTaggedTexts(uint8_t* tag1, uint8_t* tag2, CQDString* text, CQDString* secondText) const
{
    if (GetType() != TYPE_TAGGED || m_nPayloadLength == 0)
        return false;
    CPayloadReader r(m_pPayload, m_nPayloadLength);
    int t1, t2, n, n2 = 0;
    const unsigned char *p, *p2 = nullptr;
    if (!r.U8(&t1) || !r.U8(&t2) || !r.U16(&n) || !r.Run(n, &p))
        return false;
    // The second text is optional.
    if (!r.AtEnd() && (!r.U16(&n2) || !r.Run(n2, &p2)))
        return false;
    if (tag1 != nullptr)
        *tag1 = static_cast<uint8_t>(t1);
    if (tag2 != nullptr)
        *tag2 = static_cast<uint8_t>(t2);
    SetText(text, p, n);
    SetText(secondText, p2, n2);
    return true;
}

// Refuses an empty payload itself, because ReadTaggedData reports that case as a success with
// length 0.
bool CQDLogPacket::ReadTaggedText(uint8_t* tag1, uint8_t* tag2, CQDString* text) const
{
    if (GetType() != TYPE_TAGGED || m_nPayloadLength == 0)
        return false;
    const unsigned char* p = nullptr;
    int n = 0;
    if (!ReadTaggedData(tag1, tag2, &p, &n))
        return false;
    SetText(text, p, n);
    return true;
}

// The data pointer leads into the record and must not be freed or used after Clear. Only length is
// required; the other outputs may be null.
bool CQDLogPacket::ReadTaggedData(uint8_t* tag1, uint8_t* tag2, const unsigned char** data, int* length) const
{
    if (GetType() != TYPE_TAGGED || length == nullptr)
        return false;
    // An empty payload succeeds with length 0 and leaves the tags untouched, so callers should
    // give them a start value.
    if (m_nPayloadLength == 0)
    {
        *length = 0;
        if (data != nullptr)
            *data = nullptr;
        return true;
    }
    CPayloadReader r(m_pPayload, m_nPayloadLength);
    int t1, t2, n;
    const unsigned char* p;
    if (!r.U8(&t1) || !r.U8(&t2) || !r.U16(&n) || !r.Run(n, &p))
        return false;
    if (tag1 != nullptr)
        *tag1 = static_cast<uint8_t>(t1);
    if (tag2 != nullptr)
        *tag2 = static_cast<uint8_t>(t2);
    if (data != nullptr)
        *data = p;
    *length = n;
    return true;
}

bool CQDLogPacket::ReadTagBytes(uint8_t* tag1, uint8_t* tag2) const
{
    if (GetType() != TYPE_TAGGED)
        return false;
    // Success without tags: the outputs keep the values they had.
    if (m_nPayloadLength == 0)
        return true;
    CPayloadReader r(m_pPayload, m_nPayloadLength);
    int t1, t2;
    if (!r.U8(&t1) || !r.U8(&t2))
        return false;
    if (tag1 != nullptr)
        *tag1 = static_cast<uint8_t>(t1);
    if (tag2 != nullptr)
        *tag2 = static_cast<uint8_t>(t2);
    return true;
}

// Needs at least 2 bytes and ignores what follows them. A null value only tests whether the record
// holds a word.
bool CQDLogPacket::ReadWord(uint16_t* value) const
{
    if (GetType() != TYPE_WORD || m_nPayloadLength < 2)
        return false;
    if (value != nullptr)
        *value = CQDByteOrder::GetUInt16(kLE, m_pPayload);
    return true;
}

// The whole payload is the text, so its length comes from the record and no closing zero is
// needed.
bool CQDLogPacket::ReadText(CQDString* text) const
{
    if (GetType() != TYPE_TEXT || m_nPayloadLength == 0)
        return false;
    SetText(text, m_pPayload, m_nPayloadLength);
    return true;
}

bool CQDLogPacket::ReadBareText(CQDString* text) const
{
    if (GetType() != TYPE_BARE_TEXT || m_nPayloadLength == 0)
        return false;
    SetText(text, m_pPayload, m_nPayloadLength);
    return true;
}
