// cmapi - module engine
// QDModuleController: CQDModuleController, the working core of the module engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QDApiObject.h"
#include "QDCallbackInfoList.h"
#include "QDCMApiConfig.h"
#include "QDDefineLoader.h"
#include "QDLockableObject.h"
#include "QDMargeConditionList.h"
#include "QDModInstanceInfo.h"
#include "QDSemaphore.h"
#include "QDSubnetInfoList.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

class CQDModule;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDProperty;
class CQDPropertyCollection;
class CQDScriptParams;
class CQDTarget;
class CQDTargetList;
class CQDXmlDocument;
class CQDXmlElement;
class IQDCustomCallbackIF;
class IQDFunctionListener;
class IQDProgressListener;

// CQDModuleController: the engine's core behind the facade: the registry of module drivers,
// the definitions (CQDDefineLoader), the instance definition tree and the constants of
// "ModuleMapping", the not-create switches, requests and the removal guards, the factories
// through which targets, target lists, properties and property collections are made (the
// built-in ones or those of the configuration), the option root and the subnet lists.
// Locks: the controller lock (its CQDLockableObject sync) guards Initialize, Terminate and the
// removal maps; m_SyncOptions guards the option root, the constants and the not-create maps.
// Where both are held the controller lock comes first. The registry, definitions and instance
// tree change only in Initialize and Terminate; drivers read them from their threads unlocked.
class CQDModuleController : public CQDLockableObject, public CQDApiObject
{
public:
    CQDModuleController();
    CQDModuleController(const CQDModuleController&) = delete;
    CQDModuleController& operator=(const CQDModuleController&) = delete;
    // Terminates and deletes drivers still registered, releases the option root.
    ~CQDModuleController() override;

    // Once: takes the facade, the custom callback interface and a copy of the configuration, puts
    // the configuration's factories in force. A second call does nothing. A controller lock that
    // cannot be taken raises EQDLockException.
    virtual void Initialize(CQDCMApi* pApi, CQDCMApiConfig* pConfig, IQDCustomCallbackIF* pCustomCallback);
    // Ends the initialised state; the option root and the lists stay.
    virtual void Terminate();
    // The controller lock, for callers that keep the state still across several calls;
    // EQDLockException / EQDUnlockException on failure.
    virtual bool LockController();
    virtual bool UnlockController();
    // The engine-wide option root, created on first call; null when m_SyncOptions cannot be taken.
    virtual CQDProperty* GetOptionRoot();

    // Factories: each calls the function in force with the facade; a function that yields
    // nothing raises EQDMemoryAllocException ("QDCMApi", "QDModuleController").
    virtual CQDProperty* NewProperty(CQDProperty* pParent);
    // OnBeforeDelete, then the delete function; null is ignored.
    virtual void DeleteProperty(CQDProperty* pProperty);
    virtual CQDPropertyCollection* NewPropertyCollection(CQDProperty* pOwner);
    // Removes (and so releases) every child, OnBeforeDelete, then the delete function.
    virtual void DeletePropertyCollection(CQDPropertyCollection* pCollection);
    // Hook: called by Initialize right after it has taken the "PropertyRoot" document.
    virtual void OnPropertyRootLoaded();

    // Requests (see CQDTarget::Request, CQDCMApi::Request): creates the instance of a top-level
    // definition, fills its parameters, runs it on this thread and copies its result into the
    // requester's parameters. Without a function listener the instance leaves the target before
    // the call returns (result null): released, or kept for the next request (SKeptInstance);
    // with one the running instance is returned. Null when the
    // definition may not be created; EQDNotExistException for a path that is not top-level.
    virtual CQDModuleInstance* Request(CQDTarget* pTarget, const char* instancePath, const char* packetListName,
                                       IQDFunctionListener* pFunctionListener, IQDProgressListener* pProgressListener,
                                       CQDTargetList* pTargetList, CQDModuleParamCollection* pParams,
                                       int32_t userValue, const char* templateName);
    virtual CQDModuleInstance* CreateInstance(CQDTarget* pTarget, const char* instancePath,
                                              CQDModuleParamCollection* pTemplate);
    // Whether the definition's module, local name and full path are all switched on.
    virtual bool CanCreate(CQDModInstanceInfo* pDefinition);
    // enable false switches a module (or an instance name or path) off, true on again.
    virtual void SetNotCreateModule(const char* moduleName, bool enable);
    virtual void SetNotCreateInstance(const char* instance, bool enable);
    // Stops, detaches and deletes an instance, its callbacks dropped meanwhile.
    virtual void DestroyModuleInstance(CQDModuleInstance* pInstance);
    // Packets of the packet list over a top-level definition and all below it; 0 for other paths.
    virtual int GetPacketCount(const char* instancePath, const char* packetListName);
    // The new-target function with the facade, then the facade set on the result; null while
    // none is set.
    virtual CQDTarget* NewTarget();
    // Stops and deletes a target (taking it out of its list unless keepInList).
    virtual void DestroyTarget(CQDTarget* pTarget, bool keepInList);
    virtual CQDTargetList* NewTargetList();
    // Destroys the list's targets, then the list.
    virtual void DeleteTargetList(CQDTargetList* pList);
    // Sets (value non-null) or erases (null) a user constant of the narrowest scope given;
    // EQDInvalidParamException for an empty name.
    virtual void SetUserConst(const char* name, const char* value, const char* moduleName, const char* instancePath);
    // Instance scope, then module scope (the module following from the instance's definition
    // when not given), then common scope; user constants before declared ones at each scope.
    // False, value untouched, when none is found; EQDInvalidParamException for an empty name.
    virtual bool ResolveConst(const char* name, CQDString& value, const char* moduleName, const char* instancePath);
    // The loader's document of that name (created empty with create), null when absent.
    virtual CQDXmlDocument* GetDefineDocument(const char* name, bool create);
    // Enters a driver under a name; a driver it replaces is terminated and deleted. Does not
    // initialise it. Null name or driver: nothing.
    virtual void RegisterModule(const char* moduleName, CQDModule* pModule);
    // Terminates and deletes every driver, in name order; every driver's OnTerminate runs even
    // when one fails (the first failure is raised afterwards).
    virtual void TerminateModules();
    // The merge conditions of target lists (empty in the application).
    virtual CQDMargeConditionList* GetMargeConditionList();
    // Waits up to wait milliseconds (-1: no limit, 0: not at all) for a record, takes the oldest
    // and hands it to the custom callback interface, or runs and deletes it without one. Both
    // happen under the controller lock, so no removal slips in between taking and handing over.
    virtual void ProcessCallback(int wait);
    // Queues a function callback (kind 6); refused (the exception released) while the parameter,
    // the instance or the target is being removed.
    virtual void PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget, QD_CALLBACK_FUNC pFunction,
                                     int argument, void* pParam, EQDException* pException);
    // Queues a record again (deleted when what it names is being removed).
    virtual void RepostCallback(CQDCallbackInfo* pRecord);
    // The typed posts of module instances (kinds 0 to 5); each takes the controller lock.
    virtual void PostProbe(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget, bool flag);
    virtual void PostFunctionEvent1(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget);
    virtual void PostFunctionEnd(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget);
    virtual void PostFunctionEvent3(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget);
    virtual void PostProgress(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget,
                              const char* eventName, int eventValue);
    // Takes the exception over (released when the post is refused).
    virtual void PostFunctionException(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                       CQDTarget* pTarget, EQDException* pException);
    // The one queueing primitive; the caller holds the controller lock. A ready record is queued
    // as it is. Refused (ready record or exception deleted, null returned) while the instance or
    // target is being removed; else the new record (null for a ready one) and one token.
    virtual CQDCallbackInfo* PostCallback(int type, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                          CQDTarget* pTarget, EQDException* pException, bool flag,
                                          const char* eventName, int eventValue, QD_CALLBACK_FUNC pFunction,
                                          int argument, void* pParam, CQDCallbackInfo* pReady);
    // BeginRemove under the controller lock.
    virtual void LockAndBeginRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam);
    virtual void EndRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam);
    // Runs a compiled script of the definitions with the "Properties" object bound to the
    // instance, its parameters and their target. True for an empty name, false for a missing
    // script or one that raises an engine exception, else its result as a bool.
    virtual bool RunScript(const char* scriptName, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                           CQDScriptParams* pArgs);
    // The user constant of the key, else the declared one.
    virtual bool GetConst(const CQDString& key, CQDString& value);
    // The mapping walk below an element (module scope, parent definition, scope tag).
    virtual void LoadModuleMapping(CQDModule* pModule, CQDModInstanceInfo* pParent, CQDXmlElement* pElement,
                                   const char* scopeTag);
    virtual CQDModInstanceInfo* FindInstanceInfo(const char* instancePath);
    // The registered driver, initialised on its first look-up; null when none is registered.
    virtual CQDModule* GetModule(const char* moduleName);
    virtual void InitializeModule(CQDModule* pModule);
    // Starts the removal of an instance, a target or a callback parameter (any non-null one):
    // posts naming them are refused until EndRemove. The caller holds the controller lock.
    virtual void BeginRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam);

    // The root property of a target, bound to the "PropertyRoot" definition when there is one
    // (a failure there releases the new root and passes the exception on).
    CQDProperty* CreateRootProperty();
    CQDSubnetInfoList* GetSubnetInfoList();
    CQDSubnetInfoList* GetToAddrInfoList();
    bool IsInitialized() const;
    IQDCustomCallbackIF* GetCustomCallbackIF() const;

    // Whether a removal of the instance or target is under way.
    bool IsRemoving(CQDModuleInstance* pInstance, CQDTarget* pTarget);
    // The root of the instance definition tree; its children are the top-level definitions.
    CQDModInstanceInfo* GetRootInstanceInfo();
    CQDDefineLoader* GetDefineLoader();

protected:
    using TStringMap = std::map<CQDString, CQDString>;

    CQDCMApiConfig m_Config;
    bool m_bInitFlag;
    TStringMap m_ConstMap;
    TStringMap m_UserConstMap;
    std::map<CQDString, CQDModInstanceInfo*> m_InstancePathMap;
    CQDDefineLoader m_DefineLoader;
    CQDXmlDocument* m_pPropertyTreeDocument;
    CQDModInstanceInfo m_Functions;
    std::map<CQDString, CQDModule*> m_StaticModuleMap;
    CQDCallbackInfoList m_CallbackInfoList;
    std::map<CQDTarget*, CQDTarget*> m_LockTargetMap;
    std::map<CQDModuleInstance*, CQDModuleInstance*> m_LockInstanceMap;
    std::map<void*, void*> m_LockCallbackParamMap;
    IQDCustomCallbackIF* m_pCustomCallbackIF;
    CQDSemaphore m_CallbackSemaphore;
    CQDProperty* m_pOptionRoot;
    CQDSubnetInfoList m_SubnetInfoList;
    CQDSubnetInfoList m_ToAddrInfoList;
    CQDMargeConditionList m_MargeConditionList;
    TStringMap m_NotCreateModuleMap;
    TStringMap m_NotCreateInstanceMap;
    CQDThreadSync m_SyncOptions;
    // The factories in force: the built-in ones, replaced by those the configuration sets.
    QD_CMAPI_FACTORIES m_Factories;

private:
    // Takes the controller lock for the holder; EQDLockException when it cannot be taken.
    void LockOrThrow(CQDThreadLock& lock);
    // Loads the definitions the configuration names (data, archive file or file list).
    void LoadDefinitions();
    // The module of a "Module" element; one "Instance" element below a definition; one "Const".
    void LoadInstance(CQDModInstanceInfo* pParent, CQDXmlElement* pElement);
    void LoadConst(CQDModule* pModule, CQDModInstanceInfo* pParent, CQDXmlElement* pElement, const char* scopeTag);
    // PostCallback of a typed post under the controller lock (the exception taken over).
    void PostLocked(int type, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDTarget* pTarget,
                    EQDException* pException, bool flag, const char* eventName, int eventValue);

    // A synchronous request that nobody listens to leaves its instance tree (driver objects,
    // open sockets) for the next request of the same definition and target, where every driver
    // object can rewind: building and releasing the tree costs more than the exchange itself.
    // Kept trees are out of their target's list, so no Stop reaches them; they go when their
    // target is destroyed, when constants or the not-create maps change (the generation), when
    // more recent ones push them out, and at Terminate.
    struct SKeptInstance
    {
        CQDTarget* pTarget;
        CQDModInstanceInfo* pDefinition;
        CQDModuleInstance* pInstance;
        uint64_t nGeneration;
    };
    static constexpr size_t kKeptInstances = 8;
    // The parameters every instance of a new tree starts from: a copy of the template with this
    // controller and the target.
    void TreeParams(CQDTarget* pTarget, CQDModuleParamCollection* pTemplate, CQDModuleParamCollection& params);
    // The instance's own parameters as CreateInstance sets them.
    void BindOwnParams(CQDModuleInstance* pInstance, CQDModInstanceInfo* pDefinition, CQDTarget* pTarget,
                       const char* instancePath, CQDModuleParamCollection* pTemplate);
    // The kept tree of the definition and target, listed with the target and bound to the
    // request as a new one would be; null when there is none (or it is out of date).
    CQDModuleInstance* TakeKeptInstance(CQDTarget* pTarget, const char* instancePath,
                                        CQDModuleParamCollection* pTemplate);
    // Rewinds a finished synchronous instance and keeps it; false when it must be released.
    bool KeepInstance(CQDModuleInstance* pInstance, CQDTarget* pTarget);
    // Releases the kept trees of the target (bAll: every one).
    void DestroyKeptInstances(CQDTarget* pTarget, bool bAll);
    // Takes the kept trees of the target (bAll: every one) out of the list; the caller holds
    // the controller lock.
    void TakeKeptInstances(CQDTarget* pTarget, bool bAll, std::vector<CQDModuleInstance*>& instances);

    // Guarded by the controller lock.
    std::vector<SKeptInstance> m_KeptInstances;
    // Changes with every change of the constants and the not-create maps.
    std::atomic<uint64_t> m_nOptionsGeneration{0};

    // ResolveConst without the remembered answers; the caller holds m_SyncOptions.
    bool ResolveConstUncached(const char* name, CQDString& value, const char* moduleName, const char* instancePath);
    // ResolveConst's answers (found, value) by instance path, module and name, for one
    // generation; guarded by m_SyncOptions. Names that scripts make up cannot grow it past the
    // bound.
    static constexpr size_t kMostResolvedConsts = 4096;
    std::unordered_map<std::string, std::pair<bool, CQDString>> m_ResolvedConsts;
    uint64_t m_nResolvedGeneration = 0;
};
