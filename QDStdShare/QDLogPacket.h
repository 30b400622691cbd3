// QDStdShare - base library
// QDLogPacket: one binary log record as it travels to the log receiver program (little-endian fields).
#pragma once

#include <cstdint>

#include "QDDateTime.h"
#include "QDString.h"

class CQDLogPacket
{
public:
    // Record types with a payload layout of their own.
    enum : uint16_t
    {
        TYPE_FOUR_TEXTS = 1,
        TYPE_TAGGED = 5,
        TYPE_WORD = 6,
        TYPE_TEXT = 7,
        TYPE_BARE_TEXT = 8,
    };

    static constexpr int HEAD_SIZE = 16;        // type, total length, time stamp, flags
    static constexpr int FIXED_SIZE = 30;       // every field but the texts and the payload
    static constexpr int MAX_TEXT = 255;        // a header text is cut to this many bytes
    static constexpr int MAX_PAYLOAD = 65535;   // the payload length is a 16-bit field
    static constexpr int MAX_RECORD = FIXED_SIZE + 2 * MAX_TEXT + MAX_PAYLOAD;

    CQDLogPacket();
    CQDLogPacket(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                 const char* text2, uint16_t value, int payloadLength, const void* payload);
    CQDLogPacket(const CQDLogPacket& other);
    CQDLogPacket& operator=(const CQDLogPacket&) = delete;
    virtual ~CQDLogPacket();

    // Builders: false when a record is already held, an input is missing or too long, or memory is short.
    bool Build(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
               const char* text2, uint16_t value, int payloadLength, const void* payload);
    bool Build(uint16_t type, const CQDDateTime& timeStamp, uint32_t number1, uint32_t number2,
               const char* text1, const char* text2, uint16_t value, int payloadLength, const void* payload);
    bool BuildTaggedText(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                         const char* text2, uint16_t value, uint8_t tag1, uint8_t tag2, const char* text,
                         const char* secondText);
    bool BuildTaggedData(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                         const char* text2, uint16_t value, uint8_t tag1, uint8_t tag2, const void* data,
                         int dataLength);
    bool BuildFourTexts(uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                        const char* text2, uint16_t value, const char* payloadText1, const char* payloadText2,
                        const char* payloadText3, const char* payloadText4);
    bool BuildWord(uint16_t payloadValue);
    bool BuildText(uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1, const char* text2,
                   uint16_t value, const char* text);
    bool BuildBareText(const char* text);

    // Takes ownership of buffer (allocated with new[]) when the object is empty and the record is valid.
    bool Attach(int length, unsigned char* buffer);
    // Copies and validates a received record; the caller's bytes stay untouched.
    bool CopyFrom(int length, const void* bytes);
    // Hands the buffer (free with delete[]) to the caller and empties the object.
    unsigned char* Detach();
    void Clear();
    // Sets or clears one flag bit and validates the record again; false when the record no longer holds.
    bool SetFlag(int bit, bool value);

    uint16_t GetType() const;
    int GetTotalLength() const;
    CQDDateTime GetTimeStamp() const;
    bool IsFlagSet(int bit) const;
    bool IsRaw() const;
    const unsigned char* GetBody() const;
    int GetBodySize() const;
    uint32_t GetNumber1() const;
    uint32_t GetNumber2() const;
    uint16_t GetValue() const;
    const CQDString& GetText1() const;
    const CQDString& GetText2() const;
    int GetText1Length() const;
    int GetText2Length() const;
    const unsigned char* GetPayload() const;
    int GetPayloadLength() const;
    const unsigned char* GetBuffer() const;

    bool ReadFourTexts(CQDString* text1, CQDString* text2, CQDString* text3, CQDString* text4) const;
    bool ReadTaggedTexts(uint8_t* tag1, uint8_t* tag2, CQDString* text, CQDString* secondText) const;
    bool ReadTaggedText(uint8_t* tag1, uint8_t* tag2, CQDString* text) const;
    bool ReadTaggedData(uint8_t* tag1, uint8_t* tag2, const unsigned char** data, int* length) const;
    bool ReadTagBytes(uint8_t* tag1, uint8_t* tag2) const;
    bool ReadWord(uint16_t* value) const;
    bool ReadText(CQDString* text) const;
    bool ReadBareText(CQDString* text) const;

private:
    bool Validate(int length);
    bool BuildPayload(uint16_t type, uint64_t timeStamp, uint32_t number1, uint32_t number2, const char* text1,
                      const char* text2, uint16_t value, const unsigned char* payload, size_t payloadLength);
    uint32_t ReadU32(int offset) const;
    uint16_t ReadU16(int offset) const;

    unsigned char* m_pBuffer = nullptr;
    CQDString m_strText1;
    CQDString m_strText2;
    int m_nPayloadLength = 0;
    const unsigned char* m_pPayload = nullptr;
};
