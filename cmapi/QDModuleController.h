// cmapi - module engine
// QDModuleController: CQDModuleController, the working core of the module engine.
#pragma once

#include "QDApiObject.h"
#include "QDCMApiConfig.h"
#include "QDLockableObject.h"
#include "QDSubnetInfoList.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

class CQDProperty;
class CQDPropertyCollection;
class CQDXmlDocument;
class IQDCustomCallbackIF;

// CQDModuleController: owns the engine's state behind the facade: the factories through which
// targets, target lists, properties and property collections are made and disposed of (the
// built-in ones or those of the configuration), the option root, and the subnet and
// destination lists that the search drivers read.
// Locks: the controller lock (its CQDLockableObject sync) guards Initialize and Terminate;
// m_SyncOptions guards the option root. Where both are held the controller lock comes first.
class CQDModuleController : public CQDLockableObject, public CQDApiObject
{
public:
    CQDModuleController();
    CQDModuleController(const CQDModuleController&) = delete;
    CQDModuleController& operator=(const CQDModuleController&) = delete;
    // Releases the option root. Registered drivers are left to Terminate.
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

    // The root property of a target, bound to the "PropertyRoot" definition when there is one
    // (a failure there releases the new root and passes the exception on).
    CQDProperty* CreateRootProperty();
    CQDSubnetInfoList* GetSubnetInfoList();
    CQDSubnetInfoList* GetToAddrInfoList();
    bool IsInitialized() const;
    IQDCustomCallbackIF* GetCustomCallbackIF() const;

protected:
    CQDCMApiConfig m_Config;
    bool m_bInitFlag;
    CQDXmlDocument* m_pPropertyTreeDocument;
    IQDCustomCallbackIF* m_pCustomCallbackIF;
    CQDProperty* m_pOptionRoot;
    CQDSubnetInfoList m_SubnetInfoList;
    CQDSubnetInfoList m_ToAddrInfoList;
    CQDThreadSync m_SyncOptions;
    QD_NEW_TARGET_FUNC m_pNewTargetFunc;
    QD_NEW_TARGET_LIST_FUNC m_pNewTargetListFunc;
    QD_NEW_PROPERTY_FUNC m_pNewPropertyFunc;
    QD_NEW_PROPERTY_COLLECTION_FUNC m_pNewPropertyCollectionFunc;
    QD_DELETE_TARGET_FUNC m_pDeleteTargetFunc;
    QD_DELETE_TARGET_LIST_FUNC m_pDeleteTargetListFunc;
    QD_DELETE_PROPERTY_FUNC m_pDeletePropertyFunc;
    QD_DELETE_PROPERTY_COLLECTION_FUNC m_pDeletePropertyCollectionFunc;

private:
    // Takes the controller lock for the holder; EQDLockException when it cannot be taken.
    void LockOrThrow(CQDThreadLock& lock);
};
