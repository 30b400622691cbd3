// platform - stand-in layers
// QDProcessInfo: the running process's name, in place of the process manager's answer.
#pragma once

#include <string>

namespace qdplatform
{
// The short name of the running process (/proc/self/comm, else the invocation name); may be empty.
std::string GetProcessName();
}  // namespace qdplatform
