// config tests - support
// ScriptFixture: the configuration operations whose shared steps (state dialog, login, send,
// factory reset) are recorded instead of carried out, and the scripts that the tests of the
// device dialogs' script functions run.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "QDConfigManager.h"

class CQDScriptCollection;

// The calls under test (one script function each), the completion scripts of a record's settings
// dialog (each leaves its arguments in a value of its own: "Builtin", "Refreshed", "FailedSet" and
// "FailedName", "Operated") and the setting items of those values.
extern const char* const kScriptFunctionCalls;
extern const char* const kScriptCompletions;
extern const char* const kScriptSettingItems;
void CompileScripts(const char* source, CQDScriptCollection& collection);

// How a script run ended: its value as text, or the exception's class and code.
struct SScriptRun
{
    std::string strValue;
    std::string strException;
    int nCode = 0;
};
// Fills strException and nCode from the exception and releases it.
void CatchScriptRun(EQDException* pException, SScriptRun& run);

// The manager: the posted requests and the steps of other areas are recorded; the dialogs it
// judges by are marked showing without a window.
class CScriptTestManager : public CQDConfigManager
{
public:
    std::vector<std::string> GetEvents();
    void ClearEvents();
    // The request codes PostRequest received (nothing is posted).
    std::vector<int> GetRequests();

    void SetSettingRecord(CQDCfgNIFInfo* pRecord) { m_pSettingNIFInfo = pRecord; }
    void SetExecMode(QDCFG_EXEC_MODE eMode) { m_eExecMode = eMode; }
    // The dialog's logic bound to the record and marked showing, as its window would do, under a
    // handle of the platform's.
    void MarkShowing(CQDCfgDUIDialogLogics& logics, CQDCfgNIFInfo* pRecord, QDCFG_EXEC_MODE eMode,
                     DUI_PLATFORM_CONTROL hDialog);
    CQDCfgDUIDialogLogics& DeviceSetting() { return m_DeviceSettingLogics; }
    CQDCfgDUIDialogLogics& ShowState() { return m_ShowStateLogics; }
    CQDCfgDUIDialogLogics& SendProgress() { return m_SendProgressLogics; }
    const QDCFG_SCRIPT_COMPLETION& BuiltinCallback() const { return m_BuiltinCommandCallback; }
    const CQDString& PeculiarOperation() const { return m_strPeculiarOperation; }
    int ImportCertificateFile(const CQDString& strPath, int nKind, const CQDString& strPassword,
                              const CQDString& strDevice)
    {
        return ImportCertificate(strPath, nKind, strPassword, strDevice);
    }
    IQDCMCallbackIF& Callbacks() { return *this; }
    // Requests go the callback road to DispatchRequest instead of being only recorded.
    void SetPostRequests(bool bPost) { m_bPostRequests = bPost; }

    void PostRequest(int nRequestCode, QD_CALLBACK_FUNC pFunction, void* pData) override;
    void PostStartExtendFactReset(int nCommand) override;
    void ShowShowState(QDCFG_EXEC_MODE eMode, CQDCfgDUIDialogLogics* pParentPane) override;
    void OnEndDeviceSetting(bool bRemoveDetailInfo) override;
    void StartRebootPolingForSettingNIF() override;
    void EndRecoveryPoint(bool bSuccess, unsigned long ulID) override;

private:
    void Record(const std::string& strEvent);

    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::vector<int> m_Requests;
    bool m_bPostRequests = false;
};

inline CQDVariant TextValue(const char* szText)
{
    CQDVariant value;
    value.SetString(szText, QD_CHARSET_UTF8);
    return value;
}

inline CQDVariant IntValue(int nValue)
{
    CQDVariant value;
    value.SetInt(nValue);
    return value;
}
