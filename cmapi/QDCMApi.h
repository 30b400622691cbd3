// cmapi - module engine
// QDCMApi: CQDCMApi, the facade through which the rest of the system uses the module engine.
#pragma once

#include "QDCMApiConfig.h"
#include "QDModuleController.h"

class CQDMargeConditionList;
class CQDModule;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDProperty;
class CQDPropertyCollection;
class CQDSubnetInfoList;
class CQDTarget;
class CQDTargetList;
class CQDXmlDocument;
class IQDCustomCallbackIF;
class IQDFunctionListener;

// Makes one module driver; the module libraries register one per module name.
using QD_MODULE_FACTORY = CQDModule* (*)();

// Enters (or with null removes) the factory of a module driver. Idempotent; call it before the
// facade's Initialize (the protocol modules do from their registration entry, tests for their
// own drivers). Thread-safe.
void QDRegisterModuleFactory(const char* moduleName, QD_MODULE_FACTORY factory);
// Enters the factory only where none is registered under the name: a built-in driver gives way to
// one that the program or a test entered before. Null name or factory: nothing. Thread-safe.
void QDRegisterDefaultModuleFactory(const char* moduleName, QD_MODULE_FACTORY factory);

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
    // The definition document of that name (created empty with create), null when absent.
    CQDXmlDocument* GetDefineDocument(const char* name, bool create);

    // Registers one driver per registered factory: first the built-in module names in their
    // order ("QDMDExecFunc", "QDMDProbe", "QDMDQDPC", "QDMDSLP", "QDMDSNMP", "QDMDSock",
    // "QDMDRebootPolling", "QDMDBSUSB"; a name without a factory is skipped), then any other
    // registered name in name order.
    static void InitializeModuleLibraries(CQDCMApi& api);

    // The controller lock; EQDLockException / EQDUnlockException on failure.
    virtual bool Lock();
    virtual bool Unlock();
    virtual CQDSubnetInfoList* GetSubnetInfoList();
    virtual CQDSubnetInfoList* GetToAddrInfoList();
    virtual CQDProperty* GetOptionRoot();
    virtual void SetUserConst(const char* name, const char* value, const char* moduleName, const char* instancePath);
    // The constant's value (UTF-8), empty when none is found.
    virtual CQDString ResolveConst(const char* name, const char* moduleName, const char* instancePath);
    virtual void SetNotCreateModule(const char* moduleName, bool enable);
    virtual void SetNotCreateInstance(const char* instancePath, bool enable);
    virtual CQDTarget* NewTarget();
    virtual CQDTargetList* NewTargetList();
    virtual CQDProperty* NewProperty(CQDProperty* pParent);
    virtual CQDPropertyCollection* NewPropertyCollection(CQDProperty* pOwner);
    // Starts the removal of a callback parameter: its queued and future function callbacks are
    // dropped until EndRemoveParameter.
    virtual void BeginRemoveParameter(void* pParam);
    virtual void EndRemoveParameter(void* pParam);
    // A search request: no target; null packet list name and instance path mean "Probe".
    // EQDInvalidParamException for a null listener.
    virtual CQDModuleInstance* Request(IQDFunctionListener* pListener, CQDTargetList* pTargetList,
                                       const char* packetListName, const char* instancePath,
                                       CQDModuleParamCollection* pParams);
    virtual int GetPacketCount(const char* instancePath, const char* packetListName);
    virtual CQDMargeConditionList* GetMargeConditionList();
    // Queues a function callback (kind 6): the function runs with (argument, parameter, record)
    // on the consumer's side. The exception is taken over.
    virtual void PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget, QD_CALLBACK_FUNC pFunction,
                                     int argument, void* pParam, EQDException* pException);
    virtual void RepostCallback(CQDCallbackInfo* pRecord);
    // Hands one queued callback on, waiting up to wait milliseconds for one.
    virtual void ProcessCallback(int wait);
    // 1.0; EQDInvalidParamException (nothing written) when either pointer is null.
    virtual void GetVersion(unsigned char* pMajor, unsigned char* pMinor);
    virtual void RegisterModule(const char* moduleName, CQDModule* pModule);
    virtual const CQDModuleController* GetController() const;
    virtual CQDModuleController* GetController();

protected:
    CQDModuleController m_ModuleController;
};
