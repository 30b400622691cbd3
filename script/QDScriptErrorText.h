// QDScript - script engine
// QDScriptErrorText: the pieces that both script exception messages are made of.
#pragma once

#include <cstddef>

class CQDString;

// One row of a code -> name table.
struct QD_SCRIPT_ERROR_NAME
{
    int nCode;
    const char* pszName;
};

// The name of code in the table, or null.
template <size_t N>
const char* QDFindScriptErrorName(const QD_SCRIPT_ERROR_NAME (&table)[N], int code)
{
    for (const QD_SCRIPT_ERROR_NAME& row : table)
        if (row.nCode == code)
            return row.pszName;
    return nullptr;
}

// Appends label and the value in decimal.
void QDAppendScriptNumber(CQDString& str, const char* label, int value);
// Appends ": Error=" NAME "(" code ")"; a null name leaves only "(" code ")".
void QDAppendScriptError(CQDString& str, const char* name, int code);
