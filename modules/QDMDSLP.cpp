// modules - module drivers
// QDMDSLP: CQDMDSLP, the module driver of the SLP module ("QDMDSLP").
#include "QDMDSLP.h"

#include <memory>

#include "QDDefineError.h"
#include "QDException.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDRandom.h"
#include "QDSLP.h"
#include "QDSLPAttrRqst.h"
#include "QDSLPDefine.h"
#include "QDSLPPacketList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// Fills two name maps and a reply definition from the SLP document and makes the instances that
// use them. OnInitialize empties what is there and gives the document to LoadDefinitions, which
// sends each known child element to the loader for its kind; the Find methods then answer from the
// filled maps. The maps own their objects, and ReleaseDefinitions is what deletes them, before a
// load, at OnTerminate and in the destructor.
constexpr const char* kFile = "QDMDSLP";
constexpr const char* kDocumentName = "SLP";
constexpr int kDefaultPacketSize = 1400;
// The XID seed is taken modulo this, so it is 0 to 65534.
constexpr int kXIDSeedModulus = 65535;

// Looks up without inserting, which operator[] would do with a null pointer. The map stays the
// owner of what is returned, so a result is valid only until ReleaseDefinitions.
template <class T>
T* FindIn(const std::map<CQDString, T*>& map, const CQDString& name)
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// The element's "name", refused when empty or already in the map.
template <class T>
CQDString NewName(const std::map<CQDString, T*>& map, IQDXmlNode* pNode, int line)
{
    CQDXmlElement* pElement = QDSLPDefineElement(pNode, kFile);
    // The line comes from the caller's __LINE__, so a definition error points to the loader that
    // refused the element and not to this helper.
    const CQDString name = QDSLPRequireAttribute(pElement, "name", kFile, line);
    if (map.find(name) != map.end())
        QDThrowDefineError(QDSLP_MODULE, kFile, line, pElement, "name");
    return name;
}
} // namespace

CQDMDSLP::CQDMDSLP() : m_nPacketSize(0), m_nXID(0) {}

CQDMDSLP::~CQDMDSLP() { ReleaseDefinitions(); }

// A null name counts as unknown and gives 0, without a CQDString being built from it.
int CQDMDSLP::GetPacketCount(const char* packetListName)
{
    QD_WRAP_BEGIN
    const CQDSLPPacketList* pList = packetListName != nullptr ? FindPacketList(CQDString(packetListName)) : nullptr;
    return pList == nullptr ? 0 : pList->GetCount();
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::OnInitialize(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    // A retry after a failed load starts afresh instead of finding its own earlier names.
    ReleaseDefinitions();
    CQDModuleController* pController = pParams != nullptr ? pParams->GetModuleController() : nullptr;
    // Without parameters or a controller the maps simply stay empty; this is not reported as an
    // error.
    if (pController == nullptr)
        return;
    LoadDefinitions(pController, pController->GetDefineDocument(kDocumentName, false));
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::OnTerminate(CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    ReleaseDefinitions();
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

IQDModInstanceIF* CQDMDSLP::NewInstance()
{
    QD_WRAP_BEGIN
    return QD_NEW(QDSLP_MODULE, kFile, CQDSLP, this);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::DeleteInstance(IQDModInstanceIF* pInstance)
{
    QD_WRAP_BEGIN
    delete pInstance;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::LoadDefinitions(CQDModuleController* pController, CQDXmlDocument* pDocument)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pRoot = pDocument != nullptr ? pDocument->GetDocumentElement() : nullptr;
    if (pRoot == nullptr)
        return;
    // Read ahead of the children, so the size is set even when one of them is refused and ends the
    // load.
    m_nPacketSize = pRoot->GetAttributeInt("PacketSize", kDefaultPacketSize);
    QDSLPForEachChildElement(pRoot, nullptr, [&](IQDXmlNode* pChild) {
        const CQDString name = pChild->GetNodeName();
        if (name.Compare("PacketList") == 0)
            LoadPacketList(pController, pChild);
        else if (name.Compare("AttrRqst") == 0)
            LoadAttrRqst(pController, pChild);
        else if (name.Compare("AttrRply") == 0)
            LoadAttrRply(pController, pChild);
    });
    // Reached only when all children were accepted. A random value of 70000 gives the seed 4465.
    // NextXID adds one before it returns, so the first XID after a load lies between 1 and 65535.
    m_nXID = static_cast<uint16_t>(CQDRandom::GetRandom() % kXIDSeedModulus);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::LoadPacketList(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    const CQDString name = NewName(m_PacketListMap, pNode, __LINE__);
    std::unique_ptr<CQDSLPPacketList> pList(QD_NEW(QDSLP_MODULE, kFile, CQDSLPPacketList));
    pList->SetName(name.GetBuffer());
    // The plain pointer is taken first because release() empties pList, while Load below still
    // needs the object.
    CQDSLPPacketList* pEntered = pList.get();
    // Entered before Load: if Load throws, the partly read list stays in the map under its name,
    // and ReleaseDefinitions deletes it.
    m_PacketListMap[name] = pList.release();
    pEntered->Load(pController, pNode);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDMDSLP::LoadAttrRqst(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    NewName(m_AttrRqstMap, pNode, __LINE__);
    std::unique_ptr<CQDSLPAttrRqst> pRequest(QD_NEW(QDSLP_MODULE, kFile, CQDSLPAttrRqst));
    // Unlike a packet list, a request is read before it is entered. If Load throws, the unique_ptr
    // frees it and the map gets no entry.
    pRequest->Load(pController, pNode, 0);
    // The entry is made while pRequest still owns the object, so a failing insertion cannot leak
    // it; ownership is given up only afterwards.
    m_AttrRqstMap[pRequest->GetName()] = pRequest.get();
    pRequest.release();
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

// The reply definition is a member object and not a map entry, so there is no pointer to own here,
// and ReleaseDefinitions empties it with Clear().
void CQDMDSLP::LoadAttrRply(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    m_AttrRply.Load(pController, pNode);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

CQDSLPPacketList* CQDMDSLP::FindPacketList(const CQDString& name) const { return FindIn(m_PacketListMap, name); }

CQDSLPAttrRqst* CQDMDSLP::FindAttrRqst(const CQDString& name) const { return FindIn(m_AttrRqstMap, name); }

CQDSLPAttr* CQDMDSLP::FindAttr(const CQDString& tag) const { return m_AttrRply.FindAttr(tag); }

// fetch_add returns the value from before the step, so one is added again for the result: a
// counter of 41 becomes 42, and 42 is returned. Reading the counter a second time instead could
// pick up another thread's step.
uint16_t CQDMDSLP::NextXID()
{
    // The counter is 16 bits wide, so the step after 65535 is 0.
    return static_cast<uint16_t>(m_nXID.fetch_add(1) + 1);
}

// The maps must be cleared after the deletes, because this runs again on a new load and in the
// destructor. A pointer left behind would be deleted twice, and NewName would refuse its name as
// repeated.
void CQDMDSLP::ReleaseDefinitions()
{
    for (auto& entry : m_PacketListMap)
        delete entry.second;
    m_PacketListMap.clear();
    for (auto& entry : m_AttrRqstMap)
        delete entry.second;
    m_AttrRqstMap.clear();
    m_AttrRply.Clear();
}
