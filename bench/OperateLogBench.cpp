// Benchmarks of CQDOperateLog: 200-byte records into a 1 MiB ring, in a fresh file that never wraps
// and in a ring that wraps every ~5000 records, in records per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "QDOperateLog.h"

namespace
{
constexpr long kRing = 1048576;
constexpr int kRecordBytes = 200;

class CBenchFolder
{
public:
    CBenchFolder()
    {
        char pattern[] = "/tmp/qd_operatelog_bench_XXXXXX";
        m_strPath = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    ~CBenchFolder()
    {
        unlink((m_strPath + "/Operate.log").c_str());
        rmdir(m_strPath.c_str());
    }
    std::string File() const { return m_strPath + "/Operate.log"; }

private:
    std::string m_strPath;
};

// A detail text that makes the whole record kRecordBytes long.
CQDString Detail(CQDOperateLog& log)
{
    CQDString line;
    log.FormatRecord(line, "SET", "Start", 0, "00:1B:00:00:00:01", "Model", "192.0.2.1", 1000, true);
    return CQDString(std::string(static_cast<size_t>(kRecordBytes - line.GetLength() - 2), 'd').c_str());
}

// Opens a fresh 1 MiB ring in the folder; the detail text of the records.
CQDString OpenRing(CQDOperateLog& log, const CBenchFolder& folder)
{
    log.SetFilePath(folder.File().c_str());
    log.SetMaxFileSize(kRing);
    log.SetEnable(true);
    log.Open(true);
    return Detail(log);
}

void Write(CQDOperateLog& log, const CQDString& detail)
{
    log.Write("SET", "Start", 0, "00:1B:00:00:00:01", "Model", "192.0.2.1", 1000, &detail);
}

void BM_WriteWithoutWrap(benchmark::State& state)
{
    CBenchFolder folder;
    CQDOperateLog log;
    const CQDString detail = OpenRing(log, folder);
    long used = 17;
    for (auto _ : state)
    {
        if (used + kRecordBytes > kRing)
        {
            state.PauseTiming();
            log.Close();
            log.Open(true);
            used = 17;
            state.ResumeTiming();
        }
        Write(log, detail);
        used += kRecordBytes;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteWithoutWrap);

void BM_WriteRingWrapping(benchmark::State& state)
{
    CBenchFolder folder;
    CQDOperateLog log;
    const CQDString detail = OpenRing(log, folder);
    for (auto _ : state)
        Write(log, detail);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRingWrapping);
} // namespace

BENCHMARK_MAIN();
