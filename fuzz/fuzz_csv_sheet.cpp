// fuzz - fuzz targets
// fuzz_csv_sheet: bytes loaded as "CSV" from a memory stream. A failed load leaves an empty sheet; a
// load that succeeds is saved and loaded again, and must give the same grid (a null cell reads
// back as an empty one, since the file does not tell them apart).
#include <cstddef>
#include <cstdint>

#include "SheetFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDMemoryStream input;
    FuzzFillStream(input, data, size);
    CQDSpreadSheet sheet;
    if (!FuzzLoad(sheet, input, "CSV"))
    {
        if (sheet.GetLineCount() != 0 || sheet.GetColumnCount() != 0)
            __builtin_trap();
        return 0;
    }
    const TFuzzGrid grid = FuzzGridOf(sheet);

    CQDMemoryStream saved;
    CQDSpreadSheet again;
    FuzzSave(sheet, saved, "CSV");
    if (grid.empty() && saved.GetSize() == 0)
        return 0;
    if (!FuzzLoad(again, saved, "CSV") || FuzzGridOf(again) != grid)
        __builtin_trap();
    return 0;
}
