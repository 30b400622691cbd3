// cmapi - module engine
// QDCMApi: CQDCMApi.
#include "QDCMApi.h"

#include "QDException.h"

#define QD_CMAPI_WRAP_END QD_WRAP_END("QDCMApi", "QDCMApi")

CQDCMApi::CQDCMApi() = default;

CQDCMApi::~CQDCMApi() = default;

void CQDCMApi::Initialize(CQDCMApiConfig* pConfig, IQDCustomCallbackIF* pCustomCallback)
{
    QD_WRAP_BEGIN
        m_ModuleController.Initialize(this, pConfig, pCustomCallback);
    QD_CMAPI_WRAP_END
}

void CQDCMApi::Terminate()
{
    QD_WRAP_BEGIN
        m_ModuleController.Terminate();
    QD_CMAPI_WRAP_END
}

bool CQDCMApi::Lock() { return m_ModuleController.Lock(); }

bool CQDCMApi::Unlock() { return m_ModuleController.Unlock(); }

CQDSubnetInfoList* CQDCMApi::GetSubnetInfoList() { return m_ModuleController.GetSubnetInfoList(); }

CQDSubnetInfoList* CQDCMApi::GetToAddrInfoList() { return m_ModuleController.GetToAddrInfoList(); }

CQDProperty* CQDCMApi::GetOptionRoot() { return m_ModuleController.GetOptionRoot(); }

CQDProperty* CQDCMApi::NewProperty(CQDProperty* pParent) { return m_ModuleController.NewProperty(pParent); }

CQDPropertyCollection* CQDCMApi::NewPropertyCollection(CQDProperty* pOwner)
{
    return m_ModuleController.NewPropertyCollection(pOwner);
}

const CQDModuleController* CQDCMApi::GetController() const { return &m_ModuleController; }

CQDModuleController* CQDCMApi::GetController() { return &m_ModuleController; }
