// platform - stand-in layers
// QDSystemVersion: reads the kernel release through uname.
#include "QDSystemVersion.h"

#include <sys/utsname.h>

#include <cstdio>

namespace qdplatform
{
uint32_t GetSystemVersion()
{
    struct utsname info {};
    if (uname(&info) != 0)
        return 0;
    unsigned major = 0, minor = 0, patch = 0;
    if (std::sscanf(info.release, "%u.%u.%u", &major, &minor, &patch) < 2)
        return 0;
    auto nibble = [](unsigned v) { return v > 15 ? 15u : v; };
    return ((major / 10 % 10) << 12) | ((major % 10) << 8) | (nibble(minor) << 4) | nibble(patch);
}
}  // namespace qdplatform
