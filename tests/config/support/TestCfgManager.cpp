// config tests - support
// TestCfgManager: CTestCfgManager, the configuration manager base with the subclass's operations
// recorded instead of carried out.
#include "TestCfgManager.h"

#include <chrono>
#include <thread>

#include "QDCMNIFInfo.h"
#include "QDConfigOptionKeys.h"
#include "QDVariant.h"
#include "QDException.h"
#include "QDThreadLock.h"

// Stands in for a configuration subclass in tests: operations either append a text such as
// "Reprobe()" to one event list or answer with fixed values. Events, request codes and probe
// records share one mutex, because calls may arrive on a thread other than the test's, and the
// getters return copies taken under it. That mutex is not recursive, so code that holds it must
// release it before calling Record.
CTestCfgManager::CTestCfgManager(const std::string& logPath) : m_strLogPath(logPath)
{
    m_strInfoSetPrefix = "qdres3";
}

CTestCfgManager::~CTestCfgManager() = default;

std::vector<std::string> CTestCfgManager::GetEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

// Matches the name together with its opening bracket, so counting "OnProbe" finds "OnProbe(true)"
// but not "OnProbeException()".
int CTestCfgManager::CountOf(const std::string& strOperation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const std::string& event : m_Events)
        count += event.compare(0, strOperation.size() + 1, strOperation + "(") == 0 ? 1 : 0;
    return count;
}

std::vector<int> CTestCfgManager::GetRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void CTestCfgManager::Record(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(strEvent);
}

// Keeps the MAC address as text beside the pointer, so a test can compare it without reading the
// record again. A null record is still stored, with an empty text.
void CTestCfgManager::OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain)
{
    SProbed probed;
    probed.pRecord = pNIFInfo;
    if (pNIFInfo != nullptr)
        probed.strMAC = pNIFInfo->GetPropertyValue("MACAddress").ToString("").GetBuffer();
    probed.threadID = std::this_thread::get_id();
    {
        // The lock ends with this block, since Record takes the same mutex and would otherwise
        // deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Probed.push_back(probed);
    }
    Record(std::string("OnProbe(") + (bAgain ? "true" : "false") + ")");
}

std::vector<CTestCfgManager::SProbed> CTestCfgManager::GetProbed()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Probed;
}

void CTestCfgManager::OnProbeException(CQDCMNIFInfo*, EQDException*, CQDModuleInstance*, CQDCallbackInfo*)
{
    Record("OnProbeException()");
}

void CTestCfgManager::InitializeDialogs() { Record("InitializeDialogs()"); }
// Puts the state at the moment of the call into the event, for example "TerminateDevices(thread
// stopped, queue empty)", so a test can check what had already ended by then.
void CTestCfgManager::TerminateDevices()
{
    int queued = 0;
    {
        CQDThreadLock lock(&m_CallbackSync);
        lock.Lock();
        queued = m_CallbackList.GetCount();
    }
    Record(std::string("TerminateDevices(") + (IsRunning() ? "thread running" : "thread stopped") + ", " +
           (queued == 0 ? "queue empty" : "queue not empty") + ")");
}
void CTestCfgManager::Reprobe() { Record("Reprobe()"); }

int CTestCfgManager::CompareNIFListItems(IQDNIFInfoIF*, IQDNIFInfoIF*, int, bool) { return 0; }
int CTestCfgManager::GetRecordState(CQDCMNIFInfo*) { return 0; }
void CTestCfgManager::UpdateMenus() { Record("UpdateMenus()"); }

void CTestCfgManager::DispatchRequest(int nRequestCode)
{
    {
        // Both lists grow under one lock and before the delay or the throw, so a slow or refused
        // request is already visible to the test.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(nRequestCode);
        m_Events.push_back("DispatchRequest(" + std::to_string(nRequestCode) + ")");
    }
    // Sleeps without the mutex, so the getters stay usable while a request is running.
    if (m_nRequestDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nRequestDelayMs.load()));
    if (nRequestCode == m_nThrowingRequest)
        QD_THROW_ARGS(EQDUnexpectedException, "QDConfigTest", "TestCfgManager", "request refused");
}

void CTestCfgManager::DeleteSettingFiles() { Record("DeleteSettingFiles()"); }
CQDString CTestCfgManager::GetExtendErrorString(CQDCMNIFInfo*) { return CQDString(); }

void CTestCfgManager::InitColumnListKeys()
{
    m_strColumnListKey = QDCFG_KEY_COLUMN_LIST;
    m_strDefaultColumnListKey = QDCFG_DEFAULTS_KEY_COLUMN_LIST;
}

CQDString CTestCfgManager::GetOperateLogPath() { return CQDString(m_strLogPath.c_str()); }

void CTestCfgManager::GetData(const char*, CQDVariant&, int* pStatus)
{
    if (pStatus != nullptr)
        *pStatus = 2;
}

void CTestCfgManager::SetData(const char*, const CQDVariant&, int, bool) {}
bool CTestCfgManager::IsInDataSet(const char*, const char*) { return false; }
CQDString CTestCfgManager::GetDebugText() { return CQDString(); }

// A null message id is recorded as "ShowStartupAlert()", because a std::string cannot be built
// from null.
void CTestCfgManager::ShowStartupAlert(const char* szMessageID)
{
    Record("ShowStartupAlert(" + std::string(szMessageID != nullptr ? szMessageID : "") + ")");
}
