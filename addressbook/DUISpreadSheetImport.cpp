// addressbook - address-book exchange
// DUISpreadSheetImport: the contacts file of an address-book sheet moved into the settings
// dialog's import tables, each value checked against the dialog's data types, and the sorted
// array values that the import keeps.
#include "DUISpreadSheet.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "QDException.h"
#include "QDSpreadSheetCellInfoList.h"
#include "QDSylkCreatorInfo.h"
#include "QDVariant.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
// The layout part of the sheet uses the same name, so errors from both sources report
// "DUISpreadSheet".
constexpr const char* kFile = "DUISpreadSheet";
constexpr const char* kExtSylk = "slk";

// The dialog's tables and items that the import fills or reads.
constexpr const char* kImportTable = "ImportFile";
constexpr const char* kUpperLimitTable = "ImportFile_UpperLimitErrorItem";
constexpr const char* kRegularTable = "RegularAddr";
constexpr const char* kMaxEntryItem = "Import_MaxEntry";
constexpr const char* kMaxColumnItem = "Import_MaxCol";
constexpr const char* kStartIndexItem = "AdditionalImport_StartIndex";

// The highest entry number without "Import_MaxEntry"; twice as many lines are read at most.
constexpr int kDefaultMaxEntry = 200;
// A file needs more columns than this: the further group indexes begin after them.
constexpr int kFixedColumns = 16;
// The rows of "ImportFile_UpperLimitErrorItem" that list refused entry numbers; -1 marks a free one.
constexpr int kUpperLimitRows = 10;
constexpr int kFreeUpperLimit = -1;
// The message of a group entry without a name or reading.
constexpr const char* kNamelessGroupError = "s:90393";

// The contacts file's columns, 1-based.
enum EContactsColumn : int
{
    kFileNumber = 1,
    kFileType = 2,
    kFileName = 3,
    kFileKana = 4,
    kFileAddress = 5,
    kFileGroup = 6,
    kFileFrequentUse = 7,
    kFileAuthName = 8,
    kFileAuthPassword = 9,
    kFileProtocol = 10,
    kFileFtpPort = 11,
    kFilePassive = 12,
    kFileFaxSpeed = 13,
    kFileFcode = 14,
    kFileFcodePassword = 15,
    // Column 16 has no name here and ImportEntry does not read it; further group indexes run from
    // 17 to the last column of the run.
    kFileMoreGroups = 17,
};

// The columns of "ImportFile", 0-based.
enum EImportColumn : int
{
    kRowType = 0,
    kRowHasError = 1,
    // An array cell kept in ascending order by LinkGroups: a mail or fax entry lists its groups, a
    // group lists its members, both as entry numbers.
    kRowLinks = 2,
    kRowErrorHeader = 3,
    kRowErrorText = 4,
    // Comma-separated group numbers as the file gives them, still without the index offset, which
    // LinkGroups adds.
    kRowGroups = 9,
    kRowIsGroup = 12,
    kRowMailAddress = 13,
    // The first of three neighbouring columns, 20 to 22, one for each piece that PathPieces
    // returns.
    kRowFolderPath = 20,
    kRowAuthName = 23,
    kRowAuthPassword = 24,
    kRowProtocol = 25,
    kRowFtpPort = 26,
    kRowPassive = 27,
    kRowFaxNumber = 33,
    kRowFaxSpeed = 35,
    kRowFcode = 36,
    kRowFcodePassword = 37,
};
// "RegularAddr" row 0: entry numbers, entry types and frequent-use positions in parallel.
enum ERegularColumn : int
{
    kRegularEntry = 0,
    kRegularType = 1,
    kRegularPosition = 2,
};

// Every rule of a data type.
constexpr int kAllRules = -1;

// A folder path goes into three columns of up to this many characters (UTF-16 units) each.
constexpr int kPathPieceLength = 255;
constexpr int kPathPieces = 3;

// The entry types of the file's column 2.
enum EEntryType : int
{
    // This value also marks a row whose import failed, since SetImportError writes it over the
    // type.
    kTypeNone = -1,
    kTypeMail = 0,
    kTypeFolder = 1,
    kTypeFax = 2,
    kTypeMailGroup = 3,
    kTypeFaxGroup = 4,
};

// Per entry type: the row columns of its name (the reading follows it) and its frequent-use
// position, and the item that registers its entry numbers.
struct SEntryKind
{
    int nNameColumn;
    int nFrequentUseColumn;
    const char* szRegistration;
};
// Indexed by the entry type 0 to 4, so the order must follow EEntryType. Groups share the columns
// of their single entries: a mail group (3) puts its name in column 10 and its reading in 11, as a
// mail entry (0) does, but has its own registration item.
constexpr SEntryKind kEntryKinds[] = {
    {10, 16, "Import_RegistedAddr_Mail"}, {18, 28, "Import_RegistedAddr_Folder"}, {30, 39, "Import_RegistedAddr_Fax"},
    {10, 16, "Import_RegistedGrp_Mail"},  {30, 39, "Import_RegistedGrp_Fax"},
};

// Leading marks of a folder path that the device does not take: "//" of FTP, "\\" of SMB.
constexpr std::string_view kFtpLead = "//";
// Once escaped, the literal is two backslashes, as long as the FTP lead.
constexpr std::string_view kSmbLead = "\\\\";

CQDVariant TextValue(const CQDString& strText)
{
    CQDVariant value;
    value.SetString(strText);
    return value;
}

CQDVariant NumberValue(int nNumber)
{
    CQDVariant value;
    value.SetInt(nNumber);
    return value;
}

// The view points into the string's own buffer, so the string must outlive it; a view of a
// temporary would dangle. A negative length counts as empty.
std::string_view View(const CQDString& strText)
{
    return {strText.GetBuffer(), static_cast<size_t>(std::max(strText.GetLength(), 0))};
}

CQDString Utf8(std::string_view text) { return CQDString(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8); }

// The path code compares and cuts single bytes, which is right only for UTF-8, so text in another
// character set is converted first.
CQDString AsUtf8(const CQDString& strText)
{
    return strText.GetCharset() == QD_CHARSET_UTF8 ? strText : strText.Convert(QD_CHARSET_UTF8);
}

// The table's rows in order, so that each is reached at once.
std::vector<CDUITableRow*> RowsOf(CDUITable& table)
{
    // The vector holds plain pointers and owns no row. AnalyzeContactsFormat collects them once
    // and uses them for the whole run.
    std::vector<CDUITableRow*> rows;
    rows.reserve(static_cast<size_t>(table.GetCount()));
    for (CDUITableRowIterator it = table.Begin(); !it.IsEnd(); it.Next())
        rows.push_back(it.Get());
    return rows;
}

// The row at the index; null outside the table.
CDUITableRow* RowAt(const std::vector<CDUITableRow*>& rows, int64_t nRow)
{
    // The index is 64 bits wide and is tested before the cast, so a large entry number cannot wrap
    // round to a valid row.
    return nRow >= 0 && nRow < static_cast<int64_t>(rows.size()) ? rows[static_cast<size_t>(nRow)] : nullptr;
}

// Sets the cell; a row or column the table lacks takes nothing.
void Put(CDUITableRow* pRow, int nColumn, const CQDVariant& value)
{
    if (pRow != nullptr)
        pRow->SetCellValue(nColumn, value);
}

int CellNumber(CDUITableRow* pRow, int nColumn, int nDefault)
{
    if (pRow == nullptr)
        return nDefault;
    CQDVariant value;
    pRow->GetCellValue(nColumn, value);
    return value.ToInt(nDefault);
}

CQDString CellText(CDUITableRow* pRow, int nColumn)
{
    if (pRow == nullptr)
        return CQDString();
    CQDVariant value;
    pRow->GetCellValue(nColumn, value);
    return value.ToString("");
}

// The array's element as a number.
int ElementAt(CDUIIOData& array, int nIndex)
{
    CQDVariant value;
    array.SpareGet(nIndex, value);
    return value.ToInt(0);
}

// Inserts the number at the position of the array value; a position past the array takes nothing.
void InsertAt(CDUIIOData* pArray, int nPosition, int nValue)
{
    // The -1 of FindInsertPosition is dropped here as well, so callers may pass its result on
    // untested. A position equal to the count appends.
    if (pArray == nullptr || nPosition < 0 || nPosition > pArray->SpareCount())
        return;
    CQDVariant value = NumberValue(nValue);
    pArray->SpareInsert(nPosition, value);
}

// The UTF-8 text cut into pieces of up to kPathPieceLength UTF-16 units, never inside a character.
std::vector<CQDString> PathPieces(const CQDString& strPath)
{
    std::vector<CQDString> pieces;
    const std::string_view text = View(strPath);
    size_t nStart = 0;
    size_t nAt = 0;
    int nUnits = 0;
    // The loop ends after two cuts, which leaves one piece for the rest. A path of 600 ASCII
    // characters is cut at 255 and 510, and the last piece gets 90.
    while (nAt < text.size() && static_cast<int>(pieces.size()) < kPathPieces - 1)
    {
        const unsigned char lead = static_cast<unsigned char>(text[nAt]);
        // The lead byte gives the length of the character in bytes. A character of four bytes
        // takes two UTF-16 units, the others one.
        const size_t nBytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const int nCharUnits = nBytes == 4 ? 2 : 1;
        // The test comes before the character is counted, so a pair is not split: with 254 units
        // used, a four-byte character would make 256 and the cut falls before it. The same
        // character is then measured again for the new piece.
        if (nUnits + nCharUnits > kPathPieceLength)
        {
            pieces.push_back(Utf8(text.substr(nStart, nAt - nStart)));
            nStart = nAt;
            nUnits = 0;
            continue;
        }
        nUnits += nCharUnits;
        // A character cut short at the end of the text would lead past it; the limit keeps the
        // position valid for substr.
        nAt = std::min(nAt + nBytes, text.size());
    }
    // The last piece takes the rest, whatever its length.
    pieces.push_back(Utf8(text.substr(std::min(nStart, text.size()))));
    // Short paths are filled up with empty pieces, so the caller can index all three and the
    // unused columns are overwritten with empty text.
    pieces.resize(kPathPieces);
    return pieces;
}
} // namespace

// One run of AnalyzeContactsFormat: the dialog's tables and the current line.
struct SContactsImport
{
    CDUIManager* pManager = nullptr;
    CDUIIODataCollection* pItems = nullptr;
    // Added to the entry numbers, frequent-use positions and group numbers of the file. With an
    // offset of 50, number 3 in the file becomes entry 53 in row 52.
    int nOffset = 0;
    // 64 bits wide, so that doubling it for the line limit cannot overflow.
    int64_t nMaxEntry = kDefaultMaxEntry;
    int nLastColumn = 0;
    std::vector<CDUITableRow*> importRows;
    std::vector<CDUITableRow*> upperLimitRows;
    CDUITableRow* pRegularRow = nullptr;
    // The line's cells by column, from 1.
    std::vector<IQDSpreadSheetCellInfo*> cells;
    // The highest entry number registered.
    int nLastEntry = 0;
    // The row of the current line's entry.
    int nRow = 0;

    CDUIIOData* Item(const char* szName) const { return pItems != nullptr ? pItems->Find(szName) : nullptr; }
    IQDSpreadSheetCellInfo* Cell(int nColumn) const
    {
        return nColumn >= 1 && nColumn < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(nColumn)] : nullptr;
    }
    CQDString Text(int nColumn) const
    {
        // A line may have fewer cells than the header. A missing cell reads as empty text, for
        // which ImportText then takes the default.
        IQDSpreadSheetCellInfo* pCell = Cell(nColumn);
        return pCell != nullptr ? pCell->GetValue() : CQDString();
    }
};

// Takes the value, or the default when the value is empty, and checks it against the named data
// type. False means that the caller must not go on with this value. A value refused by the check
// also marks the row with the error; a missing manager or data type gives false without a mark.
bool CDUISpreadSheet::ImportText(CDUIManager* pManager, const CQDString& strValue, int nColumn,
                                 const char* szDataType, const char* szDefault, int nRow, CQDString& strText)
{
    if (pManager == nullptr)
        return false;
    const CQDString strDefault(szDefault == nullptr ? "" : szDefault);
    strText = strValue.GetLength() > 0 ? strValue : strDefault;
    CDUIDataTypeCollection* pTypes = pManager->GetDataTypes();
    CDUIDataType* pType = pTypes != nullptr && szDataType != nullptr ? pTypes->Find(szDataType) : nullptr;
    if (pType == nullptr)
        return false;
    CQDString strError;
    // A default is checked like any other text, so an empty field still fails when its data type
    // refuses the default.
    if (pType->Check(TextValue(strText), strError, kAllRules))
        return true;
    SetImportError(pManager, nRow, nColumn, strError);
    strText = strDefault;
    return false;
}

// Reads from the current line and reports to run.nRow, so both must be set before the first call
// for an entry.
bool CDUISpreadSheet::ImportColumn(SContactsImport& run, int nColumn, const char* szDataType, const char* szDefault,
                                   CQDString& strText)
{
    return ImportText(run.pManager, run.Text(nColumn), nColumn, szDataType, szDefault, run.nRow, strText);
}

// Does the same check as ImportColumn, but for a cell addressed by line and column, so it needs no
// running import.
bool CDUISpreadSheet::ImportCell(CDUIManager* pManager, int nLine, int nColumn, const char* szDataType,
                                 const char* szDefault, const char* /*szTable*/, int nRow, CQDString& strText)
{
    QD_WRAP_BEGIN
    if (pManager == nullptr)
        return false;
    return ImportText(pManager, GetCellValue(nLine, nColumn), nColumn, szDataType, szDefault, nRow, strText);
    QD_WRAP_END(kModule, kFile)
}

// Marks the row as failed and stores the heading of the column at fault with the message. Without
// the table or the row, nothing is recorded.
void CDUISpreadSheet::SetImportError(CDUIManager* pManager, int nRow, int nColumn, const CQDString& strError)
{
    QD_WRAP_BEGIN
    CDUITableCollection* pTables = pManager != nullptr ? pManager->GetTables() : nullptr;
    CDUITable* pTable = pTables != nullptr ? pTables->Find(kImportTable) : nullptr;
    if (pTable == nullptr || nRow < 0 || nRow >= pTable->GetCount())
        return;
    CDUITableRow* pRow = pTable->GetAt(nRow);
    CQDSpreadSheetCellInfoList* pHeader = HeaderCells();
    // File columns count from 1 and the header list from 0, hence the shift by one. A column
    // without a heading gets an empty one.
    IQDSpreadSheetCellInfo* pHeaderCell =
        pHeader != nullptr && nColumn >= 1 && nColumn <= pHeader->GetCount() ? pHeader->GetAt(nColumn - 1) : nullptr;
    Put(pRow, kRowHasError, NumberValue(1));
    Put(pRow, kRowErrorHeader, TextValue(pHeaderCell != nullptr ? pHeaderCell->GetValue() : CQDString()));
    Put(pRow, kRowErrorText, TextValue(pManager->GetText(strError.GetBuffer(), nullptr, nullptr)));
    // Replaces the type that ImportEntry may have stored already, so LinkGroups passes over the
    // row both as a member and as a group.
    Put(pRow, kRowType, NumberValue(kTypeNone));
    QD_WRAP_END(kModule, kFile)
}

// The array must be in ascending order. For {3, 5, 5, 9}, the value 1 gives 0 and 12 gives 4; 5
// gives 3 with bAfterEqual and -1 without it. A null array also gives -1.
int CDUISpreadSheet::FindInsertPosition(CDUIIOData* pArray, int nValue, bool bAfterEqual)
{
    QD_WRAP_BEGIN
    if (pArray == nullptr)
        return -1;
    const int nCount = pArray->SpareCount();
    // The count is tested first, because an empty array has no element 0 to compare with.
    if (nCount == 0 || nValue < ElementAt(*pArray, 0))
        return 0;
    if (nValue > ElementAt(*pArray, nCount - 1))
        return nCount;
    return SearchInsertPosition(pArray, 0, nCount - 1, nValue, bAfterEqual);
    QD_WRAP_END(kModule, kFile)
}

// Two binary searches over the range from nLow to nHigh, both inclusive and first clamped to the
// array. The result may be nHigh + 1 when every element of the range is smaller.
int CDUISpreadSheet::SearchInsertPosition(CDUIIOData* pArray, int nLow, int nHigh, int nValue, bool bAfterEqual)
{
    QD_WRAP_BEGIN
    if (pArray == nullptr)
        return -1;
    nLow = std::max(nLow, 0);
    nHigh = std::min(nHigh, pArray->SpareCount() - 1);
    // The first position from low whose element is not below the value (high + 1 when none).
    int nFirst = nLow;
    for (int nEnd = nHigh + 1; nFirst < nEnd;)
    {
        const int nMid = nFirst + (nEnd - nFirst) / 2;
        // Looking for 5 in {2, 4, 4, 7}: the middle 2 holds 4, so the search goes on from 3; there
        // 7 is not below 5, and position 3 remains.
        if (ElementAt(*pArray, nMid) < nValue)
            nFirst = nMid + 1;
        else
            nEnd = nMid;
    }
    // The range test must come first, since nFirst may stand one past the last element.
    if (nFirst > nHigh || ElementAt(*pArray, nFirst) != nValue)
        return nFirst;
    // The value is there: refused, or placed after its run of equal elements.
    if (!bAfterEqual)
        return -1;
    int nAfter = nFirst;
    for (int nEnd = nHigh + 1; nAfter < nEnd;)
    {
        const int nMid = nAfter + (nEnd - nAfter) / 2;
        // With "<=" the search passes the equal elements: for 4 in {2, 4, 4, 7} it starts at 1 and
        // ends at 3, just after the second 4.
        if (ElementAt(*pArray, nMid) <= nValue)
            nAfter = nMid + 1;
        else
            nEnd = nMid;
    }
    return nAfter;
    QD_WRAP_END(kModule, kFile)
}

// Reads the limits, collects the table rows, imports line by line and links the groups last. False
// means that the sheet, a table or the start-index item does not fit; a refused entry is only
// marked in its row and does not change the result.
bool CDUISpreadSheet::AnalyzeContactsFormat(int nIndexOffset, CDUIManager* pManager)
{
    QD_WRAP_BEGIN
    if (pManager == nullptr || !IsFormat(kExtSylk) || SylkCreator() == nullptr)
        return false;
    SContactsImport run;
    run.pManager = pManager;
    run.pItems = pManager->GetIODatas();
    run.nOffset = nIndexOffset;
    if (CDUIIOData* pMaxEntry = run.Item(kMaxEntryItem))
        if (const int nMax = pMaxEntry->ToLong(0); nMax != 0)
            run.nMaxEntry = nMax;
    // With the default of 200 entries, lines up to number 400 are read, so empty lines or refused
    // numbers in between do not at once cost valid entries.
    const int64_t nLastLine = std::min<int64_t>(GetLineCount(), 2 * run.nMaxEntry);
    run.nLastColumn = GetColumnCount();
    // The item can only lower the column count, never raise it above what the sheet has.
    if (CDUIIOData* pMaxColumn = run.Item(kMaxColumnItem))
        if (const int nMax = pMaxColumn->ToLong(0); nMax > 0 && nMax < run.nLastColumn)
            run.nLastColumn = nMax;
    // Tested after the limit is applied, so an "Import_MaxCol" of 16 or less also ends the import
    // here.
    if (run.nLastColumn <= kFixedColumns)
        return false;

    CDUITableCollection* pTables = pManager->GetTables();
    CDUITable* pImport = pTables != nullptr ? pTables->Find(kImportTable) : nullptr;
    CDUITable* pUpperLimit = pTables != nullptr ? pTables->Find(kUpperLimitTable) : nullptr;
    CDUITable* pRegular = pTables != nullptr ? pTables->Find(kRegularTable) : nullptr;
    if (pImport == nullptr || pUpperLimit == nullptr || pRegular == nullptr)
        return false;
    run.importRows = RowsOf(*pImport);
    run.upperLimitRows = RowsOf(*pUpperLimit);
    // Null when the table has no row; ImportEntry then fills no frequent-use list but imports the
    // entry all the same.
    run.pRegularRow = RowAt(RowsOf(*pRegular), 0);

    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetLineInfo* pLine = it.Get();
        if (pLine == nullptr || pLine->GetNumber() < 2)
            continue;
        // Stopping here instead of skipping relies on the line list being in ascending order of
        // numbers.
        if (pLine->GetNumber() > nLastLine)
            break;
        // Drops the cells of the line before and puts a null at index 0, so that the index equals
        // the 1-based column number.
        run.cells.assign(1, nullptr);
        for (CQDSpreadSheetCellInfoIterator cell = pLine->GetCellList()->Begin(); !cell.IsEnd(); cell.Next())
            run.cells.push_back(cell.Get());
        ImportEntry(run);
    }
    // Linking waits until all lines are read, because an entry may name a group that stands
    // further down in the file.
    return LinkGroups(run);
    QD_WRAP_END(kModule, kFile)
}

// Stores a line value by value in the row of its entry number. At the first value that stops it,
// it returns: what was stored before stays in the row, and the number is not registered, since
// that is the last step.
void CDUISpreadSheet::ImportEntry(SContactsImport& run)
{
    const CQDString strNumber = run.Text(kFileNumber);
    if (strNumber.GetLength() == 0)
        return;
    // Numbers count from 1. A number below 1, or a text that is none, would land on the row of an
    // entry imported before when there is an offset: such a line is left out.
    const int nNumber = strNumber.ToInt(0);
    if (nNumber < 1)
        return;
    // The sum is formed in 64 bits, so a huge number in the file plus the offset cannot overflow.
    const int64_t nEntry = static_cast<int64_t>(nNumber) + run.nOffset;
    if (nEntry > run.nMaxEntry)
    {
        for (int nRow = 0; nRow < kUpperLimitRows; ++nRow)
        {
            CDUITableRow* pRow = RowAt(run.upperLimitRows, nRow);
            // A missing row reads as 0 and so does not pass for a free one. When all ten are
            // taken, the number is not noted.
            if (CellNumber(pRow, 0, 0) == kFreeUpperLimit)
            {
                // Notes the number as written in the file. With a limit of 200 and an offset of
                // 150, number 60 would be entry 210, and 60 is listed.
                Put(pRow, 0, NumberValue(nNumber));
                break;
            }
        }
        return;
    }
    // An entry the table has no row for is not imported.
    if (nEntry < 1)
        return;
    const int nRowIndex = static_cast<int>(nEntry - 1);
    CDUITableRow* pRow = RowAt(run.importRows, nRowIndex);
    if (pRow == nullptr)
        return;

    // Must be set before the first ImportColumn, which reports its errors to this row.
    run.nRow = nRowIndex;
    CQDString strType;
    if (!ImportColumn(run, kFileType, "DT_Contacts_Type", "-1", strType))
        return;
    // The type is stored before the other values are checked, because an error in one of them sets
    // it back to -1; stored later, it would hide that.
    Put(pRow, kRowType, TextValue(strType));
    const int nType = strType.ToInt(kTypeNone);
    // Type -1, also the default of an empty column, ends the import of the line without an error.
    // The test also keeps the index into kEntryKinds in range.
    if (nType < kTypeMail || nType > kTypeFaxGroup)
        return;
    const SEntryKind& kind = kEntryKinds[nType];
    const bool bGroup = nType == kTypeMailGroup || nType == kTypeFaxGroup;

    CQDString strName;
    CQDString strKana;
    if (!ImportColumn(run, kFileName, "DT_Contacts_Name", "", strName))
        return;
    Put(pRow, kind.nNameColumn, TextValue(strName));
    if (!ImportColumn(run, kFileKana, "DT_Contacts_Kana", "", strKana))
        return;
    Put(pRow, kind.nNameColumn + 1, TextValue(strKana));
    // Either a name or a reading is enough for a group. Single entries are not held to this rule
    // here.
    if (bGroup && strName.GetLength() == 0 && strKana.GetLength() == 0)
    {
        SetImportError(run.pManager, nRowIndex, kFileName, CQDString(kNamelessGroupError));
        return;
    }

    CQDString strFrequentUse;
    if (!ImportColumn(run, kFileFrequentUse, "DT_Contacts_FrequentUse_String", "0", strFrequentUse))
        return;
    const int64_t nPosition = static_cast<int64_t>(strFrequentUse.ToInt(0)) + run.nOffset;
    // The file's own number decides, not the sum: with an offset of 50, "0" stays off instead of
    // becoming position 50, while "2" becomes 52.
    if (strFrequentUse.ToInt(0) > 0 && nPosition <= std::numeric_limits<int>::max())
    {
        Put(pRow, kind.nFrequentUseColumn, NumberValue(static_cast<int>(nPosition)));
        if (run.pRegularRow != nullptr)
        {
            // The place is searched once, before any insertion, and used for all three arrays,
            // which keeps them parallel. Equal positions are allowed, and a later line goes after
            // an earlier one.
            const int nAt = FindInsertPosition(run.pRegularRow->GetCell(kRegularPosition), static_cast<int>(nPosition),
                                               true);
            InsertAt(run.pRegularRow->GetCell(kRegularPosition), nAt, static_cast<int>(nPosition));
            InsertAt(run.pRegularRow->GetCell(kRegularEntry), nAt, static_cast<int>(nEntry));
            InsertAt(run.pRegularRow->GetCell(kRegularType), nAt, nType);
        }
    }

    if (nType == kTypeMail || nType == kTypeFax)
    {
        CQDString strAddress;
        const bool bMail = nType == kTypeMail;
        if (!ImportColumn(run, kFileAddress, bMail ? "DT_Contacts_MailAddr" : "DT_Contacts_FaxNum", "", strAddress))
            return;
        Put(pRow, bMail ? kRowMailAddress : kRowFaxNumber, TextValue(strAddress));
        CQDString strGroups;
        const CQDString strFirstGroup = run.Text(kFileGroup);
        // An empty first group or "-" means no group at all; the further group columns are then
        // not looked at.
        if (strFirstGroup.GetLength() > 0 && strFirstGroup.Compare("-") != 0)
        {
            if (!ImportColumn(run, kFileGroup, "DT_Contacts_GroupIndex", "", strGroups))
                return;
            for (int nColumn = kFileMoreGroups; nColumn <= run.nLastColumn; ++nColumn)
            {
                const CQDString strRaw = run.Text(nColumn);
                CQDString strGroup;
                // The first empty, "-" or refused column ends the list. With group 3 in column 6,
                // 5 in column 17 and "-" in column 18, the row gets "3,5".
                if (strRaw.GetLength() == 0 || strRaw.Compare("-") == 0 ||
                    !ImportColumn(run, nColumn, "DT_Contacts_GroupIndex", "", strGroup))
                    break;
                strGroups += ",";
                strGroups += strGroup;
            }
        }
        Put(pRow, kRowGroups, TextValue(strGroups));
        Put(pRow, kRowIsGroup, NumberValue(0));
    }
    else if (bGroup)
        Put(pRow, kRowIsGroup, NumberValue(1));
    else if (!ImportFolder(run, pRow))
        return;

    if (nType == kTypeFax)
    {
        const struct
        {
            int nFileColumn;
            const char* szDataType;
            const char* szDefault;
            int nRowColumn;
        } faxValues[] = {{kFileFaxSpeed, "DT_Contacts_FaxComMode", "0", kRowFaxSpeed},
                         {kFileFcode, "DT_Contacts_Fcode", "", kRowFcode},
                         {kFileFcodePassword, "DT_Contacts_FcodePW", "", kRowFcodePassword}};
        for (const auto& value : faxValues)
        {
            CQDString strValue;
            if (!ImportColumn(run, value.nFileColumn, value.szDataType, value.szDefault, strValue))
                return;
            Put(pRow, value.nRowColumn, TextValue(strValue));
        }
    }

    CDUIIOData* pRegistration = run.Item(kind.szRegistration);
    if (pRegistration == nullptr)
        return;
    // A number that is registered already gives -1, so a repeated line fills the row again but
    // does not enter the number twice.
    const int nAt = FindInsertPosition(pRegistration, static_cast<int>(nEntry), false);
    if (nAt < 0)
        return;
    InsertAt(pRegistration, nAt, static_cast<int>(nEntry));
    // The highest number counts, not the latest: after entries 7 and 3 it stays 7, so LinkGroups
    // covers both rows.
    run.nLastEntry = std::max(run.nLastEntry, static_cast<int>(nEntry));
}

// Reads the protocol first, because the path's lead and the choice of further columns depend on
// it. False tells ImportEntry to leave the entry unregistered.
bool CDUISpreadSheet::ImportFolder(SContactsImport& run, CDUITableRow* pRow)
{
    CQDString strProtocol;
    if (!ImportColumn(run, kFileProtocol, "DT_Contacts_AccessProtocol_String", "0", strProtocol))
        return false;
    Put(pRow, kRowProtocol, TextValue(strProtocol));
    const int nProtocol = strProtocol.ToInt(0);
    // The path as the device takes it: without the lead of an FTP URL or of an SMB share.
    if (IQDSpreadSheetCellInfo* pPathCell = run.Cell(kFileAddress))
    {
        const CQDString strRaw = AsUtf8(pPathCell->GetValue());
        const std::string_view raw = View(strRaw);
        const std::string_view lead = nProtocol == 1 ? kFtpLead : nProtocol == 0 ? kSmbLead : std::string_view();
        // The shortened path is written back into the sheet's cell, so the check below sees it
        // without the lead: "//host/dir" becomes "host/dir" for FTP. A path of two characters or
        // fewer is left as it is.
        if (strRaw.GetCharLength() > 2 && !lead.empty() && raw.substr(0, lead.size()) == lead)
            pPathCell->SetValue(Utf8(raw.substr(lead.size())));
    }
    CQDString strPath;
    if (!ImportColumn(run, kFileAddress, "DT_Contacts_FolderPath", "", strPath))
        return false;
    const std::vector<CQDString> pieces = PathPieces(AsUtf8(strPath));
    for (int i = 0; i < kPathPieces; ++i)
        Put(pRow, kRowFolderPath + i, TextValue(pieces[static_cast<size_t>(i)]));

    struct SFolderValue
    {
        int nFileColumn;
        const char* szDataType;
        const char* szDefault;
        int nRowColumn;
        bool bFtpOnly;
    };
    constexpr SFolderValue kFolderValues[] = {
        {kFileAuthName, "DT_Contacts_AuthName", "", kRowAuthName, false},
        {kFileAuthPassword, "DT_Contacts_AuthPasswd", "", kRowAuthPassword, false},
        {kFileFtpPort, "DT_Contacts_PortNum", "21", kRowFtpPort, true},
        {kFilePassive, "DT_Contacts_PasvMode_String", "0", kRowPassive, true},
    };
    for (const SFolderValue& value : kFolderValues)
    {
        // With SMB the port and passive columns are not read, so a bad value in them raises no
        // error. With FTP an empty port becomes "21".
        if (value.bFtpOnly && nProtocol != 1)
            continue;
        CQDString strValue;
        if (!ImportColumn(run, value.nFileColumn, value.szDataType, value.szDefault, strValue))
            return false;
        Put(pRow, value.nRowColumn, TextValue(strValue));
    }
    return true;
}

// Turns the group texts of the rows into links in both directions, from the entry to its group and
// from the group to its member.
bool CDUISpreadSheet::LinkGroups(SContactsImport& run)
{
    CDUIIOData* pStartIndex = run.Item(kStartIndexItem);
    if (pStartIndex == nullptr)
        return false;
    // Stores the highest entry number registered, or 0 when the run registered none.
    pStartIndex->SetValue(NumberValue(run.nLastEntry));
    // The lowest number of the file, 1, lands in row nOffset, so the rows before it are left
    // alone.
    for (int nRowIndex = std::max(run.nOffset, 0); nRowIndex < run.nLastEntry; ++nRowIndex)
    {
        CDUITableRow* pRow = RowAt(run.importRows, nRowIndex);
        const int nType = CellNumber(pRow, kRowType, kTypeNone);
        if (nType != kTypeMail && nType != kTypeFax)
            continue;
        const int nGroupType = nType == kTypeMail ? kTypeMailGroup : kTypeFaxGroup;
        const CQDString strGroups = CellText(pRow, kRowGroups);
        const std::string_view groups = View(strGroups);
        // "3,5" gives the pieces "3" and "5"; nStart then becomes 4, past the length of 3, and the
        // loop ends. An empty text gives one empty piece, which is skipped.
        for (size_t nStart = 0; nStart <= groups.size();)
        {
            const size_t nComma = std::min(groups.find(',', nStart), groups.size());
            const std::string_view piece = groups.substr(nStart, nComma - nStart);
            nStart = nComma + 1;
            if (piece.empty())
                continue;
            const int64_t nGroupEntry = static_cast<int64_t>(Utf8(piece).ToLong(0)) + run.nOffset;
            if (nGroupEntry < 1 || nGroupEntry > run.nMaxEntry)
                continue;
            CDUITableRow* pGroupRow = RowAt(run.importRows, nGroupEntry - 1);
            // A mail entry joins only a mail group and a fax entry only a fax group. Numbers that
            // lead to another type or to a failed row are passed over silently.
            if (pGroupRow == nullptr || CellNumber(pGroupRow, kRowType, kTypeNone) != nGroupType)
                continue;
            CDUIIOData* pLinks = pRow->GetCell(kRowLinks);
            InsertAt(pLinks, FindInsertPosition(pLinks, static_cast<int>(nGroupEntry), true),
                     static_cast<int>(nGroupEntry));
            CDUIIOData* pMembers = pGroupRow->GetCell(kRowLinks);
            // Row indexes count from 0 and entry numbers from 1, so the member in row 52 is listed
            // as 53.
            InsertAt(pMembers, FindInsertPosition(pMembers, nRowIndex + 1, true), nRowIndex + 1);
        }
    }
    return true;
}
