// cmapi tests - support
// EngineFixture: a facade initialised from an in-memory archive with the recording test driver
// under the module names the mapping uses.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QDCMApi.h"
#include "QDTestDriver.h"

class CEngineFixture
{
public:
    // Registers the test driver under the names, builds the archive and initialises the facade.
    CEngineFixture(const std::vector<std::string>& modules, const std::map<std::string, std::string>& documents,
                   const std::string& scripts = std::string(), CQDCMApiConfig* pConfig = nullptr);
    ~CEngineFixture();

    CQDCMApi& Api() { return m_Api; }
    CQDModuleController* Controller() { return m_Api.GetController(); }

private:
    std::string m_strArchive;
    CQDCMApi m_Api;
};
