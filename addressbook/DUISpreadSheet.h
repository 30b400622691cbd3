// addressbook - address-book exchange
// DUISpreadSheet: CDUISpreadSheet, the address-book spreadsheet of the settings dialogs.
#pragma once

#include <functional>
#include <string>

#include "DUISpreadSheetFactory.h"
#include "DUISpreadSheetIF.h"
#include "QDSpreadSheet.h"

class CDUIIOData;
class CDUIManager;
class CDUITableRow;
class CQDByteArray;
class CQDSylkCreatorInfo;
struct SContactsImport;

// The values of this program's own from which the enciphered form's key and initialisation vector
// come. Files written with other values cannot be read with these, nor the other way round.
struct DUI_SHEET_CIPHER_SETTINGS
{
    // 29 bytes: the text whose MD5 digest is the initialisation vector.
    std::string strIVText;
    // 256 bytes: 16 values of 16 bytes; the low four bits of the first byte of the password's
    // digest choose the one that follows the digest in the key material.
    std::string strKeyTable;
};

// CDUISpreadSheet: the sheet that the dialog scripts load address books into, test, check and
// save, through IDUISpreadSheetIF (the dialog manager creates one per name once
// QDInstallAddressBook has run, and owns it). Its parts come from its own factory, so every
// cell is a CDUISpreadSheetCellInfo. Files are tried as SYLK, then as CSV; a file neither reads
// as raises EQDFileFormatNotSupportException (type "CSV", "Not Support File Format."). Kind 5 is
// saved as CSV, every other kind as SYLK with the kind's creator text; saves replace the file
// atomically (the old file stays when one fails) and are readable by the owner only.
// The enciphered form: "ID", CR LF, "Kavro-Encrypt:1.0" and a zero byte, then AES-128-CFB of
// "QDCID;", a 16-byte password check and the plain file, under the MD5 digest of the password.
// It keeps the file readable for the devices' tools; it hides the book from a casual look and
// is no protection against anyone who has the program. Exceptions have module "QDDUIFW" and
// file "DUISpreadSheet" unless they pass from below. No cell text is traced. No lock: one
// thread at a time; the cipher settings are process-wide.
class CDUISpreadSheet : public CQDSpreadSheet, public IDUISpreadSheetIF
{
public:
    CDUISpreadSheet();
    CDUISpreadSheet(const CDUISpreadSheet&) = delete;
    CDUISpreadSheet& operator=(const CDUISpreadSheet&) = delete;
    ~CDUISpreadSheet() override;

    // The process-wide values of the enciphered form; refused (false, the values in use stay)
    // unless the text has 29 bytes and the table 256. They start with this program's own values.
    static bool SetCipherSettings(const DUI_SHEET_CIPHER_SETTINGS& settings);
    static DUI_SHEET_CIPHER_SETTINGS GetCipherSettings();

    // The grid operations that both bases declare; the model's.
    void Create(int nLines, int nColumns) override;
    CQDString& GetCellValue(int nLine, int nColumn) override;
    void SetCellValue(int nLine, int nColumn, const CQDString& strValue) override;
    int GetLineCount() override;
    int GetColumnCount() override;
    IQDSpreadSheetLineInfo* AddLine() override;
    IQDSpreadSheetLineInfo* InsertLine(int nIndex) override;
    void RemoveLine(int nIndex) override;
    int FindLine(const char* szText, int nColumn) override;

    using CQDSpreadSheet::Load;
    using CQDSpreadSheet::Save;

    // ---- the sheet's own operations ----
    // A text that the sheet only keeps.
    virtual CQDString& GetNote();
    virtual void SetNote(const char* szNote);
    // Reads the file as SYLK, else as CSV; raises the not-supported exception, with the format
    // extension emptied, when neither reads (also when the file cannot be opened).
    void Load(const char* szPath) override;
    // True when the file begins with a line "ID", then the tag "Kavro-Encrypt:1.0" with its zero
    // byte and at least one byte of body. A file that cannot be opened raises EQDOpenException.
    bool IsEncryptSpread(const char* szPath) override;
    // Deciphers exactly the bytes after the file's 22-byte header and reads the text as SYLK,
    // else as CSV: 1. -2 when the password's check value does not fit (nothing read). A file that
    // cannot be read or deciphered, or whose text reads as neither, raises the not-supported
    // exception.
    int DecryptLoad(const char* szPath, const CQDString& strPassword) override;
    // Writes the sheet: kind 5 as CSV, any other as SYLK with the kind's creator text (kinds
    // outside 1 to 8: name and category only). No creator record afterwards. File errors raise
    // EQDIOException with the path; the old file then stays.
    void Save(const char* szPath, int nKind) override;
    // Save's file enciphered under the password. A cipher failure (also the crypto library
    // missing) raises EQDUnsupportedException and writes nothing.
    void EncryptSave(const char* szPath, int nKind, const CQDString& strPassword) override;
    // The MD5 digest of the text's bytes up to its first zero byte; an empty text leaves the
    // digest as it was.
    virtual void DigestText(const CQDString& strText, unsigned char digest[16]);
    // The MD5 digest of the bytes; a length of 0 leaves the digest as it was.
    virtual void DigestBytes(const unsigned char* pBytes, unsigned char digest[16], int nLength);
    // AES-128-CFB of the input's bytes into the output (sized to them), under the first 16
    // bytes of the key material and the settings' initialisation vector. A failure of the cipher
    // raises EQDUnsupportedException.
    virtual void CryptBody(const unsigned char keyMaterial[32], const CQDByteArray& input, CQDByteArray& output,
                           bool bDecrypt);

    // ---- column checks: each present (not null) cell of the column, from the start line, gets the
    // kana-fix flag and is checked against the data type of the value chosen for its line; true
    // when every checked cell passed. Line and column below 1 count as 1; a start line or column
    // beyond the sheet, or a missing value, gives false. A selector column (type, protocol,
    // reference) outside the sheet counts as the text named below.
    bool DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix) override;
    // The SMB value, or the FTP one where the protocol column holds "1" (outside: "0"); lines of
    // type "-1" are left out.
    bool DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp,
                                   bool bKanaFix, int nTypeColumn) override;
    // The first value where the reference column holds a text (outside: empty), else the second.
    bool DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nReferenceColumn, CDUIIOData* pWithReference,
                                         CDUIIOData* pWithoutReference, bool bKanaFix) override;
    // By the type column (outside: by the kind, 1 and 4 "0", 2 "1", 3 "2", else "255"): "0" mail,
    // "1" the FTP or SMB folder by protocol, "2" fax, "-1" left out, any other the last value.
    bool DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nProtocolColumn, CDUIIOData* pMail,
                                      CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                      CDUIIOData* pOther, bool bKanaFix, int nKind) override;
    // DataFormatCheck without the lines whose type is "-1".
    bool DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix, int nTypeColumn) override;
    // The one line's cell; true when it is missing or null.
    bool DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix) override;
    // ---- conversions: every line's cell in the column that failed its last check is converted
    // with the value its check twin chooses (the common address book: no type column means "0",
    // "-1" takes the last value). Nothing for a missing value or a column beyond the sheet.
    void ConvertData(int nColumn, CDUIIOData* pIOData) override;
    void ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp) override;
    void ConvertDataAuthUserPassword(int nColumn, int nReferenceColumn, CDUIIOData* pWithReference,
                                     CDUIIOData* pWithoutReference) override;
    void ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nProtocolColumn, CDUIIOData* pMail,
                                  CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                  CDUIIOData* pOther) override;
    void ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData) override;

    // ---- layout tests; they never raise ----
    // True once count cells of line 1 each equal one of the comma-separated names.
    bool IsHeaderDataLine(const char* szNames, int nCount) override;
    // A SYLK file whose line 1 holds one of the maker's layouts (the contacts layout not among them).
    bool IsKavroFormat() override;
    // The kind of the first layout line 1 of a SYLK file holds (contacts 8 first); -1 for none.
    int CheckKavroFormatType() override;
    // A CSV file whose first column runs through the sections S, G, W and N in order.
    bool IsSpeedDialFormat() override;
    // Whether the file may be taken as an address book of the kind: any CSV file; a SYLK file
    // by its creator record, the flags 0x8000, 0x4000 and 0x2000 letting a common address book
    // or contacts file take a mail, folder or fax file.
    bool IsKavroSupportFormat(int nKind, int nFlags) override;
    // The kind the SYLK creator record names: 1, 2, 3 or 6; 0 for a CSV file or an empty creator
    // name; -1 without a SYLK record or a kind of version 1.
    int GetFileInfoKind() override;

    // ---- contacts import ----
    // Moves a contacts file (SYLK, more than 16 columns) into the dialog's tables "ImportFile"
    // (row = entry number + offset - 1), "ImportFile_UpperLimitErrorItem" and "RegularAddr" and
    // its "Import_*" items; a row or column the tables lack takes nothing. False when the sheet,
    // the manager or a table does not fit, and when "AdditionalImport_StartIndex" is missing
    // (the rows are then filled). Values are not traced.
    bool AnalyzeContactsFormat(int nIndexOffset, CDUIManager* pManager) override;
    // The cell's text (the default when empty) checked with every rule of the named data type;
    // a failure records the error in "ImportFile" and leaves the default. False without the data
    // type. A missing line or cell raises EQDNullObjectException.
    virtual bool ImportCell(CDUIManager* pManager, int nLine, int nColumn, const char* szDataType,
                            const char* szDefault, const char* szTable, int nRow, CQDString& strText);
    // Marks the row of "ImportFile" as failed: the column's header text and the looked-up error.
    virtual void SetImportError(CDUIManager* pManager, int nRow, int nColumn, const CQDString& strError);
    // Where the value goes in the ascending array value: after its equal values, or -1 when it is
    // there already and equal values are not allowed. -1 for a null item.
    virtual int FindInsertPosition(CDUIIOData* pArray, int nValue, bool bAfterEqual);
    // The same within the positions low to high; the result lies from low to high + 1.
    virtual int SearchInsertPosition(CDUIIOData* pArray, int nLow, int nHigh, int nValue, bool bAfterEqual);
    // Some cell's text equals *pszTexts (exact) or begins with it.
    virtual bool HasCellText(const char* const* pszTexts, CQDSpreadSheetCellInfoList* pCells, bool bExact);

    // Clear, and the creator record released (the dialog framework's name for emptying a sheet).
    void RemoveAll() override;

    // "slk" or "csv": the format of the file last loaded or saved; empty after a failed load.
    const CQDString& GetFormatExt() const { return m_strFormatExt; }

protected:
    CDUISpreadSheetFactory m_Factory;
    CQDString m_strNote;
    CQDString m_strFormatExt;

private:
    // Format name and extension of the kind, and the creator record that a save of it writes.
    CQDString PrepareSave(int nKind);
    // The file that Save writes, in memory.
    void WriteFile(const CQDString& strFormat, CQDByteArray& bytes);
    // The key material (password digest, table value) and its check value.
    void BuildKey(const CQDString& strPassword, unsigned char keyMaterial[32], unsigned char check[16]);
    // Reads the bytes in the format; false when the reader raised (the sheet is then empty).
    bool TryLoad(const unsigned char* pBytes, int nLength, const char* szFormat);
    // Empties the extension and raises the not-supported exception.
    [[noreturn]] void RefuseFile(int nLine);

    // ---- layout tests ----
    // The format extension is the given one, without regard to ASCII case.
    bool IsFormat(const char* szExt) const;
    // The cells of line 1; null without one.
    CQDSpreadSheetCellInfoList* HeaderCells() const;
    // The creator record when it is a SYLK one, else null.
    CQDSylkCreatorInfo* SylkCreator() const;

    // ---- column checks and conversions ----
    // The value a line's cell is checked against or converted with; null leaves the line out.
    using TCellItem = std::function<CDUIIOData*(IQDSpreadSheetLineInfo&)>;
    bool IsColumnInSheet(int nColumn);
    // The text of the line's cell in the column (empty for a missing cell); the given text when
    // the column lies outside the sheet.
    CQDString SelectorText(IQDSpreadSheetLineInfo& line, int nColumn, const char* szOutside);
    // The type column lies within the sheet and the line's type is "-1".
    bool IsTypeNone(IQDSpreadSheetLineInfo& line, int nTypeColumn);
    // The FTP value when the line's protocol is "1" ("0" outside the sheet), else the SMB one.
    CDUIIOData* FolderItem(IQDSpreadSheetLineInfo& line, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp);
    // The common address book's value (mail, FTP folder, SMB folder, fax, other) for the type.
    CDUIIOData* CommonItem(const CQDString& strType, IQDSpreadSheetLineInfo& line, int nProtocolColumn,
                           CDUIIOData* const (&items)[5]);
    // Checks the present cells of the column from the start line (or on it only); true when all
    // passed. Line and column below 1 count as 1; beyond the sheet: false.
    bool CheckColumn(int nLine, int nColumn, bool bKanaFix, bool bSingleLine, const TCellItem& itemOf);
    // Converts the column's cells that failed their last check, on every line (nLine 0) or on
    // one. A column below 1 counts as 1; beyond the sheet nothing happens.
    void ConvertColumn(int nLine, int nColumn, const TCellItem& itemOf);

    // ---- contacts import ----
    // ImportCell on a cell text the caller has read.
    bool ImportText(CDUIManager* pManager, const CQDString& strValue, int nColumn, const char* szDataType,
                    const char* szDefault, int nRow, CQDString& strText);
    // ImportText on the current line's cell in the column, errors into the current row.
    bool ImportColumn(SContactsImport& run, int nColumn, const char* szDataType, const char* szDefault,
                      CQDString& strText);
    // The current line of the run into its row, registered by type.
    void ImportEntry(SContactsImport& run);
    // The values of a folder entry; false when one failed its data type.
    bool ImportFolder(SContactsImport& run, CDUITableRow* pRow);
    // The last entry number into "AdditionalImport_StartIndex", and each mail or fax entry linked
    // with the groups its row names; false without that item.
    bool LinkGroups(SContactsImport& run);
};
