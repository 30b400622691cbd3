// simulator tests - support
#include "DevSimTestSupport.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "DevSimDefinitions.h"
#include "QDCMApiConfig.h"
#include "QDCallbackInfo.h"
#include "QDException.h"
#include "QDMargeCondition.h"
#include "QDMargeConditionList.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "DevSimXml.h"

namespace
{
// Sets up a simulator and the searching API in one process and offers calls to run commands and
// searches between them. The engine's constructor binds the simulator, tells the API the ports it
// got, initialises the API, enables only the wanted routes and then starts the simulator; the
// destructor takes this down again. Commands and searches pass a listener to the API and call
// ProcessCallback in a loop until the listener or a condition ends the wait, or time runs out. The
// socket table reader at the top serves the measurements of queues and drops.
std::string ExceptionText(EQDException* pEx)
{
    return std::string(pEx->GetName().GetBuffer()) + " " + pEx->GetMessage().GetBuffer();
}
} // namespace

// Derives the block from the process id, so that test processes running side by side normally get
// different addresses. Process 1234 gives 1 + 234 and 1 + 4, hence "127.235.5."; both numbers stay
// within 1 to 250. Ids that differ by a multiple of 62500 share a block.
std::string DevSimBlockPrefix()
{
    const int nPid = static_cast<int>(getpid());
    return "127." + std::to_string(1 + nPid % 250) + "." + std::to_string(1 + nPid / 250 % 250) + ".";
}

std::string DevSimConfigText(const std::string& strDevices)
{
    return "<DeviceSimulator block=\"" + DevSimBlockPrefix() + "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\">" +
           strDevices + "</DeviceSimulator>";
}

std::string DevSimModelPath() { return std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml"; }

std::vector<SDevSimUdpSocket> DevSimUdpSockets()
{
    std::vector<SDevSimUdpSocket> vecSockets;
    std::ifstream file("/proc/net/udp");
    std::string strLine;
    // Skips the heading line.
    std::getline(file, strLine);
    while (std::getline(file, strLine))
    {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ref pointer drops
        std::istringstream fields(strLine);
        std::vector<std::string> vec;
        for (std::string strField; fields >> strField;)
            vec.push_back(strField);
        // A full line has 13 blank-separated fields, as the pairs joined by a colon count as one.
        // This also drops empty or cut lines before the fixed indexes are used.
        if (vec.size() < 13)
            continue;
        const size_t nColon = vec[1].find(':');
        const size_t nQueueColon = vec[4].find(':');
        if (nColon == std::string::npos || nQueueColon == std::string::npos)
            continue;
        SDevSimUdpSocket socket;
        // The address as the kernel holds it, in network byte order, printed as one hex number.
        socket.m_nAddress = ntohl(static_cast<uint32_t>(std::stoul(vec[1].substr(0, nColon), nullptr, 16)));
        socket.m_nPort = std::stoi(vec[1].substr(nColon + 1), nullptr, 16);
        // The part after the colon is the receive queue; the part before it is the send queue.
        socket.m_nQueued = std::stoull(vec[4].substr(nQueueColon + 1), nullptr, 16);
        // Unlike the addresses and queues, the drop counter is printed in decimal.
        socket.m_nDrops = std::stoull(vec.back());
        vecSockets.push_back(socket);
    }
    return vecSockets;
}

void CDevSimListener::OnProbe(CQDCMApi*, CQDModuleInstance*, CQDTarget* pTarget, CQDCallbackInfo*)
{
    ++m_nProbes;
    m_vecProbed.push_back(pTarget);
}

void CDevSimListener::OnFunctionEnd(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) { m_bEnded = true; }

void CDevSimListener::OnFunctionException(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo* pRecord)
{
    // A failure also counts as the end, so Command stops waiting at once. A later exception
    // overwrites the text of an earlier one.
    m_bEnded = true;
    m_strException = pRecord->GetException() != nullptr ? ExceptionText(pRecord->GetException()) : "exception";
}

namespace
{
// Lets the constructor that takes a bool delegate to the one that takes options.
SDevSimEngineOptions StandardOptions(bool bStandard)
{
    SDevSimEngineOptions options;
    options.m_bStandard = bStandard;
    return options;
}
} // namespace

uint64_t DevSimSearcherDrops()
{
    uint64_t nDrops = 0;
    for (const SDevSimUdpSocket& socket : DevSimUdpSockets())
        if (socket.m_nAddress == 0)
            nDrops += socket.m_nDrops;
    return nDrops;
}

CDevSimEngine::CDevSimEngine(const std::string& strDevices, const std::vector<std::string>& vecRoutes, bool bStandard)
    : CDevSimEngine(strDevices, vecRoutes, StandardOptions(bStandard))
{
}

CDevSimEngine::CDevSimEngine(const std::string& strDevices, const std::vector<std::string>& vecRoutes,
                             const SDevSimEngineOptions& options)
{
    const bool bStandard = options.m_bStandard;
    std::string strBlock = options.m_strBlock;
    // A block given in the options wins; otherwise standard mode uses a fixed block and the other
    // mode the block of this process.
    if (strBlock.empty())
        strBlock = bStandard ? "127.77.0.0/24" : DevSimBlockPrefix() + "0/24";
    const std::string strPorts = bStandard ? "" : " qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\"";
    m_Model.LoadFile(DevSimModelPath());
    // The extra root attributes are appended right behind a closing quote, so m_strRootAttributes
    // has to begin with a blank when it isn't empty.
    m_spSimulator.reset(new CDevSimulator(
        m_Model, CDevSimConfig::Parse("<DeviceSimulator block=\"" + strBlock + "\"" + strPorts + options.m_strRootAttributes +
                                      ">" + strDevices + "</DeviceSimulator>")));
    // Has to come before the Port calls below, which pass on the ports in use after binding.
    m_spSimulator->Bind(bStandard);
    QDRegisterBuiltInModules();
    if (!bStandard)
    {
        m_Api.SetUserConst("QDPCPort", std::to_string(m_spSimulator->Port(CDevSimulator::kQDPC)).c_str(), nullptr, nullptr);
        m_Api.SetUserConst("SNMPPort", std::to_string(m_spSimulator->Port(CDevSimulator::kSNMP)).c_str(), nullptr, nullptr);
        m_Api.SetUserConst("SLPPort", std::to_string(m_spSimulator->Port(CDevSimulator::kSLP)).c_str(), nullptr, nullptr);
    }
    // Applies the tests' own retry and timeout values unless the options ask for the shipped ones.
    if (!options.m_bShippedTimings)
    {
        m_Api.SetUserConst("Probe_RetryCount", "1", nullptr, "Probe");
        m_Api.SetUserConst("Probe_RetryInterval", "300", nullptr, "Probe");
        m_Api.SetUserConst("timeout", "1500", "QDMDQDPC", nullptr);
        m_Api.SetUserConst("timeout", "1500", "QDMDSNMP", nullptr);
    }
    CQDCMApiConfig config;
    const std::string strArchive = std::string(QD_RESOURCE_DEFAULT_DIR) + "/qdres200.dat";
    config.SetDefineFilePath(strArchive.c_str());
    m_Api.Initialize(&config, nullptr);
    // Only the named routes of the search and of reboot polling.
    CQDXmlDocument* pMapping = m_Api.GetDefineDocument("ModuleMapping", false);
    for (CQDXmlElement* pTop : DevSimChildren(pMapping != nullptr ? pMapping->GetDocumentElement() : nullptr, "Instance"))
    {
        const std::string strTop = DevSimAttribute(pTop, "name");
        if (strTop != "Probe" && strTop != "RebootPolling")
            continue;
        for (CQDXmlElement* pRoute : DevSimChildren(pTop, "Instance"))
        {
            // The full path is compared, such as "Probe.SLP". A route name that matches no
            // instance enables nothing and raises no error here.
            const std::string strPath = strTop + "." + DevSimAttribute(pRoute, "name");
            bool bWanted = false;
            for (const std::string& strRoute : vecRoutes)
                bWanted = bWanted || strRoute == strPath;
            // false: the instance is not created.
            m_Api.SetNotCreateInstance(strPath.c_str(), bWanted);
        }
    }
    m_Api.GetMargeConditionList()->Add(new CQDMargeCondition())->SetPath("MACAddress");
    const SDevSimConfig& simulated = m_spSimulator->Config();
    CQDSubnetInfo* pSubnet = m_Api.GetSubnetInfoList()->Add(new CQDSubnetInfo());
    // Points the subnet search at exactly the simulated block, taken from the parsed configuration
    // rather than from the text above.
    pSubnet->SetAddress(CDevSimConfig::FormatIPv4(simulated.m_nBlock).c_str());
    pSubnet->SetMask(CDevSimConfig::FormatIPv4(simulated.m_nMask).c_str());
    CDevSimApiDefinitions definitions(m_Api);
    // Comes last, since the definitions are built on the initialised API.
    m_spSimulator->Start(definitions);
}

CDevSimEngine::~CDevSimEngine()
{
    // The simulator was started with definitions built on m_Api, so it stops before the API is
    // terminated. The targets made by TargetOf are also destroyed before that.
    m_spSimulator->Stop();
    for (CQDTarget* pTarget : m_vecTargets)
        pTarget->Destroy(false);
    QD_SILENT_BEGIN
        m_Api.Terminate();
    QD_SILENT_END
}

std::string CDevSimEngine::Value(CQDTarget* pTarget, const char* szPath)
{
    CQDProperty* pProperty = pTarget->GetRootProperty()->FindProperty(szPath, false);
    return pProperty != nullptr ? pProperty->ToString("").GetBuffer() : "<none>";
}

void CDevSimEngine::SetValue(CQDTarget* pTarget, const char* szPath, const std::string& strValue)
{
    pTarget->GetRootProperty()->FindProperty(szPath, true)->SetString(CQDString(strValue.c_str()));
}

// Fills a new target with the simulated device's own values, so commands can be sent to it without
// a search. The engine keeps the target and destroys it in its destructor, so the caller must not.
CQDTarget* CDevSimEngine::TargetOf(size_t nDevice)
{
    CQDTarget* pTarget = m_Api.NewTarget();
    m_vecTargets.push_back(pTarget);
    SetValue(pTarget, "IPAddress", Device(nDevice).Address());
    SetValue(pTarget, "MACAddress", Device(nDevice).MAC());
    SetValue(pTarget, "EncryptionMode", Device(nDevice).GetValue("EncryptionMode"));
    SetValue(pTarget, "EncryptionType", Device(nDevice).GetValue("EncryptionType"));
    SetValue(pTarget, "QDPC.00_0100.SupportPasswordAuthType", Device(nDevice).GetValue("QDPC.00_0100.SupportPasswordAuthType"));
    SetValue(pTarget, "CipherType", Device(nDevice).GetValue("CipherType"));
    return pTarget;
}

// Returns the listener's exception text if the request ended, the text of an exception thrown by
// the request itself, or "no end" if neither happened within nWaitMs.
std::string CDevSimEngine::Command(CQDTarget* pTarget, const char* szInstance, const char* szList, int nWaitMs,
                                   const std::string& strToAddress)
{
    CDevSimListener listener;
    CQDModuleInstance* pRunning = nullptr;
    CQDModuleParamCollection params;
    if (!strToAddress.empty())
        params.AddNew("toAddress")->SetString(CQDString(strToAddress.c_str()));
    try
    {
        pRunning = pTarget->Request(szInstance, szList, &listener, nullptr, nullptr, strToAddress.empty() ? nullptr : &params,
                                    0, nullptr);
    }
    catch (EQDException* pEx)
    {
        // The text is copied first, because the exception object is gone after Delete.
        const std::string strText = ExceptionText(pEx);
        pEx->Delete();
        return strText;
    }
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    while (!listener.m_bEnded && std::chrono::steady_clock::now() < tEnd)
        m_Api.ProcessCallback(20);
    // The instance was given a pointer to the local listener, so it is destroyed before this
    // method returns, also after a timeout.
    if (pRunning != nullptr)
        m_Api.GetController()->DestroyModuleInstance(pRunning);
    return listener.m_bEnded ? listener.m_strException : "no end";
}

std::vector<std::string> CDevSimEngine::Search(const char* szInstance, int nWaitMs, CQDTarget* pPolled, int nEnough)
{
    std::vector<std::string> vecFound;
    // With a target to poll, the request runs without a listener and its outcome is read as soon
    // as it returns. The result is then a single entry, the MAC address or the exception text, and
    // nEnough plays no part.
    if (pPolled != nullptr)
    {
        CQDModuleParamCollection params;
        params.AddNew("maxTimeout")->SetLong(nWaitMs);
        params.AddNew("timeoutList")->SetString(CQDString("-1,500"));
        try
        {
            pPolled->Request(szInstance, "RebootPolling", nullptr, nullptr, nullptr, &params, 0, nullptr);
            vecFound.push_back(Value(pPolled, "MACAddress"));
        }
        catch (EQDException* pEx)
        {
            vecFound.push_back(ExceptionText(pEx));
            pEx->Delete();
        }
        return vecFound;
    }
    CDevSimListener listener;
    // With nEnough 0 the search runs for the whole nWaitMs; with 3 it stops once the list holds
    // three targets.
    return SearchUntil(szInstance, nWaitMs, [nEnough](int nCount) { return nEnough != 0 && nCount >= nEnough; },
                       listener);
}

std::vector<std::string> CDevSimEngine::SearchUntil(const char* szInstance, int nWaitMs,
                                                    const std::function<bool(int)>& bDone, CDevSimListener& listener,
                                                    double* pStopMs, const std::function<void(CQDTarget*)>& onFound)
{
    std::vector<std::string> vecFound;
    CQDTargetList* pList = m_Api.NewTargetList();
    CQDModuleInstance* pSearch = m_Api.Request(&listener, pList, szInstance, "Probe", nullptr);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    // bDone runs on the calling thread between callbacks and gets the current size of the list. It
    // isn't asked again once the time is up, so a caller can't take the return as proof that the
    // condition was met.
    while (std::chrono::steady_clock::now() < tEnd && !bDone(pList->GetCount()))
        m_Api.ProcessCallback(5);
    const auto tStop = std::chrono::steady_clock::now();
    // The search was given pList and the listener, so it is destroyed before the list is read and
    // deleted. Only this step is timed for pStopMs.
    m_Api.GetController()->DestroyModuleInstance(pSearch);
    if (pStopMs != nullptr)
        *pStopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStop).count();
    for (CQDTargetIterator it = pList->Begin(); !it.IsEnd(); it.Next())
    {
        // The addresses are copied out and onFound is called while the list still exists; it is
        // deleted right after the loop.
        vecFound.push_back(Value(it.Get(), "MACAddress"));
        if (onFound)
            onFound(it.Get());
    }
    m_Api.GetController()->DeleteTargetList(pList);
    return vecFound;
}
