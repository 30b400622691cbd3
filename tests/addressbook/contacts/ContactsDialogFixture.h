// addressbook tests - contacts dialog
// ContactsDialogFixture: a dialog manager over a definition set of the tests' own that has what
// the contacts import fills: the tables "ImportFile", "ImportFile_UpperLimitErrorItem" and
// "RegularAddr", the "Import_*" items and the "DT_Contacts_*" data types; and contacts files
// written by the SYLK writer. Used by the tests, the fuzz target and the benchmark.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DUIInfoSet.h"
#include "DUIManager.h"

class CDUIIOData;
class CDUITable;
class CDUISpreadSheet;

// The header texts of a contacts file, column 1 to 19 (column 16 is not read by the import).
extern const std::vector<std::string> kContactsHeader;

struct SContactsDialogOptions
{
    // Rows of "ImportFile", and the value of "Import_MaxEntry" unless it is left out.
    int nEntries = 200;
    // Items of the set that the dialog leaves out (for example "Import_MaxEntry").
    std::vector<std::string> omitted;
    // UIAction scripts of the set's pane "Main".
    std::string strScripts;
};

// The dialog: analysed on construction, "ImportFile_UpperLimitErrorItem" free (-1) in every row.
class CContactsDialog
{
public:
    explicit CContactsDialog(const SContactsDialogOptions& options = SContactsDialogOptions());
    ~CContactsDialog();
    CContactsDialog(const CContactsDialog&) = delete;
    CContactsDialog& operator=(const CContactsDialog&) = delete;

    CDUIManager& Manager() { return m_Manager; }
    CDUIIOData* Item(const char* szName);
    CDUITable* Table(const char* szName);
    // The cell's value as text ("" outside the table).
    std::string Text(const char* szTable, int nRow, int nColumn);
    // The array value of the item, or of the table cell.
    std::vector<int> Array(CDUIIOData* pItem);
    std::vector<int> Array(const char* szTable, int nRow, int nColumn);
    // Every row of "ImportFile_UpperLimitErrorItem" free again.
    void FreeUpperLimitRows();
    // The tables and items an import fills as a new dialog has them.
    void ClearImport();

    static constexpr int kUpperLimitRows = 12;

private:
    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
};

using TContactsRows = std::vector<std::vector<std::string>>;

// Writes the rows (line 1 first) as a contacts file (SYLK, kind 8) through the address-book sheet.
void WriteContactsFile(const std::string& strPath, const TContactsRows& rows);
// kContactsHeader followed by the entries.
TContactsRows ContactsFile(const TContactsRows& entries);
// One entry's 19 columns from the first ones given; the rest empty.
std::vector<std::string> ContactsEntry(std::vector<std::string> columns);
