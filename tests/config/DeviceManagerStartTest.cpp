// Tests of the device manager inside the configuration operations: started with the dialogs over
// the settings folder and the options' groups, shut down with the devices, and files that cannot
// be used kept aside at the start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDCMWrapper.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "QDMyDeviceGroupInfoList.h"
#include "support/CfgManagerFixture.h"
#include "support/RecordingWindow.h"
#include "TestPlatform.h"

namespace
{
// The configuration operations with their device manager in view.
class CDeviceConfigManager : public CQDConfigManager
{
public:
    // Opens the inherited manager to the tests, so that they look at the same instance that
    // Initialize and Terminate work on.
    CQDDeviceManager& Devices() { return m_DeviceManager; }
};

// The member order matters: m_ConfigHome and m_RuntimeDir take their value from m_Home, so the
// folder comes first. m_Manager comes last and is therefore destroyed first, before the wrapper,
// options, platform and window whose addresses Initialize received.
class DeviceManagerStartTest : public ::testing::Test
{
protected:
    DeviceManagerStartTest()
        : m_ConfigHome("XDG_CONFIG_HOME", m_Home.Path().c_str())
        , m_RuntimeDir("XDG_RUNTIME_DIR", m_Home.Path().c_str())
        , m_Language("LC_ALL", "en_US.UTF-8")
    {
        m_Window.SetManager(&m_Manager);
    }
    ~DeviceManagerStartTest() override
    {
        // Both calls run before any member is destroyed. The first test has already called
        // Terminate itself, so this one must also work on a manager that was shut down before.
        m_Manager.Terminate();
        m_Window.JoinCallbackThreads();
    }
    std::string SettingsFolder() const { return m_Home.Join("Quindara Config V4"); }
    // Kept out of the constructor so that a test can put its files into the settings folder before
    // the manager reads them.
    void Start()
    {
        m_Manager.Initialize(BuiltResourceRoot().c_str(), &m_Wrapper, &m_Options, &m_Platform, &m_Window, nullptr);
    }

    CScopedTempFolder m_Home;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_RuntimeDir;
    CScopedEnv m_Language;
    CTestPlatform m_Platform;
    CRecordingWindow m_Window;
    CQDConfigOptions m_Options;
    CQDCMWrapper m_Wrapper;
    CDeviceConfigManager m_Manager;
};

TEST_F(DeviceManagerStartTest, TheDialogsStartTheDeviceManagerInTheSettingsFolderAndTheDevicesStopIt)
{
    mkdir(SettingsFolder().c_str(), 0700);
    std::FILE* pFile = std::fopen((SettingsFolder() + "/OptionSettings.xml").c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options xmlns=\"QuindaraConfig-4.0.1\"><MyDevice>"
               "<DeviceGroup id=\"g1\" name=\"Office\"/></MyDevice></Options>\n",
               pFile);
    // Closing flushes the text to disk, which has to happen before Start reads the file.
    std::fclose(pFile);
    Start();
    EXPECT_EQ(m_Manager.Devices().GetConfigManager(), &m_Manager);
    // The group exists, as the count of 1 on the next line shows, but it has no device, and the
    // flag follows the members.
    EXPECT_FALSE(m_Manager.Devices().GetGroupFlag("g1"));
    EXPECT_EQ(m_Manager.Devices().GetMyDeviceManager().GetGroupCount(), 1);
    // The group was given in OptionSettings.xml alone, so its id in this file shows that the start
    // wrote the options' groups here.
    const std::string groups = ReadFileText(SettingsFolder() + "/MyDevices.xml");
    EXPECT_NE(groups.find("id=\"g1\""), std::string::npos) << groups;
    m_Manager.Terminate();
    EXPECT_EQ(m_Manager.Devices().GetConfigManager(), nullptr);
    EXPECT_EQ(m_Manager.Devices().GetMyDeviceManager().GetGroupCount(), 0);
}

// Files that cannot be used do not end the start: each is kept aside, and the user is told once.
TEST_F(DeviceManagerStartTest, UnusableDeviceFilesAreKeptAsideAndToldOnce)
{
    mkdir(SettingsFolder().c_str(), 0700);
    const std::string groups = SettingsFolder() + "/MyDevices.xml";
    const std::string caches = SettingsFolder() + "/DeviceCaches.xml";
    // Both files break off inside a tag, so neither parses as XML.
    WriteFileText(groups, "<GroupList><Group");
    WriteFileText(caches, "<MyDeviceCache><DeviceCache mac=");
    Start();
    EXPECT_EQ(ReadFileText(groups + ".broken"), "<GroupList><Group");
    EXPECT_EQ(ReadFileText(caches + ".broken"), "<MyDeviceCache><DeviceCache mac=");
    // Under the old name there is a new, usable group file beside the kept copy.
    EXPECT_NE(ReadFileText(groups).find("<GroupList"), std::string::npos);
    int warnings = 0;
    for (const std::string& text : m_Window.GetCallTexts())
        if (text.rfind("ShowWarningMessage(Quindara Config, The My Devices groups or the device caches could not be used", 0) == 0)
            ++warnings;
    // Two files were broken, yet one message covers both.
    EXPECT_EQ(warnings, 1);
}
} // namespace
