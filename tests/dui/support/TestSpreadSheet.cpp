// dui tests - support
// TestSpreadSheet: the in-memory address-book sheet of the tests.
#include "TestSpreadSheet.h"

#include <algorithm>

#include "QDException.h"

namespace
{
constexpr const char* kModule = "QDDUITest";
constexpr const char* kFile = "TestSpreadSheet";
} // namespace

// Shared entry point of the scripted operations: it logs the call by name, then throws if the test
// asked for that name, or for any name with "*". The names passed in are therefore what tests
// match against, and must stay in step with them. Plain cell and line operations do not pass
// through here, so they are neither logged nor made to fail by m_strThrowOn.
void CTestSpreadSheet::Record(const char* szOperation)
{
    // Logged before the throw check, so a call that is made to fail still appears in m_Calls.
    m_Calls.emplace_back(szOperation);
    if (m_strThrowOn == "*" || m_strThrowOn == szOperation)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
}

bool CTestSpreadSheet::IsKavroFormat()
{
    Record("IsKavroFormat");
    return m_bKavroFormat;
}

int CTestSpreadSheet::CheckKavroFormatType()
{
    Record("CheckKavroFormatType");
    return m_nKavroFormatType;
}

bool CTestSpreadSheet::IsSpeedDialFormat()
{
    Record("IsSpeedDialFormat");
    return m_bSpeedDialFormat;
}

// Builds a rectangular sheet from rows of uneven length. The widest row sets the column count:
// {{"a","b"},{"c"}} gives two columns, and the second line keeps a default-constructed cell after
// "c". The sheet is allocated with new and handed to the caller as a raw pointer; nothing here
// keeps it.
CTestSpreadSheet* CTestSpreadSheet::FromRows(const std::vector<std::vector<std::string>>& rows)
{
    auto* pSheet = new CTestSpreadSheet();
    size_t nColumns = 0;
    for (const auto& row : rows)
        nColumns = std::max(nColumns, row.size());
    pSheet->m_nColumns = static_cast<int>(nColumns);
    for (const auto& row : rows)
    {
        // Sized to the full width rather than to row.size(), because FindLine indexes lines by
        // m_nColumns and needs that cell in each one.
        std::vector<CQDString> line(nColumns);
        for (size_t i = 0; i < row.size(); ++i)
            line[i] = row[i].c_str();
        pSheet->m_Lines.push_back(line);
    }
    return pSheet;
}

// Copies the cells out as standard strings, so a test can compare the whole sheet with a literal;
// later edits do not affect the result.
std::vector<std::vector<std::string>> CTestSpreadSheet::Rows() const
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : m_Lines)
    {
        std::vector<std::string> row;
        for (const CQDString& cell : line)
            row.emplace_back(cell.GetBuffer());
        rows.push_back(row);
    }
    return rows;
}

// Discards the old content and makes at least one line and one column, so Create(0, 0) yields a 1
// x 1 sheet.
void CTestSpreadSheet::Create(int nLines, int nColumns)
{
    RemoveAll();
    m_nColumns = std::max(nColumns, 1);
    m_Lines.assign(static_cast<size_t>(std::max(nLines, 1)), std::vector<CQDString>(m_nColumns));
}

// Translates 1-based coordinates into the 0-based vectors and returns a reference into the sheet.
// Adding or removing lines can invalidate that reference.
CQDString& CTestSpreadSheet::Cell(int nLine, int nColumn)
{
    // The line is tested before the column because the column test reads that line's own size;
    // short-circuiting keeps m_Lines from being indexed with a bad line.
    if (nLine < 1 || nLine > GetLineCount() || nColumn < 1 || nColumn > static_cast<int>(m_Lines[nLine - 1].size()))
        QD_THROW(EQDNullObjectException, kModule, kFile);
    return m_Lines[nLine - 1][nColumn - 1];
}

CQDString& CTestSpreadSheet::GetCellValue(int nLine, int nColumn) { return Cell(nLine, nColumn); }

void CTestSpreadSheet::SetCellValue(int nLine, int nColumn, const CQDString& strValue)
{
    Cell(nLine, nColumn) = strValue;
}

// One past the last line is beyond the count, which InsertLine treats as an append.
IQDSpreadSheetLineInfo* CTestSpreadSheet::AddLine() { return InsertLine(GetLineCount() + 1); }

// Inserts before the 1-based index, clamping it at both ends. With three lines, index 2 gives
// position 1, index 0 gives position 0, and index 9 gives position 3, an append. The result is
// always null, so callers get no line object to work with.
IQDSpreadSheetLineInfo* CTestSpreadSheet::InsertLine(int nIndex)
{
    const int nAt = nIndex > GetLineCount() ? GetLineCount() : std::max(nIndex, 1) - 1;
    // The new line takes the current m_nColumns as its width, so after RemoveAll it has no cells
    // until Create sets a width again.
    m_Lines.insert(m_Lines.begin() + nAt, std::vector<CQDString>(m_nColumns));
    return nullptr;
}

void CTestSpreadSheet::RemoveLine(int nIndex)
{
    if (m_Lines.empty())
        return;
    const int nAt = nIndex < 1 || nIndex > GetLineCount() ? 0 : nIndex - 1;
    m_Lines.erase(m_Lines.begin() + nAt);
}

// Scans from the top, ignoring case, and returns the 1-based number of the first match, or -1 when
// there is none. A column outside the sheet falls back to column 1, and null text is compared as
// an empty string.
int CTestSpreadSheet::FindLine(const char* szText, int nColumn)
{
    const int nAt = nColumn < 1 || nColumn > m_nColumns ? 1 : nColumn;
    for (int i = 0; i < GetLineCount(); ++i)
        if (m_Lines[i][nAt - 1].CompareNoCase(szText != nullptr ? szText : "") == 0)
            return i + 1;
    return -1;
}

void CTestSpreadSheet::RemoveAll()
{
    // The width is dropped together with the lines; Create calls this first and then sets its own.
    m_Lines.clear();
    m_nColumns = 0;
}

// Only the path is remembered; the cells stay as the test set them up. Since Record runs first, a
// forced failure leaves the previous path in place.
void CTestSpreadSheet::Load(const char* szPath) {
    Record("Load");
    m_strLastPath = szPath != nullptr ? szPath : "";
}

void CTestSpreadSheet::Save(const char* szPath, int nKind)
{
    Record("Save");
    m_strLastPath = szPath != nullptr ? szPath : "";
    m_nLastKind = nKind;
}

// Keeps path, kind and password for the test to inspect; nothing is written or encrypted.
void CTestSpreadSheet::EncryptSave(const char* szPath, int nKind, const CQDString& strPassword)
{
    Record("EncryptSave");
    m_strLastPath = szPath != nullptr ? szPath : "";
    m_nLastKind = nKind;
    m_strLastPassword = strPassword.GetBuffer();
}

bool CTestSpreadSheet::IsEncryptSpread(const char* szPath)
{
    Record("IsEncryptSpread");
    m_strLastPath = szPath != nullptr ? szPath : "";
    return m_bEncryptSpread;
}

// The outcome is whatever the test put in m_nDecryptResult; the password is stored, not checked,
// and no cells change.
int CTestSpreadSheet::DecryptLoad(const char* szPath, const CQDString& strPassword)
{
    Record("DecryptLoad");
    m_strLastPath = szPath != nullptr ? szPath : "";
    m_strLastPassword = strPassword.GetBuffer();
    return m_nDecryptResult;
}

bool CTestSpreadSheet::IsHeaderDataLine(const char*, int nCount)
{
    Record("IsHeaderDataLine");
    // The text argument is not kept, and m_LastItems still holds the pointers of an earlier call.
    m_LastNumbers = {nCount};
    return m_bCheckResult;
}

bool CTestSpreadSheet::IsKavroSupportFormat(int nKind, int nFlags)
{
    Record("IsKavroSupportFormat");
    m_LastNumbers = {nKind, nFlags};
    return m_bSupportFormat;
}

// The format checks share one pattern: log, replace m_LastNumbers and m_LastItems with this call's
// arguments, and return the preset m_bCheckResult. Cells are not read, so line and column need not
// exist in the sheet.
bool CTestSpreadSheet::DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect)
{
    Record("DataFormatCheck");
    m_LastNumbers = {nLine, nColumn, bAutoCorrect ? 1 : 0};
    m_LastItems = {pIOData};
    return m_bCheckResult;
}

bool CTestSpreadSheet::DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb,
                                                 CDUIIOData* pFtp, bool bAutoCorrect, int nSkipColumn)
{
    Record("DataFormatCheckFolderPath");
    m_LastNumbers = {nLine, nColumn, nProtocolColumn, bAutoCorrect ? 1 : 0, nSkipColumn};
    m_LastItems = {pSmb, pFtp};
    return m_bCheckResult;
}

bool CTestSpreadSheet::DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nUserColumn,
                                                       CDUIIOData* pWithUser, CDUIIOData* pWithoutUser,
                                                       bool bAutoCorrect)
{
    Record("DataFormatCheckAuthUserPassword");
    m_LastNumbers = {nLine, nColumn, nUserColumn, bAutoCorrect ? 1 : 0};
    m_LastItems = {pWithUser, pWithoutUser};
    return m_bCheckResult;
}

bool CTestSpreadSheet::DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nSubTypeColumn,
                                                    CDUIIOData* pMail, CDUIIOData* pFtpFolder,
                                                    CDUIIOData* pSmbFolder, CDUIIOData* pFax, CDUIIOData* pOther,
                                                    bool bAutoCorrect, int nKind)
{
    Record("DataFormatCheckCommonAddress");
    m_LastNumbers = {nLine, nColumn, nTypeColumn, nSubTypeColumn, bAutoCorrect ? 1 : 0, nKind};
    // Pointers are stored in parameter order and not dereferenced, so tests can tell by position
    // which item was passed for which address type.
    m_LastItems = {pMail, pFtpFolder, pSmbFolder, pFax, pOther};
    return m_bCheckResult;
}

bool CTestSpreadSheet::DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect,
                                           int nSkipColumn)
{
    Record("DataFormatCheckType");
    m_LastNumbers = {nLine, nColumn, bAutoCorrect ? 1 : 0, nSkipColumn};
    m_LastItems = {pIOData};
    return m_bCheckResult;
}

bool CTestSpreadSheet::DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect)
{
    Record("DataFormatSingleCheck");
    m_LastNumbers = {nLine, nColumn, bAutoCorrect ? 1 : 0};
    m_LastItems = {pIOData};
    return m_bCheckResult;
}

// The conversions log and capture arguments like the checks, but have no result to return and
// leave the cells unchanged.
void CTestSpreadSheet::ConvertData(int nColumn, CDUIIOData* pIOData)
{
    Record("ConvertData");
    m_LastNumbers = {nColumn};
    m_LastItems = {pIOData};
}

void CTestSpreadSheet::ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp)
{
    Record("ConvertDataFolderPath");
    m_LastNumbers = {nColumn, nProtocolColumn};
    m_LastItems = {pSmb, pFtp};
}

void CTestSpreadSheet::ConvertDataAuthUserPassword(int nColumn, int nUserColumn, CDUIIOData* pWithUser,
                                                   CDUIIOData* pWithoutUser)
{
    Record("ConvertDataAuthUserPassword");
    m_LastNumbers = {nColumn, nUserColumn};
    m_LastItems = {pWithUser, pWithoutUser};
}

void CTestSpreadSheet::ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nSubTypeColumn, CDUIIOData* pMail,
                                                CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                                CDUIIOData* pOther)
{
    Record("ConvertDataCommonAddress");
    m_LastNumbers = {nColumn, nTypeColumn, nSubTypeColumn};
    m_LastItems = {pMail, pFtpFolder, pSmbFolder, pFax, pOther};
}

void CTestSpreadSheet::ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData)
{
    Record("ConvertSingleData");
    m_LastNumbers = {nLine, nColumn};
    m_LastItems = {pIOData};
}

// Only the offset is captured; the manager is ignored, and the answer is the separate
// m_bAnalyzeResult, so it can differ from that of the format checks.
bool CTestSpreadSheet::AnalyzeContactsFormat(int nIndexOffset, CDUIManager*)
{
    Record("AnalyzeContactsFormat");
    m_LastNumbers = {nIndexOffset};
    return m_bAnalyzeResult;
}
