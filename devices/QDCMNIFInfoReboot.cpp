// QDDevices - device records
// QDCMNIFInfoReboot: reboot polling: after a first wait the record asks the reboot-polling module
// to find the device again by its MAC address, learns the answering route, waits a second period
// and reads the list information again, within the RebootMax budget. Every end clears the
// rebooting state and reports OnRebootPolling.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDMACKey.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDStopWatch.h"
#include "QDTargetLock.h"
#include "QDTrace.h"

using namespace QDNIFInfoSupport;

namespace
{
const char* const kPolling = "RebootPolling";
const char* const kLogPrefix = "CQDCMNIFInfo::execRebootPollingQDPC() : ";
// The polling time-out by elapsed time: bound (ms, -1 for none) and the wrapper's row.
struct SPollingStep
{
    // A negative bound ends the list: BuildRebootTimeoutList stops after writing that row, so it
    // has to stay last in the table.
    long lBound;
    int nRow;
};
const SPollingStep kPollingSteps[] = {
    {15000, QD_CMW_REBOOT_UNDER_15},
    {30000, QD_CMW_REBOOT_UNDER_30},
    {60000, QD_CMW_REBOOT_UNDER_60},
    {-1, QD_CMW_REBOOT_OVER_60},
};
// The budget after the second wait: the wait and this much more.
constexpr long kAfterSecondWaitMs = 10000;
// The module instance that heard the device, and how the record was found through it.
struct SAnswerRoute
{
    const char* szPath;
    int nProbeType;
};
// Paths are compared whole, so a suffix such as "_Subnet" needs its own row. A path without a row
// gives QD_PROBE_TYPE_NONE, which LearnAnsweringRoute still stores as the record's probe type.
const SAnswerRoute kAnswerRoutes[] = {
    {"RebootPolling.SLP", QD_PROBE_TYPE_SLP},
    {"RebootPolling.SLP_for_Subnet", QD_PROBE_TYPE_SLP},
    {"RebootPolling.QDPC_for_UDP", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Subnet", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Unicast", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Directed_1", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Directed_2", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Directed_3", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Directed_4", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.QDPC_for_UDP_Directed_5", QD_PROBE_TYPE_QDPC},
    {"RebootPolling.SNMP_for_UDP", QD_PROBE_TYPE_SNMP},
    {"RebootPolling.SNMP_for_UDP_Subnet", QD_PROBE_TYPE_SNMP},
    {"Probe.QDPC_for_UDP_Unicast", QD_PROBE_TYPE_UNICAST},
    {"RebootPolling.QDPC_for_BSUSB", QD_PROBE_TYPE_BSUSB},
    {"RebootPolling.QDPC_for_BSCOM", QD_PROBE_TYPE_BSCOM},
};

void SetParamLong(CQDModuleParamCollection& params, const char* name, long value)
{
    params.FindOrCreate(name, true)->SetLong(static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX)));
}
} // namespace

int CQDCMNIFInfo::ProbeTypeOfPollingAnswer(const CQDString& instancePath)
{
    for (const SAnswerRoute& route : kAnswerRoutes)
    {
        if (instancePath.Compare(route.szPath) == 0)
            return route.nProbeType;
    }
    return QD_PROBE_TYPE_NONE;
}

// Writes the steps as "bound,timeout" pairs joined by "|". With time-outs of 3000, 4000, 5000 and
// 6000 from the wrapper the text is "15000,3000|30000,4000|60000,5000|-1,6000". The wrapper must
// not be null here; execRebootPollingQDPC checks it first.
CQDString CQDCMNIFInfo::BuildRebootTimeoutList()
{
    std::string text;
    for (const SPollingStep& step : kPollingSteps)
    {
        if (!text.empty())
            text += "|";
        text += std::to_string(step.lBound) + "," + std::to_string(m_pQDCMWrapper->GetTimeout(step.nRow));
        if (step.lBound < 0)
            break;
    }
    return CQDString(text.c_str());
}

void CQDCMNIFInfo::RebootLog(const char* message)
{
    CQDString line(kLogPrefix);
    line += message;
    DebugLine(__LINE__, line.GetBuffer());
}

// An end without a successful list read counts as an error even when bError is false, because
// m_bCommandResult is still false then; a stopped polling ends this way. Both flags are set before
// the completion is posted, so whoever handles it finds the final state.
void CQDCMNIFInfo::EndRebootPolling(bool bError)
{
    if (bError || !m_bCommandResult)
        m_bRebootingError = true;
    m_bRebooting = false;
    PostCompletion(QD_NIF_DONE_REBOOT_POLLING, nullptr);
}

// Clears what the record knew of the device before the reboot, apart from the names in the list.
// The markers are looked up before ClearTreeKeeping, since the list of kept names has to be
// complete by then.
void CQDCMNIFInfo::ResetForPolling(std::map<CQDString, CQDString>& directedAddresses)
{
    std::vector<const char*> kept = {"ProbedLAN", "ProbedUSB", "ProbedCOM", "BSFlag",
                                     "QDPC.00_0100.SupportPasswordAuthType"};
    // "Device" and "COM" go with their route markers.
    if (HasProperty("ProbedUSB"))
        kept.push_back("Device");
    if (HasProperty("ProbedCOM"))
        kept.push_back("COM");
    const bool bProbedLAN = HasProperty("ProbedLAN");
    ClearTreeKeeping(kept);
    // A directed broadcast address learned before the reboot is not relied on: the mode goes off
    // here, and LearnAnsweringRoute turns it on again if a directed instance hears the device.
    if (bProbedLAN)
    {
        SetLocalNetworkDBCEnable(false);
        m_pQDCMWrapper->SetupDirectedBroadcast(directedAddresses, kPolling, this);
    }
    SetPropertyByte("QDPC.LockMode", 0);
    SetPropertyUShort("QDPC.LockTimeout", 0);
}

// Puts the listed notation back when the record now holds the same address written differently. An
// empty listed text, a missing property or an address that differs after QDNormalizeMACKey leaves
// the record as it is, so another device's address is not covered up.
void CQDCMNIFInfo::KeepMACText(const CQDString& listedMAC)
{
    if (listedMAC.GetLength() == 0)
        return;
    CQDTargetLock lock(this);
    CQDProperty* pMAC = FindProperty("MACAddress", false);
    if (pMAC == nullptr)
        return;
    const CQDString answered = pMAC->ToString("");
    if (answered != listedMAC && QDNormalizeMACKey(answered) == QDNormalizeMACKey(listedMAC))
        pMAC->SetString(listedMAC);
}

// Returns false only when the "LDBCAddress" property cannot be had, which ends the polling with an
// error. An answer found in the directed map came through a directed instance: its address is
// stored and directed mode enabled, so AddRouteSuffixes then picks the "_DirectedBroadcast"
// instance unless the record is unicast.
bool CQDCMNIFInfo::LearnAnsweringRoute(const CQDString& answer, const std::map<CQDString, CQDString>& directed,
                                       int& probeType)
{
    probeType = ProbeTypeOfPollingAnswer(answer);
    if (probeType == QD_PROBE_TYPE_QDPC && !m_bLocalNetworkDBCEnable)
    {
        auto entry = directed.find(answer);
        if (entry != directed.end())
        {
            if (FindProperty("LDBCAddress", true) == nullptr)
                return false;
            CQDVariant address;
            address.SetString(entry->second);
            SetPropertyValue("LDBCAddress", address, true);
            SetLocalNetworkDBCEnable(true);
        }
    }
    if (probeType == QD_PROBE_TYPE_BSUSB || probeType == QD_PROBE_TYPE_BSCOM)
        SetPropertyBool("UnicastFlag", true);
    SetProbeType(probeType);
    return true;
}

// Asks in two rounds. The first answer leads only to the second wait; an answer after that leads
// to the list read, whose success sets m_bCommandResult and ends the loop. A request that times
// out or a list read that returns false means another round while the budget lasts.
void CQDCMNIFInfo::execRebootPollingQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execRebootPollingQDPC()");
    RebootLog("Start...");
    m_bCommandResult = false;
    if (m_pQDCMWrapper == nullptr)
        return EndRebootPolling(true);

    // The record's own m_lFirstWait is added to the wrapper's value, so 5000 and 20000 give 25000
    // ms. A sum below 1 skips the wait.
    const long firstWait = m_lFirstWait + m_pQDCMWrapper->GetTimeout(QD_CMW_REBOOT_FIRST_WAIT);
    if (firstWait >= 1 && !WaitUnlessStopped(firstWait))
    {
        RebootLog("Stop(First wait).");
        return EndRebootPolling(true);
    }

    CQDModuleParamCollection params;
    const CQDString timeoutList = BuildRebootTimeoutList();
    CQDString timeoutLine("timeoutList=");
    timeoutLine += timeoutList;
    RebootLog(timeoutLine.GetBuffer());
    params.FindOrCreate("timeoutList", true)->SetString(timeoutList);
    const long budgetMs = m_pQDCMWrapper->GetTimeout(QD_CMW_REBOOT_MAX);
    SetParamLong(params, "maxTimeout", budgetMs);
    SetParamLong(params, "allElapsedTime", 0);
    // Read before ResetForPolling, which does not keep "MACAddress". The text serves twice: as the
    // address to search for and to restore the notation after each answer.
    const CQDString listedMAC = GetPropertyValue("MACAddress").ToString("");
    if (HasProperty("MACAddress"))
        params.FindOrCreate("RebootPollingMACAddress", true)->SetString(listedMAC);

    std::map<CQDString, CQDString> directed;
    try
    {
        ResetForPolling(directed);
    }
    catch (EQDException* pException)
    {
        // The rebuilt tree could not take the record's identity: the polling cannot start.
        TraceObject(kModule, kFile, __LINE__, pException);
        pException->Delete();
        return EndRebootPolling(true);
    }

    RebootLog("Start Polling...");
    std::unique_ptr<CQDStopWatch> pWatch = NewStopWatch(static_cast<int>(budgetMs));
    pWatch->Start();
    long remaining = budgetMs;
    long elapsed = 0;
    bool bSecond = false;
    int best = QD_PROBE_TYPE_NONE;
    bool bError = false;
    while (!IsCommandStopRequested())
    {
        try
        {
            SetParamLong(params, "maxTimeout", remaining);
            SetParamLong(params, "allElapsedTime", elapsed);
            Request(kPolling, kPolling, nullptr, nullptr, nullptr, &params, 0, nullptr);
            KeepMACText(listedMAC);
            const CQDString answer = params.GetResult()->ToString("");
            CQDString line("End.");
            line += answer;
            RebootLog(line.GetBuffer());
            int probeType = QD_PROBE_TYPE_NONE;
            if (!LearnAnsweringRoute(answer, directed, probeType))
            {
                bError = true;
                break;
            }
            if (bSecond)
            {
                // The highest probe type heard since the first answer decides the default route,
                // so a later answer of a lower type does not change the choice. This rests on the
                // numeric order of the QD_PROBE_TYPE constants.
                best = std::max(best, probeType);
                const int defaultRoute = best == QD_PROBE_TYPE_BSUSB   ? QD_DEFAULT_ROUTE_BSUSB
                                         : best == QD_PROBE_TYPE_BSCOM ? QD_DEFAULT_ROUTE_BSCOM
                                                                       : QD_DEFAULT_ROUTE_NETWORK;
                SetPropertyLong("DefaultRoute", defaultRoute);
                if (execGetListInfoQDPC(false, true))
                {
                    m_bCommandResult = true;
                    break;
                }
            }
            else
            {
                // The first answer: the device is coming up; give it the second wait.
                const long secondWait = m_pQDCMWrapper->GetTimeout(QD_CMW_REBOOT_SECOND_WAIT);
                if (secondWait >= 1)
                {
                    CQDString wait("Start(Second wait).");
                    wait += std::to_string(secondWait).c_str();
                    RebootLog(wait.GetBuffer());
                    if (!WaitUnlessStopped(secondWait))
                    {
                        RebootLog("Stop(Second wait).");
                        return EndRebootPolling(true);
                    }
                    // The rest of the first budget is dropped. A second wait of 20000 ms gives a
                    // new budget of 30000 ms, counted from the end of the wait. Without a second
                    // wait the old budget and watch run on.
                    remaining = secondWait + kAfterSecondWaitMs;
                    pWatch->SetTimeout(static_cast<int>(remaining));
                    pWatch->Start();
                    elapsed = 0;
                }
                best = probeType;
                bSecond = true;
            }
        }
        catch (EQDTimeoutException* pTimeout)
        {
            // One polling request ran out; the budget decides.
            pTimeout->Delete();
        }
        catch (EQDStopFunctionException* pStop)
        {
            pStop->Delete();
            RebootLog("Catch EQDStopFunctionException!!");
            break;
        }
        catch (EQDException* pException)
        {
            RebootLog("Catch EQDException!!");
            bError = true;
            // With a callback the exception goes to PostCompletion and is not deleted here. This
            // failure is posted before the done completion that EndRebootPolling posts after the
            // loop.
            if (m_pCallbackIF != nullptr)
                PostCompletion(QD_NIF_FAIL_REBOOT_POLLING, pException);
            else
                pException->Delete();
            break;
        }
        pWatch->Update();
        if (pWatch->IsTimeout())
        {
            bError = true;
            RebootLog("Timeout!!(Max)");
            break;
        }
        remaining -= pWatch->GetElapsedTime();
        elapsed += pWatch->GetElapsedTime();
    }
    RebootLog(m_bCommandResult ? "Done.(OK)" : "Done.(NG)");
    EndRebootPolling(bError);
}
