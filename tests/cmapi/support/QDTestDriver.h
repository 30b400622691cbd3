// cmapi tests - support (library QDCMApiTestDriver, also linked by the device record tests)
// QDTestDriver: a module driver for tests that records what the engine asks of it and answers
// as each test scripts it, per module, method and packet list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "QDModInstanceIF.h"
#include "QDModule.h"

class CQDModuleInstance;
class CQDModuleParamCollection;

// What a driver object does in CallMethod for one (module, method, packet list); "*" as the
// packet list answers every list of that method.
struct STestAnswer
{
    // Stored into the instance's result when set.
    bool m_bSetResult = false;
    int m_nResult = 0;
    // Run on the requesting thread.
    std::function<void(CQDModuleInstance*, CQDModuleParamCollection*)> m_Action;
    // Starts a worker thread that, until the instance is stopped, writes the property
    // "Test.Counter" of the request's target under its lock; the driver object's Stop joins it.
    bool m_bStartWorker = false;
    // Run by the driver object's Stop, before it joins its worker.
    std::function<void(CQDModuleInstance*)> m_OnStop;
};

// Every call the test drivers receive, as "<module>:<operation>[:<detail>]", in order.
class CTestDriverLog
{
public:
    static void Add(const std::string& line);
    static std::vector<std::string> Lines();
    // The lines that begin with the prefix.
    static std::vector<std::string> Lines(const std::string& prefix);
    static void Clear();
};

// CTestModule: the driver; its module name is the one it is registered under.
class CTestModule : public CQDModule
{
public:
    // Registers the test driver's factory under each name (QDRegisterModuleFactory).
    static void RegisterAs(const std::vector<std::string>& moduleNames);
    // Removes every scripted answer, packet count and failure, and clears the log.
    static void Reset();
    static void SetAnswer(const std::string& module, const std::string& method, const std::string& packetList,
                          const STestAnswer& answer);
    static void SetPacketCount(const std::string& module, const std::string& packetList, int count);
    // The next OnInitialize of that module raises EQDUnexpectedException.
    static void FailNextInitialize(const std::string& module);
    // Whether the objects of that module can rewind between synchronous runs (false by default).
    static void SetRewind(const std::string& module, bool bRewind);

    void OnInitialize(CQDModuleParamCollection* pParams) override;
    void OnTerminate(CQDModuleParamCollection* pParams) override;
    int GetPacketCount(const char* packetListName) override;
    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;
};

// The driver object: logs ForwardToEach, CallMethod (with method and packet list), Stop and
// Terminate, and runs the scripted answer.
class CTestModInstance : public IQDModInstanceIF
{
public:
    explicit CTestModInstance(const std::string& module);
    ~CTestModInstance() override;

    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Answers as SetRewind says, logging "<module>:Rewind" when it can.
    bool Rewind() override;

    // Objects alive at this moment (made and not yet deleted), over all test drivers.
    static int LiveCount();

private:
    struct SWorker;
    std::string m_strModule;
    SWorker* m_pWorker;
    std::function<void(CQDModuleInstance*)> m_OnStop;
};
