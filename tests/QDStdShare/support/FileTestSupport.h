// QDStdShare tests
// FileTestSupport: a scoped temporary folder, scoped environment variables and umask, small file helpers.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder (0700) under /tmp, removed with everything in it at the end of the scope.
class CScopedTempFolder
{
public:
    CScopedTempFolder() : CScopedTempFolder("/tmp") {}
    // The same under another folder (a memory file system, where syncing a file costs nothing).
    explicit CScopedTempFolder(const std::string& base)
    {
        std::string pattern = base + "/qdtest-XXXXXX";
        const char* made = mkdtemp(&pattern[0]);
        m_strPath = made != nullptr ? made : "";
    }
    ~CScopedTempFolder()
    {
        if (!m_strPath.empty())
            nftw(m_strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    CScopedTempFolder(const CScopedTempFolder&) = delete;
    CScopedTempFolder& operator=(const CScopedTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string Join(const std::string& name) const { return m_strPath + "/" + name; }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
    {
        chmod(path, 0700);
        remove(path);
        return 0;
    }
    std::string m_strPath;
};

// Sets (or, for a null value, unsets) an environment variable for the scope.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, const char* value) : m_strName(name)
    {
        const char* old = std::getenv(name);
        m_bHadValue = old != nullptr;
        if (m_bHadValue)
            m_strOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv()
    {
        if (m_bHadValue)
            setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_strName;
    bool m_bHadValue = false;
    std::string m_strOld;
};

// Sets the process umask for the scope.
class CScopedUmask
{
public:
    explicit CScopedUmask(mode_t mask) : m_Old(umask(mask)) {}
    ~CScopedUmask() { umask(m_Old); }
    CScopedUmask(const CScopedUmask&) = delete;
    CScopedUmask& operator=(const CScopedUmask&) = delete;

private:
    mode_t m_Old;
};

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The permission bits of the path (without following a last link), or -1.
inline int ModeOf(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

inline bool PathExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}
