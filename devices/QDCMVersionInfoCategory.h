// QDDevices - device records
// QDCMVersionInfoCategory: CQDCMVersionInfoCategory, the root of a device's version information
// tree and its builder from the version tables of the property tree.
#pragma once

#include <vector>

#include "QDCMVersionInfo.h"

class CQDProperty;

// CQDCMVersionInfoCategory: the tree "VerInfoCategory_Root" with the categories
// "VerInfoCategory_Main", or "VerInfoCategory_Package" (when a package entry exists) and
// "VerInfoCategory_Misc", built from "MIB.kvsVersion", "MIB.kvPrtVersion", "MIB.kvFaxVersion" and
// "MIB.kvScnVersion". On laser printers the firmware and fax numbers are put in the "NN.NN" form.
// Rows with missing or malformed fields keep the fields' initial values. Entries not placed in the
// tree stay owned by the builder's list until ReleaseEntries or destruction.
class CQDCMVersionInfoCategory : public CQDCMVersionInfo
{
public:
    CQDCMVersionInfoCategory();
    // ReleaseEntries; the tree goes with the base.
    ~CQDCMVersionInfoCategory() override;

    // Builds the tree from the record's root property and writes its dump to the trace; true.
    virtual bool Build(CQDProperty* pRoot);
    virtual CQDCMVersionInfo* FindCategory(const char* name) const;
    virtual bool IsCountPSInMain() const;
    virtual bool HasPackIdx() const;
    virtual bool HasMainAttr() const;
    virtual bool HasPrtTable() const;
    virtual bool HasPSTable() const;
    virtual CQDCMVersionInfo* GetMainEntry() const;
    virtual void ReleaseEntries();
    virtual void AddEntries(CQDProperty* pTable, std::vector<CQDCMVersionInfo*>& list, int tableId);
    virtual void BuildTree();
    virtual void FindMainEntry();
    virtual void SetMainEntry(CQDCMVersionInfo* pEntry);
    virtual void BuildPackage(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list);
    virtual void BuildMain(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list);
    virtual void BuildMisc(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list);
    virtual void FillEntry(CQDCMVersionInfo* pEntry, CQDProperty* pRow, int index);
    virtual void ResetCountPSInMain();
    virtual void CheckMarkerTech(CQDProperty* pRoot);
    virtual void FixVersion(CQDCMVersionInfo* pEntry);
    virtual void FormatVersion(CQDCMVersionInfo* pEntry, const CQDString& text);
    // "Desc", "Ver", "Vender", "Visible" ("1"/"0" for bit 7, "-1" without attributes); else empty.
    virtual CQDString GetAttrText(const CQDCMVersionInfo* pEntry, const char* attribute) const;

    // The entries the version dialog lists under the category (0 for a missing one; the package
    // entry counts itself).
    int GetEntryCount(const char* category) const;
    // The attribute text of the entry at the index (the package entry is index 0 of its category).
    CQDString GetEntryValue(const char* category, const char* attribute, int index) const;

protected:
    CQDCMVersionInfo* m_pMainEntry;
    bool m_bLaser;
    bool m_bCountPSInMain;
    bool m_bHasPackIdx;
    bool m_bHasMainAttr;
    bool m_bHasPrtTable;
    bool m_bHasPSTable;
    std::vector<CQDCMVersionInfo*> m_EntryList;
};
