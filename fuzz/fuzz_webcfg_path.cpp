// fuzz - fuzz targets
// fuzz_webcfg_path: the check of the web-configuration paths that a device names in its MIB. An
// accepted path must begin with "/", hold no "//" and no control byte, and stay within the
// longest length; anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QDString.h"
#include "QDWebCfgClientIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The device's value arrives as text: it ends at the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CQDString path(text.c_str());
    if (!QDIsWebCfgPath(path))
        return 0;
    const std::string accepted(path.GetBuffer(), path.GetLength());
    if (accepted.empty() || accepted[0] != '/' || accepted.size() > QD_WEBCFG_MAX_PATH ||
        accepted.find("//") != std::string::npos)
        abort();
    for (unsigned char c : accepted)
        if (c < 0x20 || c == 0x7F)
            abort();
    return 0;
}
