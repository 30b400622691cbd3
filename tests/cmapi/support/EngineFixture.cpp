// cmapi tests - support
// EngineFixture: the initialised facade of the engine tests.
#include "EngineFixture.h"

#include "CMApiTestSupport.h"

// Starts a facade for one test from cleared driver state and shuts it down when the fixture goes.
CEngineFixture::CEngineFixture(const std::vector<std::string>& modules,
                               const std::map<std::string, std::string>& documents, const std::string& scripts,
                               CQDCMApiConfig* pConfig)
{
    // Drops whatever was scripted earlier, so answers, packet counts and failures must be set
    // after the fixture is built.
    CTestModule::Reset();
    CTestModule::RegisterAs(modules);
    m_strArchive = BuildDefineArchive(documents, scripts);
    CQDCMApiConfig config;
    // Works on a copy, so the caller's configuration does not take on the archive pointer.
    if (pConfig != nullptr)
        config = *pConfig;
    // The pointer goes into m_strArchive, which is declared before m_Api and so outlives it.
    config.SetDefineData(&m_strArchive[0], static_cast<int>(m_strArchive.size()));
    m_Api.Initialize(&config, nullptr);
}

CEngineFixture::~CEngineFixture()
{
    QD_SILENT_BEGIN
        m_Api.Terminate();
    QD_SILENT_END
}
