// addressbook tests
// SpreadSheetTestSupport: sheets as rows of texts, file bytes in and out through memory streams.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QDCharsetConverter.h"
#include "QDMemoryStream.h"
#include "QDSpreadSheet.h"
#include "QDSpreadSheetCellInfoList.h"
#include "QDSylkCreatorInfo.h"

// The folder for test files of many synced saves: a memory file system where the machine has one
// (syncing costs nothing there; a killed process leaves the same files as on a disk), else /tmp.
inline std::string MemoryFolderBase()
{
    struct stat info = {};
    return stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
}

// How a null cell shows in TRows (no test text looks like it).
constexpr const char* kNullCell = "<null>";

using TRows = std::vector<std::vector<std::string>>;

inline std::string TextOf(const CQDString& str) { return std::string(str.GetBuffer(), static_cast<size_t>(str.GetLength())); }

// The sheet's cells line by line, a null cell as kNullCell.
inline TRows RowsOf(IQDSpreadSheet& sheet)
{
    TRows rows;
    for (auto line = sheet.GetLineList()->Begin(); !line.IsEnd(); line.Next())
    {
        std::vector<std::string> row;
        for (auto cell = line.Get()->GetCellList()->Begin(); !cell.IsEnd(); cell.Next())
            row.push_back(cell.Get()->IsNull() ? kNullCell : TextOf(cell.Get()->GetValue()));
        rows.push_back(row);
    }
    return rows;
}

// A sheet of rows.size() lines and as many columns as the widest row; cells beyond a row stay null.
inline void FillSheet(IQDSpreadSheet& sheet, const TRows& rows)
{
    size_t nColumns = 0;
    for (const auto& row : rows)
        nColumns = std::max(nColumns, row.size());
    sheet.Clear();
    for (size_t i = 0; i < rows.size(); ++i)
        sheet.AddLine();
    for (size_t i = 0; i < nColumns; ++i)
        sheet.AddColumn();
    for (size_t nLine = 0; nLine < rows.size(); ++nLine)
        for (size_t nColumn = 0; nColumn < rows[nLine].size(); ++nColumn)
            sheet.SetCellValue(static_cast<int>(nLine + 1), static_cast<int>(nColumn + 1),
                               CQDString(rows[nLine][nColumn].data(), static_cast<int>(rows[nLine][nColumn].size()),
                                         QD_CHARSET_UTF8));
}

// A closed memory stream holding the bytes.
inline std::unique_ptr<CQDMemoryStream> MemoryStreamOf(const std::string& bytes)
{
    auto stream = std::make_unique<CQDMemoryStream>();
    stream->Open(QD_STREAM_MODE_WRITE);
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    stream->Close();
    return stream;
}

// Every byte a memory stream holds.
inline std::string BytesOf(CQDMemoryStream& stream)
{
    std::string bytes;
    if (stream.GetSize() == 0)
        return bytes;
    stream.Open(QD_STREAM_MODE_READ);
    char block[4096];
    for (int n = stream.Read(block, sizeof(block)); n > 0; n = stream.Read(block, sizeof(block)))
        bytes.append(block, static_cast<size_t>(n));
    stream.Close();
    return bytes;
}

inline void LoadFormat(IQDSpreadSheet& sheet, const std::string& bytes, const char* szFormat,
                       IQDCharsetConverter* pConverter = nullptr)
{
    auto stream = MemoryStreamOf(bytes);
    sheet.Load(stream.get(), CQDString(szFormat), pConverter, true);
}

inline std::string SaveFormat(IQDSpreadSheet& sheet, const char* szFormat, IQDCharsetConverter* pConverter = nullptr,
                              CQDSpreadSheetLineInfoList* pLines = nullptr, CQDSpreadSheetColumnInfoList* pColumns = nullptr)
{
    CQDMemoryStream stream;
    sheet.Save(&stream, CQDString(szFormat), pConverter, pLines, pColumns, true);
    return BytesOf(stream);
}

inline void LoadCsv(IQDSpreadSheet& sheet, const std::string& bytes, IQDCharsetConverter* pConverter = nullptr)
{
    LoadFormat(sheet, bytes, "CSV", pConverter);
}

inline std::string SaveCsv(IQDSpreadSheet& sheet, IQDCharsetConverter* pConverter = nullptr)
{
    return SaveFormat(sheet, "CSV", pConverter);
}

// Marks what it converted: ToInternal wraps in brackets, ToSystem in angle brackets.
class CMarkingConverter : public IQDCharsetConverter
{
public:
    CQDString ToInternal(const CQDString& text) override { return Wrap("[", text, "]"); }
    CQDString ToSystem(const CQDString& text) override { return Wrap("<", text, ">"); }

private:
    static CQDString Wrap(const char* szOpen, const CQDString& text, const char* szClose)
    {
        CQDString strWrapped(szOpen);
        strWrapped += text;
        strWrapped += szClose;
        return strWrapped;
    }
};

// A sheet whose creator record a test sets, as the address-book sheet does before a SYLK save.
class CCreatorSheet : public CQDSpreadSheet
{
public:
    using CQDSpreadSheet::CQDSpreadSheet;

    // A SYLK record "KAVRO-SYLK:" "FileInfo" with the kind and version.
    void SetSylkCreator(const char* szKind, const char* szVersion)
    {
        auto* pRecord = new CQDSylkCreatorInfo;
        pRecord->SetName(CQDString("KAVRO-SYLK:"));
        pRecord->SetCategory(CQDString("FileInfo"));
        pRecord->SetKind(CQDString(szKind));
        pRecord->SetVersion(CQDString(szVersion));
        SetCreator(pRecord);
    }
    // Replaces the record (null: none).
    void SetCreator(IQDCreatorInfo* pRecord)
    {
        if (m_pCreatorInfo != nullptr)
            m_pCreatorInfo->Release();
        m_pCreatorInfo = pRecord;
    }
};
