// Benchmarks of the dialogs' address-book sheet, in entries per second, on a book of N entries of
// 18 columns (the size the enciphered round trip is set for: 2,000 entries within 60 ms):
//   BM_EncipheredRoundTrip/N   EncryptSave of the book as SYLK, then DecryptLoad of the file;
//   BM_PlainRoundTrip/N        Save and Load of the same book, for the cipher's share;
// each with the file in /tmp (a disk: every save syncs the file and its folder) and, with the
// suffix "Memory", in /dev/shm (where syncing costs nothing), which leaves the work of the program.
// The book is generated (names, mail addresses, numbers, UTF-8 text, a field with a comma): Debian
// ships no address book, so it is a scale check; 20,000 entries show whether time grows linearly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "DUISpreadSheet.h"

namespace
{
constexpr int kColumns = 18;
constexpr const char* kPassword = "bench-password";

void FillBook(CDUISpreadSheet& sheet, int nEntries)
{
    sheet.Create(nEntries + 1, kColumns);
    for (int nColumn = 1; nColumn <= kColumns; ++nColumn)
        sheet.SetCellValue(1, nColumn, CQDString(("Column" + std::to_string(nColumn)).c_str()));
    for (int i = 1; i <= nEntries; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string fields[kColumns] = {n, "User " + n, "\xE5\xB1\xB1\xE7\x94\xB0 " + n, "user" + n + "@example.com",
                                              "0", "1", "Smith, " + n, "guest", "secret" + n, "0", "21", "1", "0",
                                              "\\\\server\\scan\\" + n, "+81-3-5555-" + n, "", "2", "3"};
        for (int nColumn = 1; nColumn <= kColumns; ++nColumn)
            sheet.SetCellValue(i + 1, nColumn, CQDString(fields[nColumn - 1].c_str()));
    }
}

std::string TempPath(const char* szFolder) { return std::string(szFolder) + "/qd_bench_book_" + std::to_string(getpid()); }

template <class TRound>
void RunRounds(benchmark::State& state, const char* szFolder, TRound round)
{
    const int nEntries = static_cast<int>(state.range(0));
    CDUISpreadSheet book;
    FillBook(book, nEntries);
    CDUISpreadSheet loaded;
    const std::string path = TempPath(szFolder);
    for (auto _ : state)
        round(book, loaded, path);
    if (loaded.GetLineCount() != nEntries + 1)
        state.SkipWithError("the book did not read back");
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * nEntries);
}

void Enciphered(CDUISpreadSheet& book, CDUISpreadSheet& loaded, const std::string& path)
{
    book.EncryptSave(path.c_str(), 3, CQDString(kPassword));
    benchmark::DoNotOptimize(loaded.DecryptLoad(path.c_str(), CQDString(kPassword)));
}

void Plain(CDUISpreadSheet& book, CDUISpreadSheet& loaded, const std::string& path)
{
    book.Save(path.c_str(), 3);
    loaded.Load(path.c_str());
}

void BM_EncipheredRoundTrip(benchmark::State& state) { RunRounds(state, "/tmp", Enciphered); }
void BM_PlainRoundTrip(benchmark::State& state) { RunRounds(state, "/tmp", Plain); }
void BM_EncipheredRoundTripMemory(benchmark::State& state) { RunRounds(state, "/dev/shm", Enciphered); }
void BM_PlainRoundTripMemory(benchmark::State& state) { RunRounds(state, "/dev/shm", Plain); }
} // namespace

BENCHMARK(BM_EncipheredRoundTrip)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRoundTrip)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncipheredRoundTripMemory)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRoundTripMemory)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
