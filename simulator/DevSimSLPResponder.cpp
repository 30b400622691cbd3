// simulator - loopback device simulator
// CDevSimSLPResponder: SLPv2 attribute replies of one device.
#include "DevSimSLPResponder.h"

#include <arpa/inet.h>

#include <cstdio>

#include "DevSimQDPCCoder.h"
#include "DevSimXml.h"
#include "QDXmlElement.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/VLResultCode.h"

using vlq::VL_OK;

namespace
{
// Answers SLP attribute requests for one simulated device. The constructor reads the attribute
// tags and their property paths; the values come from the caller's callback at each request.
// Answer splits the tag list into brace items, which decide whether this device replies at all,
// and plain tags, which choose the attributes. The reply starts as the decoded request with its
// function and flags changed and encoded again; error code, attribute list and end byte are then
// appended, and the message length is written last.
const char* const kMACItem = "x-7319-p-nd:mac|";
const char* const kMACTag = "x-7319-p-nd:mac";
const char* const kSubnetItems[] = {"x-7319-p-nd:ipmask|", "x-7319-p-nd:ip:v4:mask|"};
constexpr size_t kLengthOffset = 2;
constexpr size_t kLengthSize = 3;
// Characters an attribute value carries escaped (RFC 2608 reserved characters).
const std::string kReserved = "(),\\!<=>~";

// The tag-list items: commas inside braces belong to their item.
std::vector<std::string> SplitTagList(const std::string& strList)
{
    // Starting with one item means an empty list gives a single empty item, which Answer skips.
    // "a,{b,c},d" gives the three items "a", "{b,c}" and "d".
    std::vector<std::string> vecItems(1);
    int nDepth = 0;
    for (char c : strList)
    {
        if (c == '{')
            ++nDepth;
        else if (c == '}' && nDepth > 0)
            --nDepth;
        if (c == ',' && nDepth == 0)
            vecItems.emplace_back();
        else
            vecItems.back().push_back(c);
    }
    return vecItems;
}

bool StartsWith(const std::string& str, const std::string& strPrefix) { return str.compare(0, strPrefix.size(), strPrefix) == 0; }

uint32_t IPv4(const std::string& strText)
{
    in_addr address{};
    return inet_pton(AF_INET, strText.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

// A reserved or control character becomes a backslash and two hexadecimal digits: "a,b" turns into
// "a\2Cb". Bytes from 0x80 up pass unchanged, which the cast to unsigned char ensures.
std::string Escape(const std::string& strValue)
{
    std::string strOut;
    for (char c : strValue)
    {
        if (kReserved.find(c) == std::string::npos && static_cast<unsigned char>(c) >= 0x20)
        {
            strOut.push_back(c);
            continue;
        }
        char aHex[4];
        std::snprintf(aHex, sizeof aHex, "\\%02X", static_cast<unsigned char>(c));
        strOut += aHex;
    }
    return strOut;
}

// An empty list asks for every attribute. With a star, only the text before it is compared, as a
// prefix: "x-*" takes "x-abc".
bool Matches(const std::string& strTag, const std::vector<std::string>& vecTags)
{
    if (vecTags.empty())
        return true;
    for (const std::string& strWanted : vecTags)
    {
        const size_t nStar = strWanted.find('*');
        if (nStar == std::string::npos ? strWanted == strTag : StartsWith(strTag, strWanted.substr(0, nStar)))
            return true;
    }
    return false;
}
} // namespace

CDevSimSLPResponder::CDevSimSLPResponder(CQDXmlElement* pSLPRoot) : m_spBehavior(new vlq::CKavroSLPBehavior())
{
    // Document order is kept and becomes the order of the attributes in the reply.
    for (CQDXmlElement* pReply : DevSimChildren(pSLPRoot, "AttrRply"))
        for (CQDXmlElement* pAttr : DevSimChildren(pReply, "Attr"))
            m_vecAttrs.push_back({DevSimAttribute(pAttr, "name"), DevSimAttribute(pAttr, "propertyPath")});
}

CDevSimSLPResponder::~CDevSimSLPResponder() = default;

std::string CDevSimSLPResponder::Answer(const std::string& strDatagram,
                                        const std::function<std::string(const std::string&)>& read, int nErrorCode) const
{
    vlq::CPacket request(m_spBehavior);
    int64_t nFunction = 0;
    std::string strTagList;
    if (m_spBehavior->DecodePacket(strDatagram, request, 0, nullptr) != VL_OK ||
        m_spBehavior->GetNumericField(request, "Function-ID", nFunction) != VL_OK ||
        nFunction != vlq::kSLPFunctionAttrRqst || request.GetField("tag-list", strTagList) != VL_OK)
        return std::string();

    std::vector<std::string> vecTags;
    bool bHasSubnet = false;
    bool bInSubnet = false;
    unsigned char aOwnMAC[6] = {};
    CDevSimQDPCCoder::ParseMAC(read("MACAddress"), aOwnMAC);
    const uint32_t nOwnIP = IPv4(read("IPAddress"));
    for (const std::string& strItem : SplitTagList(strTagList))
    {
        // An item without braces is an attribute tag. Empty ones are dropped, so that an empty tag
        // list still means all attributes.
        if (strItem.size() < 2 || strItem.front() != '{' || strItem.back() != '}')
        {
            if (!strItem.empty())
                vecTags.push_back(strItem);
            continue;
        }
        const std::string strBody = strItem.substr(1, strItem.size() - 2);
        unsigned char aMAC[6] = {};
        if (StartsWith(strBody, kMACItem))
        {
            // Compared as bytes, so case and separators in the request do not matter.
            if (!CDevSimQDPCCoder::ParseMAC(strBody.substr(std::string(kMACItem).size()), aMAC) ||
                !std::equal(aMAC, aMAC + 6, aOwnMAC))
                return std::string();
            continue;
        }
        for (const char* szPrefix : kSubnetItems)
        {
            if (!StartsWith(strBody, szPrefix))
                continue;
            const std::string strPair = strBody.substr(std::string(szPrefix).size());
            const size_t nComma = strPair.find(',');
            const uint32_t nMask = IPv4(strPair.substr(nComma == std::string::npos ? strPair.size() : nComma + 1));
            bHasSubnet = true;
            bInSubnet = bInSubnet || (nOwnIP & nMask) == (IPv4(strPair.substr(0, nComma)) & nMask);
        }
    }
    if (bHasSubnet && !bInSubnet)
        return std::string();

    std::string strList;
    for (const SAttr& attr : nErrorCode == 0 ? m_vecAttrs : std::vector<SAttr>())
    {
        if (!Matches(attr.m_strTag, vecTags))
            continue;
        // The MAC address in the text a client gives it back in, as QDPC's binary field reads:
        // twelve hexadecimal digits.
        const std::string strValue = attr.m_strTag == kMACTag ? CDevSimQDPCCoder::FormatMAC(aOwnMAC, true, '\0')
                                                              : read(attr.m_strPath);
        // Gives "(tag=value),(tag=value)". Only the value is escaped, since the brackets, comma
        // and equals sign here are the list's own syntax.
        strList += (strList.empty() ? "(" : ",(") + attr.m_strTag + "=" + Escape(strValue) + ")";
    }
    // The reply header is the request's, coded by the behaviour, with the reply's function.
    std::string strReply;
    // This overwrites the decoded request, so anything needed from it must be read before. The
    // list length has a 16-bit field, hence the limit.
    if (m_spBehavior->SetNumericField(vlq::kSLPFunctionAttrRply, "Function-ID", request) != VL_OK ||
        m_spBehavior->SetNumericField(0, "Flags", request) != VL_OK ||
        m_spBehavior->EncodePacket(request, strReply, 0, nullptr) != VL_OK || strList.size() > 0xFFFF)
        return std::string();
    strReply.push_back(static_cast<char>((nErrorCode >> 8) & 0xFF));
    strReply.push_back(static_cast<char>(nErrorCode & 0xFF));
    strReply.push_back(static_cast<char>(strList.size() >> 8));
    strReply.push_back(static_cast<char>(strList.size() & 0xFF));
    strReply += strList;
    strReply.push_back('\0');  // no attribute authentication blocks
    // Done last because the length covers the whole message, these three bytes included. They are
    // written high byte first: 300 bytes give 0x00, 0x01, 0x2C.
    for (size_t i = 0; i < kLengthSize; ++i)
        strReply[kLengthOffset + i] = static_cast<char>((strReply.size() >> (8 * (kLengthSize - 1 - i))) & 0xFF);
    return strReply;
}
