// config - configuration manager
// QDCfgNIFInfo: CQDCfgNIFInfo, the application's record of one device interface.
#include "QDCfgNIFInfo.h"

#include "DUIBasicFactory.h"
#include "QDCfgManagerBase.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgNIFInfo";
} // namespace

CQDCfgNIFInfo::CQDCfgNIFInfo(int nifInfoType)
    : CQDCMNIFInfo(nifInfoType), m_bDoubling(false), m_pConfigManager(nullptr)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgNIFInfo::CQDCfgNIFInfo(int nifInfoType)");
    // The functions that the settings dialog's scripts call find their record through it.
    m_DUIManager.SetExtendScriptParam(this);
}

// The listeners are told while the record's own members still exist, as these are destroyed after
// the body. The completions stored for this record are then removed, so that none is left under a
// dead pointer.
CQDCfgNIFInfo::~CQDCfgNIFInfo()
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgNIFInfo::~CQDCfgNIFInfo()");
    NotifyDeleteListeners();
    if (m_pConfigManager != nullptr)
        m_pConfigManager->GetScriptCompletions().RemoveRecord(this);
}

// A null manager is stored too and ends the call after the factory is added; path info, script
// functions and title then stay as they were.
void CQDCfgNIFInfo::SetConfigManager(CQDCfgManagerBase* pConfigManager)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::SetConfigManager(CQDCfgManagerBase* pConfigManager)");
    QD_WRAP_BEGIN
        m_pConfigManager = pConfigManager;
        m_DUIManager.AddFactory(CDUIBasicFactory::GetInstance());
        if (pConfigManager == nullptr)
            return;
        // Without a localiser the path info is left alone.
        if (CQDLocalizeUtility* pLocalizer = pConfigManager->GetTemplateLocalizer())
            m_DUIManager.SetPathInfo(*pLocalizer);
        m_DUIManager.SetScriptExtendIF(pConfigManager);
        m_DUIManager.SetDialogTitle(pConfigManager->GetAppCaption().GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

CQDCfgManagerBase* CQDCfgNIFInfo::GetConfigManager() { return m_pConfigManager; }

// Address of a member: never null, and valid only as long as the record lives.
CDUIManager* CQDCfgNIFInfo::GetDUIManager() { return &m_DUIManager; }
