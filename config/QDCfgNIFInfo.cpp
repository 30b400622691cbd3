// config - configuration manager
// QDCfgNIFInfo: CQDCfgNIFInfo, the application's record of one device interface.
#include "QDCfgNIFInfo.h"

#include "QDException.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgNIFInfo";
} // namespace

CQDCfgNIFInfo::CQDCfgNIFInfo(int nifInfoType) : CQDCMNIFInfo(nifInfoType), m_pConfigManager(nullptr)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgNIFInfo::CQDCfgNIFInfo(int nifInfoType)");
    // The functions that the settings dialog's scripts call find their record through it.
    m_DUIManager.SetExtendScriptParam(this);
}

CQDCfgNIFInfo::~CQDCfgNIFInfo()
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgNIFInfo::~CQDCfgNIFInfo()");
}

void CQDCfgNIFInfo::SetConfigManager(CQDCfgManagerBase* pConfigManager)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::SetConfigManager(CQDCfgManagerBase* pConfigManager)");
    m_pConfigManager = pConfigManager;
}

CQDCfgManagerBase* CQDCfgNIFInfo::GetConfigManager() { return m_pConfigManager; }

CDUIManager* CQDCfgNIFInfo::GetDUIManager() { return &m_DUIManager; }
