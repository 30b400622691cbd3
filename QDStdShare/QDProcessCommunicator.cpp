// QDStdShare - base library
// QDProcessCommunicator: named-pipe frames with bounded, time-limited reads.
#include "QDProcessCommunicator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "QDProcessUtility.h"

namespace
{
// Carries length-prefixed frames between processes through a named pipe. Open makes or reuses the
// pipe and opens it without blocking; Write sends a four-byte length and the data, and Read
// collects one frame into the receive buffer for GetData and GetDataSize. As the descriptor never
// blocks, waiting is done with poll against deadlines. The reader's side owns the pipe's name and
// removes it in Close, while a writer leaves it in place.
constexpr int kSelectTimeoutMs = 1000;  // wait for the first byte of a frame
constexpr int kBudgetMs = 1000;         // budget for the length, and again for the body
constexpr int kWriteBudgetMs = 1000;    // a stalled reader costs a writer at most this long

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    // Rounds down, so less than a millisecond left counts as expired. The steady clock is not
    // affected by changes to the system time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True when path is a pipe of this user (or does not exist yet: then *exists is false).
bool CheckPipe(const char* path, bool* exists)
{
    // lstat does not follow links, so a symbolic link to a pipe fails the type check.
    struct stat st {};
    if (lstat(path, &st) != 0)
    {
        *exists = false;
        // Errors other than a missing path are refused, since nothing is known about what is
        // there.
        return errno == ENOENT;
    }
    *exists = true;
    return S_ISFIFO(st.st_mode) && st.st_uid == getuid();
}
}  // namespace

CQDProcessCommunicator::CQDProcessCommunicator() : m_nDescriptor(-1), m_bReader(false)
{
    m_objReceiveBuffer.Allocate(RECEIVE_BUFFER_SIZE);
}

CQDProcessCommunicator::~CQDProcessCommunicator() { Close(); }

bool CQDProcessCommunicator::Open(const char* name, bool reader)
{
    // Kept for Close, which removes the pipe only for a reader.
    m_bReader = reader;
    if (m_nDescriptor != -1)
    {
        ::close(m_nDescriptor);
        m_nDescriptor = -1;
    }
    m_strPath.Empty();
    if (name == nullptr || name[0] == 0)
        return false;
    // The pipe shares the private run folder of the alive marks.
    const CQDString path = GetPidFilePath(name);
    if (path.GetLength() == 0)
        return false;
    bool exists = false;
    if (!CheckPipe(path.GetBuffer(), &exists))
        return false;
    // EEXIST means another process made the path after the check above. Whoever made it, the
    // second CheckPipe decides whether it is used.
    if (!exists && mkfifo(path.GetBuffer(), 0600) != 0 && errno != EEXIST)
        return false;
    if (!CheckPipe(path.GetBuffer(), &exists) || !exists)
        return false;
    // O_NONBLOCK lets a reader open before a writer exists. A writer opens for reading too,
    // because a write-only open without blocking fails while no reader is there. O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (reader ? O_RDONLY : (O_RDWR | O_APPEND));
    m_nDescriptor = ::open(path.GetBuffer(), flags);
    if (m_nDescriptor == -1)
        return false;
    // Set only after success, since IsOpen and Close take a non-empty path as the sign of an open
    // pipe.
    m_strPath = path;
    return true;
}

void CQDProcessCommunicator::Close()
{
    if (m_nDescriptor != -1)
    {
        ::close(m_nDescriptor);
        m_nDescriptor = -1;
    }
    if (m_bReader && m_strPath.GetLength() > 0)
    {
        bool exists = false;
        // Checked again because the path may have been replaced since Open, and only a pipe of
        // this user may be unlinked.
        if (CheckPipe(m_strPath.GetBuffer(), &exists) && exists)
            ::unlink(m_strPath.GetBuffer());
    }
    m_strPath.Empty();
}

bool CQDProcessCommunicator::IsOpen() const
{
    struct stat st {};
    // Looks at the file system rather than the descriptor, so a writer sees false once the reader
    // has removed the pipe.
    return m_strPath.GetLength() > 0 && lstat(m_strPath.GetBuffer(), &st) == 0;
}

int CQDProcessCommunicator::Write(const void* data, int length)
{
    if (m_nDescriptor == -1 || data == nullptr || length < 0 || length > MAX_FRAME ||
        access(m_strPath.GetBuffer(), W_OK) != 0)
        return RESULT_FAILURE;
    // Length and data leave in one write, so frames of several writers never interleave
    // (the kernel keeps writes of up to PIPE_BUF bytes whole).
    std::vector<unsigned char> frame(sizeof(int32_t) + static_cast<size_t>(length));
    // The prefix is in the machine's own byte order, as both ends run on one system. Ten data
    // bytes make a frame of 14.
    const int32_t prefix = length;
    std::memcpy(frame.data(), &prefix, sizeof prefix);
    std::memcpy(frame.data() + sizeof prefix, data, static_cast<size_t>(length));
    size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteBudgetMs);
    while (sent < frame.size())
    {
        const ssize_t n = ::write(m_nDescriptor, frame.data() + sent, frame.size() - sent);
        if (n > 0)
        {
            sent += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN means the pipe is full and EINTR that a signal came in; both are tried again
        // until the deadline.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return RESULT_FAILURE;
        const int left = RemainingMs(deadline);
        if (left == 0)
            return RESULT_FAILURE;
        struct pollfd pfd {m_nDescriptor, POLLOUT, 0};
        ::poll(&pfd, 1, left);
    }
    return RESULT_DONE;
}

int CQDProcessCommunicator::ReadFully(unsigned char* dst, int length, int budgetMs)
{
    int got = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    while (got < length)
    {
        const ssize_t n = ::read(m_nDescriptor, dst + got, static_cast<size_t>(length - got));
        if (n > 0)
        {
            got += static_cast<int>(n);
            continue;
        }
        // A result of 0 means that no writer has the pipe open. It is not taken as an error, since
        // one may still come before the deadline.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return RESULT_FAILURE;
        const int left = RemainingMs(deadline);
        if (left == 0)
            return RESULT_TIMEOUT;
        struct pollfd pfd {m_nDescriptor, POLLIN, 0};
        ::poll(&pfd, 1, left < 10 ? left : 10);
    }
    return RESULT_DONE;
}

void CQDProcessCommunicator::Drain()
{
    unsigned char scrap[512];
    // Ends because the descriptor does not block: an empty pipe gives -1 or 0 instead of waiting.
    while (::read(m_nDescriptor, scrap, sizeof scrap) > 0)
    {
    }
}

int CQDProcessCommunicator::Read()
{
    if (m_nDescriptor == -1 || access(m_strPath.GetBuffer(), R_OK | W_OK) != 0)
        return RESULT_FAILURE;
    struct pollfd pfd {m_nDescriptor, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, kSelectTimeoutMs);
    if (ready < 0)
        return RESULT_FAILURE;
    // A hang-up without data counts as a timeout, so a caller can tell a quiet pipe from a failed
    // one.
    if (ready == 0 || (pfd.revents & POLLIN) == 0)
        return RESULT_TIMEOUT;

    int32_t length = 0;
    // The length has its own budget, so a call may take about three seconds: one for the first
    // byte, one for the length and one for the body.
    const int head = ReadFully(reinterpret_cast<unsigned char*>(&length), sizeof length, kBudgetMs);
    if (head != RESULT_DONE)
        return head;
    if (length < MIN_FRAME || length > MAX_FRAME)
    {
        // A frame that cannot be a record: drop what is queued so the next frame starts clean.
        Drain();
        return RESULT_FAILURE;
    }
    // The buffer is replaced only when it is too small, so frames of similar size reuse it.
    if (m_objReceiveBuffer.GetCapacity() < length)
        m_objReceiveBuffer.Allocate(length);
    else
        m_objReceiveBuffer.Clear();
    const int body = ReadFully(m_objReceiveBuffer.GetData(), length, kBudgetMs);
    if (body != RESULT_DONE)
        return body;
    // Set after the whole body has arrived, so a new length is recorded for complete frames only.
    m_objReceiveBuffer.SetSize(length);
    return RESULT_DONE;
}

int CQDProcessCommunicator::GetDataSize() const { return m_objReceiveBuffer.GetSize(); }

// The next Read overwrites or reallocates this buffer, so copy whatever must last longer.
const unsigned char* CQDProcessCommunicator::GetData() const { return m_objReceiveBuffer.GetData(); }
