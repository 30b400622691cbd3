// config tests - support
// TestCfgManager: CTestCfgManager, the configuration manager base with the subclass's operations
// recorded instead of carried out.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDCfgManagerBase.h"

class CTestCfgManager : public CQDCfgManagerBase
{
public:
    // The operation log goes to logPath; the column keys are the application's.
    explicit CTestCfgManager(const std::string& logPath = std::string());
    ~CTestCfgManager() override;

    // Every recorded operation, "Operation(arguments)", in order.
    std::vector<std::string> GetEvents();
    int CountOf(const std::string& strOperation);
    // One OnProbe: the record, its "MACAddress" and the thread it arrived on.
    struct SProbed
    {
        CQDCMNIFInfo* pRecord = nullptr;
        std::string strMAC;
        std::thread::id threadID;
    };
    std::vector<SProbed> GetProbed();
    // The request codes DispatchRequest received, in order.
    std::vector<int> GetRequests();
    void SetInfoSetPrefix(const char* szPrefix) { m_strInfoSetPrefix = szPrefix; }
    CQDCMProbeInstance& GetProbeInstance() { return m_ProbeInstance; }
    bool IsStopThreadSet() const { return m_bStopThread; }
    long GetProbeInterval() const { return m_lProbeInterval; }
    CQDNIFListColumnList& GetAllColumns() { return m_AllColumnList; }
    CQDNIFListColumnList& GetDefaultColumns() { return m_DefaultColumnList; }
    // What the option dialog leaves for ApplyOptions.
    void SetColumnChanges(bool bChanged, bool bResetWidths)
    {
        m_bColumnListChanged = bChanged;
        m_bResetColumnWidth = bResetWidths;
    }
    void SetSort(const char* szColumn, bool bAscending)
    {
        m_strSortColumn = szColumn;
        m_bSortAscending = bAscending;
    }
    // How long each DispatchRequest takes.
    void SetRequestDelay(int nMs) { m_nRequestDelayMs = nMs; }
    // Codes whose DispatchRequest throws (EQDUnexpectedException).
    void SetThrowingRequest(int nCode) { m_nThrowingRequest = nCode; }

    // ---- the subclass's part
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override;
    void OnProbeException(CQDCMNIFInfo* pNIFInfo, EQDException* pException, CQDModuleInstance* pInstance,
                          CQDCallbackInfo* pInfo) override;
    void InitializeDialogs() override;
    void TerminateDevices() override;
    void Reprobe() override;
    int CompareNIFListItems(IQDNIFInfoIF* pItem1, IQDNIFInfoIF* pItem2, int nColumn, bool bAscending) override;
    int GetRecordState(CQDCMNIFInfo* pNIFInfo) override;
    void UpdateMenus() override;
    void DispatchRequest(int nRequestCode) override;
    void DeleteSettingFiles() override;
    CQDString GetExtendErrorString(CQDCMNIFInfo* pNIFInfo) override;
    void InitColumnListKeys() override;
    CQDString GetOperateLogPath() override;
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override;
    CQDString GetDebugText() override;

protected:
    void ShowStartupAlert(const char* szMessageID) override;

private:
    void Record(const std::string& strEvent);

    std::string m_strLogPath;
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::vector<int> m_Requests;
    std::vector<SProbed> m_Probed;
    std::atomic<int> m_nThrowingRequest{-1};
    std::atomic<int> m_nRequestDelayMs{0};
};
