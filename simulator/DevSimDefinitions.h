// simulator - loopback device simulator
// IDevSimDefinitions: where the simulator takes the engine definitions it answers by ("QDPC",
// "SNMP", "SLP"). CDevSimApiDefinitions reads them from a running module engine (tests: a second
// loader would start the core library twice); CDevSimArchiveDefinitions loads a definition
// archive itself (the program).
#pragma once

#include <memory>
#include <string>

class CQDCMApi;
class CQDDefineLoader;
class CQDXmlElement;

class IDevSimDefinitions
{
public:
    virtual ~IDevSimDefinitions() = default;
    // The root element of the named document; null when there is none.
    virtual CQDXmlElement* GetDocumentRoot(const char* szName) = 0;
};

class CDevSimApiDefinitions : public IDevSimDefinitions
{
public:
    explicit CDevSimApiDefinitions(CQDCMApi& api) : m_Api(api) {}
    CQDXmlElement* GetDocumentRoot(const char* szName) override;

private:
    CQDCMApi& m_Api;
};

class CDevSimArchiveDefinitions : public IDevSimDefinitions
{
public:
    // Loads the archive (qdres200.dat); the loader's exceptions pass on.
    explicit CDevSimArchiveDefinitions(const std::string& strPath);
    ~CDevSimArchiveDefinitions() override;
    CQDXmlElement* GetDocumentRoot(const char* szName) override;

private:
    std::unique_ptr<CQDDefineLoader> m_spLoader;
};
