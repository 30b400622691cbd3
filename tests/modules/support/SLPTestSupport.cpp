// Test helpers of the SLP module: SLPv2 messages coded and read by hand after RFC 2608.
#include "SLPTestSupport.h"

namespace
{
// Splits a request into its fields and builds matching replies, using big-endian numbers and
// strings that follow a 2-byte length. CSLPResponder passes the bytes of each datagram to a script
// and sends back what it returns, on the responder's thread. SLPAnswer supplies such a script with
// fixed attributes.
constexpr int kSLPVersion = 2;
constexpr size_t kHeaderSize = 14;

// Big-endian: the bytes 00 01 2C give 300. The caller must have checked that pos + size lies
// within the string.
uint32_t Read(const std::string& bytes, size_t pos, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

// Writes the highest byte first, so 300 in two bytes becomes 01 2C.
void Put(std::string& out, uint32_t value, size_t size)
{
    for (size_t i = size; i-- > 0;)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutString(std::string& out, const std::string& text)
{
    Put(out, static_cast<uint32_t>(text.size()), 2);
    out += text;
}

// Moves pos past the string only on success. For 00 02 'e' 'n' it yields "en" and advances by 4.
bool TakeString(const std::string& bytes, size_t& pos, std::string& text)
{
    if (bytes.size() < pos + 2)
        return false;
    const size_t length = Read(bytes, pos, 2);
    if (bytes.size() < pos + 2 + length)
        return false;
    text = bytes.substr(pos + 2, length);
    pos += 2 + length;
    return true;
}
} // namespace

SSLPRequest ParseSLPRequest(const std::string& bytes)
{
    SSLPRequest request;
    if (bytes.size() < kHeaderSize)
        return request;
    request.nVersion = static_cast<unsigned char>(bytes[0]);
    request.nFunction = static_cast<unsigned char>(bytes[1]);
    request.nLength = Read(bytes, 2, 3);
    request.nFlags = static_cast<uint16_t>(Read(bytes, 5, 2));
    request.nNextExtension = Read(bytes, 7, 3);
    request.nXID = static_cast<uint16_t>(Read(bytes, 10, 2));
    // The language tag's length is the last two bytes of the 14-byte header, so reading strings
    // starts at 12.
    size_t pos = 12;
    // Stops at the first string that is cut short. Leftover bytes or a length field that differs
    // from the real size also make the request invalid.
    request.bValid = TakeString(bytes, pos, request.strLanguage) && TakeString(bytes, pos, request.strPRList) &&
                     TakeString(bytes, pos, request.strURL) && TakeString(bytes, pos, request.strScopes) &&
                     TakeString(bytes, pos, request.strTags) && TakeString(bytes, pos, request.strSPI) &&
                     pos == bytes.size() && request.nLength == bytes.size();
    return request;
}

std::string SLPReplyBytes(const SSLPReply& reply)
{
    std::string out;
    out.push_back(static_cast<char>(kSLPVersion));
    out.push_back(static_cast<char>(reply.nFunction));
    Put(out, 0, 3);
    Put(out, reply.nFlags, 2);
    Put(out, reply.nNextExtension, 3);
    Put(out, reply.nXID, 2);
    PutString(out, reply.strLanguage);
    Put(out, reply.nErrorCode, 2);
    PutString(out, reply.strAttributes);
    out.push_back('\0');  // no attribute authentication blocks
    const uint32_t length = static_cast<uint32_t>(out.size());
    // Fills in the three zero bytes put at offset 2, now that the total size is known.
    for (size_t i = 0; i < 3; ++i)
        out[2 + i] = static_cast<char>((length >> (8 * (2 - i))) & 0xFF);
    return out;
}

// Takes only the XID from the request, so the client can match the reply; the other fields keep
// their SSLPReply defaults.
std::string SLPReplyTo(const std::string& request, const std::string& attributes)
{
    SSLPReply reply;
    reply.nXID = ParseSLPRequest(request).nXID;
    reply.strAttributes = attributes;
    return SLPReplyBytes(reply);
}

CSLPResponder::CSLPResponder(TScript script, const std::string& host, int port)
    : m_Responder(host, port, [script](const CUdpResponder::SDatagram& datagram) { return script(datagram.strData); })
{
}

std::vector<std::string> CSLPResponder::Requests()
{
    std::vector<std::string> requests;
    for (const CUdpResponder::SDatagram& datagram : m_Responder.Received())
        requests.push_back(datagram.strData);
    return requests;
}

CSLPResponder::TScript SLPAnswer(const std::string& attributes)
{
    return [attributes](const std::string& request) { return std::vector<std::string>{SLPReplyTo(request, attributes)}; };
}
