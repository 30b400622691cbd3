// QDStdShare - base library
// QDProxyUtility: the system's proxy settings; on this platform no proxy is ever configured.
#pragma once

#include "QDString.h"

// Always false.
bool IsProxyEnable();
// Always empty.
CQDString GetProxyAddress();
// Always empty.
CQDString GetProxyPort();
