// addressbook tests
// CsvPythonPeerTest: the CSV writer read by Python's csv module, and Python's writer read back.
#include <gtest/gtest.h>

#include <cstdio>

#include "../QDStdShare/support/FileTestSupport.h"
#include "QDFileStream.h"
#include "QDSpreadSheet.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
// Commas, quotation marks, line ends, spaces and UTF-8, as contacts carry them.
const TRows& Contacts()
{
    // Every row has three cells, because the reader pads a shorter line with null cells and the
    // final comparison would then differ.
    static const TRows rows = {
        {"Name", "Mail", "Note"},
        {"Smith, John", "john@example.com", "said \"hi\""},
        {"  padded  ", "", "line 1\r\nline 2"},
        {"M\xC3\xBCller", "\xE6\x97\xA5\xE6\x9C\xAC", "\"quoted\""},
        {"a\nb", "c\rd", ","},
        {"\"", "\"\"", " "},
    };
    return rows;
}

std::string HexOf(const std::string& text)
{
    // An empty cell needs a visible mark, or it would vanish between the separating spaces.
    if (text.empty())
        return "-";
    std::string hex;
    char digits[3];
    // The unsigned type matters: a negative char would be widened and print as ffffffc3 instead of
    // c3.
    for (unsigned char ch : text)
    {
        std::snprintf(digits, sizeof(digits), "%02x", ch);
        hex += digits;
    }
    return hex;
}

// Runs the peer on the file; its standard output, or an empty text when it failed.
std::string RunPeer(const std::string& source, const std::string& target)
{
    // The single quotes make each path one shell argument. They hold as long as the path contains
    // no apostrophe.
    const std::string command = std::string("python3 ") + QD_TEST_SOURCE_DIR + "/tests/addressbook/data/csv_peer.py '" +
                                source + "' '" + target + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::string();
    std::string output;
    char block[4096];
    // The pipe is drained before pclose, which waits for the peer to exit. A non-zero status
    // discards partial output, so a missing interpreter shows up as a mismatch in the test.
    for (size_t n = fread(block, 1, sizeof(block), pipe); n > 0; n = fread(block, 1, sizeof(block), pipe))
        output.append(block, n);
    return pclose(pipe) == 0 ? output : std::string();
}
} // namespace

TEST(CsvPythonPeerTest, PythonReadsWhatTheWriterWritesAndTheReaderReadsWhatPythonWrites)
{
    CScopedTempFolder folder;
    const std::string ours = folder.Join("ours.csv");
    const std::string theirs = folder.Join("theirs.csv");
    CQDSpreadSheet sheet;
    FillSheet(sheet, Contacts());
    CQDFileStream out;
    out.SetPath(ours.c_str());
    sheet.Save(&out, CQDString("CSV"), nullptr, nullptr, nullptr, true);

    // The expected text has one line per row, with cells in hex separated by spaces, so commas and
    // line ends inside a cell cannot be confused with the layout. The last row becomes "22 2222
    // 20".
    std::string want;
    for (const auto& row : Contacts())
    {
        for (size_t i = 0; i < row.size(); ++i)
            want += (i > 0 ? " " : "") + HexOf(row[i]);
        want += "\n";
    }
    // This has to run before the load below, because theirs.csv does not exist until the peer has
    // written it.
    EXPECT_EQ(RunPeer(ours, theirs), want);

    CQDFileStream in;
    in.SetPath(theirs.c_str());
    CQDSpreadSheet back;
    back.Load(&in, CQDString("CSV"), nullptr, true);
    EXPECT_EQ(RowsOf(back), Contacts());
}
