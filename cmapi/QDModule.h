// cmapi - module engine
// QDModule: CQDModule, the base of every module driver.
#pragma once

#include "QDString.h"

class CQDModInstanceInfo;
class CQDModuleInstance;
class CQDModuleParamCollection;
class IQDModInstanceIF;

// CQDModule: one object per protocol kind, registered under its module name. It initialises
// once around OnInitialize (again after Terminate) and makes and deletes the IQDModInstanceIF
// objects of its module instances. It holds no pointer to the controller: Initialize's
// parameters name it. No lock: the controller initialises and terminates drivers under its own.
class CQDModule
{
public:
    CQDModule();
    CQDModule(const CQDModule&) = delete;
    CQDModule& operator=(const CQDModule&) = delete;
    virtual ~CQDModule();

    virtual void SetName(const char* name);
    virtual CQDString GetName() const;
    // OnInitialize once; an exception from it leaves the driver uninitialised.
    virtual void Initialize(CQDModuleParamCollection* pParams);
    // OnTerminate (initialised or not), then uninitialised.
    virtual void Terminate(CQDModuleParamCollection* pParams);
    // NewInstance; EQDMemoryAllocException when it yields nothing.
    virtual IQDModInstanceIF* CreateInstance(CQDModInstanceInfo* pDefinition, CQDModuleParamCollection* pParams);
    // The object's Terminate, then DeleteInstance; EQDNullObjectException for a null object or owner.
    virtual void ReleaseInstance(IQDModInstanceIF* pInstance, CQDModuleInstance* pOwner,
                                 CQDModuleParamCollection* pParams);
    // Packets of the named packet list; 0 here.
    virtual int GetPacketCount(const char* packetListName);
    virtual bool IsInitialized() const;
    // The driver's hooks; neither may assume it runs only once.
    virtual void OnInitialize(CQDModuleParamCollection* pParams);
    virtual void OnTerminate(CQDModuleParamCollection* pParams);
    virtual IQDModInstanceIF* NewInstance() = 0;
    // Deletes an object this driver made; null is ignored.
    virtual void DeleteInstance(IQDModInstanceIF* pInstance) = 0;

protected:
    bool m_bInit;
    CQDString m_strName;
};
