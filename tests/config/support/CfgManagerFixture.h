// config tests - support
// CfgManagerFixture: CCfgManagerFixture, a configuration manager started over the built resources
// with a recording window, a window-less dialog platform and a private settings folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "QDCMWrapper.h"
#include "QDConfigOptions.h"
#include "RecordingWindow.h"
#include "TestCfgManager.h"
#include "TestPlatform.h"

// The resource root the build writes (Resources/, TemplateSet/, HELP/).
std::string BuiltResourceRoot();
// A resource root in folder whose files are links to the built ones; with bPortable the portable
// marker lies in its "Resources/Default"; the named files of "Resources/Default" are left out.
std::string LinkedResourceRoot(const std::string& folder, bool bPortable,
                               const std::vector<std::string>& missing = {});
// The user's options file in the folder with these children of "Options", in the built defaults'
// version.
void WriteUserOptions(const std::string& folder, const std::string& strBody);
// The threads of this process.
int ThreadCount();

class CCfgManagerFixture : public ::testing::Test
{
protected:
    CCfgManagerFixture();
    ~CCfgManagerFixture() override;

    // Initialize over the root (the built one when empty), with the recording window as main
    // window and, with bSplash, as splash. Exceptions pass.
    void Start(const std::string& root = std::string(), bool bSplash = false);
    // Terminate, then the window's callback threads joined.
    void Stop();
    std::string SettingsFolder() const { return m_Home.Join("Quindara Config V4"); }
    // The manager Start and Stop act on: the recording one, unless a fixture runs another.
    virtual CQDCfgManagerBase* StartedManager() { return m_pManager.get(); }
    // The user's options file with these children of "Options", in the built defaults' version.
    void WriteOptions(const std::string& strBody);

    CScopedTempFolder m_Home;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_RuntimeDir;
    CScopedEnv m_Language;
    CTestPlatform m_Platform;
    CRecordingWindow m_Window;
    std::unique_ptr<CQDConfigOptions> m_pOptions;
    std::unique_ptr<CQDCMWrapper> m_pWrapper;
    std::unique_ptr<CTestCfgManager> m_pManager;
    bool m_bStarted = false;
};
