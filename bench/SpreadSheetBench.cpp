// Benchmarks of the address-book spreadsheets, in lines per second:
//   BM_CsvRead/N        N lines of a 20-column contacts table read from CSV in memory;
//   BM_CsvReadFile/N    the same read from a file;
//   BM_CsvWrite/N       the sheet written as CSV into memory;
//   BM_CsvWriteFile/N   the sheet written to a file;
//   BM_SylkRead/N       N lines of an 18-column contacts table read from SYLK in memory (one C
//                       record per cell, a P record with the address book's creator text);
//   BM_SylkWrite/N      the sheet written as SYLK into memory;
// and in bytes per second, 16 MiB through a file in 64 KiB calls:
//   BM_QdeeWrite / BM_QdeeRead          the easy-encryption stream "QDEE";
//   BM_FileStreamWrite / BM_FileStreamRead  the plain file stream under it, for the ratio.
// The table is generated (names, mail addresses, numbers, a quoted field with a comma and one with
// UTF-8 text): Debian ships no address book, so it is a scale check. 10,000 and 20,000 lines show
// whether time grows linearly with the size; 2,000 lines of 18 columns is the address book that the
// SYLK figures are set for (read within 30 ms, written within 20 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include <vector>

#include "QDEasyEncryptionFileStream.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDSpreadSheet.h"
#include "QDSylkCreatorInfo.h"

namespace
{
constexpr int kColumns = 20;
constexpr int kSylkColumns = 18;
constexpr int kStreamBytes = 16 * 1024 * 1024;
constexpr int kStreamBlock = 64 * 1024;

// The first nColumns fields (at most kColumns) of each contact, as CSV lines.
std::string ContactsCsv(int nLines, int nColumns = kColumns)
{
    std::string csv;
    for (int i = 0; i < nLines; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string fields[kColumns] = {"User " + n, "user" + n + "@example.com", "\"Smith, " + n + "\"",
                                              "+81-3-5555-" + n, "\xE5\xB1\xB1\xE7\x94\xB0 " + n, "Sales", "Tokyo", "1", "0",
                                              "ftp", "192.0.2.1", "/scan/" + n, "guest", "", "\"say \"\"hi\"\"\"", "x", "y",
                                              "z", "2024-01-01", n};
        for (int j = 0; j < nColumns; ++j)
            csv += (j > 0 ? "," : "") + fields[j];
        csv += "\r\n";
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
// A sheet of the contacts with the creator record of an address book, as the dialogs' sheet sets
// it before a SYLK save.
class CContactsSheet : public CQDSpreadSheet
{
public:
    explicit CContactsSheet(int nLines)
    {
        LoadBytes(*this, ContactsCsv(nLines, kSylkColumns));
        auto* pRecord = new CQDSylkCreatorInfo;
        pRecord->SetName(CQDString("KAVRO-SYLK:"));
        pRecord->SetCategory(CQDString("FileInfo"));
        pRecord->SetKind(CQDString("Scan-MailAddress"));
        pRecord->SetVersion(CQDString("1.1"));
        m_pCreatorInfo->Release();
        m_pCreatorInfo = pRecord;
    }
};

std::string BytesOf(CQDMemoryStream& stream)
{
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Open(QD_STREAM_MODE_READ);
    stream.Read(&bytes[0], static_cast<int>(bytes.size()));
    stream.Close();
    return bytes;
}

void BM_SylkRead(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    CContactsSheet contacts(nLines);
    CQDMemoryStream stream;
    contacts.Save(&stream, CQDString("SYLK"), nullptr, nullptr, nullptr, true);
    const std::string bytes = BytesOf(stream);
    for (auto _ : state)
    {
        CQDSpreadSheet sheet;
        sheet.Load(&stream, CQDString("SYLK"), nullptr, true);
        if (sheet.GetColumnCount() != kSylkColumns || sheet.GetLineCount() != nLines)
            state.SkipWithError("wrong grid");
    }
    Report(state, nLines, bytes);
}
BENCHMARK(BM_SylkRead)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SylkWrite(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    CContactsSheet contacts(nLines);
    std::string bytes;
    for (auto _ : state)
    {
        CQDMemoryStream output;
        contacts.Save(&output, CQDString("SYLK"), nullptr, nullptr, nullptr, true);
        if (bytes.empty())
            bytes = BytesOf(output);
    }
    Report(state, nLines, bytes);
}
BENCHMARK(BM_SylkWrite)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// kStreamBytes of varied bytes.
const std::vector<char>& StreamData()
{
    static const std::vector<char> s_data = [] {
        std::vector<char> data(kStreamBytes);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 131) ^ (i >> 9));
        return data;
    }();
    return s_data;
}

// Writes the data to the stream's file in blocks.
void WriteThrough(IQDStream& stream)
{
    const std::vector<char>& data = StreamData();
    stream.Open(QD_STREAM_MODE_WRITE);
    for (size_t nAt = 0; nAt < data.size(); nAt += kStreamBlock)
        stream.Write(data.data() + nAt, kStreamBlock);
    stream.Close();
}

// Reads the stream's file in blocks; the number of bytes read.
int64_t ReadThrough(IQDStream& stream)
{
    std::vector<char> block(kStreamBlock);
    int64_t nTotal = 0;
    stream.Open(QD_STREAM_MODE_READ);
    for (int n = stream.Read(block.data(), kStreamBlock); n > 0; n = stream.Read(block.data(), kStreamBlock))
        nTotal += n;
    stream.Close();
    return nTotal;
}

template <class TStream>
void BM_StreamWrite(benchmark::State& state, const char* szName)
{
    const std::string path = TempPath(szName);
    TStream stream;
    stream.SetPath(path.c_str());
    for (auto _ : state)
        WriteThrough(stream);
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kStreamBytes));
}

template <class TStream>
void BM_StreamRead(benchmark::State& state, const char* szName)
{
    const std::string path = TempPath(szName);
    TStream stream;
    stream.SetPath(path.c_str());
    WriteThrough(stream);
    for (auto _ : state)
    {
        if (ReadThrough(stream) != kStreamBytes)
            state.SkipWithError("wrong size");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kStreamBytes));
}

void BM_QdeeWrite(benchmark::State& state) { BM_StreamWrite<CQDEasyEncryptionFileStream>(state, "write.qdee"); }
void BM_QdeeRead(benchmark::State& state) { BM_StreamRead<CQDEasyEncryptionFileStream>(state, "read.qdee"); }
void BM_FileStreamWrite(benchmark::State& state) { BM_StreamWrite<CQDFileStream>(state, "write.bin"); }
void BM_FileStreamRead(benchmark::State& state) { BM_StreamRead<CQDFileStream>(state, "read.bin"); }
BENCHMARK(BM_QdeeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QdeeRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamRead)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
