// addressbook - address-book exchange
// DUISpreadSheet: CDUISpreadSheet, the address-book spreadsheet of the settings dialogs.
#pragma once

#include <string>

#include "DUISpreadSheetFactory.h"
#include "DUISpreadSheetIF.h"
#include "QDSpreadSheet.h"

class CDUIIOData;
class CDUIManager;
class CQDByteArray;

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

    bool DataFormatCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix) override;
    bool DataFormatCheckFolderPath(int nLine, int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp,
                                   bool bKanaFix, int nTypeColumn) override;
    bool DataFormatCheckAuthUserPassword(int nLine, int nColumn, int nReferenceColumn, CDUIIOData* pWithReference,
                                         CDUIIOData* pWithoutReference, bool bKanaFix) override;
    bool DataFormatCheckCommonAddress(int nLine, int nColumn, int nTypeColumn, int nProtocolColumn, CDUIIOData* pMail,
                                      CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                      CDUIIOData* pOther, bool bKanaFix, int nKind) override;
    bool DataFormatCheckType(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix, int nTypeColumn) override;
    bool DataFormatSingleCheck(int nLine, int nColumn, CDUIIOData* pIOData, bool bKanaFix) override;
    void ConvertData(int nColumn, CDUIIOData* pIOData) override;
    void ConvertDataFolderPath(int nColumn, int nProtocolColumn, CDUIIOData* pSmb, CDUIIOData* pFtp) override;
    void ConvertDataAuthUserPassword(int nColumn, int nReferenceColumn, CDUIIOData* pWithReference,
                                     CDUIIOData* pWithoutReference) override;
    void ConvertDataCommonAddress(int nColumn, int nTypeColumn, int nProtocolColumn, CDUIIOData* pMail,
                                  CDUIIOData* pFtpFolder, CDUIIOData* pSmbFolder, CDUIIOData* pFax,
                                  CDUIIOData* pOther) override;
    void ConvertSingleData(int nLine, int nColumn, CDUIIOData* pIOData) override;
    bool IsHeaderDataLine(const char* szNames, int nCount) override;
    bool IsKavroFormat() override;
    int CheckKavroFormatType() override;
    bool IsSpeedDialFormat() override;
    bool IsKavroSupportFormat(int nKind, int nFlags) override;
    int GetFileInfoKind() override;
    bool AnalyzeContactsFormat(int nIndexOffset, CDUIManager* pManager) override;
    virtual bool ImportCell(CDUIManager* pManager, int nLine, int nColumn, const char* szDataType,
                            const char* szDefault, const char* szTable, int nRow, CQDString& strText);
    virtual void SetImportError(CDUIManager* pManager, int nRow, int nColumn, const CQDString& strError);
    virtual int FindInsertPosition(CDUIIOData* pArray, int nValue, bool bAfterEqual);
    virtual int SearchInsertPosition(CDUIIOData* pArray, int nLow, int nHigh, int nValue, bool bAfterEqual);
    virtual bool HasCellText(const char** pszTexts, CQDSpreadSheetCellInfoList* pCells, bool bExact);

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
};
