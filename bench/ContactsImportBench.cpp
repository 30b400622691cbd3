// Benchmarks of the contacts import (AnalyzeContactsFormat) into the contacts dialog of the
// address-book tests, whose "ImportFile" has as many rows as "Import_MaxEntry" allows (the import
// is set for 2,000 entries within 300 ms). Per argument N, a contacts file of N entries as a device
// exports it: mail addresses in groups, SMB and FTP folders, fax numbers with their F-codes, mail
// and fax groups, every tenth entry frequently used; the file is loaded once, the dialog emptied
// before each run (not timed):
//   BM_ImportContacts/N          the entries in ascending order of their numbers;
//   BM_ImportContactsShuffled/N  the same entries in a fixed shuffled order, so that every
//                                registration and link is a search and an insert inside its list.
// The file is generated: no address book ships with Debian, so it is a scale check.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "ContactsDialogFixture.h"
#include "DUIIOData.h"
#include "DUISpreadSheet.h"

namespace
{
// Entry n by n % 20: 0 and 10 mail groups, 5 a fax group, 1 to 4 and 15 to 19 fax numbers or
// folders, the rest mail addresses.
std::vector<std::string> Entry(int n, int nEntries)
{
    const std::string strNumber = std::to_string(n);
    const std::string strName = "Entry " + strNumber;
    const std::string strFrequent = n % 10 == 0 ? std::to_string(n / 10) : "0";
    // The mail groups are the entries 10, 20, 30 ...; the fax groups 5, 25, 45 ...
    const int nMailGroup = std::min(nEntries, (n / 100 + 1) * 10);
    const int nFaxGroup = std::min(nEntries, (n / 100) * 20 + 5);
    switch (n % 20)
    {
    case 0:
    case 10: return ContactsEntry({strNumber, "3", "Team " + strNumber, "team", "", "", strFrequent});
    case 5: return ContactsEntry({strNumber, "4", "Fax group " + strNumber, "faxes", "", "", strFrequent});
    case 1:
    case 2:
    case 3: return ContactsEntry({strNumber, "2", strName, "entry", "0312345" + strNumber, std::to_string(nFaxGroup),
                                  strFrequent, "", "", "", "", "", "1", "12" + strNumber, "34"});
    case 15:
    case 16: return ContactsEntry({strNumber, "1", strName, "entry", "\\\\server\\scans\\" + strNumber, "", strFrequent,
                                   "scanner", "secret" + strNumber, "0"});
    case 17: return ContactsEntry({strNumber, "1", strName, "entry", "//ftp.example.com/in/" + strNumber, "",
                                   strFrequent, "scanner", "secret" + strNumber, "1", "21", "1"});
    default:
        return ContactsEntry({strNumber, "0", strName, "entry", "user" + strNumber + "@example.com",
                              std::to_string(nMailGroup), strFrequent, "", "", "", "", "", "", "", "", "",
                              std::to_string(std::min(nEntries, nMailGroup + 10))});
    }
}

void RunImport(benchmark::State& state, bool bShuffled)
{
    const int nEntries = static_cast<int>(state.range(0));
    SContactsDialogOptions options;
    options.nEntries = nEntries;
    CContactsDialog dialog(options);
    TContactsRows entries;
    for (int n = 1; n <= nEntries; ++n)
        entries.push_back(Entry(n, nEntries));
    if (bShuffled)
        std::shuffle(entries.begin(), entries.end(), std::mt19937(20240611));
    const std::string path = "/tmp/qd_bench_contacts_" + std::to_string(getpid()) + ".slk";
    WriteContactsFile(path, ContactsFile(entries));
    CDUISpreadSheet sheet;
    sheet.Load(path.c_str());
    std::remove(path.c_str());
    for (auto _ : state)
    {
        state.PauseTiming();
        dialog.ClearImport();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet.AnalyzeContactsFormat(0, &dialog.Manager()));
    }
    if (dialog.Item("AdditionalImport_StartIndex")->ToInt(0) != nEntries)
        state.SkipWithError("not every entry was imported");
    state.SetItemsProcessed(state.iterations() * nEntries);
}

void BM_ImportContacts(benchmark::State& state) { RunImport(state, false); }
void BM_ImportContactsShuffled(benchmark::State& state) { RunImport(state, true); }
} // namespace

BENCHMARK(BM_ImportContacts)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportContactsShuffled)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
