// dui tests - support
// TestSpreadSheet: CTestSpreadSheet, an in-memory address-book sheet behind IDUISpreadSheetIF.
#pragma once

#include <string>
#include <vector>

#include "DUISpreadSheetIF.h"

// CTestSpreadSheet: a grid of text cells with the line operations of the real sheet (1-based
// lines and columns, renumbering, RemoveLine of an out-of-range number removing line 1, FindLine
// without regard to ASCII case; a missing line or cell raises EQDNullObjectException). The file,
// layout, check and conversion operations do no work: they answer what the test put into the
// public fields, remember their last path and arguments, record their names and raise on demand.
class CTestSpreadSheet : public IDUISpreadSheetIF
{
public:
    CTestSpreadSheet() = default;

    // A sheet whose lines are the given rows (every row padded to the widest).
    static CTestSpreadSheet* FromRows(const std::vector<std::vector<std::string>>& rows);
    // The grid as rows of texts.
    std::vector<std::vector<std::string>> Rows() const;

    void Create(int nLines, int nColumns) override;
    CQDString& GetCellValue(int nLine, int nColumn) override;
    void SetCellValue(int nLine, int nColumn, const CQDString& strValue) override;
    int GetLineCount() override { return static_cast<int>(m_Lines.size()); }
    int GetColumnCount() override { return m_nColumns; }
    IQDSpreadSheetLineInfo* AddLine() override;
    IQDSpreadSheetLineInfo* InsertLine(int nIndex) override;
    void RemoveLine(int nIndex) override;
    int FindLine(const char* szText, int nColumn) override;
    void RemoveAll() override;

    void Load(const char* szPath) override;
    void Save(const char* szPath, int nKind) override;
    void EncryptSave(const char* szPath, int nKind, const CQDString& strPassword) override;
    bool IsEncryptSpread(const char* szPath) override;
    int DecryptLoad(const char* szPath, const CQDString& strPassword) override;

    bool IsHeaderDataLine(const char* szNames, int nCount) override;
    bool IsKavroFormat() override;
    int CheckKavroFormatType() override;
    bool IsSpeedDialFormat() override;
    bool IsKavroSupportFormat(int nKind, int nFlags) override;
    int GetFileInfoKind() override { return m_nFileInfoKind; }

    bool DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect) override;
    bool DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp,
                                   bool bAutoCorrect, int nSkipColumn) override;
    bool DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nUserColumn, CDUIIOData* pWithUser,
                                         CDUIIOData* pWithoutUser, bool bAutoCorrect) override;
    bool DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nSubTypeColumn, CDUIIOData* pMail,
                                      CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                      CDUIIOData* pOther, bool bAutoCorrect, int nKind) override;
    bool DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect,
                             int nSkipColumn) override;
    bool DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect) override;

    void ConvertData(int nColumn, CDUIIOData* pIOData) override;
    void ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp) override;
    void ConvertDataAuthUserPassword(int nColumn, int nUserColumn, CDUIIOData* pWithUser,
                                     CDUIIOData* pWithoutUser) override;
    void ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nSubTypeColumn, CDUIIOData* pMail,
                                  CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                  CDUIIOData* pOther) override;
    void ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData) override;

    bool AnalyzeContactsFormat(int nIndexOffset, CDUIManager* pManager) override;

    // ---- answers and what the last calls passed ----
    bool m_bKavroFormat = false;
    int m_nKavroFormatType = -1;
    bool m_bSpeedDialFormat = false;
    bool m_bSupportFormat = false;
    int m_nFileInfoKind = 0;
    bool m_bEncryptSpread = false;
    int m_nDecryptResult = -1;
    bool m_bCheckResult = true;
    bool m_bAnalyzeResult = false;
    std::string m_strLastPath;
    int m_nLastKind = 0;
    std::string m_strLastPassword;
    std::vector<CDUIIOData*> m_LastItems;
    std::vector<int> m_LastNumbers;
    // The file, layout, check, conversion and import operations called, in order.
    std::vector<std::string> m_Calls;
    // An operation of that name ("*": every one) raises EQDInvalidParamException once recorded.
    std::string m_strThrowOn;

private:
    // Records the operation and raises when it is the one to fail.
    void Record(const char* szOperation);
    // The cell of a line and column; EQDNullObjectException when absent.
    CQDString& Cell(int nLine, int nColumn);

    std::vector<std::vector<CQDString>> m_Lines;
    int m_nColumns = 0;
};
