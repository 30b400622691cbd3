// platform - stand-in layers
// QDProcessInfo: reads the process name from /proc.
#include "QDProcessInfo.h"

#include <cerrno>
#include <fstream>

namespace qdplatform
{
std::string GetProcessName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    if (comm && std::getline(comm, name) && !name.empty())
        return name;
    return std::string(program_invocation_short_name != nullptr ? program_invocation_short_name : "");
}
}  // namespace qdplatform
