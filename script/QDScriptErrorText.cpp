// QDScript - script engine
// QDScriptErrorText: the pieces that both script exception messages are made of.
#include "QDScriptErrorText.h"

#include <cstdio>

#include "QDString.h"

void QDAppendScriptNumber(CQDString& str, const char* label, int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    str += label;
    str += buf;
}

void QDAppendScriptError(CQDString& str, const char* name, int code)
{
    str += ": Error=";
    if (name != nullptr)
        str += name;
    QDAppendScriptNumber(str, "(", code);
    str += ")";
}
