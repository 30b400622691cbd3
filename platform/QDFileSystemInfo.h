// platform - stand-in layers
// QDFileSystemInfo: volume free space and the immutable flag, in place of the file catalogue calls.
#pragma once

#include <cstdint>

namespace qdplatform
{
// Bytes available to the user on the volume that holds the path; 0 on any failure.
uint64_t GetVolumeFreeBytes(const char* path);

// True when the file system reports the path as immutable (chattr +i); false when it is not or
// the flag cannot be read (not every file system supports it).
bool IsImmutableFile(const char* path);
}  // namespace qdplatform
