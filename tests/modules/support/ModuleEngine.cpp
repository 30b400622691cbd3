// Test helpers of the protocol modules: an engine started with the library's own drivers.
#include "ModuleEngine.h"

#include "CMApiTestSupport.h"
#include "QDRegisterBuiltInModules.h"

CModuleEngine::CModuleEngine(const std::map<std::string, std::string>& documents, const std::string& scripts)
{
    QDRegisterBuiltInModules();
    m_strArchive = BuildDefineArchive(documents, scripts);
    CQDCMApiConfig config;
    config.SetDefineData(&m_strArchive[0], static_cast<int>(m_strArchive.size()));
    m_Api.Initialize(&config, nullptr);
}

CModuleEngine::~CModuleEngine()
{
    QD_SILENT_BEGIN
        m_Api.Terminate();
    QD_SILENT_END
}
