// cmapi - module engine
// QDModuleController: CQDModuleController, its factories, the option root and Initialize / Terminate.
#include "QDModuleController.h"

#include "QDCMApi.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDPropertyCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

#define QD_CONTROLLER_WRAP_END QD_WRAP_END("QDCMApi", "QDModuleController")
#define QD_CONTROLLER_THROW(Class) QD_THROW(Class, "QDCMApi", "QDModuleController")

namespace
{
// The built-in factories: the engine's own classes, made with new and deleted through their
// virtual destructors.
CQDProperty* NewPropertyDefault(CQDCMApi* pApi, CQDProperty* pParent)
{
    return QD_NEW("QDCMApi", "QDModuleController", CQDProperty, pApi, pParent);
}

void DeletePropertyDefault(CQDCMApi*, CQDProperty* pProperty) { delete pProperty; }

CQDPropertyCollection* NewPropertyCollectionDefault(CQDCMApi* pApi, CQDProperty* pOwner)
{
    return QD_NEW("QDCMApi", "QDModuleController", CQDPropertyCollection, pApi, pOwner);
}

void DeletePropertyCollectionDefault(CQDCMApi*, CQDPropertyCollection* pCollection) { delete pCollection; }

// Calls a factory in force: null when none is set, EQDMemoryAllocException when it yields nothing.
template <class TResult, class... TArgs>
TResult* MakeWith(TResult* (*factory)(CQDCMApi*, TArgs...), CQDCMApi* pApi, TArgs... args)
{
    if (factory == nullptr)
        return nullptr;
    TResult* object = factory(pApi, args...);
    if (object == nullptr)
        QD_CONTROLLER_THROW(EQDMemoryAllocException);
    return object;
}

// Replaces a factory by the configuration's when that one is set.
template <class TFunc>
void TakeIfSet(TFunc& inForce, TFunc configured)
{
    if (configured != nullptr)
        inForce = configured;
}
}  // namespace

CQDModuleController::CQDModuleController()
    : CQDApiObject(nullptr),
      m_bInitFlag(false),
      m_pPropertyTreeDocument(nullptr),
      m_pCustomCallbackIF(nullptr),
      m_pOptionRoot(nullptr),
      m_pNewTargetFunc(nullptr),
      m_pNewTargetListFunc(nullptr),
      m_pNewPropertyFunc(NewPropertyDefault),
      m_pNewPropertyCollectionFunc(NewPropertyCollectionDefault),
      m_pDeleteTargetFunc(nullptr),
      m_pDeleteTargetListFunc(nullptr),
      m_pDeletePropertyFunc(DeletePropertyDefault),
      m_pDeletePropertyCollectionFunc(DeletePropertyCollectionDefault)
{
}

CQDModuleController::~CQDModuleController()
{
    if (m_pOptionRoot != nullptr)
    {
        CQDProperty* root = m_pOptionRoot;
        m_pOptionRoot = nullptr;
        QD_SILENT_BEGIN
            root->Release();
        QD_SILENT_END
    }
}

void CQDModuleController::LockOrThrow(CQDThreadLock& lock)
{
    if (!lock.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
}

void CQDModuleController::Initialize(CQDCMApi* pApi, CQDCMApiConfig* pConfig, IQDCustomCallbackIF* pCustomCallback)
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        if (m_bInitFlag)
            return;
        SetApi(pApi);
        m_pCustomCallbackIF = pCustomCallback;
        if (pConfig != nullptr)
            m_Config = *pConfig;
        TakeIfSet(m_pNewTargetFunc, m_Config.m_pNewTargetFunc);
        TakeIfSet(m_pNewTargetListFunc, m_Config.m_pNewTargetListFunc);
        TakeIfSet(m_pNewPropertyFunc, m_Config.m_pNewPropertyFunc);
        TakeIfSet(m_pNewPropertyCollectionFunc, m_Config.m_pNewPropertyCollectionFunc);
        TakeIfSet(m_pDeleteTargetFunc, m_Config.m_pDeleteTargetFunc);
        TakeIfSet(m_pDeleteTargetListFunc, m_Config.m_pDeleteTargetListFunc);
        TakeIfSet(m_pDeletePropertyFunc, m_Config.m_pDeletePropertyFunc);
        TakeIfSet(m_pDeletePropertyCollectionFunc, m_Config.m_pDeletePropertyCollectionFunc);
        OnPropertyRootLoaded();
        m_bInitFlag = true;
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::Terminate()
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        m_pPropertyTreeDocument = nullptr;
        m_bInitFlag = false;
    QD_CONTROLLER_WRAP_END
}

bool CQDModuleController::LockController()
{
    QD_WRAP_BEGIN
        return Lock();
    QD_CONTROLLER_WRAP_END
}

bool CQDModuleController::UnlockController()
{
    QD_WRAP_BEGIN
        return Unlock();
    QD_CONTROLLER_WRAP_END
}

CQDProperty* CQDModuleController::GetOptionRoot()
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_SyncOptions);
        if (!lock.Lock())
            return nullptr;
        if (m_pOptionRoot == nullptr)
            m_pOptionRoot = NewProperty(nullptr);
        return m_pOptionRoot;
    QD_CONTROLLER_WRAP_END
}

CQDProperty* CQDModuleController::NewProperty(CQDProperty* pParent)
{
    return MakeWith(m_pNewPropertyFunc, GetApi(), pParent);
}

void CQDModuleController::DeleteProperty(CQDProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    pProperty->OnBeforeDelete();
    if (m_pDeletePropertyFunc != nullptr)
        m_pDeletePropertyFunc(GetApi(), pProperty);
}

CQDPropertyCollection* CQDModuleController::NewPropertyCollection(CQDProperty* pOwner)
{
    return MakeWith(m_pNewPropertyCollectionFunc, GetApi(), pOwner);
}

void CQDModuleController::DeletePropertyCollection(CQDPropertyCollection* pCollection)
{
    if (pCollection == nullptr)
        return;
    pCollection->RemoveAll();
    pCollection->OnBeforeDelete();
    if (m_pDeletePropertyCollectionFunc != nullptr)
        m_pDeletePropertyCollectionFunc(GetApi(), pCollection);
}

void CQDModuleController::OnPropertyRootLoaded() {}

CQDProperty* CQDModuleController::CreateRootProperty()
{
    CQDProperty* root = NewProperty(nullptr);
    if (root == nullptr)
        QD_CONTROLLER_THROW(EQDMemoryAllocException);
    CQDXmlElement* definition =
        m_pPropertyTreeDocument != nullptr ? m_pPropertyTreeDocument->GetDocumentElement() : nullptr;
    if (definition == nullptr)
        return root;
    try
    {
        root->SetDefinitionElement(definition);
    }
    catch (...)
    {
        root->Release();
        throw;
    }
    return root;
}

CQDSubnetInfoList* CQDModuleController::GetSubnetInfoList() { return &m_SubnetInfoList; }

CQDSubnetInfoList* CQDModuleController::GetToAddrInfoList() { return &m_ToAddrInfoList; }

bool CQDModuleController::IsInitialized() const { return m_bInitFlag; }

IQDCustomCallbackIF* CQDModuleController::GetCustomCallbackIF() const { return m_pCustomCallbackIF; }
