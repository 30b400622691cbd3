// simulator - loopback device simulator
// CDevSimSNMPAgent: SNMPv1 Get, GetNext and Set on the device's values.
#include "DevSimSNMPAgent.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "DevSimQDPCCoder.h"
#include "DevSimXml.h"
#include "QDXmlElement.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLSDK/VLResultCode.h"

using vlq::VL_OK;

namespace
{
// Answers SNMPv1 requests from the definition document's objects and a store that holds the
// device's values. The constructor resolves each definition to a full OID; Instances expands them
// with the current table rows into a list sorted by OID, which Respond searches for Get, GetNext
// and Set. Answer is the entry point: it passes envelope messages to AnswerSecure, answers the
// login objects itself and leaves the rest to Respond. AnswerSecure opens the envelope, lets
// Respond handle an ordinary inner request and wraps the result again. An empty string means that
// no reply is sent.
constexpr unsigned char kPDUGet = 0xA0;
constexpr unsigned char kPDUGetNext = 0xA1;
constexpr unsigned char kPDUResponse = 0xA2;
constexpr unsigned char kPDUSet = 0xA3;
constexpr unsigned char kTagIpAddress = 0x40;
constexpr unsigned char kTagTimeTicks = 0x43;
constexpr int64_t kSNMPVersion1 = 0;
// A reply larger than this is answered with tooBig.
constexpr size_t kMaxReply = 1472;

// Property paths SNMP may write: the names, the trap and wireless tables, the administrator
// password and the operation table.
const char* const kWritablePrefixes[] = {"QDPC.01_0020.", "MIB.kvsTrapDest.", "MIB.kvsWlanESSList.", "MIB.kvsOperation.",
                                         "MIB.kvsAdminPassword"};

std::string Element(unsigned char cTag, const std::string& strContent)
{
    std::string strOut;
    vlq::AppendBERElement(strOut, cTag, strContent);
    return strOut;
}

std::string Integer(int64_t nValue)
{
    std::string strBytes;
    vlq::IntegerToBytes(nValue, strBytes, true);
    return Element(vlq::kBERTagInteger, strBytes);
}

// A plain prefix test. Entries that end in a dot match below that name only; the last entry has no
// dot and also takes longer names that begin with it.
bool Writable(const std::string& strPath)
{
    return std::any_of(std::begin(kWritablePrefixes), std::end(kWritablePrefixes),
                       [&](const char* szPrefix) { return strPath.compare(0, std::string(szPrefix).size(), szPrefix) == 0; });
}

// One binding taken apart: the OID as numbers, so that it compares arc by arc, and the value as
// its tag and content bytes.
struct SBinding
{
    std::vector<uint32_t> m_vecArcs;
    unsigned char m_cTag = 0;
    std::string m_strContent;
};

// The objects of the secure session's login (the core library's built-in requests).
const char* const kOIDCapability = "1.3.6.1.4.1.7319.1.1.3.1.30.1.1.0";
const char* const kOIDSessionLimit = "1.3.6.1.4.1.7319.1.1.3.1.30.1.3.0";
// A binding to this object in a secure request is handed to the store as a command and not looked
// up as a value.
const char* const kOIDCommand = "1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0";
constexpr int kCapabilityPassword = 1;
constexpr int kCapabilityDefaultKey = 2;
constexpr int kSessionLimit = 2;
} // namespace

struct CDevSimSNMPAgent::SRequestView
{
    std::string m_strCommunity;
    unsigned char m_cPDU = 0;
    // The content bytes as they came, so the response repeats the id exactly, without decoding and
    // encoding it.
    std::string m_strRequestId;
    std::vector<SBinding> m_vecBindings;
};

namespace
{
using SRequest = CDevSimSNMPAgent::SRequestView;

// An SNMPv1 Get, GetNext or Set request, whole, each binding an OID and one value element.
bool ParseRequest(const std::string& strBytes, SRequest& request)
{
    SDevSimSNMPMessage message;
    if (!CDevSimSecureEnvelope::ParseMessage(strBytes, message) || !message.m_bWhole || message.m_nVersion != kSNMPVersion1 ||
        (message.m_cPduTag != kPDUGet && message.m_cPduTag != kPDUGetNext && message.m_cPduTag != kPDUSet))
        return false;
    request.m_strCommunity = message.m_strCommunity;
    request.m_cPDU = message.m_cPduTag;
    request.m_strRequestId = message.m_strRequestId;
    for (const auto& binding : message.m_vecBindings)
    {
        SBinding entry;
        vlq::CBERReader value(binding.second, 0, binding.second.size());
        uint64_t nLength = 0;
        // The value must be a single element that fills its bytes exactly. One bad binding rejects
        // the whole request, which then gets no reply.
        if (!vlq::ParseOIDText(binding.first, entry.m_vecArcs) || value.ReadHeader(entry.m_cTag, nLength) != VL_OK ||
            nLength != value.Remaining())
            return false;
        entry.m_strContent = value.Take(nLength);
        request.m_vecBindings.push_back(entry);
    }
    return true;
}

// strValue must already be a complete BER element; it is placed behind the OID as it is.
std::string Binding(const std::vector<uint32_t>& vecArcs, const std::string& strValue)
{
    std::string strOID;
    vlq::EncodeOID(CDevSimSNMPAgent::OIDText(vecArcs), strOID);
    return Element(vlq::kBERTagSequence, Element(vlq::kBERTagObjectIdentifier, strOID) + strValue);
}

// strBindings is the run of finished bindings without the sequence around them. nIndex counts
// bindings from 1; 0 points at none.
std::string Response(const SRequest& request, int nStatus, int nIndex, const std::string& strBindings)
{
    const std::string strPDU = Element(kPDUResponse, Element(vlq::kBERTagInteger, request.m_strRequestId) + Integer(nStatus) +
                                                         Integer(nIndex) + Element(vlq::kBERTagSequence, strBindings));
    return Element(vlq::kBERTagSequence,
                   Integer(kSNMPVersion1) + Element(vlq::kBERTagOctetString, request.m_strCommunity) + strPDU);
}

// The request's own bindings, for an error answer.
std::string EchoBindings(const SRequest& request)
{
    std::string strOut;
    for (const SBinding& binding : request.m_vecBindings)
        strOut += Binding(binding.m_vecArcs, Element(binding.m_cTag, binding.m_strContent));
    return strOut;
}
} // namespace

CDevSimSNMPAgent::CDevSimSNMPAgent(CQDXmlElement* pSNMPRoot)
{
    struct SDefinition
    {
        std::string m_strParent;
        std::string m_strOID;
        CQDXmlElement* m_pElement;
    };
    // Collected before any OID is built, because a definition may name a parent that comes later
    // in the document.
    std::map<std::string, SDefinition> mapDefinitions;
    for (CQDXmlElement* pOID : DevSimChildren(pSNMPRoot, "OID"))
        mapDefinitions[DevSimAttribute(pOID, "name")] = {DevSimAttribute(pOID, "parentName"), DevSimAttribute(pOID, "oid"), pOID};
    for (const auto& entry : mapDefinitions)
    {
        const std::string strPath = DevSimAttribute(entry.second.m_pElement, "propertyPath");
        // A definition without a property path has no value of its own and serves only as a link
        // in the parent chain.
        if (strPath.empty())
            continue;
        std::string strOID = entry.second.m_strOID;
        std::string strParent = entry.second.m_strParent;
        // Climbs the parents and puts each one's OID in front: "1.0" under "2" under "1.3.6"
        // becomes "2.1.0" and then "1.3.6.2.1.0". The depth limit ends the loop when parents refer
        // to each other in a circle.
        for (size_t nDepth = 0; !strParent.empty() && nDepth < mapDefinitions.size(); ++nDepth)
        {
            auto it = mapDefinitions.find(strParent);
            if (it == mapDefinitions.end())
                break;
            strOID = it->second.m_strOID + "." + strOID;
            strParent = it->second.m_strParent;
        }
        SObject object;
        object.m_strOID = strOID;
        object.m_strSyntax = DevSimAttribute(entry.second.m_pElement, "type");
        object.m_strPath = strPath;
        // The table path stays empty for a scalar object, which is how Instances tells it from a
        // table column.
        if (DevSimAttribute(entry.second.m_pElement, "table") == "true")
            object.m_strTablePath = DevSimAttribute(entry.second.m_pElement, "parentPropertyPath");
        m_vecObjects.push_back(object);
    }
}

std::string CDevSimSNMPAgent::OIDText(const std::vector<uint32_t>& vecArcs)
{
    std::string strOut;
    for (uint32_t nArc : vecArcs)
        strOut += (strOut.empty() ? "" : ".") + std::to_string(nArc);
    return strOut;
}

// Built anew for each call, because the row counts are asked of the store. The list must leave
// here sorted, since Respond uses binary searches on it.
std::vector<CDevSimSNMPAgent::SInstance> CDevSimSNMPAgent::Instances(IDevSimSNMPStore& store) const
{
    std::vector<SInstance> vecOut;
    for (const SObject& object : m_vecObjects)
    {
        SInstance instance;
        // An object whose OID does not parse is left out, so requests do not find it.
        if (!vlq::ParseOIDText(object.m_strOID, instance.m_vecArcs))
            continue;
        instance.m_strSyntax = object.m_strSyntax;
        if (object.m_strTablePath.empty())
        {
            instance.m_strPath = object.m_strPath;
            instance.m_bWritable = Writable(object.m_strPath);
            vecOut.push_back(instance);
            continue;
        }
        const int nRows = store.TableRows(object.m_strTablePath);
        for (int nRow = 1; nRow <= nRows; ++nRow)
        {
            SInstance row = instance;
            row.m_vecArcs.push_back(static_cast<uint32_t>(nRow));
            row.m_strPath = object.m_strTablePath + "." + std::to_string(nRow) + "." + object.m_strPath;
            // Tested on the full row path, because the writable prefixes start with the table and
            // not with the column.
            row.m_bWritable = Writable(row.m_strPath);
            vecOut.push_back(row);
        }
    }
    // Vectors compare number by number, the order GetNext has to follow: 1.3.9 comes before
    // 1.3.10, which a comparison of the texts would reverse.
    std::sort(vecOut.begin(), vecOut.end(), [](const SInstance& a, const SInstance& b) { return a.m_vecArcs < b.m_vecArcs; });
    return vecOut;
}

// The definition's syntax chooses the BER type; the type reported by the store matters only for
// MAC addresses. Respond turns false into a noSuchName answer.
bool CDevSimSNMPAgent::EncodeValue(const SInstance& instance, IDevSimSNMPStore& store, std::string& strElement)
{
    std::string strValue;
    std::string strType;
    if (!store.ReadValue(instance.m_strPath, strValue, strType))
        return false;
    const std::string& syntax = instance.m_strSyntax;
    if (syntax == "integer")
        strElement = Integer(std::strtoll(strValue.c_str(), nullptr, 10));
    else if (syntax == "timeTicks")
    {
        std::string strBytes;
        // Kept to 32 bits, so a larger count wraps: 4294967297 goes out as 1.
        vlq::IntegerToBytes(static_cast<int64_t>(std::strtoull(strValue.c_str(), nullptr, 10) & 0xFFFFFFFFu), strBytes, true);
        strElement = Element(kTagTimeTicks, strBytes);
    }
    else if (syntax == "oid")
    {
        std::string strContent;
        if (vlq::EncodeOID(strValue, strContent) != VL_OK)
            return false;
        strElement = Element(vlq::kBERTagObjectIdentifier, strContent);
    }
    else if (syntax == "ipAddress")
    {
        in_addr address{};
        inet_pton(AF_INET, strValue.c_str(), &address);
        strElement = Element(kTagIpAddress, std::string(reinterpret_cast<const char*>(&address), 4));
    }
    else
    {
        unsigned char aMAC[6] = {};
        // A MAC address is text in the store but six raw bytes on the wire. One that does not
        // parse goes out as its text.
        if (strType == "mac" && CDevSimQDPCCoder::ParseMAC(strValue, aMAC))
            strValue.assign(reinterpret_cast<const char*>(aMAC), 6);
        strElement = Element(vlq::kBERTagOctetString, strValue);
    }
    return true;
}

// The defined syntax and the received tag must agree. Every other pairing gives false, which
// Respond reports as badValue; that includes timeTicks and oid objects, which have no branch here.
bool CDevSimSNMPAgent::DecodeValue(const SInstance& instance, unsigned char cTag, const std::string& strContent,
                                   std::string& strValue)
{
    const std::string& syntax = instance.m_strSyntax;
    if (syntax == "integer" && cTag == vlq::kBERTagInteger)
    {
        int64_t nValue = 0;
        if (vlq::BytesToInteger(strContent, nValue, true) != VL_OK)
            return false;
        strValue = std::to_string(nValue);
        return true;
    }
    // inet_ntop reads four bytes, so the length has to be checked before it.
    if (syntax == "ipAddress" && cTag == kTagIpAddress && strContent.size() == 4)
    {
        char aText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, strContent.data(), aText, sizeof aText);
        strValue = aText;
        return true;
    }
    // A string with a NUL inside is refused as a bad value.
    if (syntax == "octetString" && cTag == vlq::kBERTagOctetString && strContent.find('\0') == std::string::npos)
    {
        strValue = strContent;
        return true;
    }
    return false;
}

std::string CDevSimSNMPAgent::Answer(const std::string& strDatagram, IDevSimSNMPStore& store) const
{
    SDevSimSNMPMessage outer;
    // An envelope is known by the OID of its only binding. It leaves before the plain community
    // check, because AnswerSecure asks the store about secure communities instead.
    if (CDevSimSecureEnvelope::ParseMessage(strDatagram, outer) && outer.m_vecBindings.size() == 1 &&
        outer.m_vecBindings[0].first == CDevSimSecureEnvelope::kEnvelopeOID)
        return AnswerSecure(strDatagram, outer, store);
    SRequest request;
    // The store also learns whether this is a Set, so it can judge reading and writing separately.
    // A refused community gets silence and not an error status.
    if (!ParseRequest(strDatagram, request) || !store.AllowsCommunity(request.m_strCommunity, request.m_cPDU == kPDUSet))
        return std::string();
    std::vector<uint32_t> vecCapability;
    std::vector<uint32_t> vecLimit;
    vlq::ParseOIDText(kOIDCapability, vecCapability);
    vlq::ParseOIDText(kOIDSessionLimit, vecLimit);
    // Applies only when every binding is one of the two login objects; a Get that mixes in others
    // goes to Respond. The empty test is needed because all_of is true for an empty list.
    if (request.m_cPDU == kPDUGet && !request.m_vecBindings.empty() &&
        std::all_of(request.m_vecBindings.begin(), request.m_vecBindings.end(), [&](const SBinding& binding) {
            return binding.m_vecArcs == vecCapability || binding.m_vecArcs == vecLimit;
        }))
    {
        std::string strBindings;
        for (const SBinding& binding : request.m_vecBindings)
            strBindings += Binding(binding.m_vecArcs,
                                   Integer(binding.m_vecArcs == vecLimit
                                               ? kSessionLimit
                                               : (store.LoginNeedsPassword() ? kCapabilityPassword : kCapabilityDefaultKey)));
        return Response(request, kNoError, 0, strBindings);
    }
    return Respond(request, store);
}

std::string CDevSimSNMPAgent::AnswerSecure(const std::string& strDatagram, const SDevSimSNMPMessage& outer,
                                           IDevSimSNMPStore& store) const
{
    if (!store.AllowsSecureCommunity(outer.m_strCommunity))
        return std::string();
    // The same key opens the request and wraps the reply, so it is fetched once and kept until the
    // end.
    const std::string strKey = store.SecureKey();
    SDevSimSNMPMessage check;
    SDevSimEnvelope envelope;
    std::string strInner;
    SDevSimSNMPMessage inner;
    if (!CDevSimSecureEnvelope::OpenRequest(strDatagram, strKey, check, envelope, strInner))
        return std::string();
    // The PDU alone, without the padding of the block cipher.
    vlq::CBERReader pdu(strInner, 0, strInner.size());
    unsigned char cPDUTag = 0;
    uint64_t nPDULength = 0;
    // Has to hold before the resize below, which would otherwise lengthen the text with zero
    // bytes.
    if (pdu.ReadHeader(cPDUTag, nPDULength) != VL_OK || nPDULength > pdu.Remaining())
        return std::string();
    // The reader now stands behind the PDU's header, so its position plus the content length is
    // the whole PDU: a two-byte header and a length of 30 keep 32 bytes.
    strInner.resize(pdu.Position() + nPDULength);
    // The parser expects a complete message, so the bare PDU is first put into one with the outer
    // community.
    if (!CDevSimSecureEnvelope::ParseMessage(CDevSimSecureEnvelope::BuildMessage(outer.m_strCommunity, strInner), inner))
        return std::string();
    std::string strReplyPDU;
    for (const auto& binding : inner.m_vecBindings)
    {
        if (binding.first != kOIDCommand)
            continue;
        vlq::CBERReader value(binding.second, 0, binding.second.size());
        unsigned char cTag = 0;
        uint64_t nLength = 0;
        // Only the last content byte is used, which for a BER integer holds the lowest eight bits.
        // A value that cannot be read or is empty gives command 0.
        const std::string strCommand = value.ReadHeader(cTag, nLength) == VL_OK ? value.Take(nLength) : std::string();
        store.OnSecureCommand(strCommand.empty() ? 0 : static_cast<unsigned char>(strCommand.back()));
        // A filled strReplyPDU also marks the request as handled: the ordinary lookup below is
        // skipped, so other bindings beside the command are not looked up.
        strReplyPDU = CDevSimSecureEnvelope::EchoResponse(strInner);
    }
    if (strReplyPDU.empty())
    {
        SRequest request;
        if (!ParseRequest(CDevSimSecureEnvelope::BuildMessage(outer.m_strCommunity, strInner), request))
            return std::string();
        // The plain response's PDU, after its version and community.
        const std::string strPlain = Respond(request, store);

        vlq::CBERReader message(strPlain, 0, strPlain.size());
        std::string strBody;
        std::string strSkip;
        if (message.ReadElement(vlq::kBERTagSequence, strBody) != VL_OK)
            return std::string();
        vlq::CBERReader body(strBody, 0, strBody.size());
        if (body.ReadElement(vlq::kBERTagInteger, strSkip) != VL_OK || body.ReadElement(vlq::kBERTagOctetString, strSkip) != VL_OK)
            return std::string();
        strReplyPDU = body.Take(body.Remaining());
    }
    // The outer request's id and community are passed on here; a PDU taken from Respond already
    // carries the inner request's id.
    return CDevSimSecureEnvelope::SecureReply(strKey, envelope, strReplyPDU, outer.m_strRequestId, outer.m_strCommunity,
                                              store.SecureReplyOptions());
}

// One failing binding fails the whole request: the answer then names it by its index and returns
// the request's own bindings, without any values found so far.
std::string CDevSimSNMPAgent::Respond(const SRequestView& request, IDevSimSNMPStore& store) const
{
    const std::vector<SInstance> vecInstances = Instances(store);
    // Relies on the sort order made by Instances. The pointer refers into vecInstances, which
    // therefore must not change while it is in use.
    auto exact = [&](const std::vector<uint32_t>& vecArcs) {
        auto it = std::lower_bound(vecInstances.begin(), vecInstances.end(), vecArcs,
                                   [](const SInstance& a, const std::vector<uint32_t>& b) { return a.m_vecArcs < b; });
        return it != vecInstances.end() && it->m_vecArcs == vecArcs ? &*it : nullptr;
    };
    std::string strBindings;
    int nIndex = 0;
    if (request.m_cPDU == kPDUSet)
    {
        int nStatus = kNoError;
        if (store.RefusesSet(nStatus, nIndex))
            return Response(request, nStatus, nIndex, EchoBindings(request));
        // All bindings are checked and decoded before the first write, so a bad third binding
        // leaves the first two unwritten as well.
        std::vector<std::pair<std::string, std::string>> vecWrites;
        for (const SBinding& binding : request.m_vecBindings)
        {
            ++nIndex;
            const SInstance* pInstance = exact(binding.m_vecArcs);
            std::string strValue;
            // An object that exists but may not be written gets the same answer as an unknown one.
            if (pInstance == nullptr || !pInstance->m_bWritable)
                return Response(request, kNoSuchName, nIndex, EchoBindings(request));
            if (!DecodeValue(*pInstance, binding.m_cTag, binding.m_strContent, strValue))
                return Response(request, kBadValue, nIndex, EchoBindings(request));
            vecWrites.emplace_back(pInstance->m_strPath, strValue);
        }
        for (const auto& write : vecWrites)
            store.WriteValue(write.first, write.second);
        return Response(request, kNoError, 0, EchoBindings(request));
    }
    for (const SBinding& binding : request.m_vecBindings)
    {
        ++nIndex;
        const SInstance* pInstance = nullptr;
        if (request.m_cPDU == kPDUGet)
            pInstance = exact(binding.m_vecArcs);
        else
        {
            // GetNext takes the first instance strictly after the given OID, which need not exist
            // itself. Behind the last instance there is none, and the resulting noSuchName tells a
            // walking client that it has reached the end.
            auto it = std::upper_bound(vecInstances.begin(), vecInstances.end(), binding.m_vecArcs,
                                       [](const std::vector<uint32_t>& a, const SInstance& b) { return a < b.m_vecArcs; });
            pInstance = it != vecInstances.end() ? &*it : nullptr;
        }
        std::string strValue;
        if (pInstance == nullptr || !EncodeValue(*pInstance, store, strValue))
            return Response(request, kNoSuchName, nIndex, EchoBindings(request));
        // Carries the OID of the instance found. For GetNext this differs from the one asked for,
        // and the client needs it to continue.
        strBindings += Binding(pInstance->m_vecArcs, strValue);
    }
    std::string strReply = Response(request, kNoError, 0, strBindings);
    // Measured on the finished message, with its headers. The replacement carries the request's
    // own bindings and index 0, since no single binding is to blame.
    if (strReply.size() > kMaxReply)
        strReply = Response(request, kTooBig, 0, EchoBindings(request));
    return strReply;
}
