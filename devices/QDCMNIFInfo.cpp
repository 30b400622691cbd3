// QDDevices - device records
// QDCMNIFInfo: CQDCMNIFInfo, the record of one network interface: construction, flags, command
// starters, the command engine, completions, property access and the list-property map. The
// request operations are in QDCMNIFInfoRequest.cpp, the commands in QDCMNIFInfo<Command>.cpp.
#include "QDCMNIFInfo.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "QDCallbackInfo.h"
#include "QDCMCallbackIF.h"
#include "QDCMVersionInfoCategory.h"
#include "QDCMWrapper.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMProbeInstance.h"
#include "QDDebugLogger.h"
#include "QDException.h"
#include "QDLogIDSource.h"
#include "QDProperty.h"
#include "QDStopWatch.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

using namespace QDNIFInfoSupport;

namespace
{
// A posted completion's argument: the type in the low byte, a progress value above it.
constexpr int kCompletionTypeBits = 8;
// Completion types must fit this byte. A larger code would run into the progress bits and come out
// of DispatchCompletion() as another type.
constexpr int kCompletionTypeMask = 0xFF;
// This is 23 bits, so that a value shifted up by eight reaches at most 0x7FFFFF00 and the packed
// int stays positive. Larger counters are clamped to it in PostCompletionTo().
constexpr long kMaxPostedProgress = 0x7FFFFF;
} // namespace

// A new record is tied to nothing. Without a wrapper PostCompletionTo() cannot queue a callback,
// and the definition lookups at the end of the file use the static functions of CQDCMWrapper
// instead.
CQDCMNIFInfo::CQDCMNIFInfo(int nifInfoType)
    : m_eNIFInfoType(nifInfoType)
    , m_pQDCMWrapper(nullptr)
    , m_pProbeInstance(nullptr)
    , m_bSupportSOAP(false)
    , m_bUnicast(false)
    , m_bProbedByUnicastModule(false)
    , m_bLocalNetworkDBCEnable(false)
    , m_bRebooting(false)
    , m_bRebootingError(false)
    , m_bEditMode(false)
    , m_eProbeType(QD_PROBE_TYPE_QDPC)
    , m_bLocalNIF(false)
    , m_eRebootMode(0)
    , m_lFirstWait(0)
    , m_eCommand(QD_NIF_CMD_GET_LIST_INFO)
    , m_pCallbackIF(nullptr)
    , m_bCommandResult(false)
    , m_bProgress(false)
    , m_ProgressRange(0)
    , m_ProgressPos(0)
    , m_CommandStopSemaphore(1, 0)
    , m_pPeculiarFileElement(nullptr)
    , m_pVersionInfo(nullptr)
    , m_ulLogID(0xFFFFFFFEu)
    , m_lLastSyncErrorCode(0)
    , m_bSupportRecoveryPowerSavingCommand(false)
    , m_bPowerSavingMode(false)
    , m_bSNMPv1Security(false)
    , m_bAdminPasswordEnableFromSNMP(false)
    , m_bSNMPv1v2_RWFlag(true)
    , m_bUsePrioriTimeout(false)
    , m_lPrioriTimeout(0)
    , m_bStop(false)
    , m_eRouteType(-1)
{
}

CQDCMNIFInfo::~CQDCMNIFInfo()
{
    // However the record goes, the search forgets it first.
    if (m_pProbeInstance != nullptr)
    {
        // The search is told while the record's members still exist. The call is silent because an
        // exception must not leave the destructor.
        QD_SILENT_BEGIN
            m_pProbeInstance->ForgetNIFInfo(this);
        QD_SILENT_END
    }
    DeleteVersionInfo();
}

CQDTarget* CQDCMNIFInfo::GetSelf() { return this; }

// ---- wiring and flags ---------------------------------------------------------------------------

void CQDCMNIFInfo::SetQDCMWrapper(CQDCMWrapper* pWrapper) { m_pQDCMWrapper = pWrapper; }
CQDCMWrapper* CQDCMNIFInfo::GetQDCMWrapper() { return m_pQDCMWrapper; }
void CQDCMNIFInfo::SetProbeInstance(CQDCMProbeInstance* pProbeInstance) { m_pProbeInstance = pProbeInstance; }
CQDCMProbeInstance* CQDCMNIFInfo::GetProbeInstance() { return m_pProbeInstance; }
// The record does not own this element: CopyCommandSettings() copies the bare pointer and the
// destructor does not release it. The document behind it has to outlive the records that point to
// it.
CQDXmlElement* CQDCMNIFInfo::GetPeculiarFileElement() { return m_pPeculiarFileElement; }
// The tree belongs to the record. The pointer goes stale with the next BuildVersionInfo() or
// DeleteVersionInfo(), so callers should not keep it.
CQDCMVersionInfoCategory* CQDCMNIFInfo::GetVersionInfo() { return m_pVersionInfo; }
int CQDCMNIFInfo::GetNIFInfoType() const { return m_eNIFInfoType; }
void CQDCMNIFInfo::SetSupportSOAP(bool bSupport) { m_bSupportSOAP = bSupport; }
bool CQDCMNIFInfo::IsSupportSOAP() { return m_bSupportSOAP; }
bool CQDCMNIFInfo::IsUnicast() { return m_bUnicast; }
bool CQDCMNIFInfo::IsProbedByUnicastModule() { return m_bProbedByUnicastModule; }
bool CQDCMNIFInfo::IsLocalNetworkDBCEnable() { return m_bLocalNetworkDBCEnable; }
bool CQDCMNIFInfo::IsRebooting() { return m_bRebooting; }
bool CQDCMNIFInfo::IsRebootingError() { return m_bRebootingError; }
bool CQDCMNIFInfo::IsEditMode() { return m_bEditMode; }
bool CQDCMNIFInfo::IsLocalNIF() { return m_bLocalNIF; }
void CQDCMNIFInfo::SetProbedByUnicastModule(bool bUnicast) { m_bProbedByUnicastModule = bUnicast; }
void CQDCMNIFInfo::SetLocalNetworkDBCEnable(bool bEnable) { m_bLocalNetworkDBCEnable = bEnable; }
void CQDCMNIFInfo::SetEditMode(bool bEditMode) { m_bEditMode = bEditMode; }
void CQDCMNIFInfo::SetLocalNIF(bool bLocal) { m_bLocalNIF = bLocal; }
int CQDCMNIFInfo::GetProbeType() { return m_eProbeType; }
int CQDCMNIFInfo::GetRouteType() { return m_eRouteType; }
bool CQDCMNIFInfo::IsPowerSavingMode() { return m_bPowerSavingMode; }
bool CQDCMNIFInfo::IsSupportRecoveryPowerSavingCommand() { return m_bSupportRecoveryPowerSavingCommand; }
bool CQDCMNIFInfo::IsSNMPv1Security() { return m_bSNMPv1Security; }
bool CQDCMNIFInfo::IsAdminPasswordEnableFromSNMP() { return m_bAdminPasswordEnableFromSNMP; }
bool CQDCMNIFInfo::IsSNMPv1v2RW() { return m_bSNMPv1v2_RWFlag; }
bool CQDCMNIFInfo::IsUsePrioriTimeout() { return m_bUsePrioriTimeout; }
long CQDCMNIFInfo::GetPrioriTimeout() { return m_lPrioriTimeout; }
// SetStop() and SetCancel() write the same flag, so clearing one clears the other. It is separate
// from the stop flag of CQDThread, which Stop() sets and IsCommandStopRequested() reads.
void CQDCMNIFInfo::SetStop(bool bStop) { m_bStop = bStop; }
bool CQDCMNIFInfo::IsStop() { return m_bStop; }
void CQDCMNIFInfo::SetCancel(bool bCancel) { m_bStop = bCancel; }
bool CQDCMNIFInfo::IsCancel() { return m_bStop; }
// Both getters hand out the record's own set by reference, so changes made through them take
// effect in the record at once.
CDUIInfoSet& CQDCMNIFInfo::GetListInfoSet() { return m_DUIInfoSetForListInfo; }
CDUIInfoSet& CQDCMNIFInfo::GetDetailInfoSet() { return m_DUIInfoSetForDetail; }

void CQDCMNIFInfo::SetProbeType(int type)
{
    m_eProbeType = type;
    // The comparison relies on the numeric order of the probe type constants: a constant placed
    // between these two joins the group. A type outside the range leaves the packet list name as
    // it was.
    if (type >= QD_PROBE_TYPE_SLP && type <= QD_PROBE_TYPE_BSCOM)
        m_strPacketListPeculiar = "Peculiar";
}

void CQDCMNIFInfo::SetUnicast(bool bUnicast)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::SetUnicast(bool bUnicast)");
    QD_WRAP_BEGIN
        CQDVariant value;
        value.SetBool(bUnicast);
        // The properties are written before the member. If one of these calls throws, m_bUnicast
        // keeps its old value and the caller sees the failure.
        SetPropertyValue("UnicastFlag", value, true);
        SetPropertyValue("UnicastFlagForUDP", value, true);
        m_bUnicast = bUnicast;
    QD_WRAP_END(kModule, kFile)
}

// This flag lives in the property tree alone, with no member behind it. Until SetUnicast() or
// another writer has created the property, the default of false applies.
bool CQDCMNIFInfo::IsUnicastForUDP() { return GetPropertyValue("UnicastFlagForUDP").ToBool(false); }

// Text and code describe the last command run without a callback. StartCommand() clears them
// before such a run and RunWorker() fills them when an exception ends it; commands with a callback
// leave them untouched.
CQDString CQDCMNIFInfo::GetLastSyncException(int* pCode)
{
    if (pCode != nullptr)
        *pCode = m_lLastSyncErrorCode;
    return m_strLastSyncException;
}

void CQDCMNIFInfo::CopyCommandSettings(CQDTarget* pOther)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::CopyCommandSettings(const CQDCMNIFInfo& other)");
    QD_WRAP_BEGIN
        auto* pSource = dynamic_cast<CQDCMNIFInfo*>(pOther);
        if (pSource == nullptr || pSource == this)
            return;
        m_pQDCMWrapper = pSource->m_pQDCMWrapper;
        // The flags read with load() are atomics, which cannot be copied from one another
        // directly. What belongs to a single run, such as the log id, the stop flag and the
        // progress counters, is not taken over.
        m_bSupportSOAP = pSource->m_bSupportSOAP.load();
        m_bUnicast = pSource->m_bUnicast.load();
        m_bProbedByUnicastModule = pSource->m_bProbedByUnicastModule.load();
        m_eCommand = pSource->m_eCommand;
        m_eProbeType = pSource->m_eProbeType.load();
        m_pCallbackIF = pSource->m_pCallbackIF;
        m_DUIInfoSetForListInfo = pSource->m_DUIInfoSetForListInfo;
        m_DUIInfoSetForDetail = pSource->m_DUIInfoSetForDetail;
        m_strTemplateSetName = pSource->m_strTemplateSetName;
        m_strPeculiarFile = pSource->m_strPeculiarFile;
        m_strUIActionFile = pSource->m_strUIActionFile;
        m_strSettingItemActionFile = pSource->m_strSettingItemActionFile;
        m_pPeculiarFileElement = pSource->m_pPeculiarFileElement;
        // The version tree is not shared: each record builds its own (BuildVersionInfo).
    QD_WRAP_END(kModule, kFile)
}

// ---- command starters ---------------------------------------------------------------------------

bool CQDCMNIFInfo::GetListInfo(IQDCMCallbackIF* pCallback) { return StartCommand(pCallback, QD_NIF_CMD_GET_LIST_INFO); }
// As with the other starters that take a callback, true means here that the thread was started.
// With a null callback the command has already run on the calling thread and the value is its
// result.
bool CQDCMNIFInfo::GetDetail(IQDCMCallbackIF* pCallback) { return StartCommand(pCallback, QD_NIF_CMD_GET_DETAIL); }
bool CQDCMNIFInfo::GetStatusListInfo(IQDCMCallbackIF* pCallback)
{
    return StartCommand(pCallback, QD_NIF_CMD_GET_STATUS_LIST_INFO);
}
bool CQDCMNIFInfo::BatchSettingGetDetail(IQDCMCallbackIF* pCallback)
{
    return StartCommand(pCallback, QD_NIF_CMD_BATCH_GET_DETAIL);
}
// The two power commands pass no callback, so they block the caller and their return value is the
// answer itself. FailureCompletionOf() has no completion for them for the same reason.
bool CQDCMNIFInfo::GetCurrentPowerState() { return StartCommand(nullptr, QD_NIF_CMD_GET_POWER_STATE); }
bool CQDCMNIFInfo::RecoveryFromPowerSaving() { return StartCommand(nullptr, QD_NIF_CMD_RECOVERY_POWER_SAVING); }

bool CQDCMNIFInfo::RefreshData(const char* dataSetName, IQDCMCallbackIF* pCallback)
{
    // The name is kept in a member because the completion hands it to the callback later, after
    // this call has returned. A null name is stored as an empty one.
    m_strDataSetName = dataSetName != nullptr ? dataSetName : "";
    return StartCommand(pCallback, QD_NIF_CMD_REFRESH_DATA);
}

bool CQDCMNIFInfo::ExecCommand(const char* dataSetName, IQDCMCallbackIF* pCallback)
{
    m_strDataSetName = dataSetName != nullptr ? dataSetName : "";
    return StartCommand(pCallback, QD_NIF_CMD_EXEC_COMMAND);
}

bool CQDCMNIFInfo::SetDetail(IQDCMCallbackIF* pCallback, const char* newPassword, unsigned int logID,
                             const char* packetList)
{
    // A null newPassword means no change: the current password is stored as the new one. A null
    // packetList keeps the list set earlier. The log id stays in m_ulLogID, where Complete() finds
    // it to close the entry opened here.
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::SetDetail(...)");
    QD_WRAP_BEGIN
        if (newPassword != nullptr)
            SetNewPassword(newPassword);
        else
            SetNewPassword(CQDString(GetPassword()).GetBuffer());
        if (packetList != nullptr)
            m_strSpecifiedPacketList = packetList;
        m_ulLogID = NewLogID(logID);
        OperateLogStart("SET", m_ulLogID);
        return StartCommand(pCallback, QD_NIF_CMD_SET_DETAIL);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCMNIFInfo::BatchSettingSetDetail(IQDCMCallbackIF* pCallback, const char* newPassword, unsigned int logID)
{
    // This works like SetDetail() but has no packet list argument, and its command code leads to
    // the batch workers. Both commands end in the same OnSetDetail callbacks.
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::BatchSettingSetDetail(...)");
    QD_WRAP_BEGIN
        if (newPassword != nullptr)
            SetNewPassword(newPassword);
        else
            SetNewPassword(CQDString(GetPassword()).GetBuffer());
        m_ulLogID = NewLogID(logID);
        OperateLogStart("SET", m_ulLogID);
        return StartCommand(pCallback, QD_NIF_CMD_BATCH_SET_DETAIL);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCMNIFInfo::FactReset(IQDCMCallbackIF* pCallback, int mode, unsigned int logID)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::FactReset(...)");
    QD_WRAP_BEGIN
        m_ulLogID = NewLogID(logID);
        OperateLogItemStart("NICResetCmd", "SET", m_ulLogID, 0);
        // Each mode has a command code of its own, since the code is all that StartCommand()
        // passes on; RunWorker() turns it back into 1 or 2. Another mode starts nothing and gives
        // false.
        if (mode == 1)
            return StartCommand(pCallback, QD_NIF_CMD_FACT_RESET_1);
        if (mode == 2)
            return StartCommand(pCallback, QD_NIF_CMD_FACT_RESET_2);
        return false;
    QD_WRAP_END(kModule, kFile)
}

bool CQDCMNIFInfo::Login(const char* userName, const char* password, IQDCMCallbackIF* pCallback)
{
    // The user name and password stay in the record after the command. OnLogin later reports
    // through bOK whether the login succeeded; a failure with an exception arrives as
    // OnLoginException.
    SetUserName(userName);
    SetPassword(password);
    return StartCommand(pCallback, QD_NIF_CMD_LOGIN);
}

bool CQDCMNIFInfo::ChangePassword(const char* password, const char* newPassword, IQDCMCallbackIF* pCallback)
{
    SetPassword(password);
    SetNewPassword(newPassword);
    return StartCommand(pCallback, QD_NIF_CMD_CHANGE_PASSWORD);
}

bool CQDCMNIFInfo::RebootPolling(int mode, long firstWait, IQDCMCallbackIF* pCallback)
{
    m_eRebootMode = mode;
    m_lFirstWait = firstWait;
    // The flags change before the command starts, so IsRebooting() is already true when this call
    // returns and an error left from an earlier poll is gone.
    m_bRebooting = true;
    m_bRebootingError = false;
    return StartCommand(pCallback, QD_NIF_CMD_REBOOT_POLLING);
}

bool CQDCMNIFInfo::ExecOperation(const char* operationName, IQDCMCallbackIF* pCallback, bool bProgress,
                                 unsigned int logID)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::ExecOperation(...)");
    QD_WRAP_BEGIN
        m_ulLogID = NewLogID(logID);
        OperateLogItemStart(operationName, "SET", m_ulLogID, 0);
        m_bProgress = bProgress;
        // The operation name travels to the worker as the packet list. RunWorker() sends this
        // command to the SNMP worker whether or not the device supports SOAP.
        m_strPacketList = operationName != nullptr ? operationName : "";
        return StartCommand(pCallback, QD_NIF_CMD_EXEC_OPERATION);
    QD_WRAP_END(kModule, kFile)
}

// ---- command engine -----------------------------------------------------------------------------

bool CQDCMNIFInfo::StartCommand(IQDCMCallbackIF* pCallback, int code)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::StartCommand(IQDCMCallbackIF* pCallbackIF, int eCommand)");
    QD_WRAP_BEGIN
        Stop();
        // Stop() has run before this lock is taken. It takes the target lock itself and has to end
        // a worker that may need the same lock, so calling it with the lock held could block both
        // sides.
        CQDTargetLock lock(this);
        // The thread can still count as running after Stop(). In that case the callback and
        // command code stay as they are, because the running worker reads them.
        if (CQDThread::IsRunning())
            return false;
        m_pCallbackIF = pCallback;
        m_eCommand = code;
        // This tells IsCommandStopRequested() whether the thread's stop flag concerns the command.
        // Stop() has just set that flag, and a synchronous command must not take it for its own.
        m_bOnOwnThread = pCallback != nullptr;
        if (pCallback != nullptr)
        {
            // The callback, the code and the flag are set before the thread starts, since Run()
            // reads them at once.
            CQDThread::Start(nullptr);
            return true;
        }
        // A synchronous command runs without the target lock, so other threads can still reach the
        // properties while it lasts.
        lock.Unlock();
        m_strLastSyncException.Empty();
        m_lLastSyncErrorCode = 0;
        Run(nullptr);
        // False covers both a worker that reported failure and one that threw; in the second case
        // GetLastSyncException() has the name.
        return m_bCommandResult;
    QD_WRAP_END(kModule, kFile)
}

void CQDCMNIFInfo::Run(void* /*pData*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::Run(void* pData)");
    // The result starts as success and the workers turn it to false. The posted flag is cleared
    // for this run, so that the test below does not see a completion of an earlier command.
    m_bCommandResult = true;
    m_bCompletionPosted = false;
    RunWorker();
    // A list-information command of the search that ends without a completion (stopped, or
    // failed without posting) gives its place back.
    if (m_eCommand == QD_NIF_CMD_GET_LIST_INFO && m_pProbeInstance != nullptr && !m_bCompletionPosted &&
        m_pCallbackIF == static_cast<IQDCMCallbackIF*>(m_pProbeInstance))
    {
        // The place is given back just for a command whose callback is the search itself; a
        // GetListInfo() started with another callback does not touch the search. Errors are
        // swallowed because Run() is the end of the thread's work.
        QD_SILENT_BEGIN
            m_pProbeInstance->ReleaseGetListInfo(this);
        QD_SILENT_END
    }
}

void CQDCMNIFInfo::RunWorker()
{
    // The command code picks the worker, and SOAP support picks its variant. Most workers return
    // nothing and report through completions and m_bCommandResult. An exception they let out is
    // handled below: the callback gets OnReserved, a synchronous caller gets the stored name and
    // code.
    try
    {
        QD_WRAP_BEGIN
            const bool bSOAP = IsSupportSOAP();
            switch (m_eCommand)
            {
            case QD_NIF_CMD_GET_LIST_INFO:
                if (bSOAP)
                    execGetListInfoSOAP();
                else if (!execGetListInfoQDPC(true, false))
                    m_bCommandResult = false;
                break;
            case QD_NIF_CMD_GET_DETAIL:
                bSOAP ? execGetDetailSOAP() : execGetDetailQDPC();
                break;
            case QD_NIF_CMD_REFRESH_DATA:
                bSOAP ? execRefreshDataSOAP() : execRefreshDataQDPC();
                break;
            case QD_NIF_CMD_SET_DETAIL:
                bSOAP ? execSetDetailSOAP() : execSetDetailQDPC();
                break;
            case QD_NIF_CMD_FACT_RESET_1:
            case QD_NIF_CMD_FACT_RESET_2:
            {
                const int mode = m_eCommand == QD_NIF_CMD_FACT_RESET_1 ? 1 : 2;
                bSOAP ? execFactResetSOAP(mode) : execFactResetQDPC(mode);
                break;
            }
            case QD_NIF_CMD_LOGIN:
                bSOAP ? execLoginSOAP() : execLoginQDPC();
                break;
            case QD_NIF_CMD_CHANGE_PASSWORD:
                bSOAP ? execChangePasswordSOAP() : execChangePasswordQDPC();
                break;
            case QD_NIF_CMD_REBOOT_POLLING:
                bSOAP ? execRebootPollingSOAP() : execRebootPollingQDPC();
                break;
            case QD_NIF_CMD_EXEC_OPERATION:
                execExecOperationSNMP();
                break;
            case QD_NIF_CMD_EXEC_COMMAND:
                if (!bSOAP)
                    execExecCommandQDPC();
                break;
            case QD_NIF_CMD_RECOVERY_POWER_SAVING:
                // The power workers return their answer directly, as their callers wait for it
                // without a completion.
                m_bCommandResult = bSOAP ? execRecoveryFromPowerSavingSOAP() : execRecoveryFromPowerSavingQDPC();
                break;
            case QD_NIF_CMD_GET_POWER_STATE:
                m_bCommandResult = bSOAP ? execGetCurrentPowerStateSOAP() : execGetCurrentPowerStateQDPC();
                break;
            case QD_NIF_CMD_GET_STATUS_LIST_INFO:
                bSOAP ? execGetStatusListInfoSOAP() : execGetStatusListInfoQDPC();
                break;
            case QD_NIF_CMD_BATCH_GET_DETAIL:
                bSOAP ? execBatchSettingGetDetailSOAP() : execBatchSettingGetDetailQDPC();
                break;
            case QD_NIF_CMD_BATCH_SET_DETAIL:
                bSOAP ? execBatchSettingSetDetailSOAP() : execBatchSettingSetDetailQDPC();
                break;
            default:
                break;
            }
        QD_WRAP_END(kModule, kFile)
    }
    catch (EQDException* pException)
    {
        // The holder owns the exception until this handler ends, which is why a callback must not
        // keep the pointer.
        TQDExceptionHolder holder(pException);
        m_bCommandResult = false;
        if (m_pCallbackIF != nullptr)
        {
            // An exception thrown by the callback must not leave the worker thread.
            QD_SILENT_BEGIN
                m_pCallbackIF->OnReserved(this, pException);
            QD_SILENT_END
            return;
        }
        m_lLastSyncErrorCode = 0;
        // The name is copied as text because the exception does not outlive this block. The code
        // stays 0 unless the exception carries a result code of its own.
        m_strLastSyncException = pException->GetName();
        if (auto* pResult = dynamic_cast<EQDErrorResultException*>(pException))
            m_lLastSyncErrorCode = pResult->GetResultCode();
    }
}

void CQDCMNIFInfo::Stop()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::Stop( void )");
    QD_WRAP_BEGIN
        DebugLine(__LINE__, "CQDCMNIFInfo::Stop() : Start...");
        // The class name is needed because SetStop() of the record writes a different flag. The
        // flag is set before the semaphore is released, so a worker woken from its wait finds the
        // stop request in place.
        CQDThread::SetStop(true);
        {
            CQDTargetLock lock(this);
            // If no worker is waiting, the signal stays in the semaphore until the next
            // WaitCommandStop() takes it out.
            m_CommandStopSemaphore.Release();
        }
        CQDTarget::Stop();
        CQDThread::Stop();
        DebugLine(__LINE__, "CQDCMNIFInfo::Stop() : Done.");
    QD_WRAP_END(kModule, kFile)
}

void CQDCMNIFInfo::StopCommandThread()
{
    // This ends the thread alone: unlike Stop() it neither releases the command semaphore nor
    // stops the CQDTarget part.
    QD_WRAP_BEGIN
        CQDThread::Stop();
    QD_WRAP_END(kModule, kFile)
}

int CQDCMNIFInfo::WaitCommandStop(int ms)
{
    // A signal may be left over from an earlier Stop(), and StartCommand() calls Stop() before
    // every command. It is taken out first, or the real wait would end at once. The result is 0
    // when a stop arrived within ms and 1 when the time ran out.
    m_CommandStopSemaphore.Wait(0);
    return m_CommandStopSemaphore.Wait(ms) == 0 ? 0 : 1;
}

std::unique_ptr<CQDStopWatch> CQDCMNIFInfo::NewStopWatch(int timeoutMs)
{
    return std::make_unique<CQDStopWatch>(timeoutMs);
}

// A command on the caller's thread gets false here whatever the thread's flag says. It can still
// be woken early through the semaphore in WaitUnlessStopped().
bool CQDCMNIFInfo::IsCommandStopRequested() { return m_bOnOwnThread && CQDThread::IsStop(); }

// True means the whole time passed without a stop, so a polling loop can use the result as its
// condition to go on.
bool CQDCMNIFInfo::WaitUnlessStopped(long ms)
{
    if (IsCommandStopRequested())
        return false;
    // Negative times become 0, and longer ones are cut to the largest int, since a plain
    // conversion could turn a large long into a negative wait.
    const int wait = static_cast<int>(std::clamp<long>(ms, 0, INT32_MAX));
    return WaitCommandStop(wait) != 0 && !IsCommandStopRequested();
}

void CQDCMNIFInfo::PostCompletion(int type, EQDException* pException)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::PostCompletion(int type, EQDException* e)");
    // Run() reads this flag to decide whether the search's place must be given back. A progress
    // completion sets it just as a final one does.
    if (PostCompletionTo(m_pCallbackIF, type, pException))
        m_bCompletionPosted = true;
}

bool CQDCMNIFInfo::PostCompletionTo(IQDCMCallbackIF* pCallback, int type, EQDException* pException)
{
    // Queuing needs both a wrapper and a callback. Without them there is nobody to tell, so an
    // exception is thrown to the caller and a completion without one is dropped with false.
    if (m_pQDCMWrapper != nullptr && pCallback != nullptr)
    {
        // Progress completions carry the counter as it stands now: the callback road runs them
        // later, when the command may have moved it on.
        const long value = std::clamp<long>(ProgressValueOf(type), 0, kMaxPostedProgress);
        // The type goes into the low byte and the value above it: type 5 with value 3 gives 0x305.
        // The callback travels with the job, so a later command that changes m_pCallbackIF does
        // not redirect this completion.
        m_pQDCMWrapper->PostCommandCallback(nullptr, this, &CQDCMNIFInfo::DispatchCompletion,
                                            type | static_cast<int>(value << kCompletionTypeBits), pCallback,
                                            pException);
        return true;
    }
    // The pointer itself is thrown, which is the form the catch block of RunWorker() expects. A
    // synchronous command ends this way with its error stored for GetLastSyncException().
    if (pException != nullptr)
        throw pException;
    return false;
}

int CQDCMNIFInfo::FailureCompletionOf(int code)
{
    // Both reset codes share one completion. A failed list request maps to QD_NIF_NOT_SUPPORTED,
    // which calls no callback but removes the record. The value 0 marks commands without a failure
    // completion.
    switch (code)
    {
    case QD_NIF_CMD_GET_LIST_INFO:
        return QD_NIF_NOT_SUPPORTED;
    case QD_NIF_CMD_GET_DETAIL:
        return QD_NIF_FAIL_GET_DETAIL;
    case QD_NIF_CMD_REFRESH_DATA:
        return QD_NIF_FAIL_REFRESH_DATA;
    case QD_NIF_CMD_SET_DETAIL:
        return QD_NIF_FAIL_SET_DETAIL;
    case QD_NIF_CMD_FACT_RESET_1:
    case QD_NIF_CMD_FACT_RESET_2:
        return QD_NIF_FAIL_FACT_RESET;
    case QD_NIF_CMD_LOGIN:
        return QD_NIF_FAIL_LOGIN;
    case QD_NIF_CMD_CHANGE_PASSWORD:
        return QD_NIF_FAIL_CHANGE_PASSWORD;
    case QD_NIF_CMD_REBOOT_POLLING:
        return QD_NIF_FAIL_REBOOT_POLLING;
    case QD_NIF_CMD_EXEC_OPERATION:
        return QD_NIF_FAIL_EXEC_OPERATION;
    case QD_NIF_CMD_EXEC_COMMAND:
        return QD_NIF_FAIL_EXEC_COMMAND;
    case QD_NIF_CMD_GET_STATUS_LIST_INFO:
        return QD_NIF_FAIL_STATUS_LIST;
    case QD_NIF_CMD_BATCH_GET_DETAIL:
        return QD_NIF_FAIL_BATCH_GET;
    case QD_NIF_CMD_BATCH_SET_DETAIL:
        return QD_NIF_FAIL_BATCH_SET;
    default:
        return 0;
    }
}

void CQDCMNIFInfo::PostUnsupported(const char* methodName)
{
    // The result is set to false first, because both ways out of this method may throw.
    m_bCommandResult = false;
    EQDException* pException = new EQDUnsupportedException(kModule, kFile, __LINE__, methodName);
    const int type = FailureCompletionOf(m_eCommand);
    // Commands without a completion, such as the power commands, get the exception thrown. For the
    // others PostCompletion() takes the pointer over, so it must not be used after that call.
    if (type == 0)
        throw pException;
    PostCompletion(type, pException);
}

long CQDCMNIFInfo::ProgressValueOf(int type)
{
    // The range types and the end types carry the same total: the first announces the number of
    // steps, the second reports it as the position, which brings a progress display to its end.
    switch (type)
    {
    case QD_NIF_RANGE_SET_DETAIL:
    case QD_NIF_RANGE_FACT_RESET:
    case QD_NIF_RANGE_OPERATION:
    case QD_NIF_RANGE_BATCH_SET:
    case QD_NIF_RANGE_GET_DETAIL:
    case QD_NIF_RANGE_GENERATE:
    case QD_NIF_END_SET_DETAIL:
    case QD_NIF_END_FACT_RESET:
    case QD_NIF_END_OPERATION:
    case QD_NIF_END_BATCH_SET:
    case QD_NIF_END_GET_DETAIL:
        return m_ProgressRange;
    case QD_NIF_ONE_PACKET:
        return m_ProgressPos;
    default:
        return 0;
    }
}

void CQDCMNIFInfo::DispatchCompletion(int argument, void* pCallbackIF, CQDCallbackInfo* pRecord)
{
    // This undoes the packing of PostCompletionTo(): 0x305 gives type 5 and value 3.
    const int type = argument & kCompletionTypeMask;
    const long value = argument >> kCompletionTypeBits;
    if (pRecord == nullptr || pCallbackIF == nullptr)
        return;
    // The record comes from the queued job. A job without a target, or with a target of another
    // class, is dropped quietly.
    auto* pNIFInfo = dynamic_cast<CQDCMNIFInfo*>(pRecord->GetTarget());
    if (pNIFInfo == nullptr)
        return;
    // The void pointer was made from an IQDCMCallbackIF pointer and has to be cast back to exactly
    // that type; with multiple inheritance another class could mean another address.
    pNIFInfo->Complete(type, static_cast<IQDCMCallbackIF*>(pCallbackIF), pRecord->GetException(), value);
}

void CQDCMNIFInfo::Complete(int type, IQDCMCallbackIF* pCB, EQDException* pException, long progress)
{
    // The callback comes in as an argument and m_pCallbackIF is not used, since the record may
    // have started another command by now. The data set name, log id and command result are still
    // read from the members as they stand at this moment.
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::Complete(int type, IQDCMCallbackIF* pCallbackIF, EQDException* e)");
    QD_WRAP_BEGIN
        switch (type)
        {
        case QD_NIF_DONE_GET_LIST_INFO:
            // The properties present now are recorded as list properties before the callback runs,
            // because the callback may start a detail request that adds more.
            ResetGetListPropertyMap();
            pCB->OnGetListInfo(this);
            break;
        case QD_NIF_DONE_GET_DETAIL:
        case QD_NIF_DONE_BATCH_GET:
            pCB->OnGetDetail(this);
            break;
        case QD_NIF_FAIL_GET_DETAIL:
        case QD_NIF_FAIL_BATCH_GET:
            pCB->OnGetDetailException(this, pException);
            break;
        case QD_NIF_DONE_REFRESH_DATA:
            pCB->OnRefreshData(this, m_strDataSetName.GetBuffer());
            break;
        case QD_NIF_FAIL_REFRESH_DATA:
            pCB->OnRefreshDataException(this, m_strDataSetName.GetBuffer(), pException);
            break;
        case QD_NIF_DONE_SET_DETAIL:
        case QD_NIF_DONE_BATCH_SET:
            // The log entry is closed before the callback, which may start the next command and
            // give m_ulLogID a new value. The other logged cases keep the same order.
            OperateLogEnd("SET", m_ulLogID, false, "Done", nullptr);
            pCB->OnSetDetail(this);
            break;
        case QD_NIF_FAIL_SET_DETAIL:
        case QD_NIF_FAIL_BATCH_SET:
            OperateLogEnd("SET", m_ulLogID, true, "Failed", nullptr);
            pCB->OnSetDetailException(this, pException);
            break;
        case QD_NIF_DONE_FACT_RESET:
            OperateLogItemEnd("", "SET", m_ulLogID, false, "Done", 0, nullptr);
            pCB->OnFactReset(this);
            break;
        case QD_NIF_FAIL_FACT_RESET:
            OperateLogItemEnd("", "SET", m_ulLogID, true, "Failed", 0, nullptr);
            pCB->OnFactResetException(this, pException);
            break;
        case QD_NIF_DONE_LOGIN:
            // A false here is an answer without an exception; failures with an exception come
            // through the case below.
            pCB->OnLogin(this, m_bCommandResult);
            break;
        case QD_NIF_FAIL_LOGIN:
            pCB->OnLoginException(this, pException);
            break;
        case QD_NIF_DONE_CHANGE_PASSWORD:
            pCB->OnChangePassword(this, m_bCommandResult);
            break;
        case QD_NIF_FAIL_CHANGE_PASSWORD:
            pCB->OnChangePasswordException(this, pException);
            break;
        case QD_NIF_DONE_REBOOT_POLLING:
            pCB->OnRebootPolling(this, m_bCommandResult);
            break;
        case QD_NIF_FAIL_REBOOT_POLLING:
            pCB->OnRebootPollingException(this, pException);
            break;
        case QD_NIF_NOT_SUPPORTED:
            // No callback is made for a device that is not supported. The record may be gone after
            // this call, so nothing of it may be touched afterwards.
            RemoveUnsupportedRecord();
            break;
        case QD_NIF_DONE_EXEC_OPERATION:
            pCB->OnExecOperation(this, LogOperationResult());
            break;
        case QD_NIF_FAIL_EXEC_OPERATION:
            OperateLogItemEnd("", "SET", m_ulLogID, true, "Failed", 0, nullptr);
            // A failed operation uses the same callback as a finished one, and this value is what
            // tells them apart. The exception itself is not passed on.
            pCB->OnExecOperation(this, kNoOperationResult);
            break;
        case QD_NIF_DONE_EXEC_COMMAND:
            pCB->OnExecCommand(this, m_strDataSetName.GetBuffer());
            break;
        case QD_NIF_FAIL_EXEC_COMMAND:
            pCB->OnExecCommandException(this, m_strDataSetName.GetBuffer(), pException);
            break;
        case QD_NIF_DONE_BUILT_IN:
            pCB->OnExecBuiltInCommand(this, LogOperationResult());
            break;
        case QD_NIF_FAIL_BUILT_IN:
            OperateLogItemEnd("", "SET", m_ulLogID, true, "Failed", 0, nullptr);
            pCB->OnExecBuiltInCommandException(this, kNoOperationResult);
            break;
        case QD_NIF_GET_DETAIL_MADE:
            pCB->OnGetDetailMakeProperty(this);
            break;
        case QD_NIF_DONE_STATUS_LIST:
            pCB->OnGetStatusListInfo(this);
            break;
        case QD_NIF_STATUS_LIST_MADE:
            pCB->OnGetStatusListInfoMakeProperty(this);
            break;
        case QD_NIF_FAIL_STATUS_LIST:
            pCB->OnGetStatusListInfoException(this, pException);
            break;
        case QD_NIF_RANGE_SET_DETAIL:
        case QD_NIF_RANGE_FACT_RESET:
        case QD_NIF_RANGE_OPERATION:
        case QD_NIF_RANGE_BATCH_SET:
        case QD_NIF_RANGE_GET_DETAIL:
        case QD_NIF_RANGE_GENERATE:
            pCB->OnCommunicationProgress(this, kEventSetRange, static_cast<size_t>(progress));
            break;
        case QD_NIF_END_SET_DETAIL:
        case QD_NIF_END_FACT_RESET:
        case QD_NIF_END_OPERATION:
        case QD_NIF_END_BATCH_SET:
        case QD_NIF_END_GET_DETAIL:
            // The end of a command is reported as one more packet event whose position equals the
            // range: with 12 steps the callback sees 12.
            pCB->OnCommunicationProgress(this, kEventDoneOnePacket, static_cast<size_t>(progress));
            break;
        case QD_NIF_ONE_PACKET:
            pCB->OnCommunicationProgress(this, kEventDoneOnePacket, static_cast<size_t>(progress));
            break;
        default:
            break;
        }
    QD_WRAP_END(kModule, kFile)
}

long CQDCMNIFInfo::LogOperationResult()
{
    // Number and text are copied out under the lock, since the property may change or vanish once
    // it is released. The log call and the callback then run without it.
    CQDString text;
    long result = kNoOperationResult;
    {
        CQDTargetLock lock(this);
        if (CQDProperty* pResult = FindProperty("OperationResult", false))
        {
            result = pResult->ToLong(kNoOperationResult);
            text = pResult->ToString("");
        }
    }
    // A property holding 0 gives "ResultCode=0" and returns 0. A missing property gives
    // "ResultCode=" with nothing behind it and returns kNoOperationResult.
    CQDString detail("ResultCode=");
    detail += text;
    OperateLogItemEnd("", "SET", m_ulLogID, false, "Done", 0, detail.GetBuffer());
    return result;
}

void CQDCMNIFInfo::RemoveUnsupportedRecord()
{
    // A record known to a search is removed through it, so that the search does not keep a pointer
    // to it; a record without a search destroys itself.
    if (m_pProbeInstance != nullptr)
    {
        m_pProbeInstance->RemoveNIFInfo(this);
        return;
    }
    Destroy(false);
}

// ---- debug lines, log ids -----------------------------------------------------------------------

void CQDCMNIFInfo::DebugLine(int line, const char* message)
{
    // Without a logger the method ends here, before the costly dump of the whole property tree is
    // built.
    CQDDebugLogger* pLogger = CQDDebugLogger::GetDefaultLogger();
    if (pLogger == nullptr)
        return;
    QD_SILENT_BEGIN
        CQDThreadLock detail(&m_RemoveDetailInfo);
        // This lock comes before the target lock, in the same order as in RefreshDetailInfoSet().
        // Taking the two in opposite orders on two threads could leave both waiting forever. It
        // also keeps details from being removed in the middle of a dump.
        detail.Lock();
        CQDString text;
        {
            CQDTargetLock lock(this);
            // Secrets are marked in the tree: the dump shows them as "[<Secret>]".
            text = BuildPropertiesTree(message);
        }
        // The text is written after the target lock is released, so a slow log does not hold up
        // threads that need the properties.
        pLogger->WriteStringAt(kFile, line, text);
    QD_SILENT_END
}

unsigned int CQDCMNIFInfo::NewLogID(unsigned int id)
{
    // An id of 0 asks for a fresh one. QDNextLogID() draws on the source that
    // CQDOperateLog::GetInstance() installs, so record ids and the log's own ids then come from
    // one counter.
    m_ulLogID = id != 0 ? id : QDNextLogID();
    return m_ulLogID;
}

// The four log hooks have empty bodies here. The starters call the start hooks and Complete() the
// end hooks with the same log id, and that pairing has to be kept when a command is added.
void CQDCMNIFInfo::OperateLogStart(const char* /*kind*/, unsigned int /*logID*/) {}
void CQDCMNIFInfo::OperateLogEnd(const char* /*kind*/, unsigned int /*logID*/, bool /*bFailed*/,
                                 const char* /*resultText*/, const char* /*detail*/)
{
}
void CQDCMNIFInfo::OperateLogItemStart(const char* /*item*/, const char* /*kind*/, unsigned int /*logID*/,
                                       int /*reserved*/)
{
}
void CQDCMNIFInfo::OperateLogItemEnd(const char* /*item*/, const char* /*kind*/, unsigned int /*logID*/,
                                     bool /*bFailed*/, const char* /*resultText*/, int /*reserved*/,
                                     const char* /*detail*/)
{
}

// ---- properties ---------------------------------------------------------------------------------

CQDProperty* CQDCMNIFInfo::FindProperty(const char* path, bool bCreate)
{
    QD_WRAP_BEGIN
        if (path == nullptr)
            return nullptr;
        // Without bCreate even the root is just looked up, so a read does not bring an empty tree
        // into being. No lock is taken here: callers hold the target lock for as long as they use
        // the returned pointer.
        CQDProperty* pRoot = bCreate ? GetRootProperty() : FindRootProperty();
        return pRoot != nullptr ? pRoot->FindProperty(path, bCreate) : nullptr;
    QD_WRAP_END(kModule, kFile)
}

CQDVariant CQDCMNIFInfo::GetPropertyValue(const char* path)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDVariant CQDCMNIFInfo::GetPropertyValue(const char* path)");
    QD_WRAP_BEGIN
        CQDVariant value;
        // The value is copied while the lock is held, so the caller gets a variant of its own. A
        // missing property gives a default-constructed variant and no error.
        CQDTargetLock lock(this);
        if (CQDProperty* pProperty = FindProperty(path, false))
            value = *pProperty;
        return value;
    QD_WRAP_END(kModule, kFile)
}

void CQDCMNIFInfo::SetPropertyValue(const char* path, const CQDVariant& value, bool bApply)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::SetPropertyValue(const char* path, const CQDVariant& value, bool bApply)");
    QD_WRAP_BEGIN
        if (!bApply)
            return;
        // Nodes missing on the path are created. With bApply false the method has already
        // returned, and nothing is checked or stored.
        CQDTargetLock lock(this);
        if (CQDProperty* pProperty = FindProperty(path, true))
            *pProperty = value;
    QD_WRAP_END(kModule, kFile)
}

CQDVariant CQDCMNIFInfo::GetData(const char* szPropertyName) { return GetPropertyValue(szPropertyName); }

void CQDCMNIFInfo::SetData(const char* szPropertyName, const CQDVariant& value, bool bApply)
{
    SetPropertyValue(szPropertyName, value, bApply);
}

void CQDCMNIFInfo::GetListValue(const char* name, CQDVariant& value, int* pStatus)
{
    // The four list and detail accessors work on the two info sets and not on the property tree,
    // so a value stored here does not show up in GetPropertyValue() by this call.
    m_DUIInfoSetForListInfo.GetData(name, value, pStatus);
}

void CQDCMNIFInfo::SetListValue(const char* name, const CQDVariant& value, int nKind, bool bModify)
{
    m_DUIInfoSetForListInfo.SetData(name, value, nKind, bModify);
}

void CQDCMNIFInfo::GetDetailValue(const char* name, CQDVariant& value, int* pStatus)
{
    m_DUIInfoSetForDetail.GetData(name, value, pStatus);
}

void CQDCMNIFInfo::SetDetailValue(const char* name, const CQDVariant& value, int nKind, bool bModify)
{
    m_DUIInfoSetForDetail.SetData(name, value, nKind, bModify);
}

bool CQDCMNIFInfo::CopyPropertyChildren(CQDProperty* pSource, CQDProperty* pDestination)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::CopyPropertyChildren(CQDProperty* pSrc, CQDProperty* pDest)");
    QD_WRAP_BEGIN
        if (pSource == nullptr || pDestination == nullptr)
            return false;
        // The destination serves as a path alone: the copies are looked up from this record's own
        // root, so it has to belong to this record. With the path ".A.B" a child C goes to
        // "A.B.C"; with an empty path it goes to "C".
        CQDString prefix = pDestination->GetPath();
        if (prefix.GetLength() != 0 && prefix.GetAt(0) == '.')
            prefix = prefix.Mid(1);
        for (CQDPropertyIterator it = pSource->GetChildIterator(); !it.IsEnd(); it.Next())
        {
            CQDProperty* pChild = it.Get();
            CQDString path = prefix;
            if (path.GetLength() != 0)
                path += ".";
            path += pChild->GetName();
            CQDProperty* pCopy = FindProperty(path.GetBuffer(), true);
            // Children copied before the failure stay in place; nothing is rolled back.
            if (pCopy == nullptr)
                return false;
            *pCopy = *pChild;
            // The assignment may mark the copy as changed by the user; the marks are cleared
            // because the value was taken over and not edited.
            pCopy->ResetModifyTree();
        }
        return true;
    QD_WRAP_END(kModule, kFile)
}

CQDCMVersionInfoCategory* CQDCMNIFInfo::BuildVersionInfo()
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCMVersionInfoCategory* CQDCMNIFInfo::BuildVersionInfo()");
    QD_WRAP_BEGIN
        DeleteVersionInfo();
        // The old tree has already been released at this point. When the record has no properties
        // the result is null, and GetVersionInfo() gives null as well.
        CQDTargetLock lock(this);
        CQDProperty* pRoot = FindRootProperty();
        if (pRoot == nullptr)
            return nullptr;
        // The member takes the new object before Build() runs, so the destructor still releases it
        // when Build() throws.
        m_pVersionInfo = QD_NEW(kModule, kFile, CQDCMVersionInfoCategory);
        m_pVersionInfo->Build(pRoot);
        return m_pVersionInfo;
    QD_WRAP_END(kModule, kFile)
}

void CQDCMNIFInfo::DeleteVersionInfo()
{
    // The member is cleared before the release, so the record does not hold a pointer to a
    // released object. A second call finds null and does nothing.
    CQDCMVersionInfoCategory* pVersionInfo = m_pVersionInfo;
    m_pVersionInfo = nullptr;
    if (pVersionInfo != nullptr)
        pVersionInfo->Release();
}

// ---- list-property map --------------------------------------------------------------------------

void CQDCMNIFInfo::ResetGetListPropertyMap()
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // The map is built anew from the current tree, so paths from an earlier list request do
        // not linger. Without a tree it stays empty.
        m_GetListPropertyMap.clear();
        if (CQDProperty* pRoot = FindRootProperty())
            MarkGetListProperties(pRoot, CQDString(""), true);
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDCMNIFInfo::MakePropertyPath(const CQDString& prefix, CQDProperty* pProperty, bool bTop)
{
    // The recursive callers pass false, and the root's own path is empty, so a child A of the root
    // becomes ".A" and its child B becomes ".A.B". Marking and removing must build paths the same
    // way, or the lookups would miss.
    if (bTop)
        return pProperty->GetName();
    CQDString path = prefix;
    path += ".";
    path += pProperty->GetName();
    return path;
}

void CQDCMNIFInfo::MarkGetListProperties(CQDProperty* pProperty, const CQDString& path, bool /*bTop*/)
{
    // A node is entered before its children, so each ancestor of a marked path is in the map too.
    // RemoveNonListProperties() depends on this, as it does not descend into a node it cannot
    // find.
    m_GetListPropertyMap[path] = true;
    for (CQDPropertyIterator it = pProperty->GetChildIterator(); !it.IsEnd(); it.Next())
        MarkGetListProperties(it.Get(), MakePropertyPath(path, it.Get(), false), false);
}

bool CQDCMNIFInfo::RemoveNonListProperties(CQDProperty* pProperty, const CQDString& path, bool /*bTop*/)
{
    // True tells the caller to remove this node, which takes its children along. The root's result
    // is ignored by RefreshDetailInfoSet(), so with an empty map nothing is removed at all.
    if (m_GetListPropertyMap.find(path) == m_GetListPropertyMap.end())
        return true;
    // The names are gathered first and removed after the loop, because removing a child during the
    // walk would disturb the iterator. With "", ".A" in the map and A, A.B and C in the tree, B
    // goes from A and C goes from the root.
    std::vector<CQDString> names;
    for (CQDPropertyIterator it = pProperty->GetChildIterator(); !it.IsEnd(); it.Next())
    {
        if (RemoveNonListProperties(it.Get(), MakePropertyPath(path, it.Get(), false), false))
            names.push_back(it.Get()->GetName());
    }
    for (const CQDString& name : names)
        pProperty->RemoveChild(name.GetBuffer());
    return false;
}

bool CQDCMNIFInfo::RefreshDetailInfoSet()
{
    // The record goes back to its state after the last list request: properties added since then
    // are removed under both locks, then the detail set is emptied. Pointers to detail properties
    // are not valid after this.
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::RefreshDetailInfoSet()");
    QD_WRAP_BEGIN
        {
            CQDThreadLock detail(&m_RemoveDetailInfo);
            detail.Lock();
            CQDTargetLock lock(this);
            if (CQDProperty* pRoot = FindRootProperty())
                RemoveNonListProperties(pRoot, CQDString(""), true);
        }
        m_DUIInfoSetForDetail.Clear();
        return true;
    QD_WRAP_END(kModule, kFile)
}

// ---- progress -----------------------------------------------------------------------------------

void CQDCMNIFInfo::OnProgress(CQDCMApi* /*pApi*/, CQDModuleInstance* /*pInstance*/, CQDTarget* /*pTarget*/,
                              CQDCallbackInfo* pRecord)
{
    // This runs directly on the thread that reports the packet, so an exception from the callback
    // is swallowed and cannot break the communication.
    QD_SILENT_BEGIN
        if (pRecord == nullptr)
            return;
        const CQDString& event = pRecord->GetEventName();
        if (event.Compare(kEventDoneOnePacket) == 0)
        {
            // The counter moves on even without a callback. The callback gets the value of this
            // increment and not a second read, which another report could have changed.
            const long position = ++m_ProgressPos;
            if (m_pCallbackIF != nullptr)
                m_pCallbackIF->OnCommunicationProgress(this, kEventDoneOnePacket, static_cast<size_t>(position));
        }
        else if (event.Compare(kEventOperationAccepted) == 0)
        {
            // Here 0 means that the device has accepted the operation. The completion of the
            // command calls OnExecOperation again with the final result.
            if (m_pCallbackIF != nullptr)
                m_pCallbackIF->OnExecOperation(this, 0);
        }
    QD_SILENT_END
}

void CQDCMNIFInfo::OnProgress(const char* szEventName, int nCount)
{
    QD_WRAP_BEGIN
        if (m_pCallbackIF == nullptr || szEventName == nullptr)
            return;
        // The start event sets the range and resets the position before posting, because
        // PostCompletion() reads the range at once. A count of -1 means no number is known, and
        // then the start event changes nothing and reports nothing.
        if (CQDString(szEventName).Compare(DUI_EVENT_START_PACKETLIST) == 0)
        {
            if (nCount != -1)
            {
                m_ProgressRange = nCount;
                m_ProgressPos = 0;
                PostCompletion(QD_NIF_RANGE_GENERATE, nullptr);
            }
            return;
        }
        if (nCount != -1)
            m_ProgressPos = nCount;
        // Unlike the range, which goes through the callback queue, this call is made directly, so
        // a step may reach the callback before the range does. The position is not passed along.
        m_pCallbackIF->OnGenerateProgress(this, kEventDoneOnePacket);
    QD_WRAP_END(kModule, kFile)
}

// ---- definition documents of the generator ------------------------------------------------------

CQDXmlDocument* CQDCMNIFInfo::GetDefineDocument(const char* szName, const char* szType)
{
    // A wrapper supplies its own documents; a record not tied to one falls back on the static
    // lookup, so the generator works for both.
    if (m_pQDCMWrapper != nullptr)
        return m_pQDCMWrapper->GetDefineDocument(szName, szType);
    return CQDCMWrapper::GetTemplateDefineDocument(szName, szType);
}

CQDScriptCollection* CQDCMNIFInfo::GetActionScript(const char* szFileName, const char* /*szType*/)
{
    // The lookup is split in the same way as for the documents, but the type argument plays no
    // part in finding a script.
    if (m_pQDCMWrapper != nullptr)
        return m_pQDCMWrapper->GetActionScript(szFileName);
    return CQDCMWrapper::GetTemplateActionScript(szFileName);
}
