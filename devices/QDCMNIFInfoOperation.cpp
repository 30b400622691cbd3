// QDDevices - device records
// QDCMNIFInfoOperation: the device operations: command data sets, operations with their result
// (on the record's thread or the caller's), the power state and the wake from power saving, the
// status list, and the batch settings, which wake the device first.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "DUIXmlGenerator.h"
#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDModuleParamCollection.h"
#include "QDStopWatch.h"
#include "QDTrace.h"

using namespace QDNIFInfoSupport;

namespace
{
const char* const kIOData = "IOData_QDPC";
const char* const kBatchSetting = "_BatchSetting";
const char* const kPowerState = "QDPC.00_0110.CurrentPowerState";
// "QDPC.00_0110.CurrentPowerState" of a device in power saving.
constexpr long kPowerSaving = 1;
// "QDPC.00_0111.PowerMgmtCommand" that wakes the device.
constexpr unsigned char kWakeCommand = 1;
// ExecOperation's announced progress: three steps, two done before the request.
constexpr long kOperationSteps = 3;
// The first step announced is thus 2 of 3, and the request itself is the last.
constexpr long kOperationStepsBefore = 2;
} // namespace

// Carries the values of the detail definition set back into the record, from which the next
// request is filled. The wrapper must exist; execExecCommandQDPC checks it beforehand.
void CQDCMNIFInfo::WriteBackDetailSet()
{
    CDUIXmlGenerator* pGenerator = m_pQDCMWrapper->GetXmlGenerator();
    pGenerator->WriteBackDeviceInfo(this, &m_DUIInfoSetForDetail);
    m_pQDCMWrapper->ReleaseXmlGenerator();
}

// Shared by the operation on the record's thread and the built-in command; bListener decides
// whether this record follows the request. The result comes back through the parameters, with
// kNoOperationResult as the conversion default. If Request throws, "OperationResult" keeps its
// former value and the caller has to handle the exception.
long CQDCMNIFInfo::RunOperation(const char* packetList, bool bListener)
{
    CQDModuleParamCollection params;
    SetTimeouts(QD_CMW_OPERATION_PACKET, params, false);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString instance = BuildRouteName("ExecOperation", &route);
    Request(instance.GetBuffer(), packetList, nullptr, bListener ? this : nullptr, nullptr, &params, 0, nullptr);
    const long result = params.GetResult()->ToLong(kNoOperationResult);
    SetPropertyLong("OperationResult", result);
    return result;
}

void CQDCMNIFInfo::execExecCommandQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execExecCommandQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    CQDString packetList = m_strDataSetName;
    // The data set name serves as the packet list unless the peculiar file names another.
    GetPeculiarPacketList(m_strDataSetName.GetBuffer(), &packetList, nullptr);
    // This must come before the request, or the device would get the record's old values instead
    // of those in the detail set.
    WriteBackDetailSet();
    DebugLine(__LINE__, "CQDCMNIFInfo::execExecCommandQDPC() : Start.");
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString instance = BuildRouteName("ExecCommand", &route);
    if (!RequestByRoute(instance.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_DETAIL_PACKET, QD_NIF_FAIL_EXEC_COMMAND,
                        false, true, false))
        return;
    // The set is generated again after the command, so that it shows what the device answered.
    GenerateDetailSet(m_strDataSetName.GetBuffer(), false);
    DebugDoneLine(__LINE__, "CQDCMNIFInfo::execExecCommandQDPC() : ExecCommand done.", true);
    PostCompletion(QD_NIF_DONE_EXEC_COMMAND, nullptr);
}

// Runs the operation with the record as listener and turns an exception into a failure completion.
// m_bProgress is cleared on both ways out, so that the next operation does not announce progress
// it was not asked for.
void CQDCMNIFInfo::execExecOperationSNMP()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execExecOperationSNMP()");
    try
    {
        if (m_bProgress)
        {
            m_ProgressRange = kOperationSteps;
            PostCompletion(QD_NIF_RANGE_OPERATION, nullptr);
            // The position is written before the completion is posted, so that a listener reading
            // it sees 2 of 3.
            m_ProgressPos = kOperationStepsBefore;
            PostCompletion(QD_NIF_ONE_PACKET, nullptr);
        }
        RunOperation(m_strPacketList.GetBuffer(), true);
        // The flag is tested here and cleared only afterwards; the other order would lose the end
        // notice.
        if (m_bProgress)
            PostCompletion(QD_NIF_END_OPERATION, nullptr);
        m_bProgress = false;
        PostCompletion(QD_NIF_DONE_EXEC_OPERATION, nullptr);
    }
    catch (EQDException* pException)
    {
        m_bProgress = false;
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_EXEC_OPERATION, pException);
    }
}

// Runs an operation without the record as listener. The "OperationResult" property is still
// written, so it is shared with execExecOperationSNMP. The inner catch turns a failed operation
// into a completion for the caller before the wrapping macros see it.
void CQDCMNIFInfo::ExecBuiltInCommand(const char* packetList, IQDCMCallbackIF* pCallback)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::ExecBuiltInCommand(const char* packetList, IQDCMCallbackIF* pCallbackIF)");
    QD_WRAP_BEGIN
        // The result goes to the caller's callback: the running command's m_pCallbackIF is
        // neither read nor written, nor is its progress counted.
        try
        {
            RunOperation(packetList, false);
        }
        catch (EQDException* pException)
        {
            PostCompletionTo(pCallback, QD_NIF_FAIL_BUILT_IN, pException);
            return;
        }
        PostCompletionTo(pCallback, QD_NIF_DONE_BUILT_IN, nullptr);
    QD_WRAP_END(kModule, kFile)
}

// True means that the state is known, not that the device is awake: m_bPowerSavingMode holds the
// answer. It starts as false, so after a failed request it must not be read as a sign of an awake
// device.
bool CQDCMNIFInfo::execGetCurrentPowerStateQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::execGetCurrentPowerStateQDPC()");
    m_bCommandResult = false;
    m_bPowerSavingMode = false;
    if (!m_bSupportRecoveryPowerSavingCommand)
    {
        // A device that cannot be woken is taken as awake.
        m_bCommandResult = true;
        return true;
    }
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    if (!RequestByRoute(io.GetBuffer(), "GetPowerMgmtState", QD_CMW_GET_POWER_MGMT_PACKET, QD_NIF_FAIL_POWER_STATE,
                        false, true, false))
    {
        DebugLine(__LINE__, "CQDECMNIFInfo::execGetCurrentPowerStateQDPC() : Check error!");
        m_bCommandResult = false;
        return false;
    }
    // Only 1 counts as power saving; a state of 0 or 2, or no state in the answer, leaves the mode
    // false.
    m_bPowerSavingMode = HasProperty(kPowerState) && GetPropertyValue(kPowerState).ToLong(0) == kPowerSaving;
    m_bCommandResult = true;
    return true;
}

// Sends the wake command, then asks for the power state until the device reports 0, a stop is
// requested or the limit has passed. Success sets m_bCommandResult and clears m_bPowerSavingMode.
// A device without wake support succeeds at once without a request. On failure the result is false
// and m_bPowerSavingMode keeps its former value.
bool CQDCMNIFInfo::execRecoveryFromPowerSavingQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::execRecoveryFromPowerSavingQDPC()");
    m_bCommandResult = false;
    if (!m_bSupportRecoveryPowerSavingCommand)
    {
        m_bCommandResult = true;
        m_bPowerSavingMode = false;
        return true;
    }
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    const int interval = m_pQDCMWrapper->GetTimeout(QD_CMW_RECOVERY_POWER_SAVING_INTERVAL);
    // The device's wake-up time in seconds can be far longer than the option's limit.
    const int64_t wakeupMs = static_cast<int64_t>(GetPropertyValue("QDPC.00_0110.WakeupTime").ToInt64(0)) * 1000;
    // The longer of the two times wins: a wake-up time of 90 seconds gives 90000 ms and beats an
    // option of 60000. The clamp is needed because the stop watch takes an int: 3000000 seconds
    // would be 3000000000 ms and is cut to 2147483647.
    const int64_t limit =
        std::clamp<int64_t>(std::max<int64_t>(m_pQDCMWrapper->GetTimeout(QD_CMW_RECOVERY_POWER_SAVING_MAX), wakeupMs), 0,
                            INT32_MAX);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    if (route == QD_REQUEST_ROUTE_BSUSB || route == QD_REQUEST_ROUTE_BSCOM)
        m_bUnicast = true;
    SetPropertyByte("QDPC.00_0111.PowerMgmtCommand", kWakeCommand);
    if (!RequestByRoute(io.GetBuffer(), "ExecutePowerMgmtCommand", QD_CMW_GET_POWER_MGMT_PACKET, QD_NIF_FAIL_RECOVERY,
                        false, true, false))
    {
        DebugLine(__LINE__, "CQDECMNIFInfo::execRecoveryFromPowerSavingQDPC() : Command error!");
        return false;
    }
    // The request can succeed while the device refuses the command, which it shows by a reply
    // other than 0. An answer without this property is taken as accepted.
    if (HasProperty("QDPC.00_0111.PowerMgmtCommandReply") &&
        GetPropertyValue("QDPC.00_0111.PowerMgmtCommandReply").ToLong(0) != 0)
    {
        DebugLine(__LINE__, "CQDECMNIFInfo::execRecoveryFromPowerSavingQDPC() : Command Receive error!");
        return false;
    }
    std::unique_ptr<CQDStopWatch> pWatch = NewStopWatch(static_cast<int>(limit));
    for (;;)
    {
        pWatch->Start();
        if (IsCommandStopRequested())
        {
            DebugLine(__LINE__, "CQDCMNIFInfo::execRecoveryFromPowerSavingQDPC() : Stop(isCommandRequestEnd).");
            return false;
        }
        // An interval below 1 skips the wait and asks at once. A wait that returns false ends the
        // command only if a stop is really requested; otherwise the polling goes on.
        if (interval >= 1 && !WaitUnlessStopped(interval) && IsCommandStopRequested())
        {
            DebugLine(__LINE__, "CQDCMNIFInfo::execRecoveryFromPowerSavingQDPC() : Stop(Polling interval).");
            return false;
        }
        // The failure code is 0 and a failed poll does not end the loop, since a device that is
        // still waking may not answer yet. The default of -1 keeps an unreadable state from
        // passing as 0, which means awake.
        if (RequestByRoute(io.GetBuffer(), "GetPowerMgmtState", QD_CMW_GET_POWER_MGMT_PACKET, 0, false, true, false) &&
            HasProperty(kPowerState) && GetPropertyValue(kPowerState).ToLong(-1) == 0)
        {
            m_bPowerSavingMode = false;
            m_bCommandResult = true;
            return true;
        }
        pWatch->Update();
        // The limit is tested after the poll, so the device is asked at least once even with a
        // limit of 0.
        if (pWatch->IsTimeout())
        {
            DebugLine(__LINE__, "CQDECMNIFInfo::execRecoveryFromPowerSavingQDPC() : Timeout Error()");
            return false;
        }
    }
}

// Reads the status list and builds the detail definition set from it. A stop is checked after the
// range notice, after the generation and after the tables are rebuilt, and each time it ends in
// the failure completion, so the caller gets an end notice in these cases too.
void CQDCMNIFInfo::execGetStatusListInfoQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execGetStatusListInfoQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    CQDString packetList("GetStatusListInfo");
    CQDString templateSet("GetStatusListInfo");
    GetPeculiarPacketList("GetStatusListInfo", &packetList, &templateSet);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    // The range is the packet count for this route and list, so it has to be worked out after the
    // peculiar file has settled the list.
    m_ProgressRange = PacketCountByRoute(io, packetList);
    m_ProgressPos = 0;
    PostCompletion(QD_NIF_RANGE_GET_DETAIL, nullptr);
    if (m_bStop)
    {
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_STATUS_LIST, nullptr);
        return;
    }
    if (!RequestByRoute(io.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_DETAIL_PACKET, QD_NIF_FAIL_STATUS_LIST, true,
                        true, false))
        return;
    // The values just read come from the device and must not count as edits.
    ResetModifiedFlags();
    PostCompletion(QD_NIF_END_GET_DETAIL, nullptr);
    // This notice goes out before the definition set is generated; a listener that needs the set
    // has to wait for QD_NIF_DONE_STATUS_LIST.
    PostCompletion(QD_NIF_STATUS_LIST_MADE, nullptr);
    // The status list has a template of its own, not the record's template set.
    CDUIXmlGenerator* pGenerator = m_pQDCMWrapper->GetXmlGenerator();
    pGenerator->Generate(this, templateSet.GetBuffer(), &m_DUIInfoSetForDetail, m_strPeculiarFile.GetBuffer(),
                         m_strUIActionFile.GetBuffer(), m_strSettingItemActionFile.GetBuffer(), "", 0, true);
    // The generator is given back before the stop check, so that the early return does not keep
    // it.
    m_pQDCMWrapper->ReleaseXmlGenerator();
    if (m_bStop)
    {
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_STATUS_LIST, nullptr);
        return;
    }
    m_DUIInfoSetForDetail.RebuildTables();
    DebugDoneLine(__LINE__, "CQDCMNIFInfo::execGetStatusListInfoQDPC() : GetStatusListInfo done.", false);
    if (m_bStop)
    {
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_STATUS_LIST, nullptr);
        return;
    }
    PostCompletion(QD_NIF_DONE_STATUS_LIST, nullptr);
}

// Both batch commands call this before their own request. The return value of the recovery is not
// used; m_bCommandResult tells the outcome, as the recovery clears it on entry and sets it on
// success. On false the batch failure has already been posted and the caller just returns.
bool CQDCMNIFInfo::WakeForBatch(int failType)
{
    execRecoveryFromPowerSavingQDPC();
    if (m_bCommandResult)
        return true;
    PostCompletion(failType, nullptr);
    return false;
}

// Wakes the device and reads "GetDetail_BatchSetting" into the record. No definition set is
// generated here; the values stay in the properties.
void CQDCMNIFInfo::execBatchSettingGetDetailQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execBatchSettingGetDetailQDPC()");
    if (!WakeForBatch(QD_NIF_FAIL_BATCH_GET))
        return;
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    if (!RequestByRoute(io.GetBuffer(), Concat(CQDString("GetDetail"), kBatchSetting).GetBuffer(),
                        QD_CMW_GET_DETAIL_PACKET, QD_NIF_FAIL_BATCH_GET, false, true, false))
        return;
    // The security rules need the MIB values of the answer, so they run only after the request has
    // succeeded.
    ApplySNMPSecurityRules();
    ResetModifiedFlags();
    DebugLine(__LINE__, "CQDCMNIFInfo::execBatchSettingGetDetailQDPC() : GetDetail done.");
    PostCompletion(QD_NIF_DONE_BATCH_GET, nullptr);
}

// After the wake-up, SendSettingsInLock does the sending. It receives the codes for range, end,
// done and failure, so this method posts nothing more after the call.
void CQDCMNIFInfo::execBatchSettingSetDetailQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execBatchSettingSetDetailQDPC()");
    if (!WakeForBatch(QD_NIF_FAIL_BATCH_SET))
        return;
    DebugLine(__LINE__, "CQDCMNIFInfo::execBatchSettingSetDetailQDPC() : ");
    SendSettingsInLock(Concat(CQDString("SetDetail"), kBatchSetting), false, QD_NIF_RANGE_BATCH_SET,
                       QD_NIF_END_BATCH_SET, QD_NIF_DONE_BATCH_SET, QD_NIF_FAIL_BATCH_SET,
                       "execBatchSettingSetDetailQDPC");
}
