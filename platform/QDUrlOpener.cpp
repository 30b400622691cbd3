// platform - stand-in layers
// QDUrlOpener: checks the URL and spawns xdg-open with posix_spawnp.
#include "QDUrlOpener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <thread>

// Hands a URL to the desktop in two stages: IsOpenableURL filters it by scheme and form, then
// OpenURLWithDefaultHandler spawns the opener and polls for its exit status. A child that outlives
// the wait counts as success and passes to a detached thread, so each call may leave one thread
// behind.
extern char** environ;

namespace qdplatform
{
namespace
{
constexpr const char* QD_URL_OPENER_PROGRAM = "xdg-open";
constexpr int QD_URL_OPENER_POLL_MS = 10;

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// No byte below 0x20 and no DEL; with noSpace, no space either.
bool IsPrintable(const char* text, bool noSpace)
{
    // Bytes are compared unsigned: as signed char, UTF-8 bytes from 0x80 up would be negative and
    // fail the test against 0x20.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        if (*p < 0x20 || *p == 0x7f || (noSpace && *p == ' '))
            return false;
    }
    return true;
}

bool IsLocalHelpFile(const char* path)
{
    if (path[0] != '/')
        return false;
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string name(path);
    return EndsWithNoCase(name, ".htm") || EndsWithNoCase(name, ".html");
}

void SleepMs(int ms)
{
    struct timespec pause { ms / 1000, static_cast<long>(ms % 1000) * 1000000L };
    nanosleep(&pause, nullptr);
}
}  // namespace

bool IsOpenableURL(const char* url)
{
    // Spaces pass this first check because a file path may hold them; web addresses are checked
    // again without them.
    if (url == nullptr || !IsPrintable(url, false))
        return false;
    for (const char* scheme : {"http://", "https://"})
    {
        if (StartsWithNoCase(url, scheme))
        {
            const char* rest = url + std::strlen(scheme);
            return rest[0] != '\0' && rest[0] != '/' && IsPrintable(rest, true);
        }
    }
    static const char kFileScheme[] = "file://";
    if (StartsWithNoCase(url, kFileScheme))
        return IsLocalHelpFile(url + sizeof(kFileScheme) - 1);
    return false;
}

bool OpenURLWithDefaultHandler(const char* url, int waitMs)
{
    if (!IsOpenableURL(url))
        return false;

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A blocked or ignored signal stays so across exec, so the child gets an empty mask and the
    // default SIGPIPE action whatever this process has set.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program(QD_URL_OPENER_PROGRAM);
    std::string argument(url);
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t child = 0;
    int rc = posix_spawnp(&child, QD_URL_OPENER_PROGRAM, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;

    // Counts the nominal sleeps, not the clock, so the real wait can run longer. The child is
    // polled before the limit is tested: a waitMs of 0 still polls once.
    for (int waited = 0;; waited += QD_URL_OPENER_POLL_MS)
    {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (waited >= waitMs)
            break;
        SleepMs(QD_URL_OPENER_POLL_MS);
    }
    // Still running: it has started the handler in the foreground. Reap it when it ends.
    std::thread([child]() {
        // Without this wait the ended child would remain a zombie; the pid is captured by value
        // because the caller has returned by then.
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}
}  // namespace qdplatform
