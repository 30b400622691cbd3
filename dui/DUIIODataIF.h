// QDDUI - dialog framework
// DUIIODataIF: IDUIIODataIF, the value provider behind the dialog framework's IO data items.
#pragma once

class CQDVariant;

// Value status reported by GetData.
enum : int
{
    DUI_IODATA_STATUS_VALUE = 0,          // a value was delivered
    DUI_IODATA_STATUS_EMPTY = 1,          // known, but holds no value
    DUI_IODATA_STATUS_NOT_AVAILABLE = 2   // the provider cannot supply the item
};

// Kinds of SetData.
enum : int
{
    DUI_IODATA_SET_VALUE = 0,
    DUI_IODATA_SET_EMPTY = 1,
    DUI_IODATA_SET_NOT_AVAILABLE = 2
};

// IDUIIODataIF: reads and writes the values behind IO data items by their device name. No
// operation raises for a name it does not hold: GetData reports it through value and status,
// SetData ignores it, IsInDataSet answers false. An implementation may leave *pStatus unchanged.
// Implementations derive from it as a secondary base: callers keep the interface pointer.
class IDUIIODataIF
{
public:
    virtual ~IDUIIODataIF() = default;
    virtual void GetData(const char* szName, CQDVariant& value, int* pStatus) = 0;
    // nKind: DUI_IODATA_SET_*; bModify: the item's modified flag at output time.
    virtual void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) = 0;
    // Whether the item belongs to the data set being refreshed.
    virtual bool IsInDataSet(const char* szDataSetName, const char* szName) = 0;
};
