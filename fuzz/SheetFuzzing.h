// fuzz - fuzz targets
// SheetFuzzing: the spreadsheet targets' grids of texts, loads that report failure and input streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDSpreadSheet.h"

using TFuzzGrid = std::vector<std::vector<std::string>>;

// The cell texts line by line (a null cell as the empty text).
inline TFuzzGrid FuzzGridOf(CQDSpreadSheet& sheet)
{
    TFuzzGrid grid;
    for (auto line = sheet.GetLineList()->Begin(); !line.IsEnd(); line.Next())
    {
        grid.emplace_back();
        for (auto cell = line.Get()->GetCellList()->Begin(); !cell.IsEnd(); cell.Next())
        {
            const CQDString& value = cell.Get()->GetValue();
            grid.back().emplace_back(value.GetBuffer(), static_cast<size_t>(value.GetLength()));
        }
    }
    return grid;
}

// Loads the stream in the format; false when the load raised (the exception released).
inline bool FuzzLoad(CQDSpreadSheet& sheet, CQDMemoryStream& stream, const char* szFormat)
{
    try
    {
        sheet.Load(&stream, CQDString(szFormat), nullptr, true);
        return true;
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return false;
    }
}

// Saves the sheet in the format; a failure traps, since every loaded sheet must save.
inline void FuzzSave(CQDSpreadSheet& sheet, CQDMemoryStream& stream, const char* szFormat)
{
    try
    {
        sheet.Save(&stream, CQDString(szFormat), nullptr, nullptr, nullptr, true);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
}

// A closed memory stream holding the input.
inline void FuzzFillStream(CQDMemoryStream& stream, const uint8_t* data, size_t size)
{
    stream.Open(QD_STREAM_MODE_WRITE);
    stream.Write(data, static_cast<int>(size));
    stream.Close();
}
