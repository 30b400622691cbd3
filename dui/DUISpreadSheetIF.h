// dui - dialog framework
// DUISpreadSheetIF: IDUISpreadSheetIF, the address-book spreadsheet as the dialog scripts reach it.
#pragma once

#include "QDString.h"

class CDUIIOData;
class CDUIManager;
class IQDSpreadSheetLineInfo;

// IDUISpreadSheetIF: the operations of an address-book sheet that the dialog script functions
// call. The sheet itself lives in the address-book library above this one, which implements the
// interface as a secondary base of its sheet class and installs a creator with
// CDUIManager::SetSpreadSheetCreator; the manager owns the sheets it creates and deletes them
// through this interface. Lines and columns are numbered from 1. Failures are EQDException
// objects thrown by pointer (a missing line or cell: EQDNullObjectException).
class IDUISpreadSheetIF
{
public:
    virtual ~IDUISpreadSheetIF() = default;

    // ---- the grid ----
    // Empties the sheet, then max(lines, 1) lines of max(columns, 1) empty cells.
    virtual void Create(int nLines, int nColumns) = 0;
    // The text of a cell; no such line or cell raises.
    virtual CQDString& GetCellValue(int nLine, int nColumn) = 0;
    virtual void SetCellValue(int nLine, int nColumn, const CQDString& strValue) = 0;
    virtual int GetLineCount() = 0;
    virtual int GetColumnCount() = 0;
    // InsertLine(line count + 1).
    virtual IQDSpreadSheetLineInfo* AddLine() = 0;
    // Above the line count appends, below 1 inserts first, else before that line; one empty cell
    // per column; lines renumbered.
    virtual IQDSpreadSheetLineInfo* InsertLine(int nIndex) = 0;
    // Nothing without lines; a number outside 1 to the line count removes line 1.
    virtual void RemoveLine(int nIndex) = 0;
    // The number of the first line whose cell in the column (outside 1 to the column count: 1)
    // equals the text without regard to ASCII case; -1 when none.
    virtual int FindLine(const char* szText, int nColumn) = 0;
    // Empties the lines, the columns and the file information.
    virtual void RemoveAll() = 0;

    // ---- files ----
    // Reads the file as SYLK, else as CSV; raises when both fail.
    virtual void Load(const char* szPath) = 0;
    // Kind 5 writes CSV, any other kind SYLK with the kind's file information.
    virtual void Save(const char* szPath, int nKind) = 0;
    // The enciphered form that DecryptLoad reads.
    virtual void EncryptSave(const char* szPath, int nKind, const CQDString& strPassword) = 0;
    virtual bool IsEncryptSpread(const char* szPath) = 0;
    // 1 loaded, -2 the password does not fit, -1 failure.
    virtual int DecryptLoad(const char* szPath, const CQDString& strPassword) = 0;

    // ---- layout tests ----
    virtual bool IsHeaderDataLine(const char* szNames, int nCount) = 0;
    virtual bool IsKavroFormat() = 0;
    virtual int CheckKavroFormatType() = 0;
    virtual bool IsSpeedDialFormat() = 0;
    virtual bool IsKavroSupportFormat(int nKind, int nFlags) = 0;
    virtual int GetFileInfoKind() = 0;

    // ---- column checks against IO data items (null items give false) ----
    virtual bool DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect) = 0;
    virtual bool DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb,
                                           CDUIIOData* pFtp, bool bAutoCorrect, int nSkipColumn) = 0;
    virtual bool DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nUserColumn, CDUIIOData* pWithUser,
                                                 CDUIIOData* pWithoutUser, bool bAutoCorrect) = 0;
    virtual bool DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nSubTypeColumn,
                                              CDUIIOData* pMail, CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder,
                                              CDUIIOData* pFax, CDUIIOData* pOther, bool bAutoCorrect,
                                              int nKind) = 0;
    virtual bool DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect,
                                     int nSkipColumn) = 0;
    virtual bool DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bAutoCorrect) = 0;

    // ---- conversions of the cells that failed a check ----
    virtual void ConvertData(int nColumn, CDUIIOData* pIOData) = 0;
    virtual void ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp) = 0;
    virtual void ConvertDataAuthUserPassword(int nColumn, int nUserColumn, CDUIIOData* pWithUser,
                                             CDUIIOData* pWithoutUser) = 0;
    virtual void ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nSubTypeColumn, CDUIIOData* pMail,
                                          CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                          CDUIIOData* pOther) = 0;
    virtual void ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData) = 0;

    // ---- import into the dialog's tables ----
    virtual bool AnalyzeContactsFormat(int nIndexOffset, CDUIManager* pManager) = 0;
};
