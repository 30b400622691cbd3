// QDStdShare - base library
// QDFileLock: CQDFileLock, an advisory exclusive lock on a file shared between processes.
#pragma once

// CQDFileLock: an flock on a file's descriptor. The lock excludes other processes (and other
// descriptors of the same file), not other threads using this same object.
class CQDFileLock
{
public:
    // Mode of the file Open creates when it is missing (the umask applies).
    static constexpr int FILE_MODE = 0644;

    // No descriptor.
    CQDFileLock();
    // Opens the path as Open does; a failure leaves no descriptor.
    explicit CQDFileLock(const char* path);
    CQDFileLock(const CQDFileLock&) = delete;
    CQDFileLock& operator=(const CQDFileLock&) = delete;
    // Closes a held descriptor.
    virtual ~CQDFileLock();

    // Opens the file for reading and writing, creating it when missing, without blocking on the
    // open; a descriptor held before is closed first. True when a descriptor was obtained.
    bool Open(const char* path);
    // Waits until the exclusive lock on the whole file is granted; false without a descriptor.
    bool Lock();
    bool Unlock();
    // Closes the descriptor; afterwards none is held. False when none was held or close failed.
    bool Close();

private:
    int m_nFile;
};
