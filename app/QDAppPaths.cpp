// QDApp - window side
// QDAppPaths: the application's folders beside the folder of its program.
#include "QDAppPaths.h"

#include "QDPathUtility.h"

CQDString GetAppResourcesFolder() { return GetResourcesFolder(); }

CQDString GetAppPluginsFolder() { return GetExecutableSiblingFolder("plugins"); }

CQDString GetAppLibraryFolder() { return GetExecutableSiblingFolder("lib"); }
