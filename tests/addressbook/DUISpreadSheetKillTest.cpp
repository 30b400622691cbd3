// addressbook tests
// DUISpreadSheetKillTest: a saver of the address-book sheet killed at every step of a save leaves
// the old file or the new one, whole.
#include <gtest/gtest.h>

#include <string>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "../support/KillTestSupport.h"
#include "DUISpreadSheet.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
constexpr const char* kPassword = "kill-round";

// A book of the given number of entries; the version marks which save wrote it.
TRows Book(int nEntries, const std::string& version)
{
    TRows rows = {{"Index", "Name", "MailAddress", "Version"}};
    for (int i = 1; i <= nEntries; ++i)
        rows.push_back({std::to_string(i), "Name \xC3\xBC" + std::to_string(i), "user" + std::to_string(i) + "@example.com",
                        version});
    return rows;
}

struct SVariant
{
    int nKind;
    bool bEnciphered;
    int nOldEntries;
    int nNewEntries;
};

void SaveBook(const std::string& path, const SVariant& variant, const TRows& rows)
{
    CDUISpreadSheet sheet;
    FillSheet(sheet, rows);
    if (variant.bEnciphered)
        sheet.EncryptSave(path.c_str(), variant.nKind, CQDString(kPassword));
    else
        sheet.Save(path.c_str(), variant.nKind);
}

// The rows the file holds, or a row "<unreadable>" when it does not load.
TRows BookOnDisk(const std::string& path, const SVariant& variant)
{
    CDUISpreadSheet sheet;
    TQDExceptionHolder ex = CatchFamily([&] {
        if (variant.bEnciphered)
        {
            if (sheet.DecryptLoad(path.c_str(), CQDString(kPassword)) != 1)
                sheet.Clear();
        }
        else
            sheet.Load(path.c_str());
    });
    return ex ? TRows{{"<unreadable>"}} : RowsOf(sheet);
}
} // namespace

// Twenty books (plain and enciphered, SYLK and CSV, the new one longer or shorter than the old),
// each with a saver killed at each of the five steps of its save: 100 kills.
TEST(DUISpreadSheetKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    CScopedTempFolder folder(MemoryFolderBase());
    const std::string path = folder.Join("book.slk");
    const int kinds[] = {1, 3, 5, 6, 8};
    int nRounds = 0;
    int nPassed = 0;
    for (int i = 0; i < 20; ++i)
    {
        const SVariant variant{kinds[i % 5], i % 2 == 1, 30 + 5 * i, i % 3 == 0 ? 10 + 2 * i : 40 + 6 * i};
        SCOPED_TRACE("book " + std::to_string(i));
        const TRows oldBook = Book(variant.nOldEntries, "old");
        const TRows newBook = Book(variant.nNewEntries, "new");
        const auto setup = [&] { SaveBook(path, variant, oldBook); };
        const auto writer = [&](int) { SaveBook(path, variant, newBook); };
        const auto check = [&](const SKillPoint& point) {
            const TRows& want = point.nStep >= QD_SAVE_STEP_RENAMED ? newBook : oldBook;
            const TRows found = BookOnDisk(path, variant);
            EXPECT_EQ(found, want) << "step " << point.nStep;
            return found == want;
        };
        nPassed += RunSaveKillRounds(path, 1, setup, writer, check);
        nRounds += QD_SAVE_STEP_COUNT;
    }
    EXPECT_EQ(nPassed, nRounds);
}
