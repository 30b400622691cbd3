// dui - dialog definitions and data model
// DUIDataType: CDUIDataType, what values a setting item may take, and its check rules.
#pragma once

#include <cstdint>
#include <vector>

#include "DUIEnumList.h"
#include "DUIInfoBase.h"
#include "DUIReferenceMap.h"
#include "QDString.h"
#include "TQDObjectCellList.h"

class CDUIManager;
class CQDVariant;
class CQDXmlElement;

// Check kinds, named by the child element of "DataType" that makes the rule.
enum DUI_CHECK_KIND : int
{
    DUI_CHECK_EMPTY = 0,
    DUI_CHECK_REGEX = 1,
    DUI_CHECK_MAX_SIZE = 2,
    DUI_CHECK_MIN_SIZE = 3,
    DUI_CHECK_MAX_VALUE = 4,
    DUI_CHECK_MIN_VALUE = 5,
    DUI_CHECK_MAX_LENGTH = 6,
    DUI_CHECK_MIN_LENGTH = 7,
    DUI_CHECK_ACTION = 8,
    DUI_CHECK_VERIFICATION_EX = 9,
    DUI_CHECK_ENUMERATION = 10,
};

// One check rule, in definition order.
struct DUI_CHECK_ITEM
{
    int nType = DUI_CHECK_EMPTY;
    CQDString strValue; // a number, a pattern or a script name, by kind
    bool bEqual = true; // false only for "equal" exactly "false"
    CQDString strError; // the text reference shown when the rule fails
};

// CDUIDataType: base type, charset, default value, auto-update switch, enumeration and rules of
// one "DataType" element. The limits are gathered for display; the checks use each rule's own
// value. No lock of its own: it is used under the IO data item's lock or the manager's ordering.
class CDUIDataType : public CDUIReferenceMap, public CDUIInfoBase
{
public:
    explicit CDUIDataType(const char* szName = nullptr);
    CDUIDataType(const CDUIDataType&) = delete;
    ~CDUIDataType() override;
    // The definition of the other type (not its listeners); the enumeration is copied entry by entry.
    CDUIDataType& operator=(const CDUIDataType& other);

    // Reloads the enumeration from its element (text references resolved again), then passes the
    // event on to the listeners.
    void OnReferenceEvent(int nEvent, int nParam) override;

    virtual const CQDString& GetName() const { return m_strName; }
    virtual void SetName(const char* szName) { m_strName = szName; }
    virtual const CQDString& GetBaseName() const { return m_strBase; }
    // Stores the name and its base-type code.
    virtual void SetBaseName(const char* szBase);
    virtual int GetBaseType() const { return m_nBaseType; }
    virtual void SetBaseType(int nBaseType) { m_nBaseType = nBaseType; }
    virtual int GetCharSet() const { return m_nCharSet; }
    virtual int32_t GetMinValue() const { return m_nMinValue; }
    virtual int32_t GetMaxValue() const { return m_nMaxValue; }
    virtual int32_t GetMinSize() const { return m_nMinSize; }
    virtual int32_t GetMaxSize() const { return m_nMaxSize; }
    virtual int32_t GetMinLength() const { return m_nMinLength; }
    virtual int32_t GetMaxLength() const { return m_nMaxLength; }
    virtual const CQDString& GetDefaultValue() const { return m_strDefaultValue; }
    virtual bool IsAutoUpdate() const { return m_bAutoUpdate; }
    virtual CDUIEnumList* GetEnumList() { return &m_EnumList; }

    // Reads the element; loading again appends further rules.
    virtual void Load(CDUIManager* pManager, CQDXmlElement* pElement, bool bDisregardAutoUpdate);
    // Converts the value to the base type once and runs the rules in order (only those of nKind
    // unless it is -1). The first failing rule's error text goes to strError and the result is
    // false. A comparison the variant refuses raises its EQDInvalidParamException.
    virtual bool Check(const CQDVariant& value, CQDString& strError, int nKind);
    // Appends a rule from the element's "value", "error" and "equal"; a null element does nothing.
    virtual void AddCheck(int nKind, CQDXmlElement* pElement);
    // Removes the first rule of that kind and appends the new rule at the end.
    virtual void SetCheck(int nKind, const char* szValue, const char* szError, bool bEqual);
    virtual bool CheckSize(const CQDVariant& value, const CQDString& strLimit, bool bEqual, bool bMaximum);
    virtual bool CheckLength(const CQDVariant& value, const CQDString& strLimit, bool bEqual, bool bMaximum);
    virtual bool CheckEnumeration(const CQDVariant& value);
    // Empties the enumeration and inserts the other type's entries, resolved again.
    virtual void SetEnumeration(const CDUIDataType& other);
    virtual bool CheckVerificationEx(const CQDVariant& value, const CQDString& strLimit, bool bEqual);
    // The element's "value" as an integer (0 when absent or not numeric) combined with nCurrent by
    // max (bMaximum) or min.
    virtual int32_t ReadLimit(CQDXmlElement* pElement, int32_t nCurrent, bool bMaximum);

    // The rules in order.
    const std::vector<DUI_CHECK_ITEM>& GetCheckList() const { return m_CheckList; }
    // The limits that the dialog scripts set together with a replaced rule.
    void SetMinValue(int32_t n) { m_nMinValue = n; }
    void SetMaxValue(int32_t n) { m_nMaxValue = n; }
    void SetMinSize(int32_t n) { m_nMinSize = n; }
    void SetMaxSize(int32_t n) { m_nMaxSize = n; }
    void SetMinLength(int32_t n) { m_nMinLength = n; }
    void SetMaxLength(int32_t n) { m_nMaxLength = n; }

private:
    bool CheckRule(const DUI_CHECK_ITEM& rule, const CQDVariant& value, CQDVariant& converted, bool& bStop);

    CQDString m_strName;
    CQDString m_strBase;
    int m_nBaseType;
    CQDString m_strDefaultValue;
    CDUIManager* m_pManager = nullptr;
    CQDXmlElement* m_pEnumerationElement = nullptr;
    CDUIEnumList m_EnumList;
    int m_nCharSet;
    bool m_bAutoUpdate = false;
    std::vector<DUI_CHECK_ITEM> m_CheckList;
    int32_t m_nMinValue = 0;
    int32_t m_nMaxValue = 0;
    int32_t m_nMinSize = 0;
    int32_t m_nMaxSize = 0;
    int32_t m_nMinLength = 0;
    int32_t m_nMaxLength = 0;
};

class CDUIDataTypeIterator : public TQDObjectCellIterator<CDUIDataType>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUIDataTypeConstIterator : public TQDObjectCellConstIterator<CDUIDataType>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};
