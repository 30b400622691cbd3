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

bool Writable(const std::string& strPath)
{
    return std::any_of(std::begin(kWritablePrefixes), std::end(kWritablePrefixes),
                       [&](const char* szPrefix) { return strPath.compare(0, std::string(szPrefix).size(), szPrefix) == 0; });
}

struct SBinding
{
    std::vector<uint32_t> m_vecArcs;
    unsigned char m_cTag = 0;
    std::string m_strContent;
};

struct SRequest
{
    std::string m_strCommunity;
    unsigned char m_cPDU = 0;
    std::string m_strRequestId;
    std::vector<SBinding> m_vecBindings;
};

bool ParseRequest(const std::string& strBytes, SRequest& request)
{
    vlq::CBERReader outer(strBytes, 0, strBytes.size());
    std::string strMessage;
    if (outer.ReadElement(vlq::kBERTagSequence, strMessage) != VL_OK || !outer.AtEnd())
        return false;
    vlq::CBERReader body(strMessage, 0, strMessage.size());
    std::string strVersion;
    int64_t nVersion = -1;
    if (body.ReadElement(vlq::kBERTagInteger, strVersion) != VL_OK ||
        vlq::BytesToInteger(strVersion, nVersion, true) != VL_OK || nVersion != kSNMPVersion1 ||
        body.ReadElement(vlq::kBERTagOctetString, request.m_strCommunity) != VL_OK || !body.PeekTag(request.m_cPDU))
        return false;
    if (request.m_cPDU != kPDUGet && request.m_cPDU != kPDUGetNext && request.m_cPDU != kPDUSet)
        return false;
    std::string strPDU;
    if (body.ReadElement(request.m_cPDU, strPDU) != VL_OK || !body.AtEnd())
        return false;
    vlq::CBERReader pdu(strPDU, 0, strPDU.size());
    std::string strStatus;
    std::string strIndex;
    std::string strList;
    if (pdu.ReadElement(vlq::kBERTagInteger, request.m_strRequestId) != VL_OK ||
        pdu.ReadElement(vlq::kBERTagInteger, strStatus) != VL_OK || pdu.ReadElement(vlq::kBERTagInteger, strIndex) != VL_OK ||
        pdu.ReadElement(vlq::kBERTagSequence, strList) != VL_OK)
        return false;
    vlq::CBERReader list(strList, 0, strList.size());
    while (!list.AtEnd())
    {
        std::string strBinding;
        std::string strOID;
        std::string strText;
        if (list.ReadElement(vlq::kBERTagSequence, strBinding) != VL_OK)
            return false;
        vlq::CBERReader binding(strBinding, 0, strBinding.size());
        SBinding entry;
        uint64_t nLength = 0;
        if (binding.ReadElement(vlq::kBERTagObjectIdentifier, strOID) != VL_OK || vlq::DecodeOID(strOID, strText) != VL_OK ||
            !vlq::ParseOIDText(strText, entry.m_vecArcs) || binding.ReadHeader(entry.m_cTag, nLength) != VL_OK ||
            nLength != binding.Remaining())
            return false;
        entry.m_strContent = binding.Take(nLength);
        request.m_vecBindings.push_back(entry);
    }
    return true;
}

std::string Binding(const std::vector<uint32_t>& vecArcs, const std::string& strValue)
{
    std::string strOID;
    vlq::EncodeOID(CDevSimSNMPAgent::OIDText(vecArcs), strOID);
    return Element(vlq::kBERTagSequence, Element(vlq::kBERTagObjectIdentifier, strOID) + strValue);
}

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
    std::map<std::string, SDefinition> mapDefinitions;
    for (CQDXmlElement* pOID : DevSimChildren(pSNMPRoot, "OID"))
        mapDefinitions[DevSimAttribute(pOID, "name")] = {DevSimAttribute(pOID, "parentName"), DevSimAttribute(pOID, "oid"), pOID};
    for (const auto& entry : mapDefinitions)
    {
        const std::string strPath = DevSimAttribute(entry.second.m_pElement, "propertyPath");
        if (strPath.empty())
            continue;
        std::string strOID = entry.second.m_strOID;
        std::string strParent = entry.second.m_strParent;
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

std::vector<CDevSimSNMPAgent::SInstance> CDevSimSNMPAgent::Instances(IDevSimSNMPStore& store) const
{
    std::vector<SInstance> vecOut;
    for (const SObject& object : m_vecObjects)
    {
        SInstance instance;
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
            row.m_bWritable = Writable(row.m_strPath);
            vecOut.push_back(row);
        }
    }
    std::sort(vecOut.begin(), vecOut.end(), [](const SInstance& a, const SInstance& b) { return a.m_vecArcs < b.m_vecArcs; });
    return vecOut;
}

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
        if (strType == "mac" && CDevSimQDPCCoder::ParseMAC(strValue, aMAC))
            strValue.assign(reinterpret_cast<const char*>(aMAC), 6);
        strElement = Element(vlq::kBERTagOctetString, strValue);
    }
    return true;
}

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
    if (syntax == "ipAddress" && cTag == kTagIpAddress && strContent.size() == 4)
    {
        char aText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, strContent.data(), aText, sizeof aText);
        strValue = aText;
        return true;
    }
    if (syntax == "octetString" && cTag == vlq::kBERTagOctetString && strContent.find('\0') == std::string::npos)
    {
        strValue = strContent;
        return true;
    }
    return false;
}

std::string CDevSimSNMPAgent::Answer(const std::string& strDatagram, IDevSimSNMPStore& store) const
{
    SRequest request;
    if (!ParseRequest(strDatagram, request) || !store.AllowsCommunity(request.m_strCommunity, request.m_cPDU == kPDUSet))
        return std::string();
    const std::vector<SInstance> vecInstances = Instances(store);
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
        std::vector<std::pair<std::string, std::string>> vecWrites;
        for (const SBinding& binding : request.m_vecBindings)
        {
            ++nIndex;
            const SInstance* pInstance = exact(binding.m_vecArcs);
            std::string strValue;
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
            auto it = std::upper_bound(vecInstances.begin(), vecInstances.end(), binding.m_vecArcs,
                                       [](const std::vector<uint32_t>& a, const SInstance& b) { return a < b.m_vecArcs; });
            pInstance = it != vecInstances.end() ? &*it : nullptr;
        }
        std::string strValue;
        if (pInstance == nullptr || !EncodeValue(*pInstance, store, strValue))
            return Response(request, kNoSuchName, nIndex, EchoBindings(request));
        strBindings += Binding(pInstance->m_vecArcs, strValue);
    }
    std::string strReply = Response(request, kNoError, 0, strBindings);
    if (strReply.size() > kMaxReply)
        strReply = Response(request, kTooBig, 0, EchoBindings(request));
    return strReply;
}
