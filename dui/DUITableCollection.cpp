// dui - dialog definitions and data model
// DUITableCollection: loading the tables of the "SettingItems" document.
#include "DUITableCollection.h"

#include <new>

#include "DUIXmlTag.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

// Fills the collection with tables from the "Table" elements directly under the root. For each
// usable name AddNew puts a table in the collection, and that table then loads itself from the
// same element. Destruction empties the collection here, while the DeleteObject override can still
// be reached.
CDUITableCollection::~CDUITableCollection() { RemoveAll(); }

CDUITable* CDUITableCollection::CreateObject(const char* szName) { return new (std::nothrow) CDUITable(szName); }

void CDUITableCollection::DeleteObject(CDUITable* pTable) { delete pTable; }

void CDUITableCollection::Load(CDUIManager* pManager, CQDXmlDocument* pDocument)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pRoot = pDocument == nullptr ? nullptr : pDocument->GetDocumentElement();
    if (!DUIIsElementTag(pRoot, "SettingItemList"))
        return;
    for (CQDXmlNodeIterator it = pRoot->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (!DUIIsElementTag(pNode, "Table"))
            continue;
        CQDXmlElement* pElement = static_cast<CQDXmlElement*>(pNode);
        const CQDString strName = pElement->GetAttribute("name");
        // The name is tested before the table is made, so of two elements with one name the first
        // keeps its definition and the second is never loaded.
        if (strName.GetLength() == 0 || Find(strName.GetBuffer()) != nullptr)
            continue;
        if (CDUITable* pTable = AddNew(strName.GetBuffer()))
            pTable->Load(pManager, pElement);
    }
    QD_WRAP_END("QDDUIFW", "DUITableCollection")
}
