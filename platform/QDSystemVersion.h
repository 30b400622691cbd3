// platform - stand-in layers
// QDSystemVersion: the running system's version, in place of Gestalt('sysv').
#pragma once

#include <cstdint>

namespace qdplatform
{
// The kernel release as 0xMMmp (major, minor, patch in one nibble each, as Gestalt reports it);
// 0 when it cannot be read.
uint32_t GetSystemVersion();
}  // namespace qdplatform
