// cmapi - module engine
// QDModuleController: CQDModuleController, its factories, the option root and Initialize / Terminate.
#include "QDModuleController.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "QDCMApi.h"
#include "QDCMScriptExtend.h"
#include "QDCustomCallbackIF.h"
#include "QDException.h"
#include "QDFileUtility.h"
#include "QDModule.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDPropertyCollection.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptParams.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

// Turns the definition documents and the registered drivers into a tree of instance definitions,
// and runs requests on module instances built from it. A request builds or reuses an instance
// tree, calls its method, then returns, keeps or destroys the tree. Events travel through a queue
// that ProcessCallback empties. m_ThreadSync guards the kept trees, the removal guards and the
// queue; m_SyncOptions guards the constants, the not-create maps and the option root. Drivers must
// be registered before the mapping is read, and Terminate deletes them.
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

CQDTarget* NewTargetDefault(CQDCMApi* pApi) { return QD_NEW("QDCMApi", "QDModuleController", CQDTarget, pApi); }

void DeleteTargetDefault(CQDCMApi*, CQDTarget* pTarget) { delete pTarget; }

CQDTargetList* NewTargetListDefault(CQDCMApi* pApi)
{
    return QD_NEW("QDCMApi", "QDModuleController", CQDTargetList, pApi);
}

void DeleteTargetListDefault(CQDCMApi*, CQDTargetList* pList) { delete pList; }

// The callback semaphore's maximum.
constexpr int kMaxCallbackTokens = 0x7FFFFFFF;

// Keys of the three constant scopes.
const char* const kInstanceScope = "_ins_.";
const char* const kModuleScope = "_mod_.";
const char* const kCommonScope = "_com_...";

// Builds the key of a constant: "_ins_." with part "A.B" and name "Port" gives "_ins_.A.B.Port".
// The common scope has no part, so the same name gives "_com_...Port".
CQDString ScopedKey(const char* scope, const char* part, const char* name)
{
    CQDString key(scope);
    if (part != nullptr)
    {
        key += part;
        key += '.';
    }
    key += name;
    return key;
}

bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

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
}  // namespace

// The semaphore starts with no tokens because the queue is empty. The built-in factories are in
// force from the start, so objects can be made before Initialize; the API pointer stays null until
// then.
CQDModuleController::CQDModuleController()
    : CQDApiObject(nullptr),
      m_bInitFlag(false),
      m_pPropertyTreeDocument(nullptr),
      m_pCustomCallbackIF(nullptr),
      m_CallbackSemaphore(kMaxCallbackTokens, 0),
      m_pOptionRoot(nullptr),
      m_Factories{NewTargetDefault,    NewTargetListDefault,    NewPropertyDefault,    NewPropertyCollectionDefault,
                  DeleteTargetDefault, DeleteTargetListDefault, DeletePropertyDefault, DeletePropertyCollectionDefault}
{
}

CQDModuleController::~CQDModuleController()
{
    // Drivers still registered (no Terminate came) would otherwise be lost.
    QD_SILENT_BEGIN
        DestroyKeptInstances(nullptr, true);
        TerminateModules();
    QD_SILENT_END
    if (m_pOptionRoot != nullptr)
    {
        // The member is cleared first so that it never points to a root that is being deleted.
        // This block is separate from the one above, so a failure there does not keep the root
        // alive.
        CQDProperty* root = m_pOptionRoot;
        m_pOptionRoot = nullptr;
        QD_SILENT_BEGIN
            root->Release();
        QD_SILENT_END
    }
}

// The guard object belongs to the caller, so the lock lasts to the end of the caller's scope. A
// failed lock becomes an exception instead of letting the caller go on unguarded.
void CQDModuleController::LockOrThrow(CQDThreadLock& lock)
{
    if (!lock.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
}

// While the controller is initialised, a further call returns without looking at its arguments; a
// new configuration takes effect only after Terminate.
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
        // The factories are settled before the libraries and definitions are loaded, so whatever
        // those steps create already comes from the configured set.
        m_Factories.TakeSet(m_Config.m_Factories);
        if (pApi != nullptr)
            CQDCMApi::InitializeModuleLibraries(*pApi);
        // Drivers have to be registered by now: the mapping walk below skips elements whose driver
        // it cannot find.
        LoadDefinitions();
        m_pPropertyTreeDocument = GetDefineDocument("PropertyRoot", false);
        OnPropertyRootLoaded();
        CQDXmlDocument* mapping = GetDefineDocument("ModuleMapping", false);
        CQDXmlElement* root = mapping != nullptr ? mapping->GetDocumentElement() : nullptr;
        // Without a "ModuleMapping" document the definition tree stays empty and initialisation
        // still succeeds. The null scope tag puts constants at the top level into the common
        // scope.
        if (root != nullptr)
            LoadModuleMapping(nullptr, &m_Functions, root, nullptr);
        // Set last, so a step that throws leaves the controller uninitialised and the next call
        // goes through the steps again.
        m_bInitFlag = true;
    QD_CONTROLLER_WRAP_END
}

// Picks one source and does not merge: the memory block wins over the definition file, and the
// file over the file list. When none is present nothing is loaded, and that is no error.
void CQDModuleController::LoadDefinitions()
{
    if (m_Config.m_pDefineData != nullptr && m_Config.m_nDefineDataSize >= 1)
    {
        m_DefineLoader.LoadBinary(reinterpret_cast<const unsigned char*>(m_Config.m_pDefineData),
                                  m_Config.m_nDefineDataSize);
        // The loader holds its own copy; the caller's block need not outlive this call, so a
        // later Initialize must not read it again.
        m_Config.m_pDefineData = nullptr;
        m_Config.m_nDefineDataSize = 0;
        return;
    }
    const CQDString& path = m_Config.m_strDefineFilePath;
    if (path.GetLength() != 0 && IsFileExists(path.GetBuffer(), 2))
    {
        m_DefineLoader.LoadFile(path.GetBuffer());
        return;
    }
    if (m_Config.m_strFileListName.GetLength() != 0)
        m_DefineLoader.LoadFiles(m_Config.m_PathInfo, m_Config.m_strFileListName.GetBuffer());
}

// The kept instances go first, while their drivers still exist to release them, and before the
// lock is taken, because stopping them runs driver code. The not-create maps, the configuration
// and the option root survive; the driver registry does not, so drivers must be registered again
// before the next Initialize.
void CQDModuleController::Terminate()
{
    QD_WRAP_BEGIN
        DestroyKeptInstances(nullptr, true);
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        // Callbacks still queued are dropped without being executed.
        m_CallbackInfoList.RemoveAll();
        TerminateModules();
        m_Functions.RemoveAll();
        {
            // The second lock is taken inside the first, the same order as when Initialize reaches
            // LoadConst. Taking them the other way round elsewhere could deadlock.
            CQDThreadLock options(&m_SyncOptions);
            if (!options.Lock())
                QD_CONTROLLER_THROW(EQDLockException);
            m_ConstMap.clear();
            m_UserConstMap.clear();
            // The new generation makes ResolveConst forget its remembered answers, which came from
            // the maps just cleared.
            ++m_nOptionsGeneration;
        }
        // The document came from the loader, so the pointer is dropped before the loader is
        // cleared.
        m_pPropertyTreeDocument = nullptr;
        m_DefineLoader.Clear();
        // The map points into the definition tree emptied above; its entries must not outlive
        // those nodes.
        m_InstancePathMap.clear();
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

// Made on first use, under the options lock so that two threads cannot each make one. The
// controller keeps ownership and releases the root in its destructor. Null means that the lock
// failed or no factory is set.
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
    return MakeWith(m_Factories.m_pNewPropertyFunc, GetApi(), pParent);
}

// The hook runs while the object is still whole; after it the delete function that matches the
// factory takes over.
void CQDModuleController::DeleteProperty(CQDProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    pProperty->OnBeforeDelete();
    if (m_Factories.m_pDeletePropertyFunc != nullptr)
        m_Factories.m_pDeletePropertyFunc(GetApi(), pProperty);
}

CQDPropertyCollection* CQDModuleController::NewPropertyCollection(CQDProperty* pOwner)
{
    return MakeWith(m_Factories.m_pNewPropertyCollectionFunc, GetApi(), pOwner);
}

// The properties go before the hook and the deletion, so the collection is already empty when
// OnBeforeDelete sees it.
void CQDModuleController::DeletePropertyCollection(CQDPropertyCollection* pCollection)
{
    if (pCollection == nullptr)
        return;
    pCollection->RemoveAll();
    pCollection->OnBeforeDelete();
    if (m_Factories.m_pDeletePropertyCollectionFunc != nullptr)
        m_Factories.m_pDeletePropertyCollectionFunc(GetApi(), pCollection);
}

void CQDModuleController::OnPropertyRootLoaded() {}

// The new root belongs to the caller. Without a "PropertyRoot" document it comes back with no
// definition. Unlike NewProperty, this throws when no factory is set, so the result is never null.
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
        // The caller has not received the root yet, so it is released here before the failure goes
        // on.
        root->Release();
        throw;
    }
    return root;
}

CQDSubnetInfoList* CQDModuleController::GetSubnetInfoList() { return &m_SubnetInfoList; }

CQDSubnetInfoList* CQDModuleController::GetToAddrInfoList() { return &m_ToAddrInfoList; }

bool CQDModuleController::IsInitialized() const { return m_bInitFlag; }

IQDCustomCallbackIF* CQDModuleController::GetCustomCallbackIF() const { return m_pCustomCallbackIF; }

CQDModInstanceInfo* CQDModuleController::GetRootInstanceInfo() { return &m_Functions; }

CQDDefineLoader* CQDModuleController::GetDefineLoader() { return &m_DefineLoader; }

// ---- the driver registry ------------------------------------------------------------------------

void CQDModuleController::RegisterModule(const char* moduleName, CQDModule* pModule)
{
    // Takes ownership of the driver and gives it the name it is registered under. A null name or
    // driver is ignored, and ownership then stays with the caller.
    QD_WRAP_BEGIN
        if (moduleName == nullptr || pModule == nullptr)
            return;
        CQDModule*& entry = m_StaticModuleMap[CQDString(moduleName)];
        // A new name gets a null entry from the map, so there is nothing to replace. Registering
        // the same object again also gives null here, which keeps it from being deleted below.
        CQDModule* replaced = entry != pModule ? entry : nullptr;
        entry = pModule;
        pModule->SetName(moduleName);
        if (replaced != nullptr)
        {
            // The old driver has left the registry by now. These parameters name no controller,
            // and a failure of its Terminate is freed by the holder, not passed on: the new
            // registration stands either way.
            CQDModuleParamCollection params;
            TQDExceptionHolder failure;
            try
            {
                replaced->Terminate(&params);
            }
            catch (EQDException* pEx)
            {
                failure.reset(pEx);
            }
            delete replaced;
        }
    QD_CONTROLLER_WRAP_END
}

CQDModule* CQDModuleController::GetModule(const char* moduleName)
{
    // A driver is initialised on its first lookup, not when it is registered, so one that nobody
    // asks for never runs OnInitialize. An unknown name gives null, not an exception.
    QD_WRAP_BEGIN
        if (moduleName == nullptr)
            return nullptr;
        auto entry = m_StaticModuleMap.find(CQDString(moduleName));
        if (entry == m_StaticModuleMap.end())
            return nullptr;
        InitializeModule(entry->second);
        return entry->second;
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::InitializeModule(CQDModule* pModule)
{
    QD_WRAP_BEGIN
        if (pModule == nullptr || pModule->IsInitialized())
            return;
        // A driver holds no controller pointer, so these parameters are its way to reach the
        // controller. They live only for this call.
        CQDModuleParamCollection params;
        params.SetController(this);
        pModule->Initialize(&params);
    QD_CONTROLLER_WRAP_END
}

// Every driver is terminated and deleted even when an earlier one fails. If the second and third
// of three throw, all three are deleted and the second's exception is the one passed on.
void CQDModuleController::TerminateModules()
{
    QD_WRAP_BEGIN
        CQDModuleParamCollection params;
        TQDExceptionHolder first;
        std::map<CQDString, CQDModule*> modules;
        // The registry is emptied before any driver is terminated, so a lookup made from a
        // driver's Terminate finds nothing instead of a half-deleted entry.
        modules.swap(m_StaticModuleMap);
        for (auto& entry : modules)
        {
            try
            {
                entry.second->Terminate(&params);
            }
            catch (EQDException* pEx)
            {
                if (first == nullptr)
                    first.reset(pEx);
                else
                    pEx->Delete();
            }
            delete entry.second;
        }
        if (first != nullptr)
            throw first.release();
    QD_CONTROLLER_WRAP_END
}

CQDXmlDocument* CQDModuleController::GetDefineDocument(const char* name, bool create)
{
    return m_DefineLoader.GetDocument(name, create);
}

// ---- module mapping and constants ---------------------------------------------------------------

void CQDModuleController::LoadModuleMapping(CQDModule* pModule, CQDModInstanceInfo* pParent, CQDXmlElement* pElement,
                                            const char* scopeTag)
{
    // Walks one level of the mapping and calls itself for what lies inside "Module" and, through
    // LoadInstance, inside "Instance". The scope tag names the enclosing element and decides where
    // constants go. Elements with other names are ignored.
    QD_WRAP_BEGIN
        if (pElement == nullptr)
            return;
        CQDXmlNodeList* nodes = pElement->GetChildNodes();
        const int count = nodes != nullptr ? nodes->GetLength() : 0;
        for (int i = 0; i < count; ++i)
        {
            IQDXmlNode* node = nodes->Item(i);
            // Text and comment nodes are skipped; the cast below is valid only for elements.
            if (node == nullptr || node->GetNodeType() != QD_XML_ELEMENT_NODE)
                continue;
            CQDXmlElement* element = static_cast<CQDXmlElement*>(node);
            const CQDString tag = element->GetTagName();
            if (tag.Compare("Module") == 0)
            {
                // Looking the driver up also initialises it. When it is not registered, the
                // constants inside the element are skipped with it.
                CQDModule* module = GetModule(element->GetAttribute("name").GetBuffer());
                // Passing no parent means that an "Instance" directly inside a "Module" is
                // ignored: this element carries only the driver's constants.
                if (module != nullptr)
                    LoadModuleMapping(module, nullptr, element, "Module");
            }
            else if (tag.Compare("Instance") == 0)
            {
                if (pParent != nullptr)
                    LoadInstance(pParent, element);
            }
            else if (tag.Compare("Const") == 0)
            {
                LoadConst(pModule, pParent, element, scopeTag);
            }
        }
    QD_CONTROLLER_WRAP_END
}

// Adds one definition below the parent and then descends into the element. An element that names
// an unregistered driver is left out together with everything inside it.
void CQDModuleController::LoadInstance(CQDModInstanceInfo* pParent, CQDXmlElement* pElement)
{
    CQDModule* module = GetModule(pElement->GetAttribute("module").GetBuffer());
    const CQDString localName = pElement->GetAttribute("name");
    if (module == nullptr)
    {
        // An empty "module" names no driver: the definition's own reading refuses it.
        if (pElement->GetAttribute("module").GetLength() == 0)
        {
            CQDModInstanceInfo probe(localName.GetBuffer());
            probe.Load(pElement);
        }
        return;
    }
    // The key is the full path: "B" below "A" becomes "A.B". The parent of a top-level definition
    // has an empty name, so no dot is put in front.
    CQDString path = pParent->GetName();
    if (path.GetLength() != 0)
        path += '.';
    path += localName;
    CQDModInstanceInfo* child = pParent->AddNew(path.GetBuffer());
    child->SetLocalName(localName.GetBuffer());
    // The map only borrows the node; the tree owns it.
    m_InstancePathMap[path] = child;
    child->Load(pElement);
    child->SetModule(module);
    // Comes after SetModule, so the child has its driver before its own constants and children are
    // read.
    LoadModuleMapping(module, child, pElement, "Instance");
}

// Stores one constant under the key of its scope. A constant without a name is ignored, and a
// later one with the same key replaces the earlier.
void CQDModuleController::LoadConst(CQDModule* pModule, CQDModInstanceInfo* pParent, CQDXmlElement* pElement,
                                    const char* scopeTag)
{
    const CQDString name = pElement->GetAttribute("name");
    if (name.GetLength() == 0)
        return;
    CQDString key;
    const CQDString tag = scopeTag != nullptr ? CQDString(scopeTag) : CQDString();
    if (tag.Compare("Module") == 0 && pModule != nullptr)
        key = ScopedKey(kModuleScope, pModule->GetName().GetBuffer(), name.GetBuffer());
    else if (tag.Compare("Instance") == 0 && pParent != nullptr)
        key = ScopedKey(kInstanceScope, pParent->GetName().GetBuffer(), name.GetBuffer());
    else
        key = ScopedKey(kCommonScope, nullptr, name.GetBuffer());
    CQDString value = pElement->GetAttribute("value");
    const int length = value.GetLength();
    // A value between percent signs refers to another constant: "%Port%" has length 6 and gives
    // the 4 characters "Port". The minimum of 3 keeps "%%" as plain text.
    if (length >= 3 && value.GetAt(0) == '%' && value.GetAt(length - 1) == '%')
    {
        const CQDString reference = value.Mid(1, length - 2);
        // Looks only in the common scope and only once, so the constant referred to must already
        // be known at this point. When it is not, the value keeps its literal text, because
        // ResolveConst writes only what it finds.
        ResolveConst(reference.GetBuffer(), value, nullptr, nullptr);
    }
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
    m_ConstMap[key] = value;
    // Every change of a constant moves the generation on; it invalidates the remembered answers
    // and the trees that were kept.
    ++m_nOptionsGeneration;
}

CQDModInstanceInfo* CQDModuleController::FindInstanceInfo(const char* instancePath)
{
    // Expects the exact full path. The result is borrowed from the definition tree and is valid
    // until Terminate empties it.
    QD_WRAP_BEGIN
        if (instancePath == nullptr)
            return nullptr;
        auto entry = m_InstancePathMap.find(CQDString(instancePath));
        return entry != m_InstancePathMap.end() ? entry->second : nullptr;
    QD_CONTROLLER_WRAP_END
}

// Looks up one finished key, user constants before those of the mapping. The value is written only
// on success. Callers that already hold the options lock take it again here, so that lock has to
// allow re-entry by the same thread.
bool CQDModuleController::GetConst(const CQDString& key, CQDString& value)
{
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        return false;
    for (const TStringMap* map : {&m_UserConstMap, &m_ConstMap})
    {
        auto entry = map->find(key);
        if (entry != map->end())
        {
            value = entry->second;
            return true;
        }
    }
    return false;
}

// Finds a constant and remembers the answer by path, driver and name. False means not found and
// leaves the value as it was, which LoadConst relies on.
bool CQDModuleController::ResolveConst(const char* name, CQDString& value, const char* moduleName,
                                       const char* instancePath)
{
    if (IsEmptyText(name))
        QD_CONTROLLER_THROW(EQDInvalidParamException);
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
    // Drivers resolve the same few names at every request: the answers are remembered until the
    // constants change.
    if (m_nResolvedGeneration != m_nOptionsGeneration || m_ResolvedConsts.size() >= kMostResolvedConsts)
    {
        // Dropping the whole cache when it is full bounds its size without tracking the age of
        // entries.
        m_ResolvedConsts.clear();
        m_nResolvedGeneration = m_nOptionsGeneration;
    }
    // The line breaks keep the parts apart: path "A" with driver "B" and path "AB" with no driver
    // would otherwise give the same key.
    std::string key(instancePath != nullptr ? instancePath : "");
    key += '\n';
    key += moduleName != nullptr ? moduleName : "";
    key += '\n';
    key += name;
    const auto resolved = m_ResolvedConsts.find(key);
    if (resolved != m_ResolvedConsts.end())
    {
        if (resolved->second.first)
            value = resolved->second.second;
        return resolved->second.first;
    }
    CQDString found;
    const bool bFound = ResolveConstUncached(name, found, moduleName, instancePath);
    if (bFound)
        value = found;
    // Misses are remembered too, so a name that does not exist costs the full search once per
    // generation.
    m_ResolvedConsts.emplace(std::move(key), std::make_pair(bFound, found));
    return bFound;
}

// Goes from the narrowest scope to the widest: for "Port" at "A.B" with driver "M" it tries
// "_ins_.A.B.Port", "_mod_.M.Port" and "_com_...Port". Constants of the parent "A" are not
// inherited. Since GetConst works per key, a mapped instance constant beats a user constant of the
// common scope.
bool CQDModuleController::ResolveConstUncached(const char* name, CQDString& value, const char* moduleName,
                                               const char* instancePath)
{
    CQDString module = moduleName != nullptr ? moduleName : "";
    if (!IsEmptyText(instancePath))
    {
        if (GetConst(ScopedKey(kInstanceScope, instancePath, name), value))
            return true;
        // A driver given by the caller is used as it is; only without one does the definition
        // supply its own.
        if (module.GetLength() == 0)
        {
            CQDModInstanceInfo* definition = FindInstanceInfo(instancePath);
            if (definition != nullptr && definition->GetModule() != nullptr)
                module = definition->GetModule()->GetName();
        }
    }
    if (module.GetLength() != 0 && GetConst(ScopedKey(kModuleScope, module.GetBuffer(), name), value))
        return true;
    return GetConst(ScopedKey(kCommonScope, nullptr, name), value);
}

// Overrides a constant without touching the one from the mapping. When both a path and a driver
// are given, the path decides and the driver is ignored.
void CQDModuleController::SetUserConst(const char* name, const char* value, const char* moduleName,
                                       const char* instancePath)
{
    QD_WRAP_BEGIN
        if (IsEmptyText(name))
            QD_CONTROLLER_THROW(EQDInvalidParamException);
        const CQDString key = !IsEmptyText(instancePath) ? ScopedKey(kInstanceScope, instancePath, name)
                              : !IsEmptyText(moduleName) ? ScopedKey(kModuleScope, moduleName, name)
                                                         : ScopedKey(kCommonScope, nullptr, name);
        CQDThreadLock options(&m_SyncOptions);
        if (!options.Lock())
            QD_CONTROLLER_THROW(EQDLockException);
        // Null removes the override, so the mapping's value shows again; an empty string is an
        // override like any other.
        if (value != nullptr)
            m_UserConstMap[key] = value;
        else
            m_UserConstMap.erase(key);
        ++m_nOptionsGeneration;
    QD_CONTROLLER_WRAP_END
}

// The map lists what must not be created, so enabling erases the entry and disabling adds it. The
// new generation also keeps trees built under the old setting from being reused.
void CQDModuleController::SetNotCreateModule(const char* moduleName, bool enable)
{
    if (moduleName == nullptr)
        return;
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
    if (enable)
        m_NotCreateModuleMap.erase(CQDString(moduleName));
    else
        m_NotCreateModuleMap[CQDString(moduleName)] = moduleName;
    ++m_nOptionsGeneration;
}

void CQDModuleController::SetNotCreateInstance(const char* instance, bool enable)
{
    if (instance == nullptr)
        return;
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        QD_CONTROLLER_THROW(EQDLockException);
    // The text may be a local name or a full path, because CanCreate checks both.
    if (enable)
        m_NotCreateInstanceMap.erase(CQDString(instance));
    else
        m_NotCreateInstanceMap[CQDString(instance)] = instance;
    ++m_nOptionsGeneration;
}

// Decides for one definition; a failed lock counts as a refusal.
bool CQDModuleController::CanCreate(CQDModInstanceInfo* pDefinition)
{
    if (pDefinition == nullptr)
        return false;
    CQDThreadLock options(&m_SyncOptions);
    if (!options.Lock())
        return false;
    // A local name blocks every definition that bears it, wherever it stands: "B" stops both "A.B"
    // and "C.B", while "A.B" stops only that one.
    return m_NotCreateModuleMap.count(pDefinition->GetModuleName()) == 0 &&
           m_NotCreateInstanceMap.count(pDefinition->GetLocalName()) == 0 &&
           m_NotCreateInstanceMap.count(pDefinition->GetName()) == 0;
}

// An unknown path gives 0, just like a definition without packets.
int CQDModuleController::GetPacketCount(const char* instancePath, const char* packetListName)
{
    CQDModInstanceInfo* definition = instancePath != nullptr ? m_Functions.Find(instancePath) : nullptr;
    return definition != nullptr ? definition->GetPacketCount(packetListName) : 0;
}

// ---- requests, instances and targets -----------------------------------------------------------

CQDModuleInstance* CQDModuleController::CreateInstance(CQDTarget* pTarget, const char* instancePath,
                                                       CQDModuleParamCollection* pTemplate)
{
    // Builds a new tree for one request. An unknown path throws, while null means that CanCreate
    // refused the definition, so callers can tell the two apart.
    QD_WRAP_BEGIN
        CQDModInstanceInfo* definition = instancePath != nullptr ? m_Functions.Find(instancePath) : nullptr;
        if (definition == nullptr)
            QD_THROW_ARGS(EQDNotExistException, "QDCMApi", "QDModuleController", instancePath != nullptr ? instancePath : "");
        CQDModuleParamCollection params;
        // The parameters must name the controller before the definition is asked, since it gets
        // the controller from them.
        TreeParams(pTarget, pTemplate, params);
        CQDModuleInstance* instance = definition->CreateInstance(&params, nullptr);
        if (instance == nullptr)
            return nullptr;
        try
        {
            // The target is set before the instance enters the target's list: if a later step
            // fails, DestroyModuleInstance finds the target through the instance and takes it out
            // again.
            instance->SetTarget(pTarget);
            if (pTarget != nullptr)
                pTarget->AddModuleInstance(instance);
            BindOwnParams(instance, definition, pTarget, instancePath, pTemplate);
        }
        catch (...)
        {
            DestroyModuleInstance(instance);
            throw;
        }
        return instance;
    QD_CONTROLLER_WRAP_END
}

// The template is copied first and the controller and target are set afterwards; the other way
// round the copy would overwrite them.
void CQDModuleController::TreeParams(CQDTarget* pTarget, CQDModuleParamCollection* pTemplate,
                                     CQDModuleParamCollection& params)
{
    if (pTemplate != nullptr)
        params = *pTemplate;
    params.SetController(this);
    params.SetTarget(pTarget);
}

// Prepares the instance's own collection for the call. What belongs to this request is written
// after the template, so the method comes from the definition even when the template names
// another.
void CQDModuleController::BindOwnParams(CQDModuleInstance* pInstance, CQDModInstanceInfo* pDefinition,
                                        CQDTarget* pTarget, const char* instancePath,
                                        CQDModuleParamCollection* pTemplate)
{
    CQDModuleParamCollection* own = pInstance->GetParams();
    if (pTemplate != nullptr)
        *own = *pTemplate;
    own->SetController(this);
    own->SetContext(pInstance);
    own->SetTarget(pTarget);
    own->SetInstancePath(instancePath);
    own->SetMethod(pDefinition->GetMethod().GetBuffer());
}

// Hands out a tree left by an earlier request for the same target and definition, or null when a
// new one must be built. An unknown path also gives null here; CreateInstance then reports it.
CQDModuleInstance* CQDModuleController::TakeKeptInstance(CQDTarget* pTarget, const char* instancePath,
                                                         CQDModuleParamCollection* pTemplate)
{
    CQDModInstanceInfo* definition = instancePath != nullptr ? m_Functions.Find(instancePath) : nullptr;
    if (definition == nullptr)
        return nullptr;
    CQDModuleInstance* instance = nullptr;
    bool bCurrent = false;
    {
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        const auto kept = std::find_if(m_KeptInstances.begin(), m_KeptInstances.end(), [&](const SKeptInstance& entry) {
            return entry.pTarget == pTarget && entry.pDefinition == definition;
        });
        if (kept == m_KeptInstances.end())
            return nullptr;
        instance = kept->pInstance;
        // Constants or the not-create maps changed since: the tree is built anew.
        bCurrent = kept->nGeneration == m_nOptionsGeneration && !instance->IsStop();
        // Leaves the list under the lock, so two requests can never run on the same tree.
        m_KeptInstances.erase(kept);
        // Back in the target's list before the lock is released, so a Stop of the target can reach
        // the tree again.
        if (bCurrent && pTarget != nullptr)
            pTarget->AddModuleInstance(instance);
    }
    // If the tree was kept at generation 5 and SetUserConst has since made it 6, the tree is
    // outdated and is destroyed. That happens outside the lock because it runs driver code.
    if (!bCurrent)
    {
        DestroyModuleInstance(instance);
        return nullptr;
    }
    try
    {
        // The parameters the tree had when it was built, then the request's own.
        CQDModuleParamCollection params;
        TreeParams(pTarget, pTemplate, params);
        instance->ResetParams(params);
        BindOwnParams(instance, definition, pTarget, instancePath, pTemplate);
    }
    catch (...)
    {
        // The tree is in no kept list any more, so a failure has to destroy it here.
        DestroyModuleInstance(instance);
        throw;
    }
    return instance;
}

// Tries to store the tree after a run. True means that the controller owns it from now on; false
// leaves it with the caller, who has to destroy it. Rewind runs first and without the lock,
// because it is driver code.
bool CQDModuleController::KeepInstance(CQDModuleInstance* pInstance, CQDTarget* pTarget)
{
    // Nothing else reaches the instance but a Stop of its target, which takes it out of the
    // target's list first: the list decides below, under the controller lock, whether it is kept.
    if (!pInstance->Rewind())
        return false;
    CQDModuleInstance* evicted = nullptr;
    {
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        // A removal is under way: a tree kept now would outlive the target it points to.
        if (m_LockInstanceMap.count(pInstance) != 0 || (pTarget != nullptr && m_LockTargetMap.count(pTarget) != 0))
            return false;
        // A tree that is no longer in the target's list has been claimed by a Stop and must not be
        // kept.
        if (pInstance->GetTarget() != pTarget || (pTarget != nullptr && !pTarget->TakeOutModuleInstance(pInstance)))
            return false;
        if (pInstance->IsStop())
            return false;
        CQDModInstanceInfo* definition = pInstance->GetModInstanceInfo();
        auto same = std::find_if(m_KeptInstances.begin(), m_KeptInstances.end(), [&](const SKeptInstance& entry) {
            return entry.pTarget == pTarget && entry.pDefinition == definition;
        });
        // There is at most one tree per target and definition. When the list is full without such
        // an entry, the one at the front goes: entries are added at the back, so it has been kept
        // longest.
        if (same == m_KeptInstances.end() && m_KeptInstances.size() >= kKeptInstances)
            same = m_KeptInstances.begin();
        if (same != m_KeptInstances.end())
        {
            evicted = same->pInstance;
            m_KeptInstances.erase(same);
        }
        // Records the current generation, which TakeKeptInstance compares before it reuses the
        // tree.
        m_KeptInstances.push_back(SKeptInstance{pTarget, definition, pInstance, m_nOptionsGeneration});
    }
    // Two requests at once can each build a tree for the same target and definition; the second to
    // finish pushes out the first. It is destroyed only after the lock is released.
    if (evicted != nullptr)
        DestroyModuleInstance(evicted);
    return true;
}

// Collects under the lock and destroys after it, since stopping an instance runs driver code. With
// bAll the target does not matter.
void CQDModuleController::DestroyKeptInstances(CQDTarget* pTarget, bool bAll)
{
    std::vector<CQDModuleInstance*> instances;
    {
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        TakeKeptInstances(pTarget, bAll, instances);
    }
    for (CQDModuleInstance* instance : instances)
        DestroyModuleInstance(instance);
}

// Moves the matching entries to the caller, who then owns the instances. The caller must hold
// m_ThreadSync; DestroyTarget uses this to take them in the same step that starts the removal.
void CQDModuleController::TakeKeptInstances(CQDTarget* pTarget, bool bAll, std::vector<CQDModuleInstance*>& instances)
{
    for (auto it = m_KeptInstances.begin(); it != m_KeptInstances.end();)
    {
        if (!bAll && it->pTarget != pTarget)
        {
            ++it;
            continue;
        }
        instances.push_back(it->pInstance);
        it = m_KeptInstances.erase(it);
    }
}

// Runs one method from start to end. With a function listener the instance is returned and stays
// alive for the caller. Otherwise it is kept or destroyed here and the result is null, so null is
// no sign of failure.
CQDModuleInstance* CQDModuleController::Request(CQDTarget* pTarget, const char* instancePath,
                                                const char* packetListName, IQDFunctionListener* pFunctionListener,
                                                IQDProgressListener* pProgressListener, CQDTargetList* pTargetList,
                                                CQDModuleParamCollection* pParams, int32_t userValue,
                                                const char* templateName)
{
    QD_WRAP_BEGIN
        // A synchronous request that nobody watches may run on the tree the last one left.
        const bool bKeep = pFunctionListener == nullptr && pProgressListener == nullptr && pTargetList == nullptr;
        // Both ways leave the instance with the same bound parameters, so the steps below need not
        // know whether the tree is new.
        CQDModuleInstance* instance = bKeep ? TakeKeptInstance(pTarget, instancePath, pParams) : nullptr;
        if (instance == nullptr)
            instance = CreateInstance(pTarget, instancePath, pParams);
        if (instance == nullptr)
            return nullptr;
        try
        {
            CQDModuleParamCollection* own = instance->GetParams();
            own->SetTargetList(pTargetList);
            own->SetUserValue(userValue);
            own->SetFunctionListener(pFunctionListener);
            own->SetProgressListener(pProgressListener);
            own->SetTemplateName(templateName);
            own->SetPacketListName(packetListName);
            // The name is stored twice, as a field and as an entry of the collection. The entry is
            // written even without a name, so the name of an earlier run cannot remain in a reused
            // tree.
            own->FindOrCreate("packetListName", true)->SetString(CQDString(packetListName != nullptr ? packetListName : ""));
            if (templateName != nullptr)
                own->FindOrCreate("templateName", true)->SetString(CQDString(templateName));
            instance->CallMethod();
            // Copied before the tree is kept or destroyed, since the result belongs to the
            // instance's own parameters.
            if (pParams != nullptr)
                pParams->GetResult()->Assign(*own->GetResult(), true);
        }
        catch (...)
        {
            DestroyModuleInstance(instance);
            throw;
        }
        // The run may still be going on and its callbacks refer to this instance, so it must not
        // be destroyed here.
        if (pFunctionListener != nullptr)
            return instance;
        // Stands outside the try block on purpose: a failure in here must not make the handler
        // above destroy the same instance a second time.
        if (!bKeep || !KeepInstance(instance, pTarget))
            DestroyModuleInstance(instance);
        return nullptr;
    QD_CONTROLLER_WRAP_END
}

// Takes an instance down in three stages: under the lock it blocks callbacks and leaves its
// target, without the lock it is stopped and detached, and last the guard is lifted and the
// instance deleted. Null is ignored.
void CQDModuleController::DestroyModuleInstance(CQDModuleInstance* pInstance)
{
    QD_WRAP_BEGIN
        if (pInstance == nullptr)
            return;
        {
            CQDThreadLock lock(&m_ThreadSync);
            LockOrThrow(lock);
            // Drops the queued callbacks and refuses new ones in the same locked step that takes
            // the instance from its target.
            BeginRemove(pInstance, nullptr, nullptr);
            CQDTarget* target = pInstance->GetTarget();
            if (target != nullptr)
                target->RemoveModuleInstance(pInstance);
        }
        // The instance goes whatever its driver does while it stops.
        TQDExceptionHolder failure;
        // The lock is released by now: a driver thread that posts while it ends needs that lock,
        // and Stop could otherwise wait for a thread that waits for us.
        try
        {
            if (pInstance->GetModInstanceIF() != nullptr)
                pInstance->Stop();
        }
        catch (EQDException* pEx)
        {
            failure.reset(pEx);
        }
        // Runs even when Stop failed, because Detach gives the object back to its driver. Of two
        // failures the first is passed on and the second freed.
        try
        {
            pInstance->Detach();
        }
        catch (EQDException* pEx)
        {
            if (failure == nullptr)
                failure.reset(pEx);
            else
                pEx->Delete();
        }
        // Lifted before the deletion: a new instance could get the same address, and its callbacks
        // would be refused if the entry were still there.
        EndRemove(pInstance, nullptr, nullptr);
        delete pInstance;
        if (failure != nullptr)
            throw failure.release();
    QD_CONTROLLER_WRAP_END
}

CQDTarget* CQDModuleController::NewTarget()
{
    QD_WRAP_BEGIN
        CQDTarget* target = MakeWith(m_Factories.m_pNewTargetFunc, GetApi());
        // A factory from the configuration need not have set the API itself. Without a factory the
        // result is null.
        if (target != nullptr)
            target->SetApi(GetApi());
        return target;
    QD_CONTROLLER_WRAP_END
}

// Blocks callbacks for the target, destroys its kept trees, stops it and deletes it, in that
// order. With keepInList the target's entry in its list is left alone.
void CQDModuleController::DestroyTarget(CQDTarget* pTarget, bool keepInList)
{
    QD_WRAP_BEGIN
        if (pTarget == nullptr)
            return;
        std::vector<CQDModuleInstance*> kept;
        {
            CQDThreadLock lock(&m_ThreadSync);
            LockOrThrow(lock);
            // From here KeepInstance refuses this target; since the kept trees are taken under the
            // same lock, none can slip in between.
            BeginRemove(nullptr, pTarget, nullptr);
            // No tree is kept for the target from now on; those kept go with it.
            TakeKeptInstances(pTarget, false, kept);
            CQDTargetList* list = pTarget->GetTargetList();
            if (!keepInList && list != nullptr)
                list->Remove(pTarget, false);
        }
        TQDExceptionHolder failure;
        try
        {
            // The trees go while the target still exists, because DestroyModuleInstance calls the
            // target that each instance points to.
            for (CQDModuleInstance* instance : kept)
                DestroyModuleInstance(instance);
            pTarget->Stop();
            pTarget->StopCommandThread();
        }
        catch (EQDException* pEx)
        {
            failure.reset(pEx);
        }
        if (m_Factories.m_pDeleteTargetFunc != nullptr)
            m_Factories.m_pDeleteTargetFunc(GetApi(), pTarget);
        EndRemove(nullptr, pTarget, nullptr);
        // A failure while stopping is reported only after the target is deleted and its guard
        // lifted.
        if (failure != nullptr)
            throw failure.release();
    QD_CONTROLLER_WRAP_END
}

CQDTargetList* CQDModuleController::NewTargetList()
{
    QD_WRAP_BEGIN
        return MakeWith(m_Factories.m_pNewTargetListFunc, GetApi());
    QD_CONTROLLER_WRAP_END
}

// The targets are removed before OnDestroy runs, so the hook sees an empty list. Null is ignored.
void CQDModuleController::DeleteTargetList(CQDTargetList* pList)
{
    QD_WRAP_BEGIN
        if (pList == nullptr)
            return;
        pList->RemoveAll();
        pList->OnDestroy();
        if (m_Factories.m_pDeleteTargetListFunc != nullptr)
            m_Factories.m_pDeleteTargetListFunc(GetApi(), pList);
    QD_CONTROLLER_WRAP_END
}

// Tells whether the script agreed. No name means that there is nothing to ask and gives true; a
// missing script, one that throws or one without a usable return value gives false.
bool CQDModuleController::RunScript(const char* scriptName, CQDModuleInstance* pInstance,
                                    CQDModuleParamCollection* pParams, CQDScriptParams* pArgs)
{
    if (IsEmptyText(scriptName))
        return true;
    CQDScriptCollection* scripts = m_DefineLoader.GetScriptCollection();
    CQDScript* script = scripts != nullptr ? scripts->Find(scriptName) : nullptr;
    if (script == nullptr)
        return false;
    CQDCMScriptExtend extension(this, pInstance, pParams, pParams != nullptr ? pParams->GetTarget() : nullptr);
    CQDScriptParams args;
    // The script works on a copy, so the caller's arguments change only when the run succeeds.
    if (pArgs != nullptr)
        args = *pArgs;
    try
    {
        script->Run(&args, scripts, &extension, nullptr);
    }
    catch (EQDException* pEx)
    {
        // Script failures end here: the exception is freed and the caller sees only false.
        pEx->Delete();
        return false;
    }
    if (pArgs != nullptr)
        *pArgs = args;
    return args.GetReturnValue().ToBool(false);
}

// ---- removal guards -----------------------------------------------------------------------------

void CQDModuleController::BeginRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam)
{
    // The caller must hold m_ThreadSync. Only then can no callback be posted between emptying the
    // queue and setting the guards. Null arguments set no guard.
    QD_WRAP_BEGIN
        m_CallbackInfoList.RemoveMatching(pInstance, pTarget, pParam);
        // The custom receiver may still hold callbacks already handed to it, so it is told to drop
        // them too.
        if (m_pCustomCallbackIF != nullptr)
            m_pCustomCallbackIF->RemoveCallbacks(pInstance, pTarget, pParam);
        // The guard is an entry, not a counter: after two BeginRemove calls for one pointer, the
        // first EndRemove already lifts it.
        if (pInstance != nullptr)
            m_LockInstanceMap[pInstance] = pInstance;
        if (pTarget != nullptr)
            m_LockTargetMap[pTarget] = pTarget;
        if (pParam != nullptr)
            m_LockCallbackParamMap[pParam] = pParam;
    QD_CONTROLLER_WRAP_END
}

// For callers that do not hold the controller lock yet. The guards stay set after the lock is
// released, until EndRemove.
void CQDModuleController::LockAndBeginRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam)
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        BeginRemove(pInstance, pTarget, pParam);
    QD_CONTROLLER_WRAP_END
}

// Takes the lock itself, unlike BeginRemove. It must get the same pointers, or their guards stay
// and go on refusing callbacks.
void CQDModuleController::EndRemove(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam)
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        if (pInstance != nullptr)
            m_LockInstanceMap.erase(pInstance);
        if (pTarget != nullptr)
            m_LockTargetMap.erase(pTarget);
        if (pParam != nullptr)
            m_LockCallbackParamMap.erase(pParam);
    QD_CONTROLLER_WRAP_END
}

// True when either of the two is being removed; null arguments are left out of the question.
bool CQDModuleController::IsRemoving(CQDModuleInstance* pInstance, CQDTarget* pTarget)
{
    CQDThreadLock lock(&m_ThreadSync);
    LockOrThrow(lock);
    return (pInstance != nullptr && m_LockInstanceMap.count(pInstance) != 0) ||
           (pTarget != nullptr && m_LockTargetMap.count(pTarget) != 0);
}

// ---- the callback queue -------------------------------------------------------------------------

CQDMargeConditionList* CQDModuleController::GetMargeConditionList() { return &m_MargeConditionList; }

// Queues one callback; the caller must hold m_ThreadSync. It owns the exception and the ready
// record from the start, so both are freed when the post is refused. The result is null for a
// refused post and also for a ready record. A returned record belongs to the queue and may be
// touched only while the lock is held.
CQDCallbackInfo* CQDModuleController::PostCallback(int type, CQDModuleInstance* pInstance,
                                                   CQDModuleParamCollection* pParams, CQDTarget* pTarget,
                                                   EQDException* pException, bool flag, const char* eventName,
                                                   int eventValue, QD_CALLBACK_FUNC pFunction, int argument,
                                                   void* pParam, CQDCallbackInfo* pReady)
{
    QD_WRAP_BEGIN
        TQDExceptionHolder exception(pException);
        std::unique_ptr<CQDCallbackInfo> ready(pReady);
        // Refuses callbacks for something being removed, since they would reach it after its
        // deletion.
        if ((pInstance != nullptr && m_LockInstanceMap.count(pInstance) != 0) ||
            (pTarget != nullptr && m_LockTargetMap.count(pTarget) != 0))
            return nullptr;
        CQDCallbackInfo* record = nullptr;
        if (ready != nullptr)
        {
            // A ready record goes in unchanged; the other arguments served only for the check
            // above.
            m_CallbackInfoList.PushBack(ready.release());
        }
        else
        {
            std::unique_ptr<CQDCallbackInfo> fresh(new CQDCallbackInfo);
            fresh->SetType(type);
            fresh->SetModuleInstance(pInstance);
            fresh->SetApi(GetApi());
            fresh->SetTarget(pTarget);
            fresh->SetParameters(pParams);
            fresh->SetFlag(flag);
            // The record takes over the exception here; the holder lets go so that it is not freed
            // twice.
            fresh->SetException(exception.release());
            fresh->SetEventName(eventName);
            fresh->SetEventValue(eventValue);
            fresh->SetFunction(pFunction, argument, pParam);
            record = fresh.get();
            m_CallbackInfoList.PushBack(fresh.release());
        }
        // One token per record. A waiting thread may wake now but gets no further than the
        // controller lock until the poster leaves it.
        m_CallbackSemaphore.Release();
        return record;
    QD_CONTROLLER_WRAP_END
}

// Queues a plain function call. The exception is owned from the first line on, also when the lock
// fails or the post is refused.
void CQDModuleController::PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                              QD_CALLBACK_FUNC pFunction, int argument, void* pParam,
                                              EQDException* pException)
{
    QD_WRAP_BEGIN
        TQDExceptionHolder exception(pException);
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        // The parameter guard is checked here and in RepostCallback, because PostCallback looks
        // only at the instance and the target.
        if (pParam != nullptr && m_LockCallbackParamMap.count(pParam) != 0)
            return;
        PostCallback(QD_CALLBACK_FUNCTION, pInstance, nullptr, pTarget, exception.release(), false, nullptr, 0,
                     pFunction, argument, pParam, nullptr);
    QD_CONTROLLER_WRAP_END
}

// Puts an existing record back at the end of the queue and takes ownership of it: if its
// parameter, instance or target is being removed, the record is deleted.
void CQDModuleController::RepostCallback(CQDCallbackInfo* pRecord)
{
    QD_WRAP_BEGIN
        if (pRecord == nullptr)
            return;
        std::unique_ptr<CQDCallbackInfo> record(pRecord);
        CQDThreadLock lock(&m_ThreadSync);
        LockOrThrow(lock);
        if (record->GetParameter() != nullptr && m_LockCallbackParamMap.count(record->GetParameter()) != 0)
            return;
        // These are read before the call because C++ does not fix the order in which arguments are
        // evaluated: release() could empty the holder before the record is read.
        CQDModuleInstance* instance = record->GetModuleInstance();
        CQDTarget* target = record->GetTarget();
        const int type = record->GetType();
        PostCallback(type, instance, nullptr, target, nullptr, false, nullptr, 0, nullptr, 0, nullptr, record.release());
    QD_CONTROLLER_WRAP_END
}

// The common way of the event posts below: holds the exception, takes the lock and queues the
// record. A refused post is not reported to the caller.
void CQDModuleController::PostLocked(int type, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                     CQDTarget* pTarget, EQDException* pException, bool flag, const char* eventName,
                                     int eventValue)
{
    TQDExceptionHolder exception(pException);
    CQDThreadLock lock(&m_ThreadSync);
    LockOrThrow(lock);
    PostCallback(type, pInstance, pParams, pTarget, exception.release(), flag, eventName, eventValue, nullptr, 0, nullptr,
                 nullptr);
}

void CQDModuleController::PostProbe(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                    CQDTarget* pTarget, bool flag)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_PROBE, pInstance, pParams, pTarget, nullptr, flag, nullptr, 0);
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::PostFunctionEvent1(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                             CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_FUNCTION_EVENT1, pInstance, pParams, pTarget, nullptr, false, nullptr, 0);
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::PostFunctionEnd(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                          CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_FUNCTION_END, pInstance, pParams, pTarget, nullptr, false, nullptr, 0);
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::PostFunctionEvent3(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                             CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_FUNCTION_EVENT3, pInstance, pParams, pTarget, nullptr, false, nullptr, 0);
    QD_CONTROLLER_WRAP_END
}

void CQDModuleController::PostProgress(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                       CQDTarget* pTarget, const char* eventName, int eventValue)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_PROGRESS, pInstance, pParams, pTarget, nullptr, false, eventName, eventValue);
    QD_CONTROLLER_WRAP_END
}

// Takes ownership of the exception, which travels in the record to whoever handles the callback.
void CQDModuleController::PostFunctionException(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                                CQDTarget* pTarget, EQDException* pException)
{
    QD_WRAP_BEGIN
        PostLocked(QD_CALLBACK_FUNCTION_EXCEPTION, pInstance, pParams, pTarget, pException, false, nullptr, 0);
    QD_CONTROLLER_WRAP_END
}

// Delivers at most one callback per call, on the calling thread. With wait 0 it looks at the queue
// at once and takes no token.
void CQDModuleController::ProcessCallback(int wait)
{
    QD_WRAP_BEGIN
        if (wait != 0)
            m_CallbackSemaphore.Wait(wait);
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        // Can be null: BeginRemove takes records from the queue but leaves their tokens. After
        // three posts and one removal the third wait finds nothing and simply returns.
        std::unique_ptr<CQDCallbackInfo> record(m_CallbackInfoList.PopFront());
        // When records are left but no token is, one is added so that the next waiting caller does
        // not sleep beside a filled queue.
        if (wait != 0 && m_CallbackInfoList.GetCount() > 0 && m_CallbackSemaphore.GetCount() < 1)
            m_CallbackSemaphore.Release();
        if (record == nullptr)
            return;
        // Handed over under the controller lock: a BeginRemove on another thread cannot slip
        // between taking the record and handing it on, and waits while it runs.
        if (m_pCustomCallbackIF != nullptr)
        {
            // The receiver owns the record from here on, and the controller does not execute it.
            m_pCustomCallbackIF->OnCallback(record.release());
            return;
        }
        // Also runs under the controller lock, so a callback must not wait for another thread that
        // needs that lock.
        record->Execute();
    QD_CONTROLLER_WRAP_END
}
