// config tests
// OperateLogIDSourceTest: the process's operation log becomes the device records' source of log
// ids on its first use (a program of its own, so that first use happens here).
#include <gtest/gtest.h>

#include "QDCMNIFInfo.h"
#include "QDLogIDSource.h"
#include "QDOperateLog.h"

TEST(OperateLogIDSource, TheLogHandsOutTheRecordsIdsFromItsFirstUse)
{
    CQDCMNIFInfo record;
    // Before the log is used: the records' own counter.
    const unsigned int counted = record.NewLogID(0);
    EXPECT_EQ(record.NewLogID(0), counted + 1);

    CQDOperateLog& log = CQDOperateLog::GetInstance();
    const unsigned long fromLog = log.NextID();
    const unsigned int fromRecord = record.NewLogID(0);
    EXPECT_EQ(fromRecord, static_cast<unsigned int>(fromLog + 1));
    EXPECT_EQ(QDNextLogID(), fromRecord + 1);
    EXPECT_EQ(log.NextID(), fromRecord + 2ul);
    // A given id is kept as it is.
    EXPECT_EQ(record.NewLogID(9), 9u);
}
