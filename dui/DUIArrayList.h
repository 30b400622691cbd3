// dui - dialog definitions and data model
// DUIArrayList: CDUIArrayList, the spare array of values that an IO data item can own.
#pragma once

#include "DUIArrayValue.h"
#include "DUIInfoBase.h"
#include "TQDObjectList.h"

// CDUIArrayList: an owning list of values; its element stays null. No lock: the owning item's
// lock covers every use. GetValueAt and SetValueAt raise EQDInvalidParamException outside the
// list; InsertValueAt clamps.
class CDUIArrayList : public TQDObjectList<CDUIArrayValue, CDUIArrayValueIterator, CDUIArrayValueConstIterator>,
                      public CDUIInfoBase
{
public:
    CDUIArrayList() = default;
    CDUIArrayList(const CDUIArrayList&) = delete;
    ~CDUIArrayList() override;
    using TQDObjectList::operator=;

    void DeleteObject(CDUIArrayValue* pValue) override;
    // A new empty value; EQDMemoryAllocException ("QDDUIFW", "DUIArrayList", 52) when memory is out.
    CDUIArrayValue* CreateObject() override;
    virtual void InsertValueAt(int nIndex, const CQDVariant& value);
    virtual void AddValue(const CQDVariant& value);
    virtual CQDVariant GetValueAt(int nIndex);
    virtual void SetValueAt(int nIndex, const CQDVariant& value);
};
