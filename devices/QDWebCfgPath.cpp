// QDDevices - device records
// QDWebCfgPath: the check of the web-configuration paths that a device names in its MIB.
#include "QDWebCfgClientIF.h"

bool QDIsWebCfgPath(const CQDString& path)
{
    const int length = path.GetLength();
    if (length == 0 || length > QD_WEBCFG_MAX_PATH || path.GetAt(0) != '/')
        return false;
    const char* bytes = path.GetBuffer();
    for (int i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == '/' && i + 1 < length && bytes[i + 1] == '/')
            return false;
    }
    return true;
}
