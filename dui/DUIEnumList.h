// dui - dialog definitions and data model
// DUIEnumList: CDUIEnumList, the ordered allowed values of a data type with their captions.
#pragma once

#include "DUIEnumValue.h"
#include "DUIInfoBase.h"
#include "TQDObjectList.h"

class CDUIDataType;
class CDUIManager;
class CQDVariant;
class CQDXmlElement;

// CDUIEnumList: read from an "EnumerationList" element, one entry per "Enumeration" child. With a
// manager, values and captions are text references resolved when they are stored. No lock: the
// owning data type orders its use.
class CDUIEnumList : public TQDObjectList<CDUIEnumValue, CDUIEnumValueIterator, CDUIEnumValueConstIterator>,
                     public CDUIInfoBase
{
public:
    CDUIEnumList() = default;
    CDUIEnumList(const CDUIEnumList&) = delete;
    ~CDUIEnumList() override;
    using TQDObjectList::operator=;

    void DeleteObject(CDUIEnumValue* pEntry) override;
    // A new empty entry; EQDMemoryAllocException ("QDDUIFW", "DUIEnumList", 54) when memory is out.
    CDUIEnumValue* CreateObject() override;
    // Empties the list and appends one entry per "Enumeration" child of the element, in order.
    // The owner is not used.
    virtual void Load(CDUIManager* pManager, CDUIDataType* pOwner, CQDXmlElement* pElement);
    // A new entry at the index (negative: first, at or past the end: last) with the texts of the
    // two variants (null: no text).
    virtual CDUIEnumValue* InsertValueAt(int nIndex, const CQDVariant* pValue, const CQDVariant* pCaption);
    virtual CDUIEnumValue* AddValue(const CQDVariant* pValue, const CQDVariant* pCaption);
    virtual void SetManager(CDUIManager* pManager) { m_pManager = pManager; }
    virtual CDUIManager* GetManager() const { return m_pManager; }
    // Stores the texts: resolved through the manager when there is one (the caption with its
    // shortcut), as given otherwise (the shortcut then stays as it was).
    virtual void SetEntry(CDUIEnumValue* pEntry, const char* szValue, const char* szCaption);

private:
    CDUIManager* m_pManager = nullptr;
};
