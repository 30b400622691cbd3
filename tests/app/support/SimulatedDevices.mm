// Window tests
// SimulatedDevices: simulated devices of the loopback simulator for the core owner's searches, and
// the demo profile of the user's options that finds them.
#import "SimulatedDevices.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DevSimConfig.h"
#include "DevSimDefinitions.h"
#include "DevSimModel.h"
#include "DevSimulator.h"
#include "QDException.h"

CSimulatedDevices::CSimulatedDevices(const std::string& strConfigText)
    : m_pModel(std::make_unique<CDevSimModel>())
{
    m_pModel->LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
    m_pSimulator = std::make_unique<CDevSimulator>(*m_pModel, CDevSimConfig::Parse(strConfigText));
    m_pSimulator->Bind(true);
    CDevSimArchiveDefinitions definitions(std::string(QD_TEST_BINARY_DIR) + "/Resources/Settings/Resources/Default/qdres200.dat");
    m_pSimulator->Start(definitions);
}

CSimulatedDevices::~CSimulatedDevices() { m_pSimulator->Stop(); }

std::string CSimulatedDevices::DemoDevicesText()
{
    std::ifstream file(std::string(QD_TEST_SOURCE_DIR) + "/resources/devsim/devices.xml");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<CSimulatedDevices> CSimulatedDevices::StartDemo(std::string& strError)
{
    try
    {
        return std::make_unique<CSimulatedDevices>(DemoDevicesText());
    }
    catch (EQDException* pException)
    {
        strError = pException->GetMessage().GetBuffer();
        pException->Delete();
        return nullptr;
    }
}

std::string RecordMAC(const std::string& strMAC)
{
    std::string digits;
    for (char c : strMAC)
        if (c != ':')
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digits;
}

void SeedDemoProfile()
{
    const char* szHome = std::getenv("HOME");
    if (szHome == nullptr)
        throw std::runtime_error("no HOME");
    const std::string strConfig = std::string(szHome) + "/.config";
    const std::string strProfile = strConfig + "/Quindara Config V4";
    ::mkdir(strConfig.c_str(), 0700);
    ::mkdir(strProfile.c_str(), 0700);
    std::ifstream demo(std::string(QD_TEST_SOURCE_DIR) + "/resources/devsim/OptionSettings.demo.xml");
    std::ofstream(strProfile + "/OptionSettings.xml") << demo.rdbuf();
}
