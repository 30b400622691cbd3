// dui - dialog definitions and data model
// DUIIOData: CDUIIOData, one setting value of a dialog bound to a key of the value provider.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "DUIArrayList.h"
#include "DUIIODataIF.h"
#include "DUIInfoBase.h"
#include "DUIReferenceMap.h"
#include "QDLockableObject.h"
#include "QDString.h"
#include "QDVariant.h"
#include "TQDObjectCellList.h"
#include "TQDObjectListIterator.h"

class CDUIDataType;
class CDUIEnumList;
class CDUIManager;
class CQDXmlElement;

// Access of an item to the device.
enum DUI_IODATA_ACCESS : int
{
    DUI_ACCESS_READ_ONLY = 0,  // "RO"
    DUI_ACCESS_WRITE_ONLY = 1, // "WO"
    DUI_ACCESS_READ_WRITE = 2, // anything else
};

// CDUIIOData: the item is itself the value (a CQDVariant with its modified flag), read from and
// written to the provider under its key ("ioName", else its name), checked against its data type,
// with action scripts per event that the manager runs, an optional spare array of further values,
// and listeners. Each item has its own recursive lock; SetValue runs its "SetValue" action after
// releasing it. An item whose "logging" is "false" marks its value secret, so no dump shows it.
class CDUIIOData : public CQDVariant, public CDUIInfoBase, public CDUIReferenceMap, public CQDLockableObject
{
public:
    explicit CDUIIOData(const char* szName = nullptr);
    CDUIIOData(const CDUIIOData&) = delete;
    ~CDUIIOData() override;
    // The other's value and definition (as Assign).
    CDUIIOData& operator=(const CDUIIOData& other);
    using CQDVariant::operator=;
    using CQDVariant::Assign;

    // The variant's time-zone and time-only setters act on the value's date and time under the
    // lock; a read-only item then clears its modified flag.
    void ForwardToValue(int nBias) override;
    void SetDateTimeFlag(bool bTimeOnly) override;

    // index: -1 for a plain item, 1, 2, ... for the items of an array.
    virtual void Load(CQDXmlElement* pElement, CDUIManager* pManager, IDUIIODataIF* pIODataIF, CQDVariant* pCopyOut,
                      bool bNoRead, int nIndex);
    // The other's definition: not the value, the unique group, the listeners or the lock. An item
    // never shares a spare array: it gets an empty one of its own when the other has one.
    virtual void Assign(const CDUIIOData& other);
    void CopyReferences(const CDUIReferenceMap& other) override;
    void AddReference(IDUIReferenceEventIF* pListener) override;
    void RemoveReference(IDUIReferenceEventIF* pListener) override;
    void OnReferenceEvent(int nEvent, int nParam) override;
    // The target takes this definition, the index appended to its name and (when set) its key,
    // and reads its value.
    virtual void CloneTo(CDUIIOData* pTarget, int nIndex);
    virtual void SetEmptyValue();
    virtual void ReadFromDevice();
    virtual void WriteToDevice();
    virtual void Refresh(const char* szDataSetName);
    // Advances the value by the seconds with the modified flag kept, then tells the listeners.
    virtual void Tick(int nSeconds);
    virtual void AddSeconds(int nSeconds);
    virtual bool HasTimeZone();
    virtual bool IsTimeOnly();
    virtual int GetTimeZone();
    virtual void SetSendForced(bool bForced);
    virtual bool IsSendForced() const { return m_bSendForced; }
    virtual void SetCheckForced(bool bForced);
    virtual bool IsCheckForced() const { return m_bCheckForced; }
    virtual void SetLogging(bool bLogging);
    virtual bool IsLogging() const { return m_bLogging; }
    virtual void SetFlag(bool bFlag);
    virtual bool IsFlag() const { return m_bFlag; }
    virtual bool HasSpareArray() const { return m_pSpareArray != nullptr; }
    // Bits 0 to 31; any other bit tests false and sets nothing.
    virtual bool TestFlagBit(int nBit) const;
    virtual void SetFlagBit(int nBit, bool bOn);
    virtual void SyncTimeStamp();
    // Runs the "GetValue" action, then copies the value.
    virtual void GetValue(CQDVariant& out);
    // Converts the value into the item, then runs the "SetValue" action.
    void SetValue(const CQDVariant& value) override;
    // "Checking" action, data-type check, "Checked" action; the first that fails gives false and
    // its text in strMessage.
    virtual bool Check(CQDString& strMessage);
    virtual const CQDString& GetLastError() const { return Detail(&CDetails::strLastError); }

    virtual const CQDString& GetName() const { return m_strName; }
    virtual void SetName(const char* szName) { m_strName = szName; }
    virtual const CQDString& GetIOName() const { return Detail(&CDetails::strIOName); }
    virtual void SetIOName(const char* szIOName) { SetDetail(&CDetails::strIOName, szIOName); }
    virtual int GetAccess() const { return m_nAccess; }
    // The access of an "access" text: "RO" read only, "WO" write only, anything else read and
    // write (compared exactly).
    static int ParseAccess(const CQDString& strAccess);
    virtual void SetAccess(int nAccess) { m_nAccess = nAccess; }
    virtual const CQDString& GetCommonName() const { return Detail(&CDetails::strCommonName); }
    virtual void SetCommonName(const char* szCommonName) { SetDetail(&CDetails::strCommonName, szCommonName); }
    virtual const CQDString& GetUniqueGroup() const { return Detail(&CDetails::strUniqueGroup); }
    virtual void SetUniqueGroup(const char* szGroup) { SetDetail(&CDetails::strUniqueGroup, szGroup); }
    virtual bool IsUnique() const { return m_bUnique; }
    virtual void SetUnique(bool bUnique) { m_bUnique = bUnique; }
    virtual bool IsWork() const { return m_bWork; }
    virtual void SetWork(bool bWork) { m_bWork = bWork; }
    virtual bool IsCheckModify() const { return m_bCheckModify; }
    virtual void SetEnable(bool bEnable);
    virtual bool IsEnable() const { return m_bEnable; }
    virtual void SetEmptyFlag(bool bEmpty);
    virtual bool IsEmptyFlag() const { return m_bEmpty; }
    // Bit 0 of the flags set means the device does not support the item.
    virtual void SetSupported(bool bSupported);
    virtual bool IsSupported() const;
    virtual CDUIDataType* GetDataType() const { return m_pDataType; }
    virtual CDUIEnumList* GetEnumList() const;
    virtual CQDString GetActionName(const char* szEvent) const;
    // True when the item names an action for some event.
    bool HasActions() const { return m_pDetails != nullptr && !m_pDetails->actions.empty(); }
    virtual void ConvertValue(const CQDVariant& source, CQDVariant& destination) const;

    // The spare array: values are converted to the item's type before they are stored; without an
    // array every operation does nothing. SpareInsert raises EQDInvalidParamException above the
    // count, SpareGet outside the array; SpareSet and SpareRemove do nothing at or past the count.
    virtual void SpareAdd(CQDVariant& value);
    virtual void SpareInsert(int nIndex, CQDVariant& value);
    virtual void SpareGet(int nIndex, CQDVariant& out);
    virtual void SpareSet(int nIndex, CQDVariant& value);
    virtual int SpareCount();
    virtual void SpareRemove(int nIndex);
    virtual void SpareClear();
    virtual void LoadActions(CQDXmlElement* pElement);

    virtual int GetStatus() const { return m_nStatus; }
    virtual int GetBaseType() const { return m_nBaseType; }
    virtual const CQDString& GetTimeStampName() const { return Detail(&CDetails::strTimeStump); }
    // The texts of the spare values, for dumps.
    CQDString SpareDump();

private:
    // The parts of an item that most items leave empty, made when one of them is first set.
    struct CDetails
    {
        CQDString strIOName;
        CQDString strCommonName;
        CQDString strUniqueGroup;
        std::map<CQDString, CQDString, std::less<>> actions;
        CQDString strLastError;
        CQDString strTimeStump;
    };

    // The detail, or an empty text while the item has no details.
    const CQDString& Detail(CQDString CDetails::*member) const
    {
        return m_pDetails != nullptr ? (*m_pDetails).*member : CQDString::GetEmpty();
    }
    // Sets the detail; an empty text makes no details.
    void SetDetail(CQDString CDetails::*member, const CQDString& strText);
    void SetDetail(CQDString CDetails::*member, const char* szText);
    CDetails& Details();
    // The provider key: "ioName" when set, else the name.
    const CQDString& Key() const;
    // Runs the manager's action for the event; empty without a manager.
    CQDString RunAction(const char* szEvent);
    // Runs fn under the item's lock; nothing when the lock cannot be taken.
    template <class TFn>
    void Locked(TFn fn);
    // Applies a change to the value's date and time under the lock.
    template <class TFn>
    void ChangeDateTime(TFn fn);
    // SetValue's conversion and action for a caller that holds the lock.
    void StoreValue(const CQDVariant& value);
    // Sets the logging flag and the value's secret mark; the caller holds the lock or is loading.
    void ApplyLogging(bool bLogging);

    CQDString m_strName;
    bool m_bUnique = false;
    bool m_bWork = false;
    bool m_bCheckModify = true;
    bool m_bEnable = true;
    bool m_bEmpty = false;
    bool m_bSendForced = false;
    bool m_bCheckForced = false;
    bool m_bLogging = true;
    bool m_bFlag = false;
    uint32_t m_nFlags = 0;
    CDUIManager* m_pManager = nullptr;
    IDUIIODataIF* m_pIODataIF = nullptr;
    int m_nStatus = DUI_IODATA_STATUS_NOT_AVAILABLE;
    int m_nBaseType;
    CDUIDataType* m_pDataType = nullptr;
    int m_nAccess = DUI_ACCESS_READ_WRITE;
    std::unique_ptr<CDetails> m_pDetails;
    std::unique_ptr<CDUIArrayList> m_pSpareArray;
};

class CDUIIODataIterator : public TQDObjectCellIterator<CDUIIOData>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUIIODataConstIterator : public TQDObjectCellConstIterator<CDUIIOData>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};
