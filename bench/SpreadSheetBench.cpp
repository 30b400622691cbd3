// Benchmarks of the address-book spreadsheets, in lines per second:
//   BM_CsvRead/N        N lines of a 20-column contacts table read from CSV in memory;
//   BM_CsvReadFile/N    the same read from a file;
//   BM_CsvWrite/N       the sheet written as CSV into memory;
//   BM_CsvWriteFile/N   the sheet written to a file.
// The table is generated (names, mail addresses, numbers, a quoted field with a comma and one with
// UTF-8 text): Debian ships no address book, so it is a scale check. 10,000 and 20,000 lines show
// whether time grows linearly with the size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDSpreadSheet.h"

namespace
{
constexpr int kColumns = 20;

std::string ContactsCsv(int nLines)
{
    std::string csv;
    for (int i = 0; i < nLines; ++i)
    {
        const std::string n = std::to_string(i);
        csv += "User " + n + ",user" + n + "@example.com,\"Smith, " + n + "\",+81-3-5555-" + n +
               ",\xE5\xB1\xB1\xE7\x94\xB0 " + n + ",Sales,Tokyo,1,0,ftp,192.0.2.1,/scan/" + n +
               ",guest,,\"say \"\"hi\"\"\",x,y,z,2024-01-01," + n + "\r\n";
    }
    return csv;
}

void FillStream(CQDMemoryStream& stream, const std::string& bytes)
{
    stream.Open(QD_STREAM_MODE_WRITE);
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Close();
}

void LoadBytes(CQDSpreadSheet& sheet, const std::string& bytes)
{
    CQDMemoryStream input;
    FillStream(input, bytes);
    sheet.Load(&input, CQDString("CSV"), nullptr, true);
}

std::string TempPath(const char* szName) { return std::string("/tmp/qd_bench_") + std::to_string(getpid()) + "_" + szName; }

void Report(benchmark::State& state, int nLines, const std::string& bytes)
{
    state.SetItemsProcessed(state.iterations() * nLines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_CsvRead(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const std::string bytes = ContactsCsv(nLines);
    CQDMemoryStream stream;
    FillStream(stream, bytes);
    for (auto _ : state)
    {
        CQDSpreadSheet sheet;
        sheet.Load(&stream, CQDString("CSV"), nullptr, true);
        if (sheet.GetColumnCount() != kColumns)
            state.SkipWithError("wrong grid");
    }
    Report(state, nLines, bytes);
}
BENCHMARK(BM_CsvRead)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CsvReadFile(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const std::string bytes = ContactsCsv(nLines);
    const std::string path = TempPath("read.csv");
    FILE* pFile = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    CQDFileStream stream;
    stream.SetPath(path.c_str());
    for (auto _ : state)
    {
        CQDSpreadSheet sheet;
        sheet.Load(&stream, CQDString("CSV"), nullptr, true);
    }
    std::remove(path.c_str());
    Report(state, nLines, bytes);
}
BENCHMARK(BM_CsvReadFile)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CsvWrite(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const std::string bytes = ContactsCsv(nLines);
    CQDSpreadSheet sheet;
    LoadBytes(sheet, bytes);
    for (auto _ : state)
    {
        CQDMemoryStream output;
        sheet.Save(&output, CQDString("CSV"), nullptr, nullptr, nullptr, true);
        if (output.GetSize() != static_cast<int>(bytes.size()))
            state.SkipWithError("wrong size");
    }
    Report(state, nLines, bytes);
}
BENCHMARK(BM_CsvWrite)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CsvWriteFile(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const std::string bytes = ContactsCsv(nLines);
    CQDSpreadSheet sheet;
    LoadBytes(sheet, bytes);
    const std::string path = TempPath("write.csv");
    CQDFileStream output;
    output.SetPath(path.c_str());
    for (auto _ : state)
        sheet.Save(&output, CQDString("CSV"), nullptr, nullptr, nullptr, true);
    std::remove(path.c_str());
    Report(state, nLines, bytes);
}
BENCHMARK(BM_CsvWriteFile)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
