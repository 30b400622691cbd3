// fuzz - fuzz targets
// fuzz_version_info: a property tree of fuzzed version rows in the four tables, then Build, DumpTree
// and the version dialog's reads over every category, attribute and index. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QDCMVersionInfoCategory.h"
#include "QDException.h"
#include "QDProperty.h"

namespace
{
const char* const kTables[] = {"MIB.kvsVersion", "MIB.kvPrtVersion", "MIB.kvFaxVersion", "MIB.kvScnVersion"};
const char* const kFields[] = {"Number", "Desc", "Attr", "Update", "PackIdx", "RelIdx", "Vender", "Other"};
const char* const kCategories[] = {"VerInfoCategory_Main", "VerInfoCategory_Package", "VerInfoCategory_Misc",
                                   "VerInfoCategory_Root", "Absent"};
const char* const kAttributes[] = {"Desc", "Ver", "Vender", "Visible", "Other"};
} // namespace

// Each record: a control byte (table in bits 0-1, field in bits 2-4, laser in bit 5, binary in bit 6),
// a row number byte, a length byte and that many value bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDProperty root(nullptr, nullptr);
    size_t pos = 0;
    while (pos + 3 <= size)
    {
        const uint8_t control = data[pos];
        const int row = data[pos + 1] % 16;
        const size_t length = data[pos + 2];
        pos += 3;
        const size_t take = length < size - pos ? length : size - pos;
        const std::string value(reinterpret_cast<const char*>(data + pos), take);
        pos += take;
        if ((control & 0x20) != 0)
            root.FindProperty("MIB.prtMarkerTech.1.1.Field", true)->SetInt(4);
        const std::string path = std::string(kTables[control & 3]) + "." + std::to_string(row) + "." +
                                 kFields[(control >> 2) & 7];
        CQDProperty* pField = root.FindProperty(path.c_str(), true);
        if (pField == nullptr)
            continue;
        if ((control & 0x40) != 0)
            pField->SetBinary(value.data(), static_cast<int>(value.size()));
        else
            pField->SetString(CQDString(value.data(), static_cast<int>(value.size()), QD_CHARSET_UTF8));
    }
    try
    {
        CQDCMVersionInfoCategory tree;
        tree.Build(&root);
        tree.DumpTree(0);
        for (const char* category : kCategories)
        {
            const int count = tree.GetEntryCount(category);
            for (const char* attribute : kAttributes)
                for (int index = -1; index <= count + 1; ++index)
                    tree.GetEntryValue(category, attribute, index);
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    return 0;
}
