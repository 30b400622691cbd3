// fuzz - fuzz targets
// fuzz_csv_sheet: bytes loaded as "CSV" from a memory stream. A failed load leaves an empty sheet; a
// load that succeeds is saved and loaded again, and must give the same grid (a null cell reads
// back as an empty one, since the file does not tell them apart).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDSpreadSheet.h"

namespace
{
using TGrid = std::vector<std::vector<std::string>>;

TGrid GridOf(CQDSpreadSheet& sheet)
{
    TGrid grid;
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

// Loads the stream; false when the load raised (the exception released).
bool Load(CQDSpreadSheet& sheet, CQDMemoryStream& stream)
{
    try
    {
        sheet.Load(&stream, CQDString("CSV"), nullptr, true);
        return true;
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDMemoryStream input;
    input.Open(QD_STREAM_MODE_WRITE);
    input.Write(data, static_cast<int>(size));
    input.Close();
    CQDSpreadSheet sheet;
    if (!Load(sheet, input))
    {
        if (sheet.GetLineCount() != 0 || sheet.GetColumnCount() != 0)
            __builtin_trap();
        return 0;
    }
    const TGrid grid = GridOf(sheet);

    CQDMemoryStream saved;
    CQDSpreadSheet again;
    try
    {
        sheet.Save(&saved, CQDString("CSV"), nullptr, nullptr, nullptr, true);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    if (grid.empty() && saved.GetSize() == 0)
        return 0;
    if (!Load(again, saved) || GridOf(again) != grid)
        __builtin_trap();
    return 0;
}
