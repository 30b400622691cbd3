// QDConfig - configuration
// QDConfigManagerDeviceSetting: opening the device settings: the start, the state dialog that every
// device operation passes through, and the end of the settings. The device-state check and the
// login are in QDConfigManagerDeviceSettingLogin.cpp, the details and the settings dialog in
// QDConfigManagerDeviceSettingDetail.cpp.
#include "DUIManager.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDScriptCompiler.h"

// ---- helpers shared by the steps --------------------------------------------------------------

bool CQDConfigManager::IsSettingRecord(CQDCMNIFInfo* pNIFInfo)
{
    CQDCfgNIFInfo* pSetting = SettingRecord();
    return pNIFInfo != nullptr && pSetting != nullptr && pNIFInfo == static_cast<CQDCMNIFInfo*>(pSetting);
}

void CQDConfigManager::EndStateDialog(int nResult)
{
    if (m_ShowStateLogics.IsShowing())
        m_ShowStateLogics.EndDialog(nResult);
}

void CQDConfigManager::ShowCaptionedError(const char* szID)
{
    if (m_pMainWindowIF != nullptr)
        m_pMainWindowIF->ShowErrorMessage(m_strAppCaption.GetBuffer(), GetString(szID).GetBuffer(), false);
}

void CQDConfigManager::FailSettingRecord(CQDCMNIFInfo* pNIFInfo)
{
    int nResult = 0;
    if (pNIFInfo == nullptr || !pNIFInfo->IsStop())
    {
        ShowCaptionedError("ERROR_FAILED_SETDETAIL");
        nResult = -1;
    }
    EndStateDialog(nResult);
}

void CQDConfigManager::ForgetPasswords(CQDCfgNIFInfo* pNIFInfo)
{
    m_strLoginPassword.Empty();
    m_strNewPassword.Empty();
    m_bNewPassword = false;
    ClearPasswordEntries();
    if (pNIFInfo != nullptr)
    {
        pNIFInfo->SetPassword("");
        pNIFInfo->SetNewPassword("");
    }
}

// ---- start and state dialog -------------------------------------------------------------------

void CQDConfigManager::StartDeviceSetting() { StartDeviceOperation(QDCFG_EXEC_DEVICE_SETTING); }

void CQDConfigManager::StartDeviceOperation(QDCFG_EXEC_MODE eMode)
{
    CQDCfgNIFInfo* pClaimed = nullptr;
    bool bShown = false;
    RunOperation(__LINE__, [&] {
        // Another device operation holds its record: nothing at all.
        if (SettingRecord() != nullptr)
            return;
        ReloadInfoSet();
        if (CQDScriptCompiler::IsDebugInfoEnabled())
            CQDCMWrapper::ReloadTemplateFileCache();
        SetNewPasswordFlag(false);
        SetNewPassword(nullptr);
        SetLoginPassword(nullptr);
        if (m_pMainWindowIF == nullptr)
            return;
        // An entry known only from the device cache has no record: nothing starts.
        CQDDeviceInfo* pDeviceInfo = nullptr;
        CQDCfgNIFInfo* pRecord = nullptr;
        GetSelectedEntry(pDeviceInfo, pRecord);
        if (pRecord == nullptr || !ClaimSettingNIFInfo(pRecord))
            return;
        pClaimed = pRecord;
        m_pSettingDeviceInfo = pDeviceInfo;
        pRecord->SetEditMode(true);
        UpdateMenus();
        m_pMainWindowIF->SetCursorWait();
        bShown = true;
        ShowShowState(eMode, nullptr);
    });
    // A failure between the claim and the state dialog would keep the record claimed for good.
    if (pClaimed != nullptr && !bShown)
    {
        RunOperation(__LINE__, [&] {
            if (m_pMainWindowIF != nullptr)
                m_pMainWindowIF->SetCursorNormal();
            EndDeviceOperationOf(eMode);
        });
    }
}

void CQDConfigManager::ShowShowState(QDCFG_EXEC_MODE eMode, CQDCfgDUIDialogLogics* pParentPane)
{
    CQDCfgNIFInfo* pRecord = SettingRecord();
    if (m_pMainWindowIF == nullptr || pRecord == nullptr)
        return;
    int nResult = -1;
    RunOperation(__LINE__, [&] {
        m_eExecMode = eMode;
        m_ShowStateLogics.SetOwner(pRecord, eMode);
        m_ShowStateLogics.SetParentPane(pParentPane);
        // The flag is the state dialog's only way to stop the running step.
        pRecord->SetStop(false);
        nResult = m_pMainWindowIF->ShowDialog(&m_ShowStateLogics);
    });
    if (nResult == 1)
        return;
    RunOperation(__LINE__, [&] {
        // A password dialog still open over the ended state dialog has nothing left to wait for.
        if (m_InputPasswordLogics.IsShowing())
            m_InputPasswordLogics.EndDialog(0);
        m_pMainWindowIF->SetCursorNormal();
        if (eMode == QDCFG_EXEC_DEVICE_SETTING || eMode == QDCFG_EXEC_STATUS_LIST)
            EndDeviceOperationOf(eMode);
        else
            m_DeviceSettingLogics.UnlockDialog();
    });
}

// ---- end --------------------------------------------------------------------------------------

void CQDConfigManager::OnEndDeviceSetting(bool bRemoveDetailInfo) { EndDeviceOperation(bRemoveDetailInfo); }

void CQDConfigManager::EndDeviceOperationOf(QDCFG_EXEC_MODE eMode)
{
    if (eMode == QDCFG_EXEC_STATUS_LIST)
        OnEndDeviceStatusList(true);
    else
        OnEndDeviceSetting(true);
}

void CQDConfigManager::EndDeviceOperation(bool bRemoveDetailInfo)
{
    CQDCfgNIFInfo* pRecord = SettingRecord();
    RunOperation(__LINE__, [&] {
        ForgetPasswords(pRecord);
        if (pRecord == nullptr)
            return;
        pRecord->SetEditMode(false);
        if (CDUIManager* pDialogs = pRecord->GetDUIManager())
            pDialogs->Terminate();
        if (bRemoveDetailInfo)
            pRecord->RefreshDetailInfoSet();
    });
    // Whatever failed above, the run ends: from here on a new device operation may claim a record.
    if (pRecord != nullptr)
    {
        m_pSettingDeviceInfo = nullptr;
        CQDCfgNIFInfo* pExpected = pRecord;
        m_pSettingNIFInfo.compare_exchange_strong(pExpected, nullptr);
    }
    RunOperation(__LINE__, [&] {
        if (bRemoveDetailInfo)
            CQDCMWrapper::RemoveTemplateFileCache();
        UpdateMenus();
    });
}
