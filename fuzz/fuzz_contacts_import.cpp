// fuzz - fuzz targets
// fuzz_contacts_import: bytes as a file loaded into the address-book sheet (SYLK, else CSV), then
// every layout test, a column check and conversion, and the contacts import into the contacts
// dialog of the address-book tests. The first byte chooses the import's offset and the last column
// read. Nothing may grow the dialog's tables or items, and what the import keeps must stay whole:
// each registration list ascending without twins and naming only rows of its type, and the three
// arrays of "RegularAddr" as long as each other with their positions ascending.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "ContactsDialogFixture.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUISpreadSheet.h"
#include "DUITable.h"
#include "FuzzFiles.h"
#include "QDException.h"

namespace
{
// Rows of "ImportFile": twice as many lines are read, so a small input reaches the limit.
constexpr int kEntries = 20;
constexpr const char* kRegistrations[] = {"Import_RegistedAddr_Mail", "Import_RegistedAddr_Folder",
                                          "Import_RegistedAddr_Fax", "Import_RegistedGrp_Mail",
                                          "Import_RegistedGrp_Fax"};

CContactsDialog& Dialog()
{
    static CContactsDialog* s_pDialog = [] {
        SContactsDialogOptions options;
        options.nEntries = kEntries;
        return new CContactsDialog(options);
    }();
    return *s_pDialog;
}

const std::string& Folder()
{
    static const std::string folder = FuzzScratchFolder("qd_fuzz_contacts_import");
    return folder;
}

CQDVariant Number(int nValue)
{
    CQDVariant value;
    value.SetInt(nValue);
    return value;
}

bool Ascending(const std::vector<int>& values, bool bTwins)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1] || (!bTwins && values[i] == values[i - 1]))
            return false;
    return true;
}

// The import kept its lists whole and its writes inside the tables.
void CheckDialog(CContactsDialog& dialog, int nItems)
{
    if (dialog.Table("ImportFile")->GetCount() != kEntries ||
        dialog.Table("ImportFile_UpperLimitErrorItem")->GetCount() != CContactsDialog::kUpperLimitRows ||
        dialog.Table("RegularAddr")->GetCount() != 1 || dialog.Manager().GetIODatas()->GetCount() != nItems)
        __builtin_trap();
    for (const char* szName : kRegistrations)
    {
        const std::vector<int> entries = dialog.Array(dialog.Item(szName));
        if (!Ascending(entries, false) || (!entries.empty() && (entries.front() < 1 || entries.back() > kEntries)))
            __builtin_trap();
    }
    const std::vector<int> positions = dialog.Array("RegularAddr", 0, 2);
    if (!Ascending(positions, true) || dialog.Array("RegularAddr", 0, 0).size() != positions.size() ||
        dialog.Array("RegularAddr", 0, 1).size() != positions.size())
        __builtin_trap();
    for (int nRow = 0; nRow < kEntries; ++nRow)
        if (!Ascending(dialog.Array("ImportFile", nRow, 2), true))
            __builtin_trap();
}

// Every layout test answers within its range.
void TestLayouts(CDUISpreadSheet& sheet)
{
    sheet.IsHeaderDataLine("Number,Name,,Index", 2);
    sheet.IsKavroFormat();
    const int nKind = sheet.CheckKavroFormatType();
    if (nKind == 0 || nKind == 5 || nKind < -1 || nKind > 8)
        __builtin_trap();
    sheet.IsSpeedDialFormat();
    const int nFileKind = sheet.GetFileInfoKind();
    if (nFileKind != -1 && nFileKind != 0 && nFileKind != 1 && nFileKind != 2 && nFileKind != 3 && nFileKind != 6)
        __builtin_trap();
    for (int nSupported = 0; nSupported <= 9; ++nSupported)
        sheet.IsKavroSupportFormat(nSupported, 0xE000);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int nOffset = (data[0] & 0x07) - 2;
    const int nMaxColumn = data[0] >> 3;
    const std::string path = Folder() + "/contacts";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    CContactsDialog& dialog = Dialog();
    const int nItems = dialog.Manager().GetIODatas()->GetCount();
    dialog.ClearImport();
    dialog.Item("Import_MaxCol")->SetValue(Number(nMaxColumn));
    CDUISpreadSheet sheet;
    try
    {
        sheet.Load(path.c_str());
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    TestLayouts(sheet);
    CDUIIOData* pName = dialog.Item("Contacts_Name");
    sheet.DataFormatCheckCommonAddress(1, 3, 2, 10, pName, pName, pName, pName, pName, true, 8);
    sheet.ConvertDataCommonAddress(3, 2, 10, pName, pName, pName, pName, pName);
    sheet.DataFormatCheckAuthUserPassword(0, 9, 8, pName, pName, false);
    // The import lets only a missing line or cell through, which a loaded sheet never lacks.
    sheet.AnalyzeContactsFormat(nOffset, &dialog.Manager());
    CheckDialog(dialog, nItems);
    return 0;
}
