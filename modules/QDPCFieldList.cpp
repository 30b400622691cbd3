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
        std::unique_ptr<CQDPCField> field(new (std::nothrow) CQDPCField());
        if (!field)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        field->Load(child);
        m_Fields.push_back(field.get());
        field.release();
    }
    QD_WRAP_END(kModule, kFile)
}
