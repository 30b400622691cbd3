// dui - dialog definitions and data model
// DUITableHeader: the columns of a "TableHeader" element.
#include "DUITableHeader.h"

#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Builds a table's columns from the child elements of its header element, in document order, and
// deletes them when the header goes.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUITableHeader";
constexpr int kLineCreate = 52;
} // namespace

CDUITableHeader::~CDUITableHeader() { RemoveAll(); }

void CDUITableHeader::DeleteObject(CDUITableColumn* pColumn) { delete pColumn; }

CDUITableColumn* CDUITableHeader::CreateObject()
{
    try
    {
        return new CDUITableColumn();
    }
    catch (const std::bad_alloc&)
    {
        // Thrown as a pointer, so a handler has to catch EQDMemoryAllocException by pointer.
        throw new EQDMemoryAllocException(kModule, kFile, kLineCreate);
    }
}

void CDUITableHeader::Load(CDUIManager* pManager, CDUITable* pTable, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    SetElement(pElement);
    if (pElement == nullptr)
        return;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        // The node type is tested first, which makes the cast valid. AddNew's result is used
        // unchecked because CreateObject throws instead of returning null.
        if (pNode->GetNodeType() == QD_XML_ELEMENT_NODE && pNode->GetNodeName() == "TableColumn")
            AddNew()->Load(pManager, pTable, static_cast<CQDXmlElement*>(pNode));
    }
    QD_WRAP_END(kModule, kFile)
}
