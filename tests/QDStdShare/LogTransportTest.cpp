// Tests of the log transport: pipe frames, bounds on received frames, and a round trip through the
// receiver program that the tests build beside themselves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "QDDynamicLibrary.h"
#include "QDLogSender.h"
#include "QDProcessUtility.h"

namespace
{
std::string UniqueName(const char* base) { return std::string(base) + std::to_string(getpid()); }

TEST(ProcessCommunicator, OpenRules)
{
    CQDProcessCommunicator c;
    EXPECT_FALSE(c.Open("", false));
    EXPECT_FALSE(c.IsOpen());
    const std::string name = UniqueName("qdpc_open_");
    ASSERT_TRUE(c.Open(name.c_str(), false));
    ASSERT_TRUE(c.Open(name.c_str(), false));  // the first descriptor is closed, not leaked
    EXPECT_TRUE(c.IsOpen());
    struct stat st {};
    ASSERT_EQ(lstat(c.GetPath().GetBuffer(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string path = c.GetPath().GetBuffer();
    c.Close();
    unlink(path.c_str());
}

TEST(ProcessCommunicator, RefusesAnythingButOwnPipe)
{
    const std::string name = UniqueName("qdpc_plain_");
    const CQDString path = GetPidFilePath(name.c_str());
    ASSERT_GT(path.GetLength(), 0);
    {
        std::ofstream f(path.GetBuffer());
        f << "x";
    }
    CQDProcessCommunicator c;
    EXPECT_FALSE(c.Open(name.c_str(), false));
    unlink(path.GetBuffer());
    ASSERT_EQ(symlink("/tmp", path.GetBuffer()), 0);
    EXPECT_FALSE(c.Open(name.c_str(), false));
    unlink(path.GetBuffer());
}

TEST(ProcessCommunicator, FramesRoundTripAndBadLengthsAreRefused)
{
    const std::string name = UniqueName("qdpc_frames_");
    CQDProcessCommunicator reader;
    ASSERT_TRUE(reader.Open(name.c_str(), true));
    CQDProcessCommunicator writer;
    ASSERT_TRUE(writer.Open(name.c_str(), false));

    std::string big(5000, 'b');  // larger than the initial receive buffer
    ASSERT_EQ(writer.Write(big.data(), static_cast<int>(big.size())), CQDProcessCommunicator::RESULT_DONE);
    ASSERT_EQ(reader.Read(), CQDProcessCommunicator::RESULT_DONE);
    EXPECT_EQ(reader.GetDataSize(), 5000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), 5000), big);

    // A peer announcing a frame far beyond any record, or a zero frame, gets no allocation.
    const int fd = open(writer.GetPath().GetBuffer(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    for (int32_t length : {0x7FFFFFF0, 0, -5})
    {
        ASSERT_EQ(write(fd, &length, sizeof length), static_cast<ssize_t>(sizeof length));
        EXPECT_EQ(reader.Read(), CQDProcessCommunicator::RESULT_FAILURE) << length;
    }
    // A frame whose body never arrives times out.
    const int32_t promised = 100;
    ASSERT_EQ(write(fd, &promised, sizeof promised), static_cast<ssize_t>(sizeof promised));
    EXPECT_EQ(reader.Read(), CQDProcessCommunicator::RESULT_TIMEOUT);
    close(fd);
    EXPECT_EQ(writer.Write(nullptr, 3), CQDProcessCommunicator::RESULT_FAILURE);

    const std::string path = reader.GetPath().GetBuffer();
    reader.Close();
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // the reader removes the pipe
}

TEST(LogSender, NamesAndKinds)
{
    EXPECT_STREQ(CQDLogSender::GetReceiverMarkName(2, "T", "7").GetBuffer(), "LogReciver_T_7");
    EXPECT_STREQ(CQDLogSender::GetReceiverMarkName(1, "T", "7").GetBuffer(), "LogReciver_T");
    EXPECT_STREQ(CQDLogSender::GetTargetMarkName("T").GetBuffer(), "LogTarget_T");
    EXPECT_STREQ(CQDLogSender::GetKindName(2), "Proc");
    EXPECT_STREQ(CQDLogSender::GetKindName(4), "");
}

void RoundTrip()
{
    const std::string target = UniqueName("qdlogtarget_");
    const std::string output = std::string(QD_TEST_BINARY_DIR) + "/" + target + ".out";
    unlink(output.c_str());
    CQDLogSender sender;
    ASSERT_TRUE(sender.Start(2, target.c_str(), output.c_str(), "7")) << "receiver did not start";
    EXPECT_TRUE(CQDLogSender::IsReceiverAlive(2, target.c_str(), "7"));
    EXPECT_TRUE(sender.Start(2, target.c_str(), output.c_str(), "7"));  // already alive

    for (const char* text : {"first", "second"})
    {
        CQDLogPacket p;
        ASSERT_TRUE(p.BuildText(0, 1, 2, "mod", "file", 3, text));
        EXPECT_TRUE(sender.Send(p));
    }
    CQDLogPacket quit;
    ASSERT_TRUE(quit.BuildBareText("quit"));
    EXPECT_TRUE(sender.Send(quit));

    std::string content;
    for (int i = 0; i < 100 && content.find("quit") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(output);
        std::stringstream ss;
        ss << in.rdbuf();
        content = ss.str();
    }
    EXPECT_EQ(content, "7 first\n7 second\n8 quit\n");
    for (int i = 0; i < 100 && CQDLogSender::IsReceiverAlive(2, target.c_str(), "7"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(CQDLogSender::IsReceiverAlive(2, target.c_str(), "7"));
    unlink(output.c_str());
}

// One test for both, since it moves the receiver program away for a moment.
TEST(LogSender, RoundTripThenMissingReceiver)
{
    RoundTrip();
    // A receiver that is not in the program's own folder is never looked for elsewhere.
    const std::string target = UniqueName("qdlog_none_");
    CQDLogSender sender;
    const CQDString folder = GetExecutableFolder();
    const std::string program = std::string(folder.GetBuffer()) + "/QDLogRecv";
    const std::string hidden = program + ".hidden";
    ASSERT_EQ(rename(program.c_str(), hidden.c_str()), 0);
    const bool started = sender.Start(1, target.c_str(), "", "");
    ASSERT_EQ(rename(hidden.c_str(), program.c_str()), 0);
    EXPECT_FALSE(started);
    CQDLogPacket p;
    ASSERT_TRUE(p.BuildBareText("nobody listens"));
    // The writer end opens without a reader and the frame is queued.
    EXPECT_TRUE(sender.Send(p));
    unlink(GetPidFilePath(target.c_str()).GetBuffer());
}
}  // namespace
