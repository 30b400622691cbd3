// dui - dialog definitions and data model
// DUIDataTypeCollection: loading the "DataTypes" document.
#include "DUIDataTypeCollection.h"

#include <new>

#include "DUIXmlTag.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIDataTypeCollection";
} // namespace

// Emptied here, while the DeleteObject override can still be reached; once this body ends, a
// virtual call from the base class would no longer find it.
CDUIDataTypeCollection::~CDUIDataTypeCollection() { RemoveAll(); }

CDUIDataType* CDUIDataTypeCollection::CreateObject(const char* szName)
{
    // A failed allocation gives null instead of std::bad_alloc, so callers must test the result.
    return new (std::nothrow) CDUIDataType(szName);
}

void CDUIDataTypeCollection::DeleteObject(CDUIDataType* pDataType) { delete pDataType; }

void CDUIDataTypeCollection::Load(CDUIManager* pManager, CQDXmlDocument* pDocument, bool bDisregardAutoUpdate)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pRoot = pDocument == nullptr ? nullptr : pDocument->GetDocumentElement();
    // A null document arrives here as a null pRoot, so this one test covers both cases.
    if (!DUIIsElementTag(pRoot, "DataTypeList"))
        return;
    for (CQDXmlNodeIterator it = pRoot->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (!DUIIsElementTag(pNode, "DataType"))
            continue;
        // The cast relies on the tag test above having passed.
        CQDXmlElement* pElement = static_cast<CQDXmlElement*>(pNode);
        const CQDString strName = pElement->GetAttribute("name");
        // Names from earlier Load calls count as taken too. Skipping the whole element matters
        // because CDUIDataType::Load appends rules, so a second "DataType" of the same name would
        // mix its rules into the first.
        if (strName.GetLength() == 0 || Find(strName.GetBuffer()) != nullptr)
            continue;
        if (CDUIDataType* pDataType = AddNew(strName.GetBuffer()))
            pDataType->Load(pManager, pElement, bDisregardAutoUpdate);
    }
    QD_WRAP_END(kModule, kFile)
}
