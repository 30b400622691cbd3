// QDStdShare - base library
// QDFileLock: CQDFileLock over open and flock.
#include "QDFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Each object owns at most one descriptor, and Open, the constructors, Close and the destructor
// keep m_nFile at QD_NO_FILE whenever there is none. Lock needs a successful Open first, and
// closing the descriptor also gives up its lock.
constexpr int QD_NO_FILE = -1;
}

CQDFileLock::CQDFileLock() : m_nFile(QD_NO_FILE) {}

CQDFileLock::CQDFileLock(const char* path) : m_nFile(QD_NO_FILE)
{
    Open(path);
}

CQDFileLock::~CQDFileLock()
{
    Close();
}

bool CQDFileLock::Open(const char* path)
{
    Close();
    if (path == nullptr || path[0] == '\0')
        return false;
    m_nFile = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, FILE_MODE);
    return m_nFile != QD_NO_FILE;
}

bool CQDFileLock::Lock()
{
    if (m_nFile == QD_NO_FILE)
        return false;
    int rc;
    // A signal can interrupt the wait, which is no refusal, so only EINTR tries again.
    do
        rc = flock(m_nFile, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool CQDFileLock::Unlock()
{
    return m_nFile != QD_NO_FILE && flock(m_nFile, LOCK_UN) == 0;
}

bool CQDFileLock::Close()
{
    if (m_nFile == QD_NO_FILE)
        return false;
    int rc = close(m_nFile);
    m_nFile = QD_NO_FILE;
    return rc == 0;
}
