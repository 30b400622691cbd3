// modules - module drivers
// QDSLPPacketList: CQDSLPPacketList, one named job of the SLP module: attribute requests in order.
#include "QDSLPPacketList.h"

#include "QDException.h"
#include "QDSLP.h"
#include "QDSLPAttrRqst.h"
#include "QDSLPDefine.h"

namespace
{
// Runs a job as a list of references: an entry supplies only a name, and Run sends the request
// that the driver object holds under that name, not the entry itself. Load fills the list once and
// Run walks it in the same order.
constexpr const char* kFile = "QDSLPPacketList";
}

CQDSLPPacketList::CQDSLPPacketList() = default;

CQDSLPPacketList::~CQDSLPPacketList() = default;

void CQDSLPPacketList::Load(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    QDSLPForEachChildElement(QDSLPDefineElement(pNode, kFile), "AttrRqst", [&](IQDXmlNode* pChild) {
        // The list owns the entry before Load runs, so an entry whose Load throws is freed
        // together with the list.
        m_RqstList.emplace_back(QD_NEW(QDSLP_MODULE, kFile, CQDSLPAttrRqst));
        m_RqstList.back()->Load(pController, pChild, 1);
    });
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDSLPPacketList::Run(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pSLP == nullptr)
        return;
    for (const auto& entry : m_RqstList)
        if (CQDSLPAttrRqst* pRequest = pSLP->FindAttrRqst(entry->GetName()))
            pRequest->Send(pInstance, pParams, pSLP);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

const CQDString& CQDSLPPacketList::GetName() const { return m_strName; }

// A null pointer is stored as the empty name.
void CQDSLPPacketList::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }

int CQDSLPPacketList::GetCount() const { return static_cast<int>(m_RqstList.size()); }
