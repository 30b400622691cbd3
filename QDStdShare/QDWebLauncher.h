// QDStdShare - base library
// QDWebLauncher: CQDWebLauncher, opens a URL with the user's default handler (browser).
#pragma once

// CQDWebLauncher: no state. Only web addresses (http, https) and the locally installed help
// ("file://" + the path of an existing .htm/.html file) are opened; the URL reaches the desktop's
// opener as one argument, never through a shell.
class CQDWebLauncher
{
public:
    virtual ~CQDWebLauncher();
    // True when the desktop accepted the URL; false for a refused URL or when it could not be opened.
    virtual bool OpenURL(const char* url);
    // Names a browser; the default handler is always used, so the name is ignored. True.
    virtual bool SetBrowser(const char* name);
};
