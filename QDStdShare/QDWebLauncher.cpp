// QDStdShare - base library
// QDWebLauncher: CQDWebLauncher over the platform's URL opener.
#include "QDWebLauncher.h"

#include "QDUrlOpener.h"

CQDWebLauncher::~CQDWebLauncher() = default;

bool CQDWebLauncher::OpenURL(const char* url)
{
    return qdplatform::OpenURLWithDefaultHandler(url);
}

bool CQDWebLauncher::SetBrowser(const char* name)
{
    (void)name;
    return true;
}
