// config tests - support
// RequestsFixture: the configuration operations manager started over the built resources with the
// loopback device simulator as its only peer, a recording window, and a recording "xdg-open" first
// on PATH. Inline, so only the programs that link the simulator see it.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "CfgManagerFixture.h"
#include "NIFSimulatorFixture.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDVariant.h"
#include "RecoveryPointCounting.h"

// The manager with the state the tests set up reachable.
class CRequestsManager : public TRecoveryPointCounting<CQDConfigManager>
{
public:
    using CQDConfigManager::ClaimSettingNIFInfo;
    void ReleaseSettingNIFInfo() { m_pSettingNIFInfo = nullptr; }
    void SetProbeOptionChanged(bool bChanged) { m_bProbeOptionChanged = bChanged; }
    CQDNIFListColumnList& GetColumns() { return m_ColumnList; }
    CQDCMProbeInstance& GetProbeInstance() { return m_ProbeInstance; }
    // Counts the runs of the request that checks for a new search.
    void CheckViewRefresh() override
    {
        CQDConfigManager::CheckViewRefresh();
        ++m_nViewRefreshChecks;
    }
    // Waits until the check ran nCount times; false after 10 s.
    bool WaitViewRefreshChecks(int nCount)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_nViewRefreshChecks < nCount && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_nViewRefreshChecks >= nCount;
    }

private:
    std::atomic<int> m_nViewRefreshChecks{0};
};

// A device record whose state flags the test sets.
class CStateRecord : public CQDCfgNIFInfo
{
public:
    void SetRebootingFlags(bool bRebooting, bool bError)
    {
        m_bRebooting = bRebooting;
        m_bRebootingError = bError;
    }
    void SetText(const char* szPath, const std::string& strValue)
    {
        CQDVariant value;
        value.SetString(CQDString(strValue.c_str()));
        SetPropertyValue(szPath, value, true);
    }
    void SetFlag(const char* szPath, bool bValue)
    {
        CQDVariant value;
        value.SetBool(bValue);
        SetPropertyValue(szPath, value, true);
    }
};

// A row of the device list with no record behind it (a device known only from its cache).
class CCachedRow : public IQDNIFInfoIF
{
public:
    explicit CCachedRow(std::map<std::string, std::string> values = {}) : m_Values(std::move(values)) {}
    bool GetValue(const char* name, CQDVariant& value) override
    {
        auto it = m_Values.find(name);
        if (it == m_Values.end())
            return false;
        value.SetString(CQDString(it->second.c_str()));
        return true;
    }
    CQDString GetValueString(const char* name, bool) override
    {
        auto it = m_Values.find(name);
        return it == m_Values.end() ? CQDString() : CQDString(it->second.c_str());
    }
    void Release() override {}
    int GetState() override { return -1; }

private:
    std::map<std::string, std::string> m_Values;
};

class CRequestsFixture : public CCfgManagerFixture
{
protected:
    // Appends one line per call: the argument count, then each argument on a line of its own;
    // exits with $QD_TEST_OPEN_STATUS.
    static constexpr const char* kOpener = "#!/bin/sh\n"
                                           "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                           " >> \"$QD_TEST_OPEN_LOG\"\n"
                                           "exit ${QD_TEST_OPEN_STATUS:-0}\n";

    CRequestsFixture()
        : m_Path("PATH", (m_Home.Join("bin") + ":/usr/bin:/bin").c_str())
        , m_OpenLog("QD_TEST_OPEN_LOG", m_Home.Join("open.log").c_str())
        , m_OpenStatus("QD_TEST_OPEN_STATUS", nullptr)
        , m_pRequests(std::make_unique<CRequestsManager>())
    {
        m_pWrapper = std::make_unique<CLoopbackCMWrapper>();
        mkdir(m_Home.Join("bin").c_str(), 0755);
        WriteFileText(m_Home.Join("bin/xdg-open"), kOpener);
        chmod(m_Home.Join("bin/xdg-open").c_str(), 0755);
        m_Window.SetManager(m_pRequests.get());
    }
    ~CRequestsFixture() override
    {
        m_Window.SetSelectedNIFInfo(nullptr);
        m_pRequests->ReleaseSettingNIFInfo();
        for (CStateRecord* pRecord : m_Records)
            delete pRecord;
        StopRequests();
        if (m_pSimulator != nullptr)
            m_pSimulator->Stop();
    }

    // The simulator with these devices in the test's own block, then the manager over the root
    // (the built one when empty) whose engine reaches nothing but the block: of the search routes
    // only the unicast one (the unicast list and the IP ranges) is created.
    void StartRequests(const std::string& strDevices = std::string(), const std::string& root = std::string())
    {
        m_pSimulator = NewBlockSimulator(m_Model, strDevices);
        QDRegisterBuiltInModules();
        CQDCMApi* pApi = m_pWrapper->GetApi();
        UseSimulatorPorts(pApi, *m_pSimulator);
        const std::string path = root.empty() ? BuiltResourceRoot() : root;
        m_bRequestsStarted = true;
        m_pRequests->Initialize(path.c_str(), m_pWrapper.get(), m_pOptions.get(), &m_Platform, &m_Window, nullptr);
        CreateOnlyRoute(pApi, "Probe.QDPC_for_UDP_Unicast");
        for (const char* instance : {"GetPeculiar_QDPC_Broadcast", "GetPeculiar_QDPC_DirectedBroadcast",
                                     "IOData_QDPC_Broadcast", "IOData_QDPC_DirectedBroadcast"})
            pApi->SetNotCreateInstance(instance, false);
        CDevSimApiDefinitions definitions(*pApi);
        m_pSimulator->Start(definitions);
        m_pRequests->StartThread();
    }
    void StopRequests()
    {
        if (!m_bRequestsStarted)
            return;
        m_bRequestsStarted = false;
        m_pRequests->CloseAll();
        m_pRequests->Terminate();
        m_Window.JoinCallbackThreads();
    }

    // Ends the search and waits until its last replies have been handled (no callback for half
    // a second), so that no reply is being merged away while the records are stopped.
    void EndSearch()
    {
        m_pRequests->GetProbeInstance().StopProbe();
        for (int before = -1; before != m_Window.GetCallbackThreadCount();)
        {
            before = m_Window.GetCallbackThreadCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        m_Window.JoinCallbackThreads();
    }

    // A record of the manager's engine (owned by the fixture) with these texts.
    CStateRecord* NewRecord(const std::map<std::string, std::string>& texts = {})
    {
        auto* pRecord = new CStateRecord();
        m_Records.push_back(pRecord);
        pRecord->SetApi(m_pWrapper->GetApi());
        pRecord->SetConfigManager(m_pRequests.get());
        for (const auto& text : texts)
            pRecord->SetText(text.first.c_str(), text.second);
        return pRecord;
    }

    // Every call the opener received: its arguments.
    std::vector<std::vector<std::string>> OpenerCalls()
    {
        std::vector<std::vector<std::string>> calls;
        if (!PathExists(m_Home.Join("open.log")))
            return calls;
        std::vector<std::string> lines;
        const std::string text = ReadFileText(m_Home.Join("open.log"));
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
            lines.push_back(text.substr(start, end - start));
        for (size_t i = 0; i < lines.size();)
        {
            const size_t count = std::stoul(lines[i++]);
            calls.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + count));
            i += count;
        }
        return calls;
    }
    // The calls of the window that start with the operation's name.
    std::vector<std::string> CallsOf(const std::string& strOperation)
    {
        std::vector<std::string> found;
        for (const std::string& text : m_Window.GetCallTexts())
            if (text.compare(0, strOperation.size() + 1, strOperation + "(") == 0)
                found.push_back(text);
        return found;
    }
    std::string Text(const char* szID) { return NIFText(m_pRequests->GetString(szID)); }

    CScopedEnv m_Path;
    CScopedEnv m_OpenLog;
    CScopedEnv m_OpenStatus;
    std::unique_ptr<CRequestsManager> m_pRequests;
    bool m_bRequestsStarted = false;
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
    std::vector<CStateRecord*> m_Records;
};
