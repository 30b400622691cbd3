// QDStdShare - base library
// QDProxyUtility: the proxy queries.
#include "QDProxyUtility.h"

bool IsProxyEnable()
{
    return false;
}

CQDString GetProxyAddress()
{
    return CQDString();
}

CQDString GetProxyPort()
{
    return CQDString();
}
