// QDApp - window side
// QDConfigHandleBootCheck: the start-up checks of the core owner, before any core object exists.
#import "QDConfigHandle.h"

#include "QDAppPaths.h"
#include "QDCfgProcessCheck.h"
#include "QDFileUtility.h"
#include "QDPathUtility.h"
#import "QDStringBridge.h"

namespace
{
// The controls bundle in the plug-ins folder, and the regular-expression library in the library
// folder.
const char* const kControlsBundle = "QDDUICA.bundle";
const char* const kBoostLibrary = "libQDBoost.so";

NSString* Joined(const CQDString& strFolder, const char* szName)
{
    return ToNSString(AppendPath(strFolder.GetBuffer(), szName));
}
} // namespace

@implementation QDConfigHandle (QDConfigHandleBootCheck)

+ (NSString*)DefaultResourceRoot
{
    return Joined(GetAppResourcesFolder(), "Settings");
}

+ (BOOL)BootCheck
{
    return [self BootCheckWithResourceRoot:[self DefaultResourceRoot] pluginsFolder:ToNSString(GetAppPluginsFolder())
                             libraryFolder:ToNSString(GetAppLibraryFolder())];
}

+ (BOOL)CheckNeedFiles
{
    return [self CheckNeedFilesInPluginsFolder:ToNSString(GetAppPluginsFolder())
                                 libraryFolder:ToNSString(GetAppLibraryFolder())];
}

+ (BOOL)BootCheckWithResourceRoot:(NSString*)root pluginsFolder:(NSString*)plugins libraryFolder:(NSString*)library
{
    CQDCfgProcessCheck check;
    if (!check.Check(FromNSString(root).GetBuffer()))
        return NO;
    if (![self CheckNeedFilesInPluginsFolder:plugins libraryFolder:library])
    {
        check.ShowWarningMessageBox("ERROR_DEFAULT_FILE_LOAD");
        // This run will not start: the next one must not find it running.
        check.ReleaseInstanceLock();
        return NO;
    }
    if (check.IsLocalizedSetMissing())
        check.ShowWarningMessageBox("WARNING_DEFAULT_FILE_LOAD");
    return YES;
}

+ (BOOL)CheckNeedFilesInPluginsFolder:(NSString*)plugins libraryFolder:(NSString*)library
{
    const CQDString strBundle = AppendPath(FromNSString(plugins).GetBuffer(), kControlsBundle);
    const CQDString strLibrary = AppendPath(FromNSString(library).GetBuffer(), kBoostLibrary);
    return IsFileExists(strBundle.GetBuffer(), QD_FILE_KIND_ANY) &&
                   IsFileExists(strLibrary.GetBuffer(), QD_FILE_KIND_ANY)
               ? YES
               : NO;
}

@end
