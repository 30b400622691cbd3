// simulator - loopback device simulator
// DevSimWriteFileAtomically: a file written whole or not at all (temporary file in the same
// folder, fsync, rename), as the ready file that run.sh and tests wait for.
#pragma once

#include <string>

// EQDIOException naming the path when the file cannot be written.
void DevSimWriteFileAtomically(const std::string& strPath, const std::string& strText);
