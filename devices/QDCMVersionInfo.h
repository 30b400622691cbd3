// QDDevices - device records
// QDCMVersionInfo: CQDCMVersionInfo, one entry of a device's version information tree.
#pragma once

#include <vector>

#include "QDByteArray.h"
#include "QDString.h"
#include "QDVariant.h"

class CQDCMVersionInfoCollection;
class CQDCMVersionInfoIterator;
class CQDCMVersionInfoConstIterator;

// A reference of a package entry to a member: the member's index in the package's own table, or,
// crossing tables, its table and index there.
struct QD_VERSION_PACKAGE_REF
{
    int nIndex = 0;
    int nTable = 0;
    int nTableIndex = 0;
    bool bCross = false;
};

// The MIB tables of the version rows.
enum QD_VERSION_TABLE : int
{
    QD_VERSION_TABLE_PS = 0,
    QD_VERSION_TABLE_PRINTER = 1,
    QD_VERSION_TABLE_FAX = 2,
    QD_VERSION_TABLE_SCANNER = 3,
};

// Attribute bits of an entry (bit n is 0x80 >> n of the first attribute byte).
enum QD_VERSION_ATTR_BIT : int
{
    QD_VERSION_ATTR_SWUP = 0,
    QD_VERSION_ATTR_MAIN = 1,
    QD_VERSION_ATTR_RES = 2,
    QD_VERSION_ATTR_PKGVER = 3,
    QD_VERSION_ATTR_DEL = 4,
    QD_VERSION_ATTR_INDEP = 5,
    QD_VERSION_ATTR_PKGVSBL = 6,
    QD_VERSION_ATTR_VSBL = 7,
};

// CQDCMVersionInfo: one firmware, package or component version of a device: its row index and
// table, number, description, vendor, update number, attribute bits and package references, and
// named children (created on the first AddChild, owned through their holders).
// Failures: allocating the children raises EQDMemoryAllocException ("QDCMWrapper"); a child name
// already present raises EQDInvalidParamException, and the child then stays the caller's.
class CQDCMVersionInfo
{
public:
    CQDCMVersionInfo();
    CQDCMVersionInfo(const CQDCMVersionInfo&) = delete;
    CQDCMVersionInfo& operator=(const CQDCMVersionInfo&) = delete;
    // Deletes the children with their entries.
    virtual ~CQDCMVersionInfo();

    virtual void Release();
    virtual void SetName(const char* name);
    virtual const CQDString& GetName() const;
    // Every field of the other entry except its children and its name.
    virtual void Copy(const CQDCMVersionInfo& other);
    // The child belongs to this tree from then on, named as its holder (null: the next number).
    virtual void AddChild(CQDCMVersionInfo* pChild, const char* name);
    virtual CQDCMVersionInfoIterator GetIterator();
    virtual CQDCMVersionInfoConstIterator GetConstIterator() const;
    virtual int GetChildCount() const;
    virtual void SetTable(int table);
    virtual int GetTable() const;
    // With attribute bit 3: whether a "PackIdx" reference names the other entry.
    virtual bool IsPackageMember(const CQDCMVersionInfo* pOther, bool bCross) const;
    virtual void SetIndex(int index);
    virtual int GetIndex() const;
    virtual void SetNumber(const char* number);
    virtual const CQDString& GetNumber() const;
    virtual void SetDesc(const char* desc);
    virtual const CQDString& GetDesc() const;
    // Items "n" or "n:t.i" separated by ",".
    virtual void SetPackIdx(const CQDVariant& value);
    virtual const CQDVariant& GetPackIdx() const;
    // Items "t.i" separated by ",".
    virtual void SetRelIdx(const CQDVariant& value);
    virtual const CQDVariant& GetRelIdx() const;
    virtual void SetVender(const char* vender);
    virtual const CQDString& GetVender() const;
    virtual void SetValue1(int value);
    virtual int GetValue1() const;
    virtual void SetValue2(int value);
    virtual int GetValue2() const;
    virtual void SetUpdate(int update);
    virtual int GetUpdate() const;
    // The attribute bytes become the value's bytes.
    virtual void SetAttr(const CQDVariant& value);
    // n outside 0 to 7 does nothing, or reads false.
    virtual void SetAttrBit(int n, bool bSet);
    virtual bool GetAttrBit(int n) const;
    virtual bool IsSwup() const;
    virtual bool IsMain() const;
    virtual bool IsPkgver() const;
    virtual bool IsIndep() const;
    virtual bool IsPkgvsbl() const;
    virtual bool IsVsbl() const;
    virtual bool HasAttr() const;
    virtual bool HasVender() const;
    virtual bool HasUpdate() const;
    // Attribute bit 1; without attributes, the description "Firmware" in any case.
    virtual bool IsMainFirmware() const;
    // The entry and its subtree as trace text.
    virtual CQDString DumpTree(int level) const;
    // Byte and mask of bit n; false for n outside 0 to 7.
    virtual bool GetAttrBitPosition(int n, int* pByte, unsigned char* pMask) const;
    // False without a "." or with only a trailing one; else the parts around the first ".".
    virtual bool SplitAtDot(const CQDString& text, CQDString& first, CQDString& second) const;
    virtual void ClearChildren();
    virtual CQDString FormatDumpLine(const CQDString& indent, const char* label, const CQDString& value) const;
    virtual CQDString DumpEntry(int level) const;

    // The child at the position in insertion order, or null.
    CQDCMVersionInfo* GetChildAt(int position) const;
    const std::vector<QD_VERSION_PACKAGE_REF>& GetPackIdxList() const;
    const std::vector<QD_VERSION_PACKAGE_REF>& GetRelIdxList() const;
    const CQDByteArray& GetAttr() const;

protected:
    int m_nIndex;
    CQDString m_strNumber;
    CQDString m_strDesc;
    CQDByteArray m_Attr;
    std::vector<QD_VERSION_PACKAGE_REF> m_PackIdxList;
    std::vector<QD_VERSION_PACKAGE_REF> m_RelIdxList;
    CQDVariant m_PackIdx;
    CQDVariant m_RelIdx;
    CQDString m_strVender;
    int m_nValue1;
    int m_nValue2;
    int m_nUpdate;
    bool m_bHasUpdate;
    bool m_bHasAttr;
    bool m_bHasVender;
    int m_nTable;
    CQDString m_strName;
    CQDCMVersionInfoCollection* m_pChildren;
};
