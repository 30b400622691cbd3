// cmapi - module engine
// QDCMApi: CQDCMApi, the facade through which the rest of the system uses the module engine.
#pragma once

#include "QDCMApiConfig.h"
#include "QDModuleController.h"

class CQDProperty;
class CQDPropertyCollection;
class CQDSubnetInfoList;
class IQDCustomCallbackIF;

// CQDCMApi: holds the module controller by value and forwards to it. It has no lock and no
// state of its own. Exactly one exists in the application.
class CQDCMApi
{
public:
    CQDCMApi();
    CQDCMApi(const CQDCMApi&) = delete;
    CQDCMApi& operator=(const CQDCMApi&) = delete;
    virtual ~CQDCMApi();

    // The controller's Initialize with this facade; a null configuration keeps the built-in one.
    void Initialize(CQDCMApiConfig* pConfig, IQDCustomCallbackIF* pCustomCallback);
    void Terminate();

    // The controller lock; EQDLockException / EQDUnlockException on failure.
    virtual bool Lock();
    virtual bool Unlock();
    virtual CQDSubnetInfoList* GetSubnetInfoList();
    virtual CQDSubnetInfoList* GetToAddrInfoList();
    virtual CQDProperty* GetOptionRoot();
    virtual CQDProperty* NewProperty(CQDProperty* pParent);
    virtual CQDPropertyCollection* NewPropertyCollection(CQDProperty* pOwner);
    virtual const CQDModuleController* GetController() const;
    virtual CQDModuleController* GetController();

protected:
    CQDModuleController m_ModuleController;
};
