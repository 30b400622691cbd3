// config - configuration manager
// QDCfgNIFInfo: CQDCfgNIFInfo, the application's record of one device interface.
#pragma once

#include "DUIManager.h"
#include "QDCMNIFInfo.h"

class CQDCfgManagerBase;

// CQDCfgNIFInfo: every record that the module engine makes during a search is one of these (the
// manager's target function creates it). Besides the core record it owns the dialog manager of
// the device's settings dialog, whose scripts get the record as their user pointer.
class CQDCfgNIFInfo : public CQDCMNIFInfo
{
public:
    // nifInfoType: 0 an interface record, 1 a batch-setting record.
    explicit CQDCfgNIFInfo(int nifInfoType = 0);
    CQDCfgNIFInfo(const CQDCfgNIFInfo&) = delete;
    CQDCfgNIFInfo& operator=(const CQDCfgNIFInfo&) = delete;
    ~CQDCfgNIFInfo() override;

    virtual void SetConfigManager(CQDCfgManagerBase* pConfigManager);
    virtual CQDCfgManagerBase* GetConfigManager();
    virtual CDUIManager* GetDUIManager();

protected:
    CQDCfgManagerBase* m_pConfigManager;
    CDUIManager m_DUIManager;
};
