// dui - dialog definitions and data model
// DUIIODataCollection: loading items and arrays from the "SettingItems" document, the alias index
// and the dump.
#include "DUIIODataCollection.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "QDThreadLock.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "DUIXmlTag.h"
#include "TQDXmlNodeIterator.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIIODataCollection";

// The document's root when it is a "SettingItemList", else null.
CQDXmlElement* ItemRoot(CQDXmlDocument* pDocument)
{
    CQDXmlElement* pRoot = pDocument == nullptr ? nullptr : pDocument->GetDocumentElement();
    return DUIIsElementTag(pRoot, "SettingItemList") ? pRoot : nullptr;
}

// Calls fn for every child element of that tag under a "SettingItemList" root. The tag's length
// is known, so the many elements of the other tag ("IOData" against "IODataArray") differ at once.
template <class TFn>
void ForEachItemElement(CQDXmlDocument* pDocument, std::string_view tag, TFn fn)
{
    CQDXmlElement* pRoot = ItemRoot(pDocument);
    if (pRoot == nullptr)
        return;
    for (CQDXmlNodeIterator it = pRoot->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (pNode != nullptr && pNode->GetNodeType() == QD_XML_ELEMENT_NODE &&
            static_cast<CQDXmlElement*>(pNode)->GetTagChars().Equals(tag.data(), static_cast<int>(tag.size())))
            fn(static_cast<CQDXmlElement*>(pNode));
    }
}
// The child nodes of a "SettingItemList" root, known without a walk over them.
size_t CountRootChildren(CQDXmlDocument* pDocument)
{
    CQDXmlElement* pRoot = ItemRoot(pDocument);
    return pRoot == nullptr ? 0 : static_cast<size_t>(pRoot->GetChildNodes()->GetLength());
}
} // namespace

CDUIIODataCollection::~CDUIIODataCollection() { RemoveAll(); }

void CDUIIODataCollection::RemoveAll()
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    // Every item goes, so no alias is looked up for each one (as DeleteObject does): the items are
    // destroyed in list order; no item's destruction reaches back into the collection, so the
    // cells are dropped together afterwards.
    m_NamedMap.clear();
    m_Index.Clear();
    for (CDUIIOData* pIOData : m_List)
        delete pIOData;
    m_List.clear();
}

void CDUIIODataCollection::DeleteObject(CDUIIOData* pIOData)
{
    if (pIOData == nullptr)
        return;
    if (!m_NamedMap.empty())
    {
        auto it = m_NamedMap.find(pIOData->GetCommonName());
        if (it != m_NamedMap.end() && it->second == pIOData->GetName())
            m_NamedMap.erase(it);
    }
    delete pIOData;
}

CDUIIOData* CDUIIODataCollection::CloneObject(const char* szName, CDUIIOData* pSource)
{
    QD_WRAP_BEGIN
    if (pSource == nullptr)
        throw new EQDNullObjectException(kModule, kFile, __LINE__);
    CDUIIOData* pTarget = Find(szName);
    const bool bCreated = pTarget == nullptr;
    if (bCreated)
    {
        pTarget = CreateObject(szName);
        if (pTarget == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, __LINE__);
    }
    try
    {
        pTarget->Assign(*pSource);
    }
    catch (...)
    {
        if (bCreated)
            delete pTarget;
        throw;
    }
    return pTarget;
    QD_WRAP_END(kModule, kFile)
}

CDUIIOData* CDUIIODataCollection::CreateObject(const char* szName) { return new (std::nothrow) CDUIIOData(szName); }

void CDUIIODataCollection::AddCommonName(CDUIIOData* pIOData)
{
    const CQDString& strCommonName = pIOData->GetCommonName();
    if (strCommonName.GetLength() > 0 && m_NamedMap.find(strCommonName) == m_NamedMap.end())
        m_NamedMap[strCommonName] = pIOData->GetName();
}

void CDUIIODataCollection::Load(CQDXmlDocument* pDocument, CDUIManager* pManager, IDUIIODataIF* pIODataIF,
                                CQDVariant* pCopyOut, bool bNoRead)
{
    QD_WRAP_BEGIN
    // Room for every item at once, so neither the names nor the list grow one by one. Nearly all
    // of the root's children are items: their number is taken as it stands, without a walk that
    // would read every element once more before the load reads it (text between the elements,
    // where a document keeps it, only makes more room than is used).
    ReserveElements(m_Index.GetCount() + CountRootChildren(pDocument));
    ForEachItemElement(pDocument, "IOData", [&](CQDXmlElement* pElement) {
        CQDString strHold;
        const std::string_view name(DUIAttributeText(pElement, "name", strHold));
        if (name.empty())
            return;
        CDUIIOData* pIOData = AddNewUnlessTaken(name);
        if (pIOData == nullptr)
            return;
        pIOData->Load(pElement, pManager, pIODataIF, pCopyOut, bNoRead, -1);
        AddCommonName(pIOData);
    });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIODataCollection::LoadArrays(CQDXmlDocument* pDocument, CDUIManager* pManager, IDUIIODataIF* pIODataIF,
                                      CQDVariant* pCopyOut, bool bNoRead)
{
    QD_WRAP_BEGIN
    ForEachItemElement(pDocument, "IODataArray", [&](CQDXmlElement* pElement) {
        const CQDString strName = pElement->GetAttribute("name");
        if (strName.GetLength() == 0)
            return;
        int nSize = 0;
        const CQDString strSource = pElement->GetAttribute("arraySizeSource");
        if (CDUIIOData* pSource = strSource.GetLength() > 0 ? Find(strSource.GetBuffer()) : nullptr)
        {
            CQDVariant value;
            pSource->GetValue(value);
            nSize = value.ToInt(0);
        }
        if (nSize <= 0)
            nSize = pElement->GetAttributeInt("arraySize", 0);
        // A device value must not decide how many objects are made.
        nSize = std::min(nSize, kMaxArraySize);
        for (int i = 1; i <= nSize; ++i)
        {
            CQDString strItem = strName;
            strItem += "_";
            strItem += std::to_string(i).c_str();
            if (Find(strItem.GetBuffer()) != nullptr)
                continue;
            CDUIIOData* pIOData = AddNew(strItem.GetBuffer());
            if (pIOData == nullptr)
                continue;
            pIOData->Load(pElement, pManager, pIODataIF, pCopyOut, bNoRead, i);
            AddCommonName(pIOData);
        }
    });
    QD_WRAP_END(kModule, kFile)
}

CDUIIOData* CDUIIODataCollection::FindByCommonName(const char* szCommonName)
{
    auto it = m_NamedMap.find(CQDString(szCommonName == nullptr ? "" : szCommonName));
    return it == m_NamedMap.end() ? nullptr : Find(it->second.GetBuffer());
}

CQDString CDUIIODataCollection::Dump()
{
    QD_WRAP_BEGIN
    CQDString strText;
    for (CDUIIODataIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        CDUIIOData* pIOData = it.Get();
        strText += pIOData->GetName();
        strText += "=";
        strText += pIOData->Dump();
        if (pIOData->HasSpareArray())
            strText += pIOData->SpareDump();
        strText += "\n";
    }
    return strText;
    QD_WRAP_END(kModule, kFile)
}
