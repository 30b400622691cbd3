// CQDOperateLog written from several threads at once: every record whole, every id distinct.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../QDStdShare/support/FileTestSupport.h"
#include "QDOperateLog.h"
#include "support/OperateLogTestSupport.h"

namespace
{
// Four threads write to one shared CQDOperateLog, and the file is read back after the last of them
// has joined. The parsed records are then checked as a count, as distinct values of field 1, and
// against the last id in the file header.
TEST(OperateLogThreadTest, FourWritersGiveDistinctIdsAndWholeRecords)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("Operate.log");
    CQDOperateLog log;
    log.SetFilePath(path.c_str());
    // The counts below expect the complete set of records in this one file.
    log.SetMaxFileSize(0);
    log.SetEnable(true);
    log.Open(false);
    constexpr int kThreads = 4;
    constexpr int kRecords = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            // Built once per thread and passed by address, so it has to outlive the loop. Odd
            // passes hand it over and even ones pass null, which mixes records with and without a
            // detail.
            const CQDString detail(("\tthread," + std::to_string(t)).c_str());
            for (int i = 0; i < kRecords; ++i)
                log.Write("SET", "Start", 0, "", "", "", 0, i % 2 ? &detail : nullptr);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string file = ReadFileText(path);
    bool ok = false;
    const std::vector<SLogRecord> records = ParseRecords(file, 17, HeaderWritePos(file), &ok);
    ASSERT_TRUE(ok);
    std::set<std::string> ids;
    for (const SLogRecord& record : records)
        ids.insert(record.fields[1]);
    EXPECT_EQ(records.size(), static_cast<size_t>(kThreads * kRecords));
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kRecords));
    EXPECT_EQ(HeaderLastID(file), static_cast<uint32_t>(kThreads * kRecords));
}
} // namespace
