// dui - dialog framework
// DUIPathRule: the rule for names that become file paths.
#include "DUIPathRule.h"

// Walks the name once, cutting it at either kind of slash and testing each component as it ends.
bool DUIIsSafeRelativeName(const CQDString& strName)
{
    const int nLength = strName.GetLength();
    if (nLength == 0)
        return false;
    const char* szName = strName.GetBuffer();
    if (szName[0] == '/' || szName[0] == '\\')
        return false;
    int nStart = 0;
    for (int i = 0; i <= nLength; ++i)
    {
        // A virtual slash after the last character closes the last component: "a/.." is cut at i =
        // 4 with nStart = 2 and refused.
        const char ch = i < nLength ? szName[i] : '/';
        if (ch == '/' || ch == '\\')
        {
            if (i - nStart == 2 && szName[nStart] == '.' && szName[nStart + 1] == '.')
                return false;
            nStart = i + 1;
        }
    }
    return true;
}
