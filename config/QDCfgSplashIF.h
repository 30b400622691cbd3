// config - configuration manager
// QDCfgSplashIF: IQDCfgSplashIF, the start-up panel as the configuration manager sees it.
#pragma once

// IQDCfgSplashIF: implemented by the window side. The manager shows the panel at the start of its
// Initialize and closes it once its loading is done and at least two seconds have passed.
class IQDCfgSplashIF
{
public:
    virtual ~IQDCfgSplashIF() = default;

    virtual void ShowSplash() = 0;
    virtual void CloseSplash() = 0;
};
