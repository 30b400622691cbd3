// QDStdShare - base library
// QDStringStream: CQDStringStream, a stream over one CQDString.
#pragma once

#include "QDStream.h"

// CQDStringStream: reads run from a byte position in the text, writes append raw bytes (no
// charset conversion). Neither the open flag nor the mode restricts any operation, and the
// stream raises no exception of its own.
class CQDStringStream : public IQDStream
{
public:
    // Empty UTF-8 text, closed, position 0.
    CQDStringStream();
    CQDStringStream(const CQDStringStream&) = delete;
    ~CQDStringStream() override;

    CQDString GetClassName() const override;
    // Modes 1 and 4 empty the text; any other value keeps it. The position becomes 0.
    void Open(int mode) override;
    bool IsOpen() const override;
    // Keeps text and position.
    void Close() override;
    // Up to length bytes from the position; 0 at the end or from a position outside the text.
    int Read(void* buffer, int length) override;
    void Write(const void* data, int length) override;
    void Flush() override;
    // Sets the read position; no check.
    void Seek(int position) override;
    // The text's length in bytes.
    int GetSize() override;
    // Empties the text; open flag and position stay.
    void Remove() override;
    const char* GetTypeName() const override;

    virtual CQDString& GetString();

    // Assigns the text keeping the string's charset; null empties it. The position stays.
    void SetString(const char* text);

    // Copies the stream's texts (name, stream type, data type) only, not the content.
    CQDStringStream& operator=(const CQDStringStream& other);

protected:
    CQDString m_strText;
    bool m_bOpen;
    int32_t m_nPosition;
};
