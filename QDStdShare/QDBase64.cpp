// QDStdShare - base library
// QDBase64: Base64 (RFC 4648 alphabet and padding) from one stream to another, in MIME lines.
#include "QDBase64.h"

#include <array>
#include <sstream>
#include <string>

#include <Poco/Base64Encoder.h>

#include "QDByteArray.h"
#include "QDException.h"
#include "QDStream.h"

namespace
{

// MIME line length of the encoded text.
constexpr int kLineLength = 76;
constexpr const char* kLineEnd = "\r\n";
constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kCharsPerGroup = 4;
// Marks a byte outside the alphabet in the decoding table.
constexpr int kInvalid = -1;

const std::array<int, 256>& DecodeTable()
{
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t;
        t.fill(kInvalid);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = i;
        return t;
    }();
    return table;
}

// The whole content of in, read as CQDByteArray::ReadFromStream reads it.
std::string ReadAll(IQDStream* in)
{
    CQDByteArray bytes;
    bytes.ReadFromStream(in);
    const unsigned char* data = bytes.GetData();
    if (data == nullptr || bytes.GetSize() == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes.GetSize()));
}

// One write of the result: at out's position when it is open, else into out opened for writing.
void WriteAll(IQDStream* out, const std::string& data)
{
    if (out->IsOpen())
    {
        out->Write(data.data(), static_cast<int>(data.size()));
        return;
    }
    out->Open(QD_STREAM_MODE_WRITE);
    struct Closer
    {
        IQDStream* pStream;
        ~Closer() { pStream->Close(); }
    } closer{out};
    out->Write(data.data(), static_cast<int>(data.size()));
}

// Decodes text; returns false for a character outside the alphabet, "=", CR and LF, or for a
// lone character at the end.
bool Decode(const std::string& text, std::string& result)
{
    const std::array<int, 256>& table = DecodeTable();
    size_t pos = 0;
    while (pos < text.size())
    {
        char group[kCharsPerGroup];
        int count = 0;
        while (count < kCharsPerGroup && pos < text.size())
        {
            const char ch = text[pos++];
            if (ch == '\r' || ch == '\n')
                continue;
            if (ch != kPad && table[static_cast<unsigned char>(ch)] == kInvalid)
                return false;
            group[count++] = ch;
        }
        if (count == 0)
            break;
        if (count == 1)
            return false;
        int values[kCharsPerGroup] = {0, 0, 0, 0};
        for (int i = 0; i < count; ++i)
            values[i] = group[i] == kPad ? 0 : table[static_cast<unsigned char>(group[i])];
        // Missing places of an unpadded last group count as padding.
        for (int i = count; i < kCharsPerGroup; ++i)
            group[i] = kPad;

        result += static_cast<char>((values[0] << 2) | ((values[1] >> 4) & 0x03));
        if (group[2] == kPad)
            break;
        result += static_cast<char>(((values[1] << 4) & 0xF0) | ((values[2] >> 2) & 0x0F));
        if (group[3] == kPad)
            break;
        result += static_cast<char>(((values[2] << 6) & 0xC0) | values[3]);
    }
    return true;
}

} // namespace

void QDBase64Encode(IQDStream* in, IQDStream* out)
{
    QD_WRAP_BEGIN
        if (in == nullptr)
            QD_THROW(EQDInvalidParamException, "QDMIME", "QDBase64");
        if (out == nullptr)
            QD_THROW(EQDInvalidParamException, "QDMIME", "QDBase64");
        const std::string input = ReadAll(in);
        std::ostringstream text;
        {
            Poco::Base64Encoder encoder(text);
            encoder.rdbuf()->setLineLength(kLineLength);
            encoder.write(input.data(), static_cast<std::streamsize>(input.size()));
            encoder.close();
        }
        text << kLineEnd;
        WriteAll(out, text.str());
    QD_WRAP_END("QDMIME", "QDBase64")
}

bool QDBase64Decode(IQDStream* in, IQDStream* out)
{
    QD_WRAP_BEGIN
        if (in == nullptr)
            QD_THROW(EQDInvalidParamException, "QDMIME", "QDBase64");
        std::string decoded;
        if (!Decode(ReadAll(in), decoded))
            return false;
        if (out != nullptr)
            WriteAll(out, decoded);
        return true;
    QD_WRAP_END("QDMIME", "QDBase64")
}
