// Test helpers of the protocol modules: an engine started with the library's own drivers.
#pragma once

#include <map>
#include <string>

#include "QDCMApi.h"

// A facade initialised from an in-memory archive of the documents (name -> XML text) and the
// script source, with the drivers of QDRegisterBuiltInModules; terminated on destruction.
class CModuleEngine
{
public:
    explicit CModuleEngine(const std::map<std::string, std::string>& documents,
                           const std::string& scripts = std::string());
    ~CModuleEngine();
    CModuleEngine(const CModuleEngine&) = delete;
    CModuleEngine& operator=(const CModuleEngine&) = delete;

    CQDCMApi& Api() { return m_Api; }
    CQDModuleController* Controller() { return m_Api.GetController(); }

private:
    std::string m_strArchive;
    CQDCMApi m_Api;
};
