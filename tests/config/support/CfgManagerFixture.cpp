// config tests - support
// CfgManagerFixture: CCfgManagerFixture, a configuration manager started over the built resources.
#include "CfgManagerFixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace
{
// Prepares what a configuration manager needs in a test and controls its life: a resource root,
// environment variables pointing into a temporary home, an options file, and Start and Stop.
// Entries serves both the linked root and the thread count, and returns an empty list for a folder
// that cannot be opened. Start and Stop reach the manager through StartedManager, so a derived
// fixture can run another one.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}
} // namespace

std::string BuiltResourceRoot() { return std::string(QD_TEST_BINARY_DIR) + "/Resources/Settings"; }

std::string LinkedResourceRoot(const std::string& folder, bool bPortable, const std::vector<std::string>& missing)
{
    const std::string built = BuiltResourceRoot();
    const std::string root = folder + "/Root";
    mkdir(root.c_str(), 0700);
    for (const std::string& top : Entries(built))
    {
        // Only the folders on the way to "Resources/Default" are created for real; their siblings
        // are linked whole. Linking that folder too would make the marker land in the built
        // resources.
        if (top != "Resources")
        {
            symlink((built + "/" + top).c_str(), (root + "/" + top).c_str());
            continue;
        }
        mkdir((root + "/Resources").c_str(), 0700);
        for (const std::string& language : Entries(built + "/Resources"))
        {
            if (language != "Default")
            {
                symlink((built + "/Resources/" + language).c_str(), (root + "/Resources/" + language).c_str());
                continue;
            }
            const std::string target = root + "/Resources/Default";
            mkdir(target.c_str(), 0700);
            for (const std::string& file : Entries(built + "/Resources/Default"))
            {
                // Names are compared exactly, and a listed name that does not exist in the built
                // folder has no effect.
                if (std::find(missing.begin(), missing.end(), file) == missing.end())
                    symlink((built + "/Resources/Default/" + file).c_str(), (target + "/" + file).c_str());
            }
            if (bPortable)
                std::ofstream(target + "/QuindaraConfig_Portable").put('\n');
        }
    }
    return root;
}

// Linux keeps one entry per thread in this folder, so the calling thread is counted too.
int ThreadCount() { return static_cast<int>(Entries("/proc/self/task").size()); }

// The home folder is declared before the variables that use its path, and these before the
// options, wrapper and manager, which are therefore created with the private environment in place.
CCfgManagerFixture::CCfgManagerFixture()
    : m_ConfigHome("XDG_CONFIG_HOME", m_Home.Path().c_str())
    , m_RuntimeDir("XDG_RUNTIME_DIR", m_Home.Path().c_str())
    , m_Language("LC_ALL", "en_US.UTF-8")
    , m_pOptions(std::make_unique<CQDConfigOptions>())
    , m_pWrapper(std::make_unique<CQDCMWrapper>())
    , m_pManager(std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log")))
{
    m_Window.SetManager(m_pManager.get());
}

CCfgManagerFixture::~CCfgManagerFixture()
{
    // During this destructor StartedManager resolves to this class's version, so a fixture that
    // overrides it has to call Stop earlier.
    if (m_bStarted)
        Stop();
    m_Window.JoinCallbackThreads();
}

void CCfgManagerFixture::Start(const std::string& root, bool bSplash)
{
    // Set before Initialize, so that the destructor still terminates a manager whose start threw.
    m_bStarted = true;
    const std::string path = root.empty() ? BuiltResourceRoot() : root;
    StartedManager()->Initialize(path.c_str(), m_pWrapper.get(), m_pOptions.get(), &m_Platform, &m_Window,
                                 bSplash ? &m_Window : nullptr);
}

void CCfgManagerFixture::Stop()
{
    m_bStarted = false;
    StartedManager()->Terminate();
    m_Window.JoinCallbackThreads();
}

void WriteUserOptions(const std::string& folder, const std::string& strBody)
{
    // An already existing folder is fine, as the result is ignored, but its parent must exist. The
    // body is inserted as raw XML, without escaping.
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/OptionSettings.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options xmlns=\"QuindaraConfig-4.0.1\">" << strBody
        << "</Options>\n";
}

void CCfgManagerFixture::WriteOptions(const std::string& strBody) { WriteUserOptions(SettingsFolder(), strBody); }
