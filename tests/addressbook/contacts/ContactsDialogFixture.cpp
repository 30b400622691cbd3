// addressbook tests - contacts dialog
// ContactsDialogFixture: the contacts dialog's definition set, built from XML texts.
#include "ContactsDialogFixture.h"

#include <algorithm>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUISetBuilder.h"
#include "DUISpreadSheet.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "../support/SpreadSheetTestSupport.h"

// Builds a contacts dialog in memory for the tests and gives them access to its items and tables.
// Constant XML texts, the setting items generated from the options and the caller's scripts go
// into one definition set, which the manager analyses when the dialog is constructed. Tests then
// look up items and tables by name, read cells and spare arrays as plain strings and integers, and
// reset the import state between runs. The functions at the end produce the spreadsheet input,
// with this header as its first row.
const std::vector<std::string> kContactsHeader = {
    "Number",
    "Type(Mail:0,Folder:1,Fax:2,Group(Mail):3,Group(Fax):4,None:-1)",
    "Name",
    "Index",
    "Address",
    "GroupIndex",
    "FrequentlyUse(OFF:0,ON:>0)",
    "AuthUserName",
    "AuthPassword",
    "Protocol(MSNetwork(SMB):0,FTP:1)",
    "FtpPort(1-65536)",
    "FtpPassive(OFF:0,ON:1)",
    "FaxSpeed(Auto:0,High:1,Normal:2,Low:3)",
    "FaxFcode(SUB)",
    "FaxPassword",
    "Memo",
    "GroupIndex2",
    "GroupIndex3",
    "GroupIndex4",
};

namespace
{
// "ImportFile" has 40 columns; column 2 holds the sorted links of a row.
constexpr int kImportColumns = 40;
// Zero-based, so it means item IF_2. SettingItems declares it as a Number with a spare array, and
// ClearImport empties that array; both rely on this constant.
constexpr int kLinksColumn = 2;
// The folder password and the fax F-code password: no dump of the dialog shows them.
constexpr int kSecretColumns[] = {24, 37};
// The items that register the imported entry numbers per type.
constexpr const char* kRegistrations[] = {"Import_RegistedAddr_Mail", "Import_RegistedAddr_Folder",
                                          "Import_RegistedAddr_Fax", "Import_RegistedGrp_Mail",
                                          "Import_RegistedGrp_Fax"};

// SettingItems refers to these types by name, so renaming Text, Number or DT_Contacts_Name means
// changing it too. Each error value names an id in kStrings. The mail pattern starts with an empty
// alternative, so an entry without an address matches, while the group pattern needs at least one
// digit.
const char kDataTypes[] =
    "<DataTypeList>"
    "<DataType name='Text' base='String'/>"
    "<DataType name='Number' base='SInt32'/>"
    "<DataType name='DT_Contacts_Type' base='String'><Regex value='-1|[0-4]' error='s:E_TYPE'/></DataType>"
    "<DataType name='DT_Contacts_Name' base='String'><MaxLength value='32' error='s:E_NAME'/></DataType>"
    "<DataType name='DT_Contacts_Kana' base='String'><MaxLength value='32' error='s:E_KANA'/></DataType>"
    "<DataType name='DT_Contacts_MailAddr' base='String'><MaxLength value='128' error='s:E_MAIL'/>"
    "<Regex value='|[^@ ]+@[^@ ]+' error='s:E_MAIL'/></DataType>"
    "<DataType name='DT_Contacts_FaxNum' base='String'><Regex value='[0-9*#-]{0,40}' error='s:E_FAX'/></DataType>"
    "<DataType name='DT_Contacts_FolderPath' base='String'><MaxLength value='765' error='s:E_PATH'/></DataType>"
    "<DataType name='DT_Contacts_GroupIndex' base='String'><Regex value='[0-9]{1,3}' error='s:E_GROUP'/></DataType>"
    "<DataType name='DT_Contacts_FrequentUse_String' base='String'><Regex value='[0-9]{1,4}' error='s:E_FREQUENT'/>"
    "</DataType>"
    "<DataType name='DT_Contacts_AuthName' base='String'><MaxLength value='64' error='s:E_USER'/></DataType>"
    "<DataType name='DT_Contacts_AuthPasswd' base='String'><MaxLength value='64' error='s:E_PASSWORD'/></DataType>"
    "<DataType name='DT_Contacts_AccessProtocol_String' base='String'><Regex value='[01]' error='s:E_PROTOCOL'/>"
    "</DataType>"
    "<DataType name='DT_Contacts_PortNum' base='String'><Regex value='[0-9]{1,5}' error='s:E_PORT'/></DataType>"
    "<DataType name='DT_Contacts_PasvMode_String' base='String'><Regex value='[01]' error='s:E_PASSIVE'/></DataType>"
    "<DataType name='DT_Contacts_FaxComMode' base='String'><Regex value='[0-3]' error='s:E_SPEED'/></DataType>"
    "<DataType name='DT_Contacts_Fcode' base='String'><Regex value='[0-9*#]{0,20}' error='s:E_FCODE'/></DataType>"
    "<DataType name='DT_Contacts_FcodePW' base='String'><Regex value='[0-9*#]{0,20}' error='s:E_FCODE_PW'/>"
    "</DataType>"
    "</DataTypeList>";

// Holds a text for every E_ id used in kDataTypes; a new error id there needs an entry here. No
// data type refers to 90393.
const char kStrings[] =
    "<StringInfo><s id='E_TYPE'>Unknown entry type.</s><s id='E_NAME'>The name is too long.</s>"
    "<s id='E_KANA'>The reading is too long.</s><s id='E_MAIL'>Not a mail address.</s>"
    "<s id='E_FAX'>Not a fax number.</s><s id='E_PATH'>The folder path is too long.</s>"
    "<s id='E_GROUP'>Not a group number.</s><s id='E_FREQUENT'>Not a position.</s>"
    "<s id='E_USER'>The user name is too long.</s><s id='E_PASSWORD'>The password is too long.</s>"
    "<s id='E_PROTOCOL'>Unknown protocol.</s><s id='E_PORT'>Not a port.</s><s id='E_PASSIVE'>Not a mode.</s>"
    "<s id='E_SPEED'>Unknown speed.</s><s id='E_FCODE'>Not an F-code.</s>"
    "<s id='E_FCODE_PW'>Not an F-code password.</s><s id='90393'>A group needs a name or a reading.</s>"
    "</StringInfo>";

// The leading space lets calls be chained straight after a tag name: "name" and "IF_2" give
// name='IF_2' with a space before it. The value is inserted unescaped, so it must not contain an
// apostrophe or markup characters.
std::string Attribute(const char* szName, const std::string& strValue) { return std::string(" ") + szName + "='" + strValue + "'"; }

// Declares the single items first, then the arrays, then the tables that bind those arrays by
// name. Only items added through the lambda and the ImportFile table respect options.omitted; the
// IF_ and UL_0 arrays and the other two tables are written every time.
std::string SettingItems(const SContactsDialogOptions& options)
{
    std::string items = "<SettingItemList>";
    const auto item = [&](const char* szName, const char* szType, bool bArray) {
        if (std::find(options.omitted.begin(), options.omitted.end(), szName) == options.omitted.end())
            items += std::string("<IOData") + Attribute("name", szName) + Attribute("dataType", szType) +
                     (bArray ? " hasSpareArray='true'" : "") + "/>";
    };
    item("Import_MaxEntry", "Number", false);
    item("Import_MaxCol", "Number", false);
    item("AdditionalImport_StartIndex", "Number", false);
    for (const char* szName : kRegistrations)
        item(szName, "Number", true);
    // What the dialog's script checks the names against before the import.
    item("Contacts_Name", "DT_Contacts_Name", false);
    // These three are the cells of the single RegularAddr row below, so omitting one would leave
    // that table pointing at an undeclared item.
    item("RA_0", "Number", true);
    item("RA_1", "Number", true);
    item("RA_2", "Number", true);
    const std::string strRows = std::to_string(options.nEntries);
    // One array per column, with one element per row: nEntries of 5 gives IF_0 to IF_39 with five
    // elements each.
    for (int nColumn = 0; nColumn < kImportColumns; ++nColumn)
        items += "<IODataArray" + Attribute("name", "IF_" + std::to_string(nColumn)) +
                 Attribute("dataType", nColumn == kLinksColumn ? "Number" : "Text") +
                 (nColumn == kLinksColumn ? " hasSpareArray='true'" : "") +
                 (std::find(std::begin(kSecretColumns), std::end(kSecretColumns), nColumn) != std::end(kSecretColumns)
                      ? " logging='false'"
                      : "") +
                 Attribute("arraySize", strRows) + "/>";
    items += "<IODataArray name='UL_0' dataType='Number'" +
             Attribute("arraySize", std::to_string(CContactsDialog::kUpperLimitRows)) + "/>";
    // Omitting ImportFile drops just the table; its IF_ arrays remain declared.
    if (std::find(options.omitted.begin(), options.omitted.end(), "ImportFile") == options.omitted.end())
    {
        items += "<Table name='ImportFile'><TableRowArray" + Attribute("arraySize", strRows) + ">";
        // Cells are added in column order, so cell n of a row is bound to IF_n and the column
        // constants work as cell indexes.
        for (int nColumn = 0; nColumn < kImportColumns; ++nColumn)
            items += "<TableDataArray" + Attribute("iodata", "IF_" + std::to_string(nColumn)) + "/>";
        items += "</TableRowArray></Table>";
    }
    items += "<Table name='ImportFile_UpperLimitErrorItem'><TableRowArray" +
             Attribute("arraySize", std::to_string(CContactsDialog::kUpperLimitRows)) +
             "><TableDataArray iodata='UL_0'/></TableRowArray></Table>";
    items += "<Table name='RegularAddr'><TableRow><TableData iodata='RA_0'/><TableData iodata='RA_1'/>"
             "<TableData iodata='RA_2'/></TableRow></Table>";
    return items + "</SettingItemList>";
}

CQDVariant Number(int nValue)
{
    CQDVariant value;
    value.SetInt(nValue);
    return value;
}
} // namespace

// The set must be filled before Analyzes reads it, and items and tables can be looked up only
// after that.
CContactsDialog::CContactsDialog(const SContactsDialogOptions& options)
{
    SScriptSetTexts texts;
    texts.strDataTypes = kDataTypes;
    texts.strSettingItems = SettingItems(options);
    texts.strLayout = "<UILayout><Pane name='Main'/></UILayout>";
    texts.strStrings = kStrings;
    texts.strUIActions = options.strScripts;
    DUIAddSetTexts(m_Set, texts);
    m_Manager.Analyzes(&m_Set, nullptr);
    // Import_MaxEntry may be among the omitted names, hence the test.
    if (CDUIIOData* pMaxEntry = Item("Import_MaxEntry"))
        pMaxEntry->SetValue(Number(options.nEntries));
    FreeUpperLimitRows();
}

// The body runs before the members are destroyed, so m_Set still exists while the manager
// terminates.
CContactsDialog::~CContactsDialog() { m_Manager.Terminate(); }

CDUIIOData* CContactsDialog::Item(const char* szName) { return m_Manager.GetIODatas()->Find(szName); }

CDUITable* CContactsDialog::Table(const char* szName) { return m_Manager.GetTables()->Find(szName); }

// The table must exist, since the lookup result is used unchecked. The copy takes its length from
// GetLength, so it doesn't stop at a zero byte.
std::string CContactsDialog::Text(const char* szTable, int nRow, int nColumn)
{
    CQDVariant value;
    Table(szTable)->GetCellValue(nRow, nColumn, value);
    const CQDString strText = value.ToString("");
    return std::string(strText.GetBuffer(), static_cast<size_t>(strText.GetLength()));
}

std::vector<int> CContactsDialog::Array(CDUIIOData* pItem)
{
    std::vector<int> values;
    // The null test comes before SpareCount, so an omitted item yields an empty vector.
    for (int i = 0; pItem != nullptr && i < pItem->SpareCount(); ++i)
    {
        CQDVariant value;
        pItem->SpareGet(i, value);
        values.push_back(value.ToInt(0));
    }
    return values;
}

// A row outside the table gives an empty vector, but the table itself must exist. The column is
// passed on without a range check.
std::vector<int> CContactsDialog::Array(const char* szTable, int nRow, int nColumn)
{
    CDUITable* pTable = Table(szTable);
    if (nRow < 0 || nRow >= pTable->GetCount())
        return {};
    return Array(pTable->GetAt(nRow)->GetCell(nColumn));
}

// Writes -1 into the only column of every row. The constructor and ClearImport share it, so a
// cleared dialog has the same rows as a new one.
void CContactsDialog::FreeUpperLimitRows()
{
    CDUITable* pTable = Table("ImportFile_UpperLimitErrorItem");
    for (int nRow = 0; nRow < pTable->GetCount(); ++nRow)
        pTable->SetCellValue(nRow, 0, Number(-1));
}

// Import_MaxEntry and Contacts_Name keep their values. ImportFile, the registration items and the
// start index are tested first because the options can omit them.
void CContactsDialog::ClearImport()
{
    if (CDUITable* pImport = Table("ImportFile"))
        for (CDUITableRowIterator it = pImport->Begin(); !it.IsEnd(); it.Next())
        {
            it.Get()->ClearValues();
            // The links sit in the cell's spare array, apart from its value, so they are removed
            // in a separate step.
            it.Get()->RemoveAllSubItem(kLinksColumn);
        }
    for (const char* szName : kRegistrations)
        if (CDUIIOData* pItem = Item(szName))
            pItem->SpareClear();
    // RegularAddr has one row with three cells, RA_0 to RA_2.
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        Table("RegularAddr")->RemoveAllSubItem(0, nColumn);
    FreeUpperLimitRows();
    if (CDUIIOData* pStartIndex = Item("AdditionalImport_StartIndex"))
        pStartIndex->SetValue(Number(0));
}

// Writes the rows exactly as given; a caller that wants the header row passes the result of
// ContactsFile.
void WriteContactsFile(const std::string& strPath, const TContactsRows& rows)
{
    CDUISpreadSheet sheet;
    FillSheet(sheet, rows);
    sheet.Save(strPath.c_str(), 8);
}

// Entry i ends up in row i + 1, below the header. No entries gives a file with the header alone.
TContactsRows ContactsFile(const TContactsRows& entries)
{
    TContactsRows rows = {kContactsHeader};
    rows.insert(rows.end(), entries.begin(), entries.end());
    return rows;
}

std::vector<std::string> ContactsEntry(std::vector<std::string> columns)
{
    // Pads with empty strings to the header's 19 columns: 4 given values gain 15 empty ones.
    // Taking the larger size keeps a row of 21 values whole instead of cutting it.
    columns.resize(std::max(columns.size(), kContactsHeader.size()));
    return columns;
}
