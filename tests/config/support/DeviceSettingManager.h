// config tests - support
// DeviceSettingManager: the configuration operations with the steps of other areas recorded, and a
// platform that keeps in order what the state dialog shows.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QDConfigManager.h"
#include "TestPlatform.h"

// The configuration operations with the steps of other areas recorded: the request codes of the
// device settings run their steps; the dialogs' values are kept in a table.
class CDeviceSettingManager : public CQDConfigManager
{
public:
    explicit CDeviceSettingManager(const std::string& logPath) : m_strLogPath(logPath) {}

    std::vector<std::string> GetEvents();
    void ClearEvents();
    int CountOf(const std::string& strEvent);
    // The value a dialog wrote ("" when none).
    std::string Value(const char* szName);
    QDCFG_EXEC_MODE GetExecMode() { return static_cast<QDCFG_EXEC_MODE>(m_eExecMode); }
    void SetExecMode(QDCFG_EXEC_MODE eMode) { m_eExecMode = eMode; }
    // A record as the device operation's, without the start.
    bool Claim(CQDCfgNIFInfo* pRecord) { return ClaimSettingNIFInfo(pRecord); }
    void Unclaim() { m_pSettingNIFInfo.store(nullptr); }

    CQDString GetOperateLogPath() override;
    void DispatchRequest(int nRequestCode) override;
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override { return true; }
    CQDString GetOptionText(const char* szName) override;
    void ClearPasswordEntries() override;
    void UpdateMenus() override;
    void PostEndDialogDeviceSetting() override;
    void PostChoiceExecCommand() override;
    void ChoiceExecCommand() override;
    void PostStartGetStatusListInfoSequence() override;
    void OnEndDeviceStatusList(bool bRemoveDetailInfo) override;
    void OnEndDeviceSetting(bool bRemoveDetailInfo) override;

private:
    void Record(const std::string& strEvent);

    std::string m_strLogPath;
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::map<std::string, CQDVariant> m_Values;
};

// The platform, with what the state dialog shows kept in order: "state:<text>", "range:<max>"
// and "position:<value>".
class CJournalPlatform : public CTestPlatform
{
public:
    void Watch(DUI_PLATFORM_CONTROL hControl, const std::string& strKind);
    // Runs on the thread that shows each new state text, before the text is kept (set before the
    // dialogs are shown).
    void SetStateHook(std::function<void(const std::string&)> hook) { m_StateHook = std::move(hook); }
    void Add(const std::string& strEntry);
    std::vector<std::string> Journal();

    void SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue, int nRow,
                        int nColumn) override;
    void SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                      int nColumn) override;
    void SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                  int nColumn) override;

private:
    std::mutex m_JournalMutex;
    std::map<DUI_PLATFORM_CONTROL, std::string> m_Watched;
    std::vector<std::string> m_Journal;
    std::function<void(const std::string&)> m_StateHook;
};
