// addressbook - address-book exchange
// DUISpreadSheetCheck: the address-book sheet's column checks against dialog values' data types,
// and the conversions of the cells that failed them.
#include "DUISpreadSheet.h"

#include <algorithm>

#include "DUISpreadSheetCellInfo.h"
#include "QDException.h"
#include "QDSpreadSheetCellInfoList.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
// Methods of the class that stand in this source still report the class's own file name, as the
// header promises for its exceptions.
constexpr const char* kFile = "DUISpreadSheet";

// The texts of the type and protocol columns that choose the value a cell is checked against.
constexpr const char* kTypeNone = "-1";
constexpr const char* kTypeMail = "0";
constexpr const char* kTypeFolder = "1";
constexpr const char* kTypeFax = "2";
// CommonItem has no test for this text: it matches none of the three it looks for and so ends at
// the value for other types.
constexpr const char* kTypeOther = "255";
constexpr const char* kProtocolSmb = "0";
constexpr const char* kProtocolFtp = "1";

// The type of every line of a file without a type column, by the kind of address book.
const char* TypeOfKind(int nKind)
{
    // Used only when the type column lies outside the sheet. With kind 2, for example, each line
    // then counts as type "1" and is checked as a folder.
    switch (nKind)
    {
    case 1:
    case 4: return kTypeMail;
    case 2: return kTypeFolder;
    case 3: return kTypeFax;
    default: return kTypeOther;
    }
}

// The line's cell in the column, null outside the line or for a cell that cannot be checked.
CDUISpreadSheetCellInfo* CheckingCell(IQDSpreadSheetLineInfo& line, int nColumn)
{
    CQDSpreadSheetCellInfoList* pCells = line.GetCellList();
    // Columns count from 1 and the list from 0, so column 3 is index 2. The line's own cell count
    // is tested because a line may hold fewer cells than the sheet has columns.
    if (pCells == nullptr || nColumn < 1 || nColumn > pCells->GetCount())
        return nullptr;
    // The cast gives null for a cell of another class, and the callers then pass over it just as
    // they do a missing one.
    return dynamic_cast<CDUISpreadSheetCellInfo*>(pCells->GetAt(nColumn - 1));
}

// The flags are those the last Check left. A cell that was never checked has none set, so a
// conversion without a check before it changes nothing.
bool HasFailure(const CDUISpreadSheetCellInfo& cell) { return cell.IsFormatError() || cell.IsTooLong() || cell.IsTooBig(); }
} // namespace

// Since columns count from 1, a caller can pass 0 for a selector column the file does not have.
bool CDUISpreadSheet::IsColumnInSheet(int nColumn) { return nColumn >= 1 && nColumn <= GetColumnCount(); }

CQDString CDUISpreadSheet::SelectorText(IQDSpreadSheetLineInfo& line, int nColumn, const char* szOutside)
{
    // The given text stands only for a column the sheet lacks. A cell that is missing or empty in
    // an existing column yields an empty text instead, and the callers can treat the two
    // differently.
    if (!IsColumnInSheet(nColumn))
        return CQDString(szOutside);
    CQDSpreadSheetCellInfoList* pCells = line.GetCellList();
    IQDSpreadSheetCellInfo* pCell =
        pCells != nullptr && nColumn <= pCells->GetCount() ? pCells->GetAt(nColumn - 1) : nullptr;
    return pCell != nullptr ? pCell->GetValue() : CQDString();
}

bool CDUISpreadSheet::IsTypeNone(IQDSpreadSheetLineInfo& line, int nTypeColumn)
{
    return IsColumnInSheet(nTypeColumn) && SelectorText(line, nTypeColumn, "").Compare(kTypeNone) == 0;
}

CDUIIOData* CDUISpreadSheet::FolderItem(IQDSpreadSheetLineInfo& line, int nProtocolColumn, CDUIIOData* pSmb,
                                        CDUIIOData* pFtp)
{
    // Only "1" selects FTP; an empty cell or any other text falls to SMB.
    return SelectorText(line, nProtocolColumn, kProtocolSmb).Compare(kProtocolFtp) == 0 ? pFtp : pSmb;
}

CDUIIOData* CDUISpreadSheet::CommonItem(const CQDString& strType, IQDSpreadSheetLineInfo& line, int nProtocolColumn,
                                        CDUIIOData* const (&items)[5])
{
    // The items stand in the order mail, FTP folder, SMB folder, fax, other. FolderItem takes SMB
    // before FTP, hence index 2 ahead of index 1 below: type "1" with protocol "1" gives items[1],
    // with protocol "0" items[2].
    if (strType.Compare(kTypeMail) == 0)
        return items[0];
    if (strType.Compare(kTypeFolder) == 0)
        return FolderItem(line, nProtocolColumn, items[2], items[1]);
    if (strType.Compare(kTypeFax) == 0)
        return items[3];
    return items[4];
}

bool CDUISpreadSheet::CheckColumn(int nLine, int nColumn, bool bKanaFix, bool bSingleLine, const TCellItem& itemOf)
{
    nLine = std::max(nLine, 1);
    nColumn = std::max(nColumn, 1);
    // A sheet without lines fails here too, because the start line is at least 1 by now.
    if (nLine > GetLineCount() || nColumn > GetColumnCount())
        return false;
    bool bPassed = true;
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetLineInfo* pLine = it.Get();
        // Lines are chosen by their own number, not by their place in the list.
        if (pLine == nullptr || pLine->GetNumber() < nLine || (bSingleLine && pLine->GetNumber() != nLine))
            continue;
        CDUISpreadSheetCellInfo* pCell = CheckingCell(*pLine, nColumn);
        // An absent value is no failure: a column within the sheet whose cells are all null
        // returns true.
        if (pCell == nullptr || pCell->IsNull())
            continue;
        CDUIIOData* pIOData = itemOf(*pLine);
        // The callers' functions return null for a line to be left out, such as one of type "-1";
        // its cell does not affect the result.
        if (pIOData == nullptr)
            continue;
        // Check does not read this setting. It stays in the cell for a later Convert, which has no
        // such parameter of its own.
        pCell->SetKanaFix(bKanaFix);
        // Check must stand to the left of &&. With the operands swapped, the first failure would
        // stop the checks of the cells below it, and ConvertColumn, which goes by their flags,
        // would miss them.
        bPassed = pCell->Check(pIOData) && bPassed;
    }
    return bPassed;
}

void CDUISpreadSheet::ConvertColumn(int nLine, int nColumn, const TCellItem& itemOf)
{
    nColumn = std::max(nColumn, 1);
    if (nColumn > GetColumnCount())
        return;
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetLineInfo* pLine = it.Get();
        if (pLine == nullptr || (nLine > 0 && pLine->GetNumber() != nLine))
            continue;
        CDUISpreadSheetCellInfo* pCell = CheckingCell(*pLine, nColumn);
        // The value is chosen anew from the line's selector cells as they are now. If the type,
        // protocol or reference column has changed since the check, the cell may be converted with
        // another value than it was checked against.
        if (pCell != nullptr && HasFailure(*pCell))
            pCell->Convert(itemOf(*pLine));
    }
}

// ---- checks ----

bool CDUISpreadSheet::DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix)
{
    QD_WRAP_BEGIN
    return pIOData != nullptr &&
           CheckColumn(nLine, nColumn, bKanaFix, false, [&](IQDSpreadSheetLineInfo&) { return pIOData; });
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix, int nTypeColumn)
{
    QD_WRAP_BEGIN
    return pIOData != nullptr && CheckColumn(nLine, nColumn, bKanaFix, false, [&](IQDSpreadSheetLineInfo& line) -> CDUIIOData* {
               // A null result makes CheckColumn pass over the line.
               return IsTypeNone(line, nTypeColumn) ? nullptr : pIOData;
           });
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb,
                                                CDUIIOData* pFtp, bool bKanaFix, int nTypeColumn)
{
    QD_WRAP_BEGIN
    return pSmb != nullptr && pFtp != nullptr &&
           CheckColumn(nLine, nColumn, bKanaFix, false, [&](IQDSpreadSheetLineInfo& line) -> CDUIIOData* {
               // The type is tested first, so the protocol cell matters only for lines that are
               // kept.
               return IsTypeNone(line, nTypeColumn) ? nullptr : FolderItem(line, nProtocolColumn, pSmb, pFtp);
           });
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nReferenceColumn,
                                                      CDUIIOData* pWithReference, CDUIIOData* pWithoutReference,
                                                      bool bKanaFix)
{
    QD_WRAP_BEGIN
    return pWithReference != nullptr && pWithoutReference != nullptr &&
           CheckColumn(nLine, nColumn, bKanaFix, false, [&](IQDSpreadSheetLineInfo& line) {
               // Any text counts as a reference, even a single space. A missing cell and a column
               // outside the sheet both give length 0 and choose the second value.
               return SelectorText(line, nReferenceColumn, "").GetLength() > 0 ? pWithReference : pWithoutReference;
           });
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nProtocolColumn,
                                                   CDUIIOData* pMail, CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder,
                                                   CDUIIOData* pFax, CDUIIOData* pOther, bool bKanaFix, int nKind)
{
    QD_WRAP_BEGIN
    CDUIIOData* const items[5] = {pMail, pFtpFolder, pSmbFolder, pFax, pOther};
    // All five values are required, even if the sheet's lines use only one type. With one missing,
    // no cell is checked and no flag changes.
    if (std::find(std::begin(items), std::end(items), nullptr) != std::end(items))
        return false;
    return CheckColumn(nLine, nColumn, bKanaFix, false, [&](IQDSpreadSheetLineInfo& line) -> CDUIIOData* {
        // An existing type column outweighs the kind: an empty type cell in a file of kind 2 is
        // checked against the value for other types, not as a folder. The kind's text is never
        // "-1", so without a type column no line is left out.
        const CQDString strType = SelectorText(line, nTypeColumn, TypeOfKind(nKind));
        return strType.Compare(kTypeNone) == 0 ? nullptr : CommonItem(strType, line, nProtocolColumn, items);
    });
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix)
{
    QD_WRAP_BEGIN
    return pIOData != nullptr &&
           CheckColumn(nLine, nColumn, bKanaFix, true, [&](IQDSpreadSheetLineInfo&) { return pIOData; });
    QD_WRAP_END(kModule, kFile)
}

// ---- conversions ----

void CDUISpreadSheet::ConvertData(int nColumn, CDUIIOData* pIOData)
{
    QD_WRAP_BEGIN
    if (pIOData != nullptr)
        ConvertColumn(0, nColumn, [&](IQDSpreadSheetLineInfo&) { return pIOData; });
    QD_WRAP_END(kModule, kFile)
}

void CDUISpreadSheet::ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp)
{
    // There is no type column here. A line that the check left out stays as it is as long as its
    // cell carries no flag from another check.
    QD_WRAP_BEGIN
    if (pSmb != nullptr && pFtp != nullptr)
        ConvertColumn(0, nColumn,
                      [&](IQDSpreadSheetLineInfo& line) { return FolderItem(line, nProtocolColumn, pSmb, pFtp); });
    QD_WRAP_END(kModule, kFile)
}

void CDUISpreadSheet::ConvertDataAuthUserPassword(int nColumn, int nReferenceColumn, CDUIIOData* pWithReference,
                                                  CDUIIOData* pWithoutReference)
{
    QD_WRAP_BEGIN
    if (pWithReference != nullptr && pWithoutReference != nullptr)
        ConvertColumn(0, nColumn, [&](IQDSpreadSheetLineInfo& line) {
            return SelectorText(line, nReferenceColumn, "").GetLength() > 0 ? pWithReference : pWithoutReference;
        });
    QD_WRAP_END(kModule, kFile)
}

void CDUISpreadSheet::ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nProtocolColumn, CDUIIOData* pMail,
                                               CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                               CDUIIOData* pOther)
{
    QD_WRAP_BEGIN
    CDUIIOData* const items[5] = {pMail, pFtpFolder, pSmbFolder, pFax, pOther};
    if (std::find(std::begin(items), std::end(items), nullptr) != std::end(items))
        return;
    // Without a type column every line is a mail address; a line of type "-1" takes the value
    // for other types.
    ConvertColumn(0, nColumn, [&](IQDSpreadSheetLineInfo& line) {
        return CommonItem(SelectorText(line, nTypeColumn, kTypeMail), line, nProtocolColumn, items);
    });
    QD_WRAP_END(kModule, kFile)
}

void CDUISpreadSheet::ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData)
{
    QD_WRAP_BEGIN
    nLine = std::max(nLine, 1);
    if (pIOData != nullptr && nLine <= GetLineCount())
        ConvertColumn(nLine, nColumn, [&](IQDSpreadSheetLineInfo&) { return pIOData; });
    QD_WRAP_END(kModule, kFile)
}
