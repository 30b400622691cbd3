// QDDevices - device records
// QDCMWrapper: CQDCMWrapper, the device layer's owner of the module engine.
#include "QDCMWrapper.h"
#include "QDCMWrapperState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <string>

#include "QDException.h"
#include "QDLocalizeUtility.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSocketAddress.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDTrace.h"

namespace
{
// Runs the module engine for the device layer: it starts and stops it, sets its user constants and
// switches protocol instances on and off. InisializeAPI stores the paths in process-wide state and
// must come before Inisialize, which refuses to start without a resource path. The time-out and
// retry values, by contrast, belong to the single wrapper, copied from the default table at
// construction. For directed broadcasts, the interface list is turned into broadcast addresses,
// which are then dealt out to a fixed number of numbered instances.
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDCMWrapper";
const char* const kArchiveName = "qdres200.dat";
const char* const kFileListName = "qdres201.dat";
// Directed-broadcast instances per search.
constexpr int kDirectedInstances = 5;

// Defaults of one row; nTimeout is in milliseconds.
struct SRow
{
    const char* szName;
    int nTimeout;
    int nRetry;
};
// The position is the key: row i belongs to the enumerator with value i, so both lists must change
// together. A row left out at the end would still compile, as a null name with zeros.
// GetDefaultTimeout and GetDefaultRetry repeat these numbers as conditions and have to follow any
// change here.
const SRow kRows[QD_CMW_ROW_COUNT] = {
    {"UnlockBase", 12000, 1},
    {"UnlockPacket", 6000, 1},
    {"GePeculiar", 6000, 1},
    {"GetListInfo", 6000, 1},
    {"GetDetailPacket", 6000, 1},
    {"SetDetailPacket", 6000, 1},
    {"LockPacket", 6000, 1},
    {"FactResetUnlock", 6000, 1},
    {"FactResetPacket", 27000, 1},
    {"RebootFirstwait", 6000, 0},
    {"RebootSecondwait", 6000, 1},
    {"RebootUnder15", 6000, 0},
    {"RebootUnder30", 6000, 0},
    {"RebootUnder60", 6000, 0},
    {"RebootOver60", 6000, 0},
    {"RebootMax", 6000, 0},
    {"OperationPacket", 6000, 1},
    {"GetPowerMgmtPacket", 6000, 1},
    {"RecoveryPowerSavingInterval", 6000, 1},
    {"RecoveryPowerSavingMax", 6000, 1},
};

// The instances of one search route: those switched to the caller's choice, then those never
// created for it.
struct SRoute
{
    int nRoute;
    // An initializer_list only refers to its elements. Those of kRoutes last as long as the table
    // itself, which has static lifetime; an SRoute filled in some shorter-lived way would not have
    // that guarantee.
    std::initializer_list<const char*> enabled;
    std::initializer_list<const char*> disabled;
};
// Routes 3 and 6 are routes 2 and 4 without their subnet instances, which get false even when the
// route is being enabled. A route number without a row, such as 5, matches nothing in
// EnableProbeRoute.
const SRoute kRoutes[] = {
    {1,
     {"Probe.SLP", "Probe.SLP_for_Subnet", "Probe.SLP_for_Subnet1dot1", "RebootPolling.SLP",
      "RebootPolling.SLP_for_Subnet"},
     {}},
    {2,
     {"Probe.SNMP_for_UDP", "Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP",
      "RebootPolling.SNMP_for_UDP_Subnet"},
     {}},
    {3,
     {"Probe.SNMP_for_UDP", "RebootPolling.SNMP_for_UDP"},
     {"Probe.SNMP_for_UDP_Subnet", "RebootPolling.SNMP_for_UDP_Subnet"}},
    {4,
     {"Probe.QDPC_for_UDP", "Probe.QDPC_for_UDP_Subnet", "RebootPolling.QDPC_for_UDP",
      "RebootPolling.QDPC_for_UDP_Subnet"},
     {}},
    {6,
     {"Probe.QDPC_for_UDP", "RebootPolling.QDPC_for_UDP"},
     {"Probe.QDPC_for_UDP_Subnet", "RebootPolling.QDPC_for_UDP_Subnet"}},
    {7, {"Probe.QDPC_for_UDP_Unicast", "RebootPolling.QDPC_for_UDP_Unicast"}, {}},
};

// Callers use the result as a temporary: its GetBuffer text lasts until the end of the
// SetUserConst call, so that pointer must not be stored for later.
CQDString Decimal(int value)
{
    return CQDString(std::to_string(value).c_str());
}
} // namespace

const char* QDCMWrapperRowName(int index)
{
    if (index < 0 || index >= QD_CMW_ROW_COUNT)
        return "";
    return kRows[index].szName;
}

CQDCMWrapper::CQDCMWrapper()
{
    // Later SetTimeout and SetRetry calls change this copy and leave kRows as it is.
    for (int i = 0; i < QD_CMW_ROW_COUNT; ++i)
    {
        m_nTimeout[i] = kRows[i].nTimeout;
        m_nRetry[i] = kRows[i].nRetry;
    }
}

CQDCMWrapper::~CQDCMWrapper() = default;

void CQDCMWrapper::Inisialize(QD_NEW_TARGET_FUNC pNewTargetFunc, QD_DELETE_TARGET_FUNC pDeleteTargetFunc,
                              IQDCustomCallbackIF* pCustomCallbackIF)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::Inisialize(...)");
    QD_WRAP_BEGIN
        SPathState& state = PathState();
        // The flag records that a resource path was handed over; an InisializeAPI call with null
        // for it leaves the flag as it was.
        if (!state.bResourcePathSet)
            QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile,
                          "InisializeAPI has not set the resource path information");
        CQDCMApiConfig config;
        // Each null is replaced on its own. A caller that passes its own new function but a null
        // delete function therefore gets its records destroyed by DeleteDefaultTarget, with plain
        // delete.
        config.SetTargetFunctions(pNewTargetFunc != nullptr ? pNewTargetFunc : &CQDCMWrapper::NewDefaultTarget,
                                  pDeleteTargetFunc != nullptr ? pDeleteTargetFunc : &CQDCMWrapper::DeleteDefaultTarget);
        config.SetDefineFilePath(state.resourcePathInfo.GetLocalizedPath(kArchiveName).GetBuffer());
        config.SetPathInfo(state.resourcePathInfo);
        config.SetFileListName(kFileListName);
        // The engine's drivers are entered on the one road to its Initialize, so that every
        // program that starts it through the wrapper has them, however it is linked.
        QDRegisterBuiltInModules();
        m_Api.Initialize(&config, pCustomCallbackIF);
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::Terminate()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::Terminate()");
    QD_WRAP_BEGIN
        m_Api.Terminate();
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::SetTimeout(int index, int ms) { m_nTimeout[index] = ms; }

int CQDCMWrapper::GetTimeout(int index) { return m_nTimeout[index]; }

// Works from conditions and reads no array, so an index outside the table is allowed: 8 gives
// 27000, 25 gives 6000.
int CQDCMWrapper::GetDefaultTimeout(int index)
{
    if (index == QD_CMW_UNLOCK_BASE)
        return 12000;
    if (index == QD_CMW_FACT_RESET_PACKET)
        return 27000;
    return 6000;
}

void CQDCMWrapper::SetRetry(int index, int count) { m_nRetry[index] = count; }

int CQDCMWrapper::GetRetry(int index) { return m_nRetry[index]; }

int CQDCMWrapper::GetDefaultRetry(int index)
{
    // Row 10 lies between the two zero cases and gets 1: it is not 9, and it is below 11.
    if (index == QD_CMW_REBOOT_FIRST_WAIT || (index >= QD_CMW_REBOOT_UNDER_15 && index <= QD_CMW_REBOOT_MAX))
        return 0;
    return 1;
}

void CQDCMWrapper::SetMulticastTTL(int ttl)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::SetMulticastTTL(int ttl)");
    QD_WRAP_BEGIN
        m_Api.SetUserConst("TTL_MULTI", Decimal(ttl).GetBuffer(), nullptr, nullptr);
    QD_WRAP_END(kModule, kFile)
}

// The two null arguments make each constant a common one, whereas SetupDirectedBroadcast names a
// port path as the last argument. An exception from one call leaves the constants before it
// already set.
void CQDCMWrapper::SetCOMPort(int portNo, int rate, int parity, int flow)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::SetCOMPort(int portNo, int rate, int parity, int flow)");
    QD_WRAP_BEGIN
        m_Api.SetUserConst("COMPortNo", Decimal(portNo).GetBuffer(), nullptr, nullptr);
        m_Api.SetUserConst("COMRate", Decimal(rate).GetBuffer(), nullptr, nullptr);
        m_Api.SetUserConst("COMParity", Decimal(parity).GetBuffer(), nullptr, nullptr);
        m_Api.SetUserConst("COMFlow", Decimal(flow).GetBuffer(), nullptr, nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::EnableProbeRoute(int route, bool enable)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::EnableProbeRoute(int route, bool enable)");
    // The four BSUSB and BSCOM switches are set on every call, before the route is looked at, so
    // disabling a route does not disable the bulk-USB instances. In these calls true is passed for
    // an instance that is wanted, false for one that is not.
    QD_WRAP_BEGIN
        m_Api.SetNotCreateInstance("Probe.QDPC_for_BSUSB", true);
        m_Api.SetNotCreateInstance("Probe.QDPC_for_BSCOM", false);
        m_Api.SetNotCreateInstance("RebootPolling.QDPC_for_BSUSB", true);
        m_Api.SetNotCreateInstance("RebootPolling.QDPC_for_BSCOM", false);
        for (const SRoute& entry : kRoutes)
        {
            if (entry.nRoute != route)
                continue;
            for (const char* path : entry.enabled)
                m_Api.SetNotCreateInstance(path, enable);
            for (const char* path : entry.disabled)
                m_Api.SetNotCreateInstance(path, false);
        }
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::ProcessCallback(int waitMs) { m_Api.ProcessCallback(waitMs); }

void CQDCMWrapper::PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget, QD_CALLBACK_FUNC pFunction,
                                       int argument, void* pParam, EQDException* pException)
{
    m_Api.PostCommandCallback(pInstance, pTarget, pFunction, argument, pParam, pException);
}

void CQDCMWrapper::RepostCallback(CQDCallbackInfo* pInfo) { m_Api.RepostCallback(pInfo); }

CQDCMApi* CQDCMWrapper::GetApi() { return &m_Api; }

// Appends to the list without clearing it, so texts already present also count as known.
void CQDCMWrapper::CollectBroadcastAddresses(const ifaddrs* pList, std::list<CQDString>& addresses)
{
    for (const ifaddrs* pEntry = pList; pEntry != nullptr; pEntry = pEntry->ifa_next)
    {
        // getifaddrs reports an interface without an address with a null ifa_addr, so both
        // pointers are tested before sa_family is read.
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_netmask == nullptr)
            continue;
        // The sizeof(sockaddr_in) passed below is right only for AF_INET structures.
        if (pEntry->ifa_addr->sa_family != AF_INET || pEntry->ifa_netmask->sa_family != AF_INET)
            continue;
        if ((pEntry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        CQDSocketAddress address;
        address.SetSockAddr(pEntry->ifa_addr, sizeof(sockaddr_in));
        CQDSocketAddress mask;
        mask.SetSockAddr(pEntry->ifa_netmask, sizeof(sockaddr_in));
        // Sets all host bits to get the broadcast address: with a 24-bit mask, a last byte of 20
        // becomes 20 | 255 = 255.
        address.OrNotMask(mask);
        CQDString text = address.GetNumericHost();
        if (text.GetLength() == 0)
            continue;
        // Two interfaces on the same network give the same text and must count once, since
        // SetupDirectedBroadcast takes a list of size 1 to mean a single network.
        bool bKnown = std::any_of(addresses.begin(), addresses.end(),
                                  [&](const CQDString& known) { return known.Compare(text) == 0; });
        if (!bKnown)
            addresses.push_back(text);
    }
}

void CQDCMWrapper::GetBroadcastAddresses(std::list<CQDString>& addresses)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::GetBroadcastAddresses(list<CQDString>& addresses)");
    QD_WRAP_BEGIN
        addresses.clear();
        ifaddrs* pList = nullptr;
        // The caller's list is already cleared, so a failed read leaves it empty.
        if (getifaddrs(&pList) != 0)
            QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile, "the interface list cannot be read");
        // Frees the system's list on every way out, also when adding to the address list throws.
        std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> holder(pList, freeifaddrs);
        CollectBroadcastAddresses(pList, addresses);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCMWrapper::SetupDirectedBroadcast(std::map<CQDString, CQDString>& addressMap, const char* instanceName,
                                          CQDTarget* pRecord)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "bool CQDCMWrapper::SetupDirectedBroadcast(map<CQDString, CQDString>& addressMap, const char* "
                   "instanceName, CQDCMNIFInfo* record)");
    QD_WRAP_BEGIN
        addressMap.clear();
        if (instanceName == nullptr || *instanceName == '\0')
            QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile, "empty instance name");
        std::list<CQDString> addresses;
        GetBroadcastAddresses(addresses);
        // A single network is covered by the ordinary broadcast.
        if (addresses.size() == 1)
            addresses.clear();
        // Addresses are dealt out in interface order from instance 1. Three addresses switch on
        // instances 1 to 3 and switch off 4 and 5; with seven, the last two are not used; with
        // one, the list was just emptied and all five are switched off.
        auto next = addresses.begin();
        try
        {
            for (int n = 1; n <= kDirectedInstances; ++n)
            {
                const std::string number = std::to_string(n);
                const std::string instancePath = std::string(instanceName) + ".QDPC_for_UDP_Directed_" + number;
                const std::string portPath = instancePath + ".UDP";
                // The loop goes on after the addresses run out, so that instances an earlier call
                // switched on are switched off again.
                const bool bHasAddress = next != addresses.end();
                m_Api.SetNotCreateInstance(instancePath.c_str(), bHasAddress);
                m_Api.SetNotCreateInstance(portPath.c_str(), bHasAddress);
                if (!bHasAddress)
                    continue;
                const CQDString address = *next++;
                addressMap[CQDString(instancePath.c_str())] = address;
                if (pRecord != nullptr)
                {
                    // Taken anew for each address and held only while the property is found and
                    // written; an exception below also gives it up on the way to the catch block.
                    CQDTargetLock lock(pRecord);
                    CQDProperty* pProperty =
                        pRecord->GetRootProperty()->FindProperty(("LDBCAddress_" + number).c_str(), true);
                    // The true passed to FindProperty asks for a missing property to be created,
                    // so null here is a failure and not just an absent property.
                    if (pProperty == nullptr)
                        QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile,
                                      "the directed-broadcast property cannot be created");
                    pProperty->SetString(address);
                }
                else
                {
                    m_Api.SetUserConst("toAddress", address.GetBuffer(), nullptr, portPath.c_str());
                }
            }
        }
        catch (...)
        {
            // Only the map is taken back. Switches, properties and constants already set for
            // earlier instances stay until a later call goes through the five again.
            addressMap.clear();
            throw;
        }
        // True is the result of every normal end, even with no directed instance switched on; an
        // empty addressMap is what tells that case.
        return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::InisializeAPI(CQDLocalizeUtility* pResourcePathInfo, CQDLocalizeUtility* pTempSetPathInfo)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDCMWrapper::InisializeAPI(CQDLocalizeUtility* pResourcePathInfo, CQDLocalizeUtility* "
                   "pTempSetPathInfo)");
    QD_WRAP_BEGIN
        SPathState& state = PathState();
        // Null keeps what an earlier call stored, so one path can be replaced without the other.
        if (pResourcePathInfo != nullptr)
        {
            state.resourcePathInfo = *pResourcePathInfo;
            state.bResourcePathSet = true;
        }
        // Must come before LoadTemplateSet, which reads this path and throws while its root is
        // empty. The resource path stored above stays set even then.
        if (pTempSetPathInfo != nullptr)
            state.templateSetPathInfo = *pTempSetPathInfo;
        LoadTemplateSet();
    QD_WRAP_END(kModule, kFile)
}

// The path informations and the resource-path flag stay as well, so a later Inisialize still finds
// them.
void CQDCMWrapper::TerminateAPI() { RemoveTemplateFileCache(); }

// Refers to the live process-wide object: a later InisializeAPI changes what a holder of the
// reference sees.
const CQDLocalizeUtility& CQDCMWrapper::GetResourcePathInfo() { return PathState().resourcePathInfo; }

const CQDLocalizeUtility& CQDCMWrapper::GetTemplateSetPathInfo() { return PathState().templateSetPathInfo; }

void CQDCMWrapper::SetWebCfgClientFactory(const QD_WEBCFG_CLIENT_FACTORY& factory)
{
    m_WebCfgClientFactory = factory;
}

IQDWebCfgClientIF* CQDCMWrapper::NewWebCfgClient()
{
    QD_TRACE_SCOPE(kModule, kFile, "IQDWebCfgClientIF* CQDCMWrapper::NewWebCfgClient()");
    QD_WRAP_BEGIN
        return m_WebCfgClientFactory ? m_WebCfgClientFactory() : nullptr;
    QD_WRAP_END(kModule, kFile)
}
