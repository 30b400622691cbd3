// fuzz - fuzz targets
// fuzz_sylk_sheet: bytes loaded as "SYLK" by the plain reader and by the reverse one (through a
// factory that hands it out). A failed load leaves an empty sheet. A load that succeeds is saved
// with the creator record that a save of the address book sets (the kind and version of the first
// entry read) and loaded again: the grid must be the same (a null cell reads back as an empty
// one), and so must the record's name, category and its map of what was written.
#include <cstddef>
#include <cstdint>

#include "QDSylkCreatorInfo.h"
#include "ReverseSylkFactory.h"
#include "SheetFuzzing.h"

namespace
{
// Grids larger than this are read but not written back, so that each input stays quick.
constexpr int64_t kRoundTripCells = 10000;

CQDSylkCreatorInfo& RecordOf(CQDSpreadSheet& sheet)
{
    auto* pRecord = dynamic_cast<CQDSylkCreatorInfo*>(sheet.GetCreatorInfo());
    if (pRecord == nullptr)
        __builtin_trap();
    return *pRecord;
}

void Check(IQDSpreadSheetFactory* pFactory, const uint8_t* data, size_t size)
{
    CQDMemoryStream input;
    FuzzFillStream(input, data, size);
    CQDSpreadSheet sheet(pFactory);
    if (!FuzzLoad(sheet, input, "SYLK"))
    {
        if (sheet.GetLineCount() != 0 || sheet.GetColumnCount() != 0)
            __builtin_trap();
        return;
    }
    if (static_cast<int64_t>(sheet.GetLineCount()) * sheet.GetColumnCount() > kRoundTripCells)
        return;
    const TFuzzGrid grid = FuzzGridOf(sheet);
    CQDSylkCreatorInfo& record = RecordOf(sheet);
    TQDSpreadSheetPropertyMap written;
    if (!record.GetProperties().empty())
    {
        const auto& first = *record.GetProperties().begin();
        record.SetKind(first.first);
        record.SetVersion(first.second);
        written.insert(first);
    }

    CQDMemoryStream saved;
    FuzzSave(sheet, saved, "SYLK");
    CQDSpreadSheet again(pFactory);
    if (!FuzzLoad(again, saved, "SYLK") || FuzzGridOf(again) != grid)
        __builtin_trap();
    CQDSylkCreatorInfo& back = RecordOf(again);
    if (back.GetName().Compare(record.GetName()) != 0 || back.GetCategory().Compare(record.GetCategory()) != 0 ||
        back.GetProperties() != written)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(&CQDSpreadSheetFactory::GetDefault(), data, size);
    CReverseSylkFactory reverse;
    Check(&reverse, data, size);
    return 0;
}
