// QDDevices - device records
// QDCMVersionInfoCategory: CQDCMVersionInfoCategory, the root of a device's version information
// tree and its builder from the version tables of the property tree.
#include "QDCMVersionInfoCategory.h"

#include <algorithm>
#include <new>

#include "QDCMVersionInfoCollection.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTrace.h"

namespace
{
// Reads the version tables of a device into entries and sorts them into categories below this
// root. Build first learns whether the printer is a laser, then AddEntries turns each table row
// into an entry in m_EntryList, and BuildTree moves the entries from that list into the tree.
// Flags gathered while reading decide the tree's shape and the number format, so reading has to
// come before building. An entry belongs either to the list or to the tree, which keeps it from
// being deleted twice. GetEntryCount and GetEntryValue then answer queries by category name.
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDCMVersionInfoCategory";
const char* const kRootName = "VerInfoCategory_Root";
const char* const kMainName = "VerInfoCategory_Main";
const char* const kPackageName = "VerInfoCategory_Package";
const char* const kMiscName = "VerInfoCategory_Misc";
// Printer MIB marker technology: electrophotographic laser.
constexpr int kMarkerTechLaser = 4;

struct STable
{
    const char* szPath;
    int nTable;
};
// The order here becomes the order of m_EntryList, so a search for the first package entry meets
// one of the P/S table before one of the printer table.
const STable kTables[] = {
    {"MIB.kvsVersion", QD_VERSION_TABLE_PS},
    {"MIB.kvPrtVersion", QD_VERSION_TABLE_PRINTER},
    {"MIB.kvFaxVersion", QD_VERSION_TABLE_FAX},
    {"MIB.kvScnVersion", QD_VERSION_TABLE_SCANNER},
};

// Moves the entry out of the list into the parent, under the name (null: the next number).
void MoveInto(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list,
              std::vector<CQDCMVersionInfo*>::iterator position, const char* name = nullptr)
{
    // The pointer is taken out first because erase invalidates the position.
    CQDCMVersionInfo* pEntry = *position;
    list.erase(position);
    try
    {
        pParent->AddChild(pEntry, name);
    }
    catch (...)
    {
        // The entry has left the list and has not reached the tree, so nobody else would free it.
        pEntry->Release();
        throw;
    }
}

// A new empty category entry under the parent, or null when memory runs out.
CQDCMVersionInfo* AddCategory(CQDCMVersionInfo* pParent, const char* name)
{
    // Callers get null here instead of an exception and leave their entries in the list, which
    // still owns them.
    CQDCMVersionInfo* pCategory = new (std::nothrow) CQDCMVersionInfo;
    if (pCategory == nullptr)
        return nullptr;
    try
    {
        pParent->AddChild(pCategory, name);
    }
    catch (...)
    {
        pCategory->Release();
        throw;
    }
    return pCategory;
}
} // namespace

CQDCMVersionInfoCategory::CQDCMVersionInfoCategory()
    : m_pMainEntry(nullptr), m_bLaser(false), m_bCountPSInMain(false), m_bHasPackIdx(false), m_bHasMainAttr(false),
      m_bHasPrtTable(false), m_bHasPSTable(false)
{
}

// Frees only entries that never reached the tree; the base destructor then frees the tree.
CQDCMVersionInfoCategory::~CQDCMVersionInfoCategory() { ReleaseEntries(); }

bool CQDCMVersionInfoCategory::Build(CQDProperty* pRoot)
{
    ResetCountPSInMain();
    if (pRoot != nullptr)
    {
        // Has to run before the rows are read, because FixVersion tests m_bLaser for each row.
        CheckMarkerTech(pRoot);
        for (const STable& table : kTables)
        {
            CQDProperty* pTable = pRoot->FindProperty(table.szPath, false);
            if (pTable == nullptr)
                continue;
            // The table flags record that the table exists, even if it has no rows; GetEntryCount
            // uses them.
            if (table.nTable == QD_VERSION_TABLE_PS)
                m_bHasPSTable = true;
            if (table.nTable == QD_VERSION_TABLE_PRINTER)
                m_bHasPrtTable = true;
            AddEntries(pTable, m_EntryList, table.nTable);
        }
    }
    BuildTree();
    // The dump walks the whole tree, so its text is built only when tracing is on.
    if (IsTraceEnabled())
        TraceLog(kModule, kFile, __LINE__, 0, "%s", DumpTree(0).GetBuffer());
    return true;
}

CQDCMVersionInfo* CQDCMVersionInfoCategory::FindCategory(const char* name) const
{
    // Only direct children of the root are searched, by the name under which they were added. An
    // entry nested in a category is not found.
    const CQDString wanted(name != nullptr ? name : "");
    for (CQDCMVersionInfoConstIterator it = GetConstIterator(); !it.IsEnd(); it.Next())
        if (it.Get()->GetName() == wanted)
            return it.GetVersionInfo();
    return nullptr;
}

bool CQDCMVersionInfoCategory::IsCountPSInMain() const { return m_bCountPSInMain; }
bool CQDCMVersionInfoCategory::HasPackIdx() const { return m_bHasPackIdx; }
bool CQDCMVersionInfoCategory::HasMainAttr() const { return m_bHasMainAttr; }
bool CQDCMVersionInfoCategory::HasPrtTable() const { return m_bHasPrtTable; }
bool CQDCMVersionInfoCategory::HasPSTable() const { return m_bHasPSTable; }
CQDCMVersionInfo* CQDCMVersionInfoCategory::GetMainEntry() const { return m_pMainEntry; }

void CQDCMVersionInfoCategory::ReleaseEntries()
{
    for (CQDCMVersionInfo* pEntry : m_EntryList)
        pEntry->Release();
    // Emptied so that a later call or the destructor does not release the same entries again.
    m_EntryList.clear();
}

void CQDCMVersionInfoCategory::AddEntries(CQDProperty* pTable, std::vector<CQDCMVersionInfo*>& list, int tableId)
{
    // Rows are numbered from 1 in the order of the table's children, and package references are
    // matched against these numbers. An unreadable reference becomes 0 and so matches no row.
    int index = 1;
    for (CQDPropertyConstIterator it = pTable->GetChildConstIterator(); !it.IsEnd(); it.Next(), ++index)
    {
        CQDCMVersionInfo* pEntry = QD_NEW(kModule, kFile, CQDCMVersionInfo);
        // The list owns the entry before it is filled, so an exception from FillEntry does not
        // leak it.
        list.push_back(pEntry);
        pEntry->SetTable(tableId);
        FillEntry(pEntry, it.Get(), index);
        // Needs the number, the description and the attribute flag, so it must follow FillEntry.
        FixVersion(pEntry);
        if (pEntry->GetAttrBit(QD_VERSION_ATTR_MAIN))
            m_bHasMainAttr = true;
    }
}

void CQDCMVersionInfoCategory::FillEntry(CQDCMVersionInfo* pEntry, CQDProperty* pRow, int index)
{
    pEntry->SetIndex(index);
    try
    {
        if (CQDProperty* p = pRow->GetChild("Number"))
            pEntry->SetNumber(p->ToString("").GetBuffer());
        if (CQDProperty* p = pRow->GetChild("Desc"))
            pEntry->SetDesc(p->ToString("").GetBuffer());
        // Update is read only when the row has no Attr, so an entry filled here does not carry
        // both.
        if (CQDProperty* p = pRow->GetChild("Attr"))
            pEntry->SetAttr(*p);
        else if (CQDProperty* p = pRow->GetChild("Update"))
            pEntry->SetUpdate(p->ToInt(0));
        if (CQDProperty* p = pRow->GetChild("PackIdx"))
        {
            pEntry->SetPackIdx(*p);
            // Reached only if the value was accepted. One such row is enough to make BuildTree
            // choose the package layout.
            m_bHasPackIdx = true;
        }
        if (CQDProperty* p = pRow->GetChild("RelIdx"))
            pEntry->SetRelIdx(*p);
        if (CQDProperty* p = pRow->GetChild("Vender"))
            pEntry->SetVender(p->ToString("").GetBuffer());
    }
    catch (EQDException* pEx)
    {
        // An invalid value ends the filling: fields read before it stay and those after it keep
        // their initial values. Exceptions are thrown as pointers, so the one dropped here has to
        // be deleted; any other kind goes on to the caller.
        if (dynamic_cast<EQDInvalidParamException*>(pEx) == nullptr)
            throw;
        pEx->Delete();
    }
}

void CQDCMVersionInfoCategory::ResetCountPSInMain() { m_bCountPSInMain = false; }

void CQDCMVersionInfoCategory::CheckMarkerTech(CQDProperty* pRoot)
{
    CQDProperty* pTech = pRoot->FindProperty("MIB.prtMarkerTech.1.1", false);
    CQDProperty* pField = pTech != nullptr ? pTech->GetChild("Field") : nullptr;
    // A missing property or field leaves m_bLaser as it was.
    if (pField != nullptr && pField->ToInt(0) == kMarkerTechLaser)
        m_bLaser = true;
}

void CQDCMVersionInfoCategory::FixVersion(CQDCMVersionInfo* pEntry)
{
    const CQDString& number = pEntry->GetNumber();
    // Numbers are rewritten only for laser printers and only in rows without attributes.
    if (number.CompareNoCase("Unknown") == 0 || !m_bLaser || pEntry->HasAttr())
        return;
    // A part of the description is enough here, and this test comes first, so "Fax Firmware" is
    // handled as firmware and loses its tag. "FW:0204" becomes "0204" and then "02.04".
    if (pEntry->GetDesc().Find("Firmware") >= 0)
    {
        // "FW:0204": the number after its three-character tag.
        if (number.GetLength() > 3)
            FormatVersion(pEntry, number.Mid(3));
    }
    else if (pEntry->GetDesc().Find("Fax") >= 0)
        FormatVersion(pEntry, CQDString(number));
}

void CQDCMVersionInfoCategory::FormatVersion(CQDCMVersionInfo* pEntry, const CQDString& text)
{
    CQDString result;
    // The length alone picks the form: "12" gives "12.00", "123" gives "12.30", "0204" gives
    // "02.04", and "00123400" gives "12.34" from its middle four characters. Any other length,
    // such as the five of "02.04", leaves the number unchanged.
    switch (text.GetLength())
    {
    case 2:
        result = text;
        result += ".00";
        break;
    case 3:
        result = text.Mid(0, 2);
        result += ".";
        result += text.Mid(2, 1);
        result += "0";
        break;
    case 4:
        result = text.Mid(0, 2);
        result += ".";
        result += text.Mid(2, 2);
        break;
    case 8:
        result = text.Mid(2, 2);
        result += ".";
        result += text.Mid(4, 2);
        break;
    default:
        return;
    }
    if (result.GetLength() > 0)
        pEntry->SetNumber(result.GetBuffer());
}

void CQDCMVersionInfoCategory::BuildTree()
{
    ClearChildren();
    SetName(kRootName);
    // Must run before the builders below, since they empty m_EntryList, which it searches.
    FindMainEntry();
    if (!m_bHasPackIdx)
        BuildMain(this, m_EntryList);
    else
    {
        BuildPackage(this, m_EntryList);
        BuildMisc(this, m_EntryList);
    }
}

void CQDCMVersionInfoCategory::FindMainEntry()
{
    // An entry that is already set is kept.
    if (m_pMainEntry != nullptr)
        return;
    using TTest = bool (*)(const CQDCMVersionInfo*);
    // The tests are in order of preference, and each one goes over the whole list before the next
    // is tried. A P/S package entry therefore wins over a printer package entry, wherever the two
    // stand in the list.
    const TTest passes[] = {
        [](const CQDCMVersionInfo* e) { return e->GetTable() == QD_VERSION_TABLE_PS && e->IsPkgver(); },
        [](const CQDCMVersionInfo* e) { return e->GetTable() == QD_VERSION_TABLE_PRINTER && e->IsPkgver(); },
        [](const CQDCMVersionInfo* e) { return e->GetTable() == QD_VERSION_TABLE_PRINTER && e->IsMainFirmware(); },
        [](const CQDCMVersionInfo* e) {
            // Catches a printer row described as "Firmware" whose attributes lack the main bit,
            // which the test before it rejects.
            return e->GetTable() == QD_VERSION_TABLE_PRINTER && e->GetDesc().CompareNoCase("Firmware") == 0 &&
                   e->GetNumber().CompareNoCase("Unknown") != 0;
        },
    };
    for (TTest pass : passes)
    {
        auto found = std::find_if(m_EntryList.begin(), m_EntryList.end(), pass);
        if (found != m_EntryList.end())
        {
            SetMainEntry(*found);
            return;
        }
    }
}

void CQDCMVersionInfoCategory::SetMainEntry(CQDCMVersionInfo* pEntry) { m_pMainEntry = pEntry; }

void CQDCMVersionInfoCategory::BuildMain(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list)
{
    CQDCMVersionInfo* pMain = AddCategory(pParent, kMainName);
    if (pMain == nullptr)
        return;
    // The main firmware goes in first and so becomes child 0; the others follow in list order.
    auto firmware = std::find_if(list.begin(), list.end(), [](CQDCMVersionInfo* e) { return e->IsMainFirmware(); });
    if (firmware != list.end())
        MoveInto(pMain, list, firmware);
    while (!list.empty())
        MoveInto(pMain, list, list.begin());
}

void CQDCMVersionInfoCategory::BuildPackage(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list)
{
    auto package = std::find_if(list.begin(), list.end(), [](CQDCMVersionInfo* e) { return e->IsPkgver(); });
    // Without a package entry nothing is moved, and BuildMisc takes the whole list.
    if (package == list.end())
        return;
    CQDCMVersionInfo* pPackage = *package;
    // The package entry itself serves as the category: it sits directly under the parent with the
    // category's name, and its members become its children.
    MoveInto(pParent, list, package, kPackageName);
    for (size_t i = 0; i < list.size();)
    {
        // Moving an entry shifts the next one to position i, so i advances only when nothing was
        // moved. For a package of table 0 with "2,1:1.3", entries 2 and 1 of table 0 are moved
        // here.
        if (pPackage->IsPackageMember(list[i], false))
            MoveInto(pPackage, list, list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Members of other tables are shown with the package only, not again under Misc.
    for (auto it = list.begin(); it != list.end();)
    {
        if (pPackage->IsPackageMember(*it, true))
        {
            (*it)->Release();
            it = list.erase(it);
        }
        else
            ++it;
    }
}

void CQDCMVersionInfoCategory::BuildMisc(CQDCMVersionInfo* pParent, std::vector<CQDCMVersionInfo*>& list)
{
    // Made even when no entries are left. It must follow BuildPackage, because it takes everything
    // still in the list.
    CQDCMVersionInfo* pMisc = AddCategory(pParent, kMiscName);
    if (pMisc == nullptr)
        return;
    while (!list.empty())
        MoveInto(pMisc, list, list.begin());
}

CQDString CQDCMVersionInfoCategory::GetAttrText(const CQDCMVersionInfo* pEntry, const char* attribute) const
{
    // GetEntryValue relies on this: an index without an entry arrives here as null and gives empty
    // text.
    if (pEntry == nullptr || attribute == nullptr)
        return CQDString();
    const CQDString name(attribute);
    if (name == "Desc")
        return pEntry->GetDesc();
    if (name == "Ver")
        return pEntry->GetNumber();
    if (name == "Vender")
        return pEntry->GetVender();
    if (name == "Visible")
        return CQDString(!pEntry->HasAttr() ? "-1" : (pEntry->IsVsbl() ? "1" : "0"));
    return CQDString();
}

int CQDCMVersionInfoCategory::GetEntryCount(const char* category) const
{
    const CQDCMVersionInfo* pCategory = FindCategory(category);
    if (pCategory == nullptr)
        return 0;
    const CQDString name(category);
    // Main counts as empty unless the printer table exists; with m_bCountPSInMain set, the P/S
    // table is enough too. A device with only the fax table has entries under Main, yet the count
    // is 0.
    if (name == kMainName &&
        ((!m_bCountPSInMain && !m_bHasPrtTable) || (m_bCountPSInMain && !m_bHasPrtTable && !m_bHasPSTable)))
        return 0;
    if (name == kPackageName)
        return pCategory->GetChildCount() + 1;
    return pCategory->GetChildCount();
}

CQDString CQDCMVersionInfoCategory::GetEntryValue(const char* category, const char* attribute, int index) const
{
    const CQDCMVersionInfo* pCategory = FindCategory(category);
    if (pCategory == nullptr)
        return CQDString();
    if (CQDString(category) == kPackageName)
    {
        if (index == 0)
            return GetAttrText(pCategory, attribute);
        // Members start at 1 for the caller, so index 1 reads child 0.
        --index;
    }
    return GetAttrText(pCategory->GetChildAt(index), attribute);
}
