// modules - module drivers
// QDMDSNMP: CQDMDSNMP, the module driver of the SNMP module ("QDMDSNMP").
#include "QDMDSNMP.h"

#include <memory>

#include "QDException.h"
#include "QDModInstanceIF.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDSNMP.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOID.h"
#include "QDSNMPPacketList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Turns the SNMP document into two name maps, one of OID definitions and one of packet lists, and
// makes the instances that work with them. OnInitialize empties the maps and starts
// LoadDefinitions, which enters the elements through EnterNew and then has the OID definitions
// resolve themselves with this driver at hand for lookups. Resolving has to wait until the whole
// document is read, because a definition may name one that stands further down. The maps own their
// objects, and ReleaseDefinitions deletes them.
constexpr const char* kFile = "QDMDSNMP";
constexpr const char* kDocumentName = "SNMP";

// A new definition entered under the element's "name" before its own attributes are read, so that
// a refused definition stays with the others; an empty or repeated name is refused.
template <class T>
T* EnterNew(std::map<CQDString, T*>& map, CQDModuleParamCollection* pParams, IQDXmlNode* pNode)
{
    CQDXmlElement* pElement = QDSNMPDefineElement(pParams, pNode, kFile);
    const CQDString name = pElement->GetAttribute("name");
    // Refusing a repeated name also protects ownership: the assignment below would overwrite the
    // earlier definition's pointer, and nothing could delete that object any more.
    if (name.GetLength() == 0 || map.find(name) != map.end())
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "name");
    // The unique_ptr holds the object until the map entry is made, so a throwing insertion does
    // not leak it; release() then leaves the map as the owner.
    std::unique_ptr<T> pNew(QD_NEW(QDSNMP_MODULE, kFile, T));
    map[name] = pNew.get();
    return pNew.release();
}

// find() leaves the map unchanged. An operator[] lookup of an unknown name would add a null entry,
// which the resolving loops of LoadDefinitions would then call through.
template <class T>
T* FindIn(const std::map<CQDString, T*>& map, const CQDString& name)
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
} // namespace

CQDMDSNMP::CQDMDSNMP() = default;

CQDMDSNMP::~CQDMDSNMP() = default;

int CQDMDSNMP::GetPacketCount(const char* packetListName)
{
    QD_WRAP_BEGIN
    const CQDSNMPPacketList* pList = FindPacketList(packetListName);
    // A null name ends here as 0 too, because FindPacketList answers null for it.
    return pList == nullptr ? 0 : pList->GetPDUCount();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::OnInitialize(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    // A retry after a failed load starts afresh instead of finding its own earlier names.
    ReleaseDefinitions();
    CQDModuleController* pController = pParams != nullptr ? pParams->GetModuleController() : nullptr;
    // Without parameters or a controller the driver stays with empty maps, and no error is raised.
    if (pController == nullptr)
        return;
    LoadDefinitions(pParams, pController->GetDefineDocument(kDocumentName, false));
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::OnTerminate(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    ReleaseDefinitions();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

IQDModInstanceIF* CQDMDSNMP::NewInstance()
{
    QD_WRAP_BEGIN
    return QD_NEW(QDSNMP_MODULE, kFile, CQDSNMP, this);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::DeleteInstance(IQDModInstanceIF* pInstance)
{
    QD_WRAP_BEGIN
    delete pInstance;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

CQDSNMPOID* CQDMDSNMP::FindOID(const CQDString& name) { return FindIn(m_OIDMap, name); }

// Null is answered before a CQDString is built from it; otherwise the result is that of the
// CQDString overload.
CQDSNMPOID* CQDMDSNMP::FindOID(const char* name)
{
    QD_WRAP_BEGIN
    return name == nullptr ? nullptr : FindIn(m_OIDMap, CQDString(name));
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

CQDSNMPPacketList* CQDMDSNMP::FindPacketList(const char* name)
{
    QD_WRAP_BEGIN
    return name == nullptr ? nullptr : FindIn(m_PacketListMap, CQDString(name));
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::LoadDefinitions(CQDModuleParamCollection* pParams, CQDXmlDocument* pDocument)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pRoot = pDocument != nullptr ? pDocument->GetDocumentElement() : nullptr;
    // A missing root or child list loads nothing and is not an error.
    if (pRoot == nullptr || pRoot->GetChildNodes() == nullptr)
        return;
    for (CQDXmlNodeIterator it = pRoot->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pChild = it.Get();
        // Text and comments between the elements are nodes as well and have no definition to load.
        if (pChild->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        const CQDString name = pChild->GetNodeName();
        if (name.Compare("PacketList") == 0)
            LoadPacketList(pParams, pChild);
        else if (name.Compare("OID") == 0)
            LoadOID(pParams, pChild);
    }
    // Two passes: the prefixes need the full OIDs of the definitions they name.
    for (auto& entry : m_OIDMap)
        entry.second->ResolveFullOID(this);
    // Must not be merged with the loop above. The map runs in name order, so a definition early in
    // it may have a prefix that names a later one, whose full OID would not be resolved yet.
    for (auto& entry : m_OIDMap)
        entry.second->ResolveStringPrefixes(this);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::LoadOID(CQDModuleParamCollection* pParams, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    EnterNew(m_OIDMap, pParams, pNode)->Load(pParams, pNode, true);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDMDSNMP::LoadPacketList(CQDModuleParamCollection* pParams, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    CQDSNMPPacketList* pList = EnterNew(m_PacketListMap, pParams, pNode);
    // EnterNew has already taken this node as an element, so the cast needs no check of its own.
    // The list is in the map and has its name before Load, so one that Load refuses is still
    // deleted by ReleaseDefinitions.
    pList->SetName(static_cast<CQDXmlElement*>(pNode)->GetAttribute("name").GetBuffer());
    pList->Load(pParams, pNode);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Both maps end empty and can be filled again; a pointer left in one would be deleted a second
// time by the next call.
void CQDMDSNMP::ReleaseDefinitions()
{
    for (auto& entry : m_PacketListMap)
        delete entry.second;
    m_PacketListMap.clear();
    for (auto& entry : m_OIDMap)
        delete entry.second;
    m_OIDMap.clear();
}
