// modules - module drivers
// QDPCFieldList: CQDPCFieldList, an ordered, owning list of QDPC fields.
#include "QDPCFieldList.h"

#include <memory>
#include <new>

#include "QDException.h"
#include "QDPCField.h"
#include "QDPCFieldDefinition.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Builds an owned list of fields from the child elements of a definition node and runs packet
// coding over it. Writing, reading and measuring share one pattern: the caller's position goes
// through the fields in list order, and each field starts where the one before left it. Load must
// therefore keep document order.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCFieldList";
} // namespace

CQDPCFieldList::CQDPCFieldList() = default;

CQDPCFieldList::~CQDPCFieldList()
{
    for (CQDPCField* field : m_Fields)
        delete field;
}

void CQDPCFieldList::Load(const CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        const CQDXmlElement* child = QDPCChildElement(it.Get(), "Field");
        if (child == nullptr)
            continue;
        // The smart pointer owns the field until the list holds it, so a throw from Load or
        // push_back frees it; releasing before push_back would leak it on failure.
        std::unique_ptr<CQDPCField> field(new (std::nothrow) CQDPCField());
        if (!field)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        field->Load(child);
        m_Fields.push_back(field.get());
        field.release();
    }
    QD_WRAP_END(kModule, kFile)
}

bool CQDPCFieldList::Build(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                           CQDProperty* pParent, int* pPos) const
{
    bool bModified = false;
    for (const CQDPCField* field : m_Fields)
        if (field->Build(pProtocol, pFunction, pPacket, pTarget, pParent, pPos))
            bModified = true;
    return bModified;
}

void CQDPCFieldList::Parse(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                           CQDProperty* pParent, int* pPos) const
{
    for (const CQDPCField* field : m_Fields)
        field->Parse(pProtocol, pFunction, pPacket, pTarget, pParent, pPos);
}

void CQDPCFieldList::Measure(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, int* pPos) const
{
    for (const CQDPCField* field : m_Fields)
        field->Measure(pFunction, pPacket, pPos);
}
