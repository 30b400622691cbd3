// QDApp - window side
// QDAppPaths: the application's folders beside the folder of its program.
//
// The program is <root>/bin/<name>; its resources ("Settings" and the window texts), plug-ins (the
// controls bundle) and own libraries (libQDBoost) lie in folders beside bin. Paths are UTF-8
// without a trailing "/".
#pragma once

#include "QDString.h"

// <root>/Resources
CQDString GetAppResourcesFolder();
// <root>/plugins
CQDString GetAppPluginsFolder();
// <root>/lib
CQDString GetAppLibraryFolder();
