// modules - module drivers
// QDSLPAttrRply: CQDSLPAttrRply, the attribute-reply definition of the SLP module.
#include "QDSLPAttrRply.h"

#include <memory>

#include "QDException.h"
#include "QDSLPAttr.h"
#include "QDSLPDefine.h"

namespace
{
// Keeps the reply attributes in a map of owned raw pointers, which Load fills through CreateAttr
// and Clear empties. Pointers from FindAttr stay owned by the map and end with Clear or with a
// replacement in Load.
constexpr const char* kFile = "QDSLPAttrRply";
}

CQDSLPAttrRply::CQDSLPAttrRply() = default;

CQDSLPAttrRply::~CQDSLPAttrRply() { Clear(); }

void CQDSLPAttrRply::Load(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    QDSLPForEachChildElement(QDSLPDefineElement(pNode, kFile), "Attr", [&](IQDXmlNode* pChild) {
        std::unique_ptr<CQDSLPAttr> pAttr(CreateAttr(pController, pChild));
        // The slot is touched only after the definition has loaded, so a throw keeps the old
        // entry. A new tag starts with a null slot, which delete ignores.
        CQDSLPAttr*& slot = m_AttrMap[pAttr->GetName()];
        delete slot;
        slot = pAttr.release();
    });
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

CQDSLPAttr* CQDSLPAttrRply::CreateAttr(CQDModuleController* pController, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    std::unique_ptr<CQDSLPAttr> pAttr(QD_NEW(QDSLP_MODULE, kFile, CQDSLPAttr));
    // If this throws, the smart pointer frees the half-loaded object; otherwise the caller takes
    // ownership.
    pAttr->Load(pController, pNode);
    return pAttr.release();
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

CQDSLPAttr* CQDSLPAttrRply::FindAttr(const CQDString& tag) const
{
    const auto it = m_AttrMap.find(tag);
    return it == m_AttrMap.end() ? nullptr : it->second;
}

bool CQDSLPAttrRply::IsEmpty() const { return m_AttrMap.empty(); }

void CQDSLPAttrRply::Clear()
{
    for (auto& entry : m_AttrMap)
        delete entry.second;
    m_AttrMap.clear();
}
