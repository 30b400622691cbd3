// QDConfig - configuration
// QDConfigManagerOptionSettingLists: the lists and tables of the options dialog: filled from the
// options by the dialog's scripts ("ExtendOptionSetting") and written back after OK.
#include "QDConfigManager.h"

#include <cstdint>
#include <vector>

#include "DUIControlIF.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUITableCollection.h"
#include "QDCfgScriptArgs.h"
#include "QDCfgWindowIF.h"
#include "QDConfigOptions.h"
#include "QDIPAddressText.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFListColumnList.h"
#include "QDScriptParams.h"
#include "QDSubnetInfoList.h"
#include "QDTrace.h"
#include "QDUnicastInfoList.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

// Init and Output methods walk a table with the same row constant, so changing one alters how many
// rows are filled and how many are read back. Here rows 0 to 99 are visited.
constexpr int kUnicastRows = 100;
constexpr int kIPRangeRows = 20;
constexpr int kGroupRows = 20;
// Compared as text in IsUsableAddress, before any parsing, so only this exact spelling is caught
// by the comparison.
const char* const kNoAddress = "0.0.0.0";

CQDVariant Text(const CQDString& text)
{
    CQDVariant value;
    value.SetString(text);
    return value;
}

CQDVariant Flag(bool bFlag)
{
    CQDVariant value;
    value.SetBool(bFlag);
    return value;
}

CQDString CellText(CDUITable* pTable, int nRow, int nColumn)
{
    CQDVariant value;
    pTable->GetCellValue(nRow, nColumn, value);
    return value.ToString("");
}

CQDString ControlText(IDUIControlIF* pControl, int nRow, int nColumn)
{
    CQDVariant value;
    pControl->GetValue(&value, nRow, nColumn);
    return value.ToString("");
}

// The new row gets its text only. A caller that needs a second column must take the row number
// from GetCount before this call, as InitProbeAddressList does.
void AddControlRow(IDUIControlIF* pControl, const CQDString& text)
{
    CQDVariant value = Text(text);
    pControl->AddItem(&value);
}

// A dotted IPv4 address the search can use: "0.0.0.0" marks an unused row.
bool IsUsableAddress(const CQDString& text, uint32_t& value)
{
    return text != kNoAddress && QDTryIPv4StringToULong(text, value);
}

// Matches by data name, not by the caption the user sees. InitViewItemList uses it to keep a
// column out of lst_Item when the reference list already has it.
bool HasColumn(CQDNIFListColumnList& columns, const CQDString& dataName)
{
    return columns.Find(dataName.GetBuffer()) != nullptr;
}
} // namespace

// The result may be null, either because the manager has no table collection or because the name
// is not found, so each caller tests it before use.
CDUITable* CQDConfigManager::FindOptionTable(const char* szName)
{
    CDUITableCollection* pTables = m_DUIManager.GetTables();
    return pTables != nullptr ? pTables->Find(szName) : nullptr;
}

// Goes from pane to node to control and passes a null at any step on to the end, so one test by
// the caller covers a missing pane, node or control.
IDUIControlIF* CQDConfigManager::FindOptionControl(const char* szPane, const char* szNode)
{
    CDUIPane* pPane = m_DUIManager.GetPane(szPane);
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
    return pNode != nullptr ? pNode->GetControl() : nullptr;
}

// ---- "ExtendOptionSetting" -------------------------------------------------------------------

void CQDConfigManager::ExtendOptionSetting(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                           CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendOptionSetting(...)");
    QD_WRAP_BEGIN
    QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
    // The cast gives null both for a null provider and for one that is not a CQDConfigManager; the
    // test below turns either case into an exception.
    CQDConfigManager* pManager = dynamic_cast<CQDConfigManager*>(pProvider);
    if (pManager == nullptr)
        throw new EQDNullObjectException(kModule, kFile, __LINE__);
    // The argument picks the fill method by exact text. A command that matches none of the names
    // falls through the chain and changes nothing.
    const CQDString command = QDCfgTextArg(args, 0);
    if (command == "InitProbeUnicastList")
        pManager->InitProbeUnicastList();
    else if (command == "InitProbeIPRangeList")
        pManager->InitProbeIPRangeList();
    else if (command == "InitProbeAddressList")
        pManager->InitProbeAddressList();
    else if (command == "InitMyDeviceList")
        pManager->InitMyDeviceList();
    else if (command == "InitViewItemList")
        pManager->InitViewItemList(false);
    else if (command == "SetDefaultViewItemList")
        pManager->InitViewItemList(true);
    QD_WRAP_END(kModule, kFile)
}

// Writes all the rows, not just the stored ones, so text left from an earlier fill goes away. With
// 3 stored entries, rows 0 to 2 get addresses and group IDs and rows 3 to 99 get empty text.
void CQDConfigManager::InitProbeUnicastList()
{
    CDUITable* pTable = FindOptionTable("UnicastList");
    if (pTable == nullptr || m_pOptions == nullptr)
        return;
    CQDUnicastInfoList list;
    m_pOptions->GetUnicastList(&list);
    for (int nRow = 0; nRow < kUnicastRows; ++nRow)
    {
        CQDUnicastInfo* pInfo = nRow < list.GetCount() ? list.GetAt(nRow) : nullptr;
        pTable->SetCellValue(nRow, 0, Text(pInfo != nullptr ? pInfo->GetAddress() : CQDString("")));
        pTable->SetCellValue(nRow, 1, Text(pInfo != nullptr ? pInfo->GetGroupID() : CQDString("")));
        // Column 2 starts as false in every row, whatever the stored entry holds;
        // OutputUnicastList reads it back as the entry's flag.
        pTable->SetCellValue(nRow, 2, Flag(false));
    }
    // Must follow the fill. OutputUnicastList returns early when the table is not marked modified,
    // so a mark left here would make an untouched table be written back.
    pTable->SetModify(false);
}

void CQDConfigManager::InitProbeIPRangeList()
{
    CDUITable* pTable = FindOptionTable("IPRangeList");
    if (pTable == nullptr || m_pOptions == nullptr)
        return;
    CQDUnicastInfoList starts;
    CQDUnicastInfoList ends;
    // The two lists are parallel: index n of both forms one range. The loop stops at the shorter
    // list, so 3 starts and 2 ends would fill two rows.
    m_pOptions->GetIPRangeList(&starts, &ends);
    // Rows past the stored ranges keep what they hold.
    for (int nRow = 0; nRow < kIPRangeRows && nRow < starts.GetCount() && nRow < ends.GetCount(); ++nRow)
    {
        pTable->SetCellValue(nRow, 0, Text(starts.GetAt(nRow)->GetAddress()));
        pTable->SetCellValue(nRow, 1, Text(ends.GetAt(nRow)->GetAddress()));
    }
    pTable->SetModify(false);
}

void CQDConfigManager::InitProbeAddressList()
{
    IDUIControlIF* pList = FindOptionControl("OPT_PROBE_NETWORKADDRESS", "lst_Address");
    if (pList == nullptr || m_pOptions == nullptr)
        return;
    CQDSubnetInfoList subnets;
    m_pOptions->GetAddressList(&subnets);
    // Emptied first, since the loop only appends; a second run would otherwise show each subnet
    // twice.
    pList->RemoveAll();
    for (int nIndex = 0; nIndex < subnets.GetCount(); ++nIndex)
    {
        CQDSubnetInfo* pSubnet = subnets.GetAt(nIndex);
        // Taken before the append, when the count equals the index of the row about to be added.
        // With 2 rows present the new one is row 2, and its mask goes to row 2, column 1.
        const int nRow = pList->GetCount();
        AddControlRow(pList, pSubnet->GetAddress());
        CQDVariant mask = Text(pSubnet->GetMask());
        pList->SetValue(&mask, nRow, 1);
    }
}

void CQDConfigManager::InitMyDeviceList()
{
    CDUITable* pTable = FindOptionTable("GroupList");
    if (pTable == nullptr || m_pOptions == nullptr)
        return;
    CQDMyDeviceGroupInfoList groups;
    m_pOptions->GetMyDeviceGroups(&groups);
    for (int nRow = 0; nRow < kGroupRows; ++nRow)
    {
        CQDMyDeviceGroupInfo* pGroup = nRow < groups.GetCount() ? groups.GetAt(nRow) : nullptr;
        pTable->SetCellValue(nRow, 0, Text(pGroup != nullptr ? pGroup->GetName() : CQDString("")));
        pTable->SetCellValue(nRow, 1, Text(pGroup != nullptr ? pGroup->GetID() : CQDString("")));
        // The && keeps GetID from being called on the null pGroup of a row past the stored groups.
        // The flag comes from the device manager, not from the options.
        pTable->SetCellValue(nRow, 2,
                             Flag(pGroup != nullptr && m_DeviceManager.GetGroupFlag(pGroup->GetID().GetBuffer())));
    }
    pTable->SetModify(false);
}

// Splits the non-fixed columns between two controls: lst_View gets those of the reference list in
// its order, lst_Item gets the rest of m_AllColumnList. Fixed columns appear in neither. Only the
// dialog's rows change here; m_ColumnList is replaced later by OutputViewItemList.
void CQDConfigManager::InitViewItemList(bool bDefault)
{
    IDUIControlIF* pItems = FindOptionControl("OPT_VIEW", "lst_Item");
    IDUIControlIF* pView = FindOptionControl("OPT_VIEW", "lst_View");
    CQDNIFListColumnList& reference = bDefault ? m_DefaultColumnList : m_ColumnList;

    if (bDefault && pItems != nullptr && pView != nullptr)
    {
        // Going back to the defaults changes the dialog unless it already shows them.
        int nRow = 0;
        // This comparison has to run before the RemoveAll calls below, which discard the rows it
        // reads. nRow advances only on a match, so after a full match it equals the number of
        // non-fixed default columns.
        bool bDiffers = false;
        for (auto it = m_DefaultColumnList.Begin(); !it.IsEnd() && !bDiffers; it.Next())
        {
            if (it.Get()->IsFix())
                continue;
            if (it.Get()->GetCaption() != ControlText(pView, nRow, 0))
                bDiffers = true;
            else
                ++nRow;
        }
        // The count test catches surplus rows that the loop never visits: 4 defaults matching the
        // first 4 of 5 shown rows leave bDiffers false, but 5 != 4 still marks the dialog
        // modified.
        if (bDiffers || pView->GetCount() != nRow)
        {
            CDUIManager* pDialogManager = m_OptionSettingLogics.GetUseDUIManager();
            CDUIIOData* pModifyFlag =
                pDialogManager != nullptr ? pDialogManager->GetIODatas()->Find("ModifyFlag") : nullptr;
            if (pModifyFlag != nullptr)
                pModifyFlag->SetModify(true);
        }
    }
    if (pItems != nullptr)
    {
        pItems->RemoveAll();
        for (auto it = m_AllColumnList.Begin(); !it.IsEnd(); it.Next())
        {
            if (!it.Get()->IsFix() && !HasColumn(reference, it.Get()->GetDataName()))
                AddControlRow(pItems, it.Get()->GetCaption());
        }
    }
    if (pView != nullptr)
    {
        pView->RemoveAll();
        for (auto it = reference.Begin(); !it.IsEnd(); it.Next())
        {
            if (!it.Get()->IsFix())
                AddControlRow(pView, it.Get()->GetCaption());
        }
    }
    if (bDefault)
        m_bResetColumnWidth = true;
}

// ---- after OK --------------------------------------------------------------------------------

void CQDConfigManager::OutputOptionSetting()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OutputOptionSetting()");
    // The return in the lambda ends only the lambda. Its null test covers the Output methods
    // called below, which use m_pOptions without testing it themselves.
    RunOperation(__LINE__, [&] {
        if (m_pOptions == nullptr)
            return;
        OutputUnicastList();
        OutputIPRangeList();
        OutputAddressList();
        OutputMyDeviceList();
        OutputViewItemList();
    });
}

// Rebuilds the whole list from the table and replaces the stored one. Skipped rows leave no gap:
// if only rows 0 and 5 hold addresses, the list gets two entries, and the next fill shows them in
// rows 0 and 1.
void CQDConfigManager::OutputUnicastList()
{
    CDUITable* pTable = FindOptionTable("UnicastList");
    if (pTable == nullptr || !pTable->IsModify())
        return;
    CQDUnicastInfoList list;
    for (int nRow = 0; nRow < kUnicastRows; ++nRow)
    {
        const CQDString address = CellText(pTable, nRow, 0);
        uint32_t value = 0;
        // An unused row, or one whose cell holds no address, makes no entry.
        if (!IsUsableAddress(address, value))
            continue;
        CQDVariant flag;
        pTable->GetCellValue(nRow, 2, flag);
        CQDUnicastInfo* pInfo = list.AddNew(nullptr);
        pInfo->SetAddress(address.GetBuffer());
        pInfo->SetGroupID(CellText(pTable, nRow, 1).GetBuffer());
        pInfo->SetFlag(flag.ToBool(false));
    }
    m_pOptions->SetUnicastList(&list);
    m_bProbeOptionChanged = true;
}

void CQDConfigManager::OutputIPRangeList()
{
    CDUITable* pTable = FindOptionTable("IPRangeList");
    if (pTable == nullptr || !pTable->IsModify())
        return;
    CQDUnicastInfoList starts;
    CQDUnicastInfoList ends;
    uint64_t total = 0;
    for (int nRow = 0; nRow < kIPRangeRows; ++nRow)
    {
        // A row is kept or dropped whole, so that every start keeps the end of its own row.
        const CQDString startText = CellText(pTable, nRow, 0);
        const CQDString endText = CellText(pTable, nRow, 1);
        uint32_t start = 0;
        uint32_t end = 0;
        // Equal start and end pass as a range of one address; a reversed pair is dropped along
        // with its row.
        if (!IsUsableAddress(startText, start) || !IsUsableAddress(endText, end) || end < start)
            continue;
        starts.AddNew(nullptr)->SetAddress(startText.GetBuffer());
        ends.AddNew(nullptr)->SetAddress(endText.GetBuffer());
        total += static_cast<uint64_t>(end) - start + 1;
    }
    m_pOptions->SetIPRangeList(&starts, &ends);
    m_bProbeOptionChanged = true;
    // Saved as typed; the search takes no more addresses than its cap.
    if (total > static_cast<uint64_t>(CQDConfigOptions::QDCFG_MAX_EXPANDED_ADDRESSES) && m_pMainWindowIF != nullptr)
        m_pMainWindowIF->ShowWarningMessage(m_strAppCaption.GetBuffer(),
                                            GetString("WARNING_IPRANGE_TOO_LARGE").GetBuffer(), false);
}

// Works on a control rather than a table, so there is no modified mark to test. The change is
// found by comparing the rows with the stored list instead.
void CQDConfigManager::OutputAddressList()
{
    IDUIControlIF* pList = FindOptionControl("OPT_PROBE_NETWORKADDRESS", "lst_Address");
    if (pList == nullptr)
        return;
    CQDSubnetInfoList subnets;
    for (int nRow = 0; nRow < pList->GetCount(); ++nRow)
    {
        CQDSubnetInfo* pSubnet = subnets.AddNew();
        pSubnet->SetAddress(ControlText(pList, nRow, 0).GetBuffer());
        pSubnet->SetMask(ControlText(pList, nRow, 1).GetBuffer());
    }
    CQDSubnetInfoList stored;
    m_pOptions->GetAddressList(&stored);
    // Equal counts are required first, which keeps the index valid in both lists. Order matters:
    // the same two subnets swapped count as a change.
    bool bSame = stored.GetCount() == subnets.GetCount();
    for (int nRow = 0; bSame && nRow < subnets.GetCount(); ++nRow)
    {
        bSame = stored.GetAt(nRow)->GetAddress() == subnets.GetAt(nRow)->GetAddress() &&
                stored.GetAt(nRow)->GetMask() == subnets.GetAt(nRow)->GetMask();
    }
    if (bSame)
        return;
    m_pOptions->SetAddressList(&subnets);
    m_bProbeOptionChanged = true;
}

void CQDConfigManager::OutputMyDeviceList()
{
    CDUITable* pTable = FindOptionTable("GroupList");
    if (pTable == nullptr || !pTable->IsModify())
        return;
    CQDMyDeviceGroupInfoList groups;
    for (int nRow = 0; nRow < kGroupRows; ++nRow)
    {
        const CQDString name = CellText(pTable, nRow, 0);
        // The name alone decides whether a row is kept; a row with an ID but no name is left out.
        // The flag in column 2 is not read back.
        if (name.GetLength() == 0)
            continue;
        CQDMyDeviceGroupInfo* pGroup = groups.AddNew();
        pGroup->SetName(name.GetBuffer());
        pGroup->SetID(CellText(pTable, nRow, 1).GetBuffer());
    }
    m_pOptions->SetMyDeviceGroups(&groups);
    m_bMyDeviceGroupChanged = true;
}

void CQDConfigManager::OutputViewItemList()
{
    IDUIControlIF* pView = FindOptionControl("OPT_VIEW", "lst_View");
    if (pView == nullptr)
        return;
    // Built aside: a failure leaves the shown columns as they were.
    CQDNIFListColumnList columns;
    bool bChanged = false;
    // Fixed columns are not in lst_View, so they are carried over from the current list first and
    // come ahead of the chosen ones.
    for (auto it = m_ColumnList.Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->IsFix())
            *columns.AddNew(it.Get()->GetDataName().GetBuffer()) = *it.Get();
    }
    for (int nRow = 0; nRow < pView->GetCount(); ++nRow)
    {
        const CQDString caption = ControlText(pView, nRow, 0);
        // The control holds only captions, so each one is looked up among all definitions to get
        // its data name. A caption without a definition adds no column.
        for (auto it = m_AllColumnList.Begin(); !it.IsEnd(); it.Next())
        {
            CQDNIFListColumn* pDefinition = it.Get();
            if (pDefinition->GetCaption() != caption)
                continue;
            // A column already shown is copied from m_ColumnList, keeping its current settings; a
            // newly chosen one starts from its definition.
            CQDNIFListColumn* pShown = m_ColumnList.Find(pDefinition->GetDataName().GetBuffer());
            if (pShown == nullptr)
                bChanged = true;
            *columns.AddNew(pDefinition->GetDataName().GetBuffer()) = pShown != nullptr ? *pShown : *pDefinition;
        }
    }
    // Finds removed and reordered columns. Going from A, B, C to A, C, B keeps the count at 3 but
    // differs at index 1.
    bool bDiffers = columns.GetCount() != m_ColumnList.GetCount();
    for (int nIndex = 0; !bDiffers && nIndex < columns.GetCount(); ++nIndex)
        bDiffers = columns.GetAt(nIndex)->GetDataName() != m_ColumnList.GetAt(nIndex)->GetDataName();
    if (bChanged || bDiffers)
        m_bColumnListChanged = true;
    // Has to come after the comparison, which needs the old list; assigned earlier, the two would
    // always look equal.
    m_ColumnList = columns;
}
