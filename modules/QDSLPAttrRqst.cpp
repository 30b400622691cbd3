// modules - module drivers
// QDSLPAttrRqst: CQDSLPAttrRqst, one attribute request of the SLP definitions and its packets.
#include "QDSLPAttrRqst.h"

#include <algorithm>
#include <string>

#include "QDException.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDSLP.h"
#include "QDSLPDefine.h"
#include "QDStream.h"
#include "QDSubnetInfo.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDXmlElement.h"
#include "VLProtocol/VLPacket.h"

namespace
{
// Builds attribute requests from an XML definition and writes them to the transport's send stream.
// Send has BuildRequest fill the shared request packet and collect the base tag list, then has
// EncodeAndSend add the tag list, encode and write. In subnet mode Send repeats that last step
// with one iterator, which EncodeAndSend moves on, so the known subnets spread over as many
// requests as the packet size demands.
constexpr const char* kFile = "QDSLPAttrRqst";
constexpr const char* kDefaultLanguage = "en";
constexpr const char* kScopeList = "DEFAULT";
constexpr uint8_t kFunctionAttrRqst = 6;
// The subnet tag form changed after version 1.0 of the devices' SLP attributes.
constexpr double kSubnetTagVersion = 1.0;
constexpr const char* kSubnetTagOld = "x-7319-p-nd:ipmask|";
constexpr const char* kSubnetTagNew = "x-7319-p-nd:ip:v4:mask|";
constexpr const char* kMacTag = "x-7319-p-nd:mac|";
// A subnet entry that does not fit into a request by itself.
constexpr int kResultEntryTooLarge = 1001;

// The comma goes only between items. Callers leave out empty items, which would produce stray
// commas.
void AppendItem(CQDString& list, const CQDString& item)
{
    if (list.GetLength() != 0)
        list += ",";
    list += item;
}

std::string Std(const CQDString& text) { return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength())); }

void CheckSet(uint32_t result)
{
    if (result != 0)
        QD_THROW(EQDUnexpectedException, QDSLP_MODULE, kFile);
}

// Adds one entry of the form "{tag|address,mask}", with a comma before it unless it is the first.
void AppendSubnetItem(std::string& items, const CQDSubnetInfo& entry, double version)
{
    if (!items.empty())
        items += ',';
    items += '{';
    // Version 1.0 itself still takes the old tag; 1.1 takes the new one.
    items += version <= kSubnetTagVersion ? kSubnetTagOld : kSubnetTagNew;
    items += const_cast<CQDSubnetInfo&>(entry).GetAddress().GetBuffer();
    items += ',';
    items += const_cast<CQDSubnetInfo&>(entry).GetMask().GetBuffer();
    items += '}';
}
} // namespace

CQDSLPAttrRqst::CQDSLPAttrRqst() : m_strLanguage(kDefaultLanguage) {}

CQDSLPAttrRqst::~CQDSLPAttrRqst() = default;

// With an entryFlag of 0 the service URL is required and the child tags are read. Any other value
// makes the URL optional and skips the tags.
void CQDSLPAttrRqst::Load(CQDModuleController* /*pController*/, IQDXmlNode* pNode, int entryFlag)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pElement = QDSLPDefineElement(pNode, kFile);
    m_strName = QDSLPRequireAttribute(pElement, "name", kFile, __LINE__);
    m_strLanguage = kDefaultLanguage;
    const CQDString language = pElement->GetAttribute("language");
    if (language.GetLength() != 0)
        m_strLanguage = language;
    m_strServiceURL = entryFlag == 0 ? QDSLPRequireAttribute(pElement, "serviceURL", kFile, __LINE__)
                                     : pElement->GetAttribute("serviceURL");
    m_strMacPath = pElement->GetAttribute("macPath");
    if (entryFlag != 0)
        return;
    QDSLPForEachChildElement(pElement, nullptr, [this](IQDXmlNode* pChild) {
        // A child with an empty name is stored too and counts in IsTagListEmpty, but BuildRequest
        // leaves it out.
        m_TagNames.push_back(static_cast<CQDXmlElement*>(pChild)->GetAttribute("name"));
    });
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

const CQDString& CQDSLPAttrRqst::GetName() const { return m_strName; }

const CQDString& CQDSLPAttrRqst::GetLanguage() const { return m_strLanguage; }

const CQDString& CQDSLPAttrRqst::GetServiceURL() const { return m_strServiceURL; }

const CQDString& CQDSLPAttrRqst::GetMacPath() const { return m_strMacPath; }

bool CQDSLPAttrRqst::IsTagListEmpty() const { return m_TagNames.empty(); }

// Missing arguments, a missing transport or a missing request packet end the call without an
// exception.
void CQDSLPAttrRqst::Send(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pSLP == nullptr)
        return;
    CQDModuleInstance* pTransport = pInstance->GetFirstChild();
    vlq::IVLPacket* pRequest = pSLP->GetRequestPacket();
    if (pTransport == nullptr || pRequest == nullptr)
        return;
    *pTransport->GetParams() = *pParams;
    IQDStream* pStream = pTransport->GetSendStream();
    // The stream is opened only if needed and stays open afterwards, so following requests can use
    // it again.
    if (!pStream->IsOpen())
        pStream->Open(QD_STREAM_MODE_WRITE);

    CQDString baseTagList;
    BuildRequest(pSLP, pParams, pRequest, baseTagList);
    if (!pSLP->IsUseSubnet())
    {
        // A null position asks for exactly one request without subnet entries.
        EncodeAndSend(pSLP, pRequest, baseTagList, nullptr, pStream);
        return;
    }
    CQDModuleController* pController = pParams->GetModuleController();
    CQDSubnetInfoList* pSubnets = pController != nullptr ? pController->GetSubnetInfoList() : nullptr;
    // In subnet mode an empty subnet list means that nothing is sent, not a request without
    // subnets.
    if (pSubnets == nullptr || pSubnets->GetCount() == 0)
        return;
    CQDSubnetInfoIterator position = pSubnets->Begin();
    // Each true result is one request written. If ten subnets fit four to a request, the calls
    // send 4, 4 and 2 entries, and the fourth finds the iterator at its end and returns false. A
    // failed encoding ends the loop as well.
    while (EncodeAndSend(pSLP, pRequest, baseTagList, &position, pStream))
    {
    }
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

// Sets the fields that all pages of a request share; the tag list is only collected here, since
// EncodeAndSend may have to put subnets in front of it. Items are appended to baseTagList, so the
// caller passes it in empty.
void CQDSLPAttrRqst::BuildRequest(CQDSLP* pSLP, CQDModuleParamCollection* pParams, vlq::IVLPacket* pRequest,
                                  CQDString& baseTagList)
{
    QD_WRAP_BEGIN
    if (pSLP == nullptr || pParams == nullptr || pRequest == nullptr)
        return;
    CQDTarget* pTarget = pParams->GetTarget();
    if (m_strMacPath.GetLength() != 0 && pTarget != nullptr)
    {
        // The lock covers the property lookup and the copying of its text, and ends with this
        // block, before the packet is filled.
        CQDTargetLock lock(pTarget);
        const CQDProperty* pMac = pTarget->GetRootProperty()->FindProperty(m_strMacPath.GetBuffer(), false);
        const CQDString mac = pMac != nullptr ? pMac->ToString("") : CQDString();
        // A property that is absent or empty adds no item, and the request goes out without the
        // MAC.
        if (mac.GetLength() != 0)
        {
            CQDString item("{");
            item += kMacTag;
            item += mac;
            item += "}";
            AppendItem(baseTagList, item);
        }
    }
    for (const CQDString& tag : m_TagNames)
        if (tag.GetLength() != 0)
            AppendItem(baseTagList, tag);

    // The same packet object serves one request after another, so the fields are set anew, the
    // empty one included, to replace what the last request left.
    CheckSet(pRequest->setField("Function-ID", kFunctionAttrRqst));
    CheckSet(pRequest->setField("Flags", pSLP->GetRequestFlags()));
    // Taken once per BuildRequest, so all subnet pages of one request carry the same identifier.
    CheckSet(pRequest->setField("XID", pSLP->NextXID()));
    CheckSet(pRequest->SetField("Language Tag", Std(m_strLanguage)));
    CheckSet(pRequest->SetField("PRList", std::string()));
    CheckSet(pRequest->SetField("URL", Std(m_strServiceURL)));
    CheckSet(pRequest->SetField("scope-list", kScopeList));
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

// Returns true only after a request has been written. False means a null argument, no subnets left
// or a failed encoding.
bool CQDSLPAttrRqst::EncodeAndSend(CQDSLP* pSLP, vlq::IVLPacket* pRequest, const CQDString& baseTagList,
                                   CQDSubnetInfoIterator* pPosition, IQDStream* pStream)
{
    QD_WRAP_BEGIN
    if (pSLP == nullptr || pRequest == nullptr || pStream == nullptr)
        return false;
    std::string bytes;
    std::string tagList = Std(baseTagList);
    if (pPosition != nullptr)
    {
        // The tag-list is the last string of the request: a text of n more bytes makes the
        // request n bytes longer than it is with an empty one.
        if (pRequest->SetField("tag-list", std::string()) != 0 || pRequest->ToBinary(bytes, 0, nullptr) != 0)
            return false;
        // The 1 is the comma between the subnet items and the base list. With 100 bytes encoded
        // and a base list of 20, the fixed part is 121, so a limit of 200 leaves 79 bytes for
        // items.
        const size_t nFixed = bytes.size() + 1 + tagList.size();
        // A negative size would turn into a huge limit in the unsigned type; as 0 it makes the
        // first subnet entry fail as too large.
        const size_t nLimit = static_cast<size_t>(std::max(0, pSLP->GetPacketSize()));
        std::string items;
        while (!pPosition->IsEnd())
        {
            const size_t nBefore = items.size();
            AppendSubnetItem(items, *pPosition->Get(), pSLP->GetVersion());
            if (nFixed + items.size() > nLimit)
            {
                // Takes the entry that went over the limit off again, with its comma. The iterator
                // hasn't moved, so the same entry opens the next request.
                items.resize(nBefore);
                break;
            }
            pPosition->Next();
        }
        // No items at the end of the list is the normal finish. Otherwise a single entry exceeds
        // the limit, and the throw is needed because a retry would meet the same entry again.
        if (items.empty())
        {
            if (pPosition->IsEnd())
                return false;
            QD_THROW_ARGS(EQDErrorResultException, QDSLP_MODULE, kFile, "SLP", kResultEntryTooLarge);
        }
        tagList = items + "," + tagList;
    }
    // Each of these steps must succeed before anything reaches the stream, so a failure here
    // writes no partial request.
    if (pRequest->SetField("tag-list", tagList) != 0 || pRequest->SetField("SLP SPI", std::string()) != 0 ||
        pRequest->ToBinary(bytes, 0, nullptr) != 0)
        return false;
    pStream->Write(bytes.data(), static_cast<int>(bytes.size()));
    // Flushed per request, before the next page is encoded.
    pStream->Flush();
    return true;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}
