// platform - stand-in layers
// QDUserFolders: folders from the XDG environment variables and the password database.
#include "QDUserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qdplatform
{
namespace
{
// The variable's value when it is set to an absolute path, without trailing "/" (except "/").
std::string AbsoluteFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value is refused here too, because its first character is the terminator. A
    // relative path counts as unset, so no folder depends on the working directory.
    if (value == nullptr || value[0] != '/')
        return std::string();
    std::string path(value);
    // "/a/b//" becomes "/a/b"; the size test stops "//" at "/" instead of emptying it.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnv("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, hence the fixed fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
    // pw_dir points into buffer, so the return below copies it out.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::string();
    return std::string(found->pw_dir);
}
}  // namespace

std::string GetPreferencesFolder()
{
    std::string folder = AbsoluteFromEnv("XDG_CONFIG_HOME");
    if (!folder.empty())
        return folder;
    std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    // A home of "/" is dropped before joining, giving "/.config" and not "//.config".
    return (home == "/" ? std::string() : home) + "/.config";
}

std::string GetTempFolder()
{
    std::string folder = AbsoluteFromEnv("TMPDIR");
    if (folder.empty() || folder == "/")
        return "/tmp";
    return folder;
}

std::string GetRuntimeFolder()
{
    return AbsoluteFromEnv("XDG_RUNTIME_DIR");
}
}  // namespace qdplatform
