// cmapi - module engine
// QDCMApi: CQDCMApi.
#include "QDCMApi.h"

#include <map>
#include <mutex>
#include <vector>

#include "QDException.h"

// Forwards the facade's calls to the controller it holds by value, and keeps a process-wide table
// of module factories beside it. The two registration functions fill that table under its own
// mutex, independently of any facade. InitializeModuleLibraries then copies the table, puts it in
// order, runs each factory and passes the resulting driver to RegisterModule. Factories therefore
// have to be entered before that call, since later ones are not picked up by it. Some forwarding
// methods run inside the exception wrapper closed by this macro; the others let the controller's
// exceptions pass straight through.
#define QD_CMAPI_WRAP_END QD_WRAP_END("QDCMApi", "QDCMApi")

namespace
{
// This sequence decides the registration order. The map alone would give name order, which puts
// QDMDBSUSB first instead of last.
const char* const kBuiltInModules[] = {"QDMDExecFunc", "QDMDProbe",  "QDMDQDPC",          "QDMDSLP",
                                       "QDMDSNMP",     "QDMDSock",   "QDMDRebootPolling", "QDMDBSUSB"};

struct SModuleFactories
{
    std::mutex m_Sync;
    std::map<std::string, QD_MODULE_FACTORY> m_Map;
};

// The table is built on first use, so a registration made while another source file initialises
// its static objects already finds it constructed.
SModuleFactories& ModuleFactories()
{
    static SModuleFactories factories;
    return factories;
}
}  // namespace

void QDRegisterModuleFactory(const char* moduleName, QD_MODULE_FACTORY factory)
{
    if (moduleName == nullptr)
        return;
    SModuleFactories& factories = ModuleFactories();
    std::lock_guard<std::mutex> lock(factories.m_Sync);
    // Assignment replaces a factory already entered under the name, so the last call wins here.
    // Null erases the entry, and a later InitializeModuleLibraries then makes no driver for that
    // name.
    if (factory != nullptr)
        factories.m_Map[moduleName] = factory;
    else
        factories.m_Map.erase(moduleName);
}

void QDRegisterDefaultModuleFactory(const char* moduleName, QD_MODULE_FACTORY factory)
{
    if (moduleName == nullptr || factory == nullptr)
        return;
    SModuleFactories& factories = ModuleFactories();
    std::lock_guard<std::mutex> lock(factories.m_Sync);
    // emplace leaves an existing entry alone, so the order of the two kinds of registration does
    // not matter: an explicit factory entered earlier stays, and one entered later replaces the
    // default.
    factories.m_Map.emplace(moduleName, factory);
}

void CQDCMApi::InitializeModuleLibraries(CQDCMApi& api)
{
    std::vector<std::pair<std::string, QD_MODULE_FACTORY>> order;
    {
        // The lock ends with this block, before any factory runs. A factory may thus register
        // another one without blocking on this non-recursive mutex, although the addition is not
        // part of the current pass.
        SModuleFactories& factories = ModuleFactories();
        std::lock_guard<std::mutex> lock(factories.m_Sync);
        // The names are struck off a copy; erasing them from the shared table would leave a second
        // facade without drivers.
        std::map<std::string, QD_MODULE_FACTORY> rest = factories.m_Map;
        for (const char* name : kBuiltInModules)
        {
            auto entry = rest.find(name);
            if (entry == rest.end())
                continue;
            order.emplace_back(*entry);
            // Erasing after the entry is copied keeps a built-in name from being added again with
            // the rest. With factories for Alpha, QDMDSock and QDMDProbe, the order becomes
            // QDMDProbe, QDMDSock, Alpha.
            rest.erase(entry);
        }
        order.insert(order.end(), rest.begin(), rest.end());
    }
    for (const auto& entry : order)
    {
        // A factory may decline by returning null; its name is then not registered and the loop
        // goes on with the next.
        CQDModule* module = entry.second();
        if (module != nullptr)
            api.RegisterModule(entry.first.c_str(), module);
    }
}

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

CQDXmlDocument* CQDCMApi::GetDefineDocument(const char* name, bool create)
{
    return m_ModuleController.GetDefineDocument(name, create);
}

bool CQDCMApi::Lock() { return m_ModuleController.Lock(); }

bool CQDCMApi::Unlock() { return m_ModuleController.Unlock(); }

CQDSubnetInfoList* CQDCMApi::GetSubnetInfoList() { return m_ModuleController.GetSubnetInfoList(); }

CQDSubnetInfoList* CQDCMApi::GetToAddrInfoList() { return m_ModuleController.GetToAddrInfoList(); }

CQDProperty* CQDCMApi::GetOptionRoot() { return m_ModuleController.GetOptionRoot(); }

void CQDCMApi::SetUserConst(const char* name, const char* value, const char* moduleName, const char* instancePath)
{
    m_ModuleController.SetUserConst(name, value, moduleName, instancePath);
}

CQDString CQDCMApi::ResolveConst(const char* name, const char* moduleName, const char* instancePath)
{
    // The controller writes into this text by reference. Its return value is not passed on, so the
    // caller cannot tell a missing constant from one whose value is empty.
    CQDString value;
    m_ModuleController.ResolveConst(name, value, moduleName, instancePath);
    return value;
}

void CQDCMApi::SetNotCreateModule(const char* moduleName, bool enable)
{
    m_ModuleController.SetNotCreateModule(moduleName, enable);
}

void CQDCMApi::SetNotCreateInstance(const char* instancePath, bool enable)
{
    m_ModuleController.SetNotCreateInstance(instancePath, enable);
}

CQDTarget* CQDCMApi::NewTarget() { return m_ModuleController.NewTarget(); }

CQDTargetList* CQDCMApi::NewTargetList() { return m_ModuleController.NewTargetList(); }

// Must be paired with EndRemoveParameter on the same pointer; both leave the first two arguments
// null, so the parameter alone says what is being removed.
void CQDCMApi::BeginRemoveParameter(void* pParam) { m_ModuleController.LockAndBeginRemove(nullptr, nullptr, pParam); }

void CQDCMApi::EndRemoveParameter(void* pParam) { m_ModuleController.EndRemove(nullptr, nullptr, pParam); }

CQDModuleInstance* CQDCMApi::Request(IQDFunctionListener* pListener, CQDTargetList* pTargetList,
                                     const char* packetListName, const char* instancePath,
                                     CQDModuleParamCollection* pParams)
{
    // The listener check sits inside the wrapper, so its exception takes the same path as one
    // thrown by the controller.
    QD_WRAP_BEGIN
        if (pListener == nullptr)
            QD_THROW(EQDInvalidParamException, "QDCMApi", "QDCMApi");
        // Each null name is replaced on its own: a null packet list name with instance path "X"
        // asks for "Probe" on "X".
        return m_ModuleController.Request(nullptr, instancePath != nullptr ? instancePath : "Probe",
                                          packetListName != nullptr ? packetListName : "Probe", pListener, nullptr,
                                          pTargetList, pParams, 0, nullptr);
    QD_CMAPI_WRAP_END
}

int CQDCMApi::GetPacketCount(const char* instancePath, const char* packetListName)
{
    return m_ModuleController.GetPacketCount(instancePath, packetListName);
}

CQDMargeConditionList* CQDCMApi::GetMargeConditionList() { return m_ModuleController.GetMargeConditionList(); }

void CQDCMApi::PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget, QD_CALLBACK_FUNC pFunction,
                                   int argument, void* pParam, EQDException* pException)
{
    m_ModuleController.PostCommandCallback(pInstance, pTarget, pFunction, argument, pParam, pException);
}

void CQDCMApi::RepostCallback(CQDCallbackInfo* pRecord) { m_ModuleController.RepostCallback(pRecord); }

void CQDCMApi::ProcessCallback(int wait) { m_ModuleController.ProcessCallback(wait); }

void CQDCMApi::GetVersion(unsigned char* pMajor, unsigned char* pMinor)
{
    if (pMajor == nullptr || pMinor == nullptr)
        QD_THROW(EQDInvalidParamException, "QDCMApi", "QDCMApi");
    *pMajor = 1;
    *pMinor = 0;
}

void CQDCMApi::RegisterModule(const char* moduleName, CQDModule* pModule)
{
    QD_WRAP_BEGIN
        m_ModuleController.RegisterModule(moduleName, pModule);
    QD_CMAPI_WRAP_END
}

CQDProperty* CQDCMApi::NewProperty(CQDProperty* pParent) { return m_ModuleController.NewProperty(pParent); }

CQDPropertyCollection* CQDCMApi::NewPropertyCollection(CQDProperty* pOwner)
{
    return m_ModuleController.NewPropertyCollection(pOwner);
}

const CQDModuleController* CQDCMApi::GetController() const { return &m_ModuleController; }

CQDModuleController* CQDCMApi::GetController() { return &m_ModuleController; }
