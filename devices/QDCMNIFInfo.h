// QDDevices - device records
// QDCMNIFInfo: CQDCMNIFInfo, the record of one network interface of a device: its property tree,
// its commands run one at a time, and their completions.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "DUIInfoSet.h"
#include "DUIXmlGeneratorIF.h"
#include "QDException.h"
#include "QDProgressListener.h"
#include "QDSemaphore.h"
#include "QDString.h"
#include "QDTarget.h"
#include "QDThread.h"
#include "QDThreadSync.h"
#include "QDVariant.h"

class CQDCallbackInfo;
class CQDCMProbeInstance;
class CQDCMVersionInfoCategory;
class CQDCMWrapper;
class CQDModuleParamCollection;
class CQDProperty;
class CQDScriptCollection;
class CQDStopWatch;
class CQDXmlDocument;
class CQDXmlElement;
class EQDException;
class IQDCMCallbackIF;

// Command codes (m_eCommand).
enum QD_NIF_COMMAND : int
{
    QD_NIF_CMD_GET_LIST_INFO = 1,
    QD_NIF_CMD_GET_DETAIL = 2,
    QD_NIF_CMD_REFRESH_DATA = 4,
    QD_NIF_CMD_SET_DETAIL = 6,
    QD_NIF_CMD_FACT_RESET_1 = 11,
    QD_NIF_CMD_FACT_RESET_2 = 12,
    QD_NIF_CMD_LOGIN = 16,
    QD_NIF_CMD_CHANGE_PASSWORD = 18,
    QD_NIF_CMD_REBOOT_POLLING = 20,
    QD_NIF_CMD_EXEC_OPERATION = 23,
    QD_NIF_CMD_EXEC_COMMAND = 25,
    QD_NIF_CMD_RECOVERY_POWER_SAVING = 27,
    QD_NIF_CMD_GET_POWER_STATE = 32,
    QD_NIF_CMD_GET_STATUS_LIST_INFO = 34,
    QD_NIF_CMD_BATCH_GET_DETAIL = 40,
    QD_NIF_CMD_BATCH_SET_DETAIL = 42
};

// Completion types: what the completion dispatcher calls on the callback interface.
enum QD_NIF_COMPLETION : int
{
    QD_NIF_DONE_GET_LIST_INFO = 1,
    QD_NIF_DONE_GET_DETAIL = 2,
    QD_NIF_FAIL_GET_DETAIL = 3,
    QD_NIF_DONE_REFRESH_DATA = 4,
    QD_NIF_FAIL_REFRESH_DATA = 5,
    QD_NIF_DONE_SET_DETAIL = 6,
    QD_NIF_RANGE_SET_DETAIL = 7,
    QD_NIF_END_SET_DETAIL = 8,
    QD_NIF_FAIL_SET_DETAIL = 9,
    QD_NIF_DONE_FACT_RESET = 10,
    QD_NIF_RANGE_FACT_RESET = 13,
    QD_NIF_END_FACT_RESET = 14,
    QD_NIF_FAIL_FACT_RESET = 15,
    QD_NIF_DONE_LOGIN = 16,
    QD_NIF_FAIL_LOGIN = 17,
    QD_NIF_DONE_CHANGE_PASSWORD = 18,
    QD_NIF_FAIL_CHANGE_PASSWORD = 19,
    QD_NIF_DONE_REBOOT_POLLING = 20,
    QD_NIF_FAIL_REBOOT_POLLING = 21,
    QD_NIF_NOT_SUPPORTED = 22,
    QD_NIF_DONE_EXEC_OPERATION = 23,
    QD_NIF_FAIL_EXEC_OPERATION = 24,
    QD_NIF_DONE_EXEC_COMMAND = 25,
    QD_NIF_FAIL_EXEC_COMMAND = 26,
    QD_NIF_FAIL_RECOVERY = 28,
    QD_NIF_DONE_BUILT_IN = 29,
    QD_NIF_FAIL_BUILT_IN = 30,
    QD_NIF_GET_DETAIL_MADE = 31,
    QD_NIF_FAIL_POWER_STATE = 33,
    QD_NIF_DONE_STATUS_LIST = 34,
    QD_NIF_STATUS_LIST_MADE = 35,
    QD_NIF_FAIL_STATUS_LIST = 36,
    QD_NIF_RANGE_OPERATION = 37,
    QD_NIF_ONE_PACKET = 38,
    QD_NIF_END_OPERATION = 39,
    QD_NIF_DONE_BATCH_GET = 40,
    QD_NIF_FAIL_BATCH_GET = 41,
    QD_NIF_DONE_BATCH_SET = 42,
    QD_NIF_RANGE_BATCH_SET = 43,
    QD_NIF_END_BATCH_SET = 44,
    QD_NIF_FAIL_BATCH_SET = 45,
    QD_NIF_RANGE_GET_DETAIL = 46,
    QD_NIF_END_GET_DETAIL = 47,
    QD_NIF_RANGE_GENERATE = 48
};

// The three route notions of a record, kept apart:
// how it was found (probe type 0 to 10, m_eProbeType) ...
enum QD_PROBE_TYPE : int
{
    QD_PROBE_TYPE_NONE = 0,
    QD_PROBE_TYPE_SLP = 1,
    QD_PROBE_TYPE_SNMP_SUBNET = 2,
    QD_PROBE_TYPE_SNMP = 3,
    QD_PROBE_TYPE_QDPC_SUBNET = 4,
    QD_PROBE_TYPE_DIRECTED = 5,
    QD_PROBE_TYPE_QDPC = 6,
    QD_PROBE_TYPE_UNICAST = 7,
    QD_PROBE_TYPE_USB = 8,
    QD_PROBE_TYPE_BSUSB = 9,
    QD_PROBE_TYPE_BSCOM = 10
};
// ... the request route of BuildRouteName (1 bulk USB, 2 serial, else the network) ...
enum QD_REQUEST_ROUTE : int
{
    QD_REQUEST_ROUTE_UNKNOWN = -1,
    QD_REQUEST_ROUTE_BSUSB = 1,
    QD_REQUEST_ROUTE_BSCOM = 2
};
// ... and the property "DefaultRoute" (-1 none, 0 network, 1 bulk USB, 2 serial).
enum QD_DEFAULT_ROUTE : int
{
    QD_DEFAULT_ROUTE_NONE = -1,
    QD_DEFAULT_ROUTE_NETWORK = 0,
    QD_DEFAULT_ROUTE_BSUSB = 1,
    QD_DEFAULT_ROUTE_BSCOM = 2
};

// CQDCMNIFInfo: a target whose commands (list information, details, settings, login, password,
// factory reset, reboot polling, operations, power state, status list, batch settings) run one at
// a time: with a callback interface on the record's own thread, reporting their end through a
// numbered completion on the CM API's callback road; without one on the caller's thread,
// returning their result (GetLastSyncException names what ended a failed one).
// Locks: the target lock guards the property tree, m_pCallbackIF and m_eCommand while a command
// starts, and the stop semaphore's release; m_RemoveDetailInfo serialises the pruning of the tree
// and the debug lines, and comes before the target lock where both are held.
// Records are made and deleted through the configuration manager's target functions; the module
// controller stops a record (Stop, StopCommandThread) before it deletes it.
class CQDCMNIFInfo : public CQDTarget, public IQDProgressListener, public IDUIXmlGeneratorIF, public CQDThread
{
public:
    // nifInfoType: 0 an interface record, 1 a batch-setting record.
    explicit CQDCMNIFInfo(int nifInfoType = 0);
    CQDCMNIFInfo(const CQDCMNIFInfo&) = delete;
    CQDCMNIFInfo& operator=(const CQDCMNIFInfo&) = delete;
    ~CQDCMNIFInfo() override;

    // ---- target overrides
    CQDTarget* GetSelf() override;
    // Stops the running command: its module instances are stopped and unlinked, a wait in
    // WaitCommandStop woken, the thread joined.
    void Stop() override;
    // Stops and joins the record's thread.
    void StopCommandThread() override;
    // Copies the command settings of another record (not its version tree: each record builds
    // its own).
    void CopyCommandSettings(CQDTarget* pOther) override;

    // ---- wiring
    virtual void SetQDCMWrapper(CQDCMWrapper* pWrapper);
    virtual CQDCMWrapper* GetQDCMWrapper();
    virtual void SetProbeInstance(CQDCMProbeInstance* pProbeInstance);
    virtual CQDCMProbeInstance* GetProbeInstance();
    virtual CQDXmlElement* GetPeculiarFileElement();
    virtual CQDCMVersionInfoCategory* GetVersionInfo();
    virtual int GetNIFInfoType() const;

    // ---- flags
    virtual void SetSupportSOAP(bool bSupport);
    virtual bool IsSupportSOAP();
    virtual bool IsUnicast();
    // The boolean of "UnicastFlagForUDP"; false without the property.
    virtual bool IsUnicastForUDP();
    virtual bool IsProbedByUnicastModule();
    virtual bool IsLocalNetworkDBCEnable();
    virtual bool IsRebooting();
    virtual bool IsRebootingError();
    virtual bool IsEditMode();
    virtual bool IsLocalNIF();
    virtual void SetProbedByUnicastModule(bool bUnicast);
    virtual void SetLocalNetworkDBCEnable(bool bEnable);
    virtual void SetEditMode(bool bEditMode);
    // 1 to 10 also select the "Peculiar" packet lists.
    virtual void SetProbeType(int type);
    virtual void SetLocalNIF(bool bLocal);
    virtual int GetProbeType();

    // ---- command starters: each stores its arguments and starts its command (StartCommand)
    virtual bool GetListInfo(IQDCMCallbackIF* pCallback);
    virtual bool GetDetail(IQDCMCallbackIF* pCallback);
    virtual bool GetStatusListInfo(IQDCMCallbackIF* pCallback);
    virtual bool RefreshData(const char* dataSetName, IQDCMCallbackIF* pCallback);
    // A null new password keeps the current one; logID 0 takes a new entry identifier.
    virtual bool SetDetail(IQDCMCallbackIF* pCallback, const char* newPassword, unsigned int logID,
                           const char* packetList);
    virtual bool ExecCommand(const char* dataSetName, IQDCMCallbackIF* pCallback);
    // mode 1 or 2; any other mode starts nothing.
    virtual bool FactReset(IQDCMCallbackIF* pCallback, int mode, unsigned int logID);
    virtual bool Login(const char* userName, const char* password, IQDCMCallbackIF* pCallback);
    virtual bool ChangePassword(const char* password, const char* newPassword, IQDCMCallbackIF* pCallback);
    virtual bool RebootPolling(int mode, long firstWait, IQDCMCallbackIF* pCallback);
    // Without a callback: runs on the caller's thread and returns the command's result.
    virtual bool GetCurrentPowerState();
    virtual bool RecoveryFromPowerSaving();
    virtual bool ExecOperation(const char* operationName, IQDCMCallbackIF* pCallback, bool bProgress,
                               unsigned int logID);
    virtual bool BatchSettingGetDetail(IQDCMCallbackIF* pCallback);
    virtual bool BatchSettingSetDetail(IQDCMCallbackIF* pCallback, const char* newPassword, unsigned int logID);

    // ---- definition sets
    virtual CDUIInfoSet& GetListInfoSet();
    virtual CDUIInfoSet& GetDetailInfoSet();
    virtual void GetListValue(const char* name, CQDVariant& value, int* pStatus);
    virtual void SetListValue(const char* name, const CQDVariant& value, int nKind, bool bModify);
    virtual void GetDetailValue(const char* name, CQDVariant& value, int* pStatus);
    virtual void SetDetailValue(const char* name, const CQDVariant& value, int nKind, bool bModify);

    // ---- generator and listener bodies
    CQDXmlDocument* GetDefineDocument(const char* szName, const char* szType) override;
    CQDScriptCollection* GetActionScript(const char* szFileName, const char* szType) override;
    CQDVariant GetData(const char* szPropertyName) override;
    void SetData(const char* szPropertyName, const CQDVariant& value, bool bApply) override;
    // Under the target lock, a copy of the property's value; empty when there is none.
    virtual CQDVariant GetPropertyValue(const char* path);
    // Under the target lock and only with bApply: the property (created) takes the value.
    virtual void SetPropertyValue(const char* path, const CQDVariant& value, bool bApply);
    // Generation progress ("EVENT_START_PACKETLIST" announces the range).
    void OnProgress(const char* szEventName, int nCount) override;
    // Packet progress of a request ("EVENT_DONE_ONE_PACKET", "EVENT_OPERATION_ACCEPTED").
    void OnProgress(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord) override;
    void SetCancel(bool bCancel) override;
    bool IsCancel() override;
    // The command worker: the thread body, and the synchronous path.
    void Run(void* pData) override;
    // The class name of what ended the last synchronous command; its device result code in
    // *pCode (EQDErrorResultException only, else 0).
    virtual CQDString GetLastSyncException(int* pCode);

    // ---- operation-log hooks: empty here; the application's record writes the operation log
    virtual void OperateLogStart(const char* kind, unsigned int logID);
    virtual void OperateLogEnd(const char* kind, unsigned int logID, bool bFailed, const char* resultText,
                               const char* detail);
    virtual void OperateLogItemStart(const char* item, const char* kind, unsigned int logID, int reserved);
    virtual void OperateLogItemEnd(const char* item, const char* kind, unsigned int logID, bool bFailed,
                                   const char* resultText, int reserved, const char* detail);

    // ---- state and support
    // Cuts the tree back to what the list information produced and clears the detail set.
    virtual bool RefreshDetailInfoSet();
    virtual int GetRouteType();
    virtual bool IsPowerSavingMode();
    // Runs the operation's packet list on the caller's thread and reports its result (29, or 30
    // on failure) to pCallback; the running command's callback and progress stay untouched.
    virtual void ExecBuiltInCommand(const char* packetList, IQDCMCallbackIF* pCallback);
    virtual bool IsSupportRecoveryPowerSavingCommand();
    virtual bool IsSNMPv1Security();
    virtual bool IsAdminPasswordEnableFromSNMP();
    virtual bool IsSNMPv1v2RW();
    virtual bool IsUsePrioriTimeout();
    virtual long GetPrioriTimeout();
    // Copies the source's children under the destination's path into the record's tree.
    virtual bool CopyPropertyChildren(CQDProperty* pSource, CQDProperty* pDestination);
    // The generation's cancel flag (m_bStop), not the thread's.
    virtual void SetStop(bool bStop) override;
    virtual bool IsStop() override;
    // "UnicastFlag" and "UnicastFlagForUDP" and m_bUnicast.
    virtual void SetUnicast(bool bUnicast);
    virtual CQDCMVersionInfoCategory* BuildVersionInfo();
    virtual void DeleteVersionInfo();
    // The property at the path (created with bCreate); null when missing.
    virtual CQDProperty* FindProperty(const char* path, bool bCreate);

    // ---- command engine
    // Stops what runs, then starts the command: on the record's thread with a callback (true when
    // it started), else on this thread (the command's result).
    virtual bool StartCommand(IQDCMCallbackIF* pCallback, int code);
    // With a wrapper and a callback: queues the completion (the exception goes with it);
    // otherwise throws the exception, or does nothing without one.
    virtual void PostCompletion(int type, EQDException* pException);
    // PostCompletion to the given callback interface (not m_pCallbackIF); true when queued.
    bool PostCompletionTo(IQDCMCallbackIF* pCallback, int type, EQDException* pException);
    virtual void SetTimeouts(int index, CQDModuleParamCollection& params, bool bPriority);
    virtual void SetTimeoutRetry(int index, CQDModuleParamCollection& params, const char* moduleName,
                                 long overrideTimeout);
    // Runs a request on the record with the route's suffixes; false on a device failure (posted
    // as failType when bPost and failType is not 0). A stopped request ends the command: false,
    // nothing posted.
    virtual bool RequestByRoute(const char* instanceName, const char* packetListName, int timeoutIndex, int failType,
                                bool bListener, bool bPost, bool bPriority);
    // The request of RequestByRoute without a completion: false on a device failure, whose
    // exception goes to *ppFailure (the caller releases it) or is released when ppFailure is null.
    virtual bool TryRequestByRoute(const char* instanceName, const char* packetListName, int timeoutIndex,
                                   bool bListener, bool bPriority, EQDException** ppFailure);
    // The engine's packet count of the list on the instance, with the suffixes of RequestByRoute.
    virtual long PacketCountByRoute(const CQDString& instanceName, const CQDString& packetListName);
    // "_BSUSB" or "_BSCOM" after the base by the request route (read from "DefaultRoute" when -1).
    virtual CQDString BuildRouteName(const char* baseName, int* pRoute);
    // The "qdcmw:<command>" element of the peculiar file may name another packet list and
    // template set.
    virtual void GetPeculiarPacketList(const char* commandName, CQDString* pPacketList, CQDString* pTemplateSet);
    // Takes a pending stop token, then waits up to ms: 0 when Stop woke it, 1 when time ran out.
    virtual int WaitCommandStop(int ms);

    // ---- command workers (QDPC and SOAP variants)
    virtual void execGetListInfoSOAP();
    virtual bool execGetListInfoQDPC(bool bPost, bool bRetryForGenericError);
    virtual void execGetDetailSOAP();
    virtual void execGetDetailQDPC();
    virtual void execGetStatusListInfoSOAP();
    virtual void execGetStatusListInfoQDPC();
    virtual void execRefreshDataSOAP();
    virtual void execRefreshDataQDPC();
    virtual void execSetDetailSOAP();
    virtual void execSetDetailQDPC();
    virtual void execExecCommandQDPC();
    virtual void execFactResetSOAP(int mode);
    virtual void execFactResetQDPC(int mode);
    virtual void execLoginSOAP();
    virtual void execLoginQDPC();
    virtual void execChangePasswordSOAP();
    virtual void execChangePasswordQDPC();
    virtual void execRebootPollingSOAP();
    virtual void execRebootPollingQDPC();
    virtual void execExecOperationSNMP();
    virtual bool execGetCurrentPowerStateSOAP();
    virtual bool execGetCurrentPowerStateQDPC();
    virtual bool execRecoveryFromPowerSavingSOAP();
    virtual bool execRecoveryFromPowerSavingQDPC();
    virtual void execBatchSettingGetDetailSOAP();
    virtual void execBatchSettingGetDetailQDPC();
    virtual void execBatchSettingSetDetailSOAP();
    virtual void execBatchSettingSetDetailQDPC();

    // ---- log id and list-property map
    // id, or a new entry identifier (QDNextLogID) when it is 0.
    virtual unsigned int NewLogID(unsigned int id);
    virtual void ResetGetListPropertyMap();
    virtual void MarkGetListProperties(CQDProperty* pProperty, const CQDString& path, bool bTop);
    virtual bool RemoveNonListProperties(CQDProperty* pProperty, const CQDString& path, bool bTop);
    virtual CQDString MakePropertyPath(const CQDString& prefix, CQDProperty* pProperty, bool bTop);

    // The completion dispatcher: runs on the callback road with (type, callback interface, record);
    // a progress completion carries its value above the type's low byte.
    static void DispatchCompletion(int argument, void* pCallbackIF, CQDCallbackInfo* pRecord);

    // A route's reply writes the MAC address in its own notation (SLP's has ":" separators); the
    // record keeps the text it is listed by, which the device list finds its row with.
    void KeepMACText(const CQDString& listedMAC);

protected:
    // The failure completion of a command code (0 for the synchronous ones).
    static int FailureCompletionOf(int code);
    // A debug line of the message and the property dump, under m_RemoveDetailInfo.
    void DebugLine(int line, const char* message);
    // Posts the failure completion of the current command with an EQDUnsupportedException.
    void PostUnsupported(const char* methodName);
    // "_Unicast" on both names, or "_DirectedBroadcast" / "_Broadcast" on the instance and
    // "_Broadcast" on the packet list.
    void AddRouteSuffixes(CQDString& instance, CQDString& packetList);
    // Runs the worker of m_eCommand; what ends it is kept or reported (Run).
    void RunWorker();
    // Runs the completion row of the type for the callback interface.
    // progress: the range or position the completion was posted with.
    void Complete(int type, IQDCMCallbackIF* pCallbackIF, EQDException* pException, long progress);
    // The range or position a progress completion reports (0 for the others).
    long ProgressValueOf(int type);
    // Closes the log item with "ResultCode=<OperationResult>" and returns the result (-99 when
    // there is none).
    long LogOperationResult();
    // Completion 22: the search drops the record, or without a search the record destroys itself.
    void RemoveUnsupportedRecord();

    // Pieces of the list-information command (QDCMNIFInfoListInfo.cpp).
    virtual void execSpecialProcessForZK_LDevice();
    bool HasProperty(const char* path);
    void SetPropertyBool(const char* path, bool value);
    void SetPropertyLong(const char* path, long value);
    // A request on the record; an empty packet list uses the instance name.
    void RequestPlain(const char* instanceName, const char* packetList, CQDModuleParamCollection& params);
    void ApplySupportDeviceRule();
    void ApplySNMPRule();
    void ApplyPowerManagementRule();
    void ApplySNMPSecurityRules();
    // The packet lists base + "2", "3", "4" on io, each followed by its rule.
    void ReadPeculiarParts(const CQDString& io, const CQDString& base, CQDModuleParamCollection& params);
    // Pieces of the detail commands (QDCMNIFInfoDetail.cpp).
    static CQDString Concat(const CQDString& text, const char* suffix);
    void SetPropertyByte(const char* path, unsigned char value);
    void SetPropertyUShort(const char* path, unsigned short value);
    // packets times the time-out of the row, in seconds, held at 65535.
    unsigned short LockTimeoutSeconds(long packets, int timeoutIndex);
    // The pause after a progress mark (500 ms).
    virtual void PauseProgress(int ms);
    // Reports the position and pauses, only when the exchange is behind it.
    void AdvanceProgress(long position);
    // The modified flags of the whole tree cleared, under the target lock.
    void ResetModifiedFlags();
    // "LDAPServerIndex", "FAXFolderIndex", the SNMPv1/v2 writing flag and "Contacts_MaxEntry".
    void ApplyDetailRules();
    // 60000 ms for the setting requests when the dialog changed "QDPC.03_0163".
    void ApplyPrioriTimeoutRule();
    // A debug line of the message with the template set, the peculiar file (and the data set).
    void DebugDoneLine(int line, const char* message, bool bDataSet);
    // The data set's list, then (SNMPv1 security, interface record) its "_v1Sec" form and, with
    // the administrator password flag, "_v1Sec_PasswordEnabled"; false when one failed (failType
    // posted). For GetDetail (bDetail) with the listener, the 80 and 90 % marks and the security
    // rules after the first list.
    bool ReadWithSecureLists(const CQDString& io, CQDString packetList, int failType, bool bDetail, long count);
    // Generates the detail set (for one data set when the name is not empty).
    void GenerateDetailSet(const char* dataSetName, bool bProgress);
    // The address-book exchange with the device's web server on the path the device names;
    // false after failType was posted (refused path, no "IPAddress", no client, failed exchange).
    bool ExchangeWebAddressBook(const CQDString& path, bool bExport, int failType);
    // The failures of a command that goes on after them and reports the first once.
    struct SCommandFailure
    {
        TQDExceptionHolder pFirst;
        bool bStopped = false;
        // Keeps the first failure, releases the others; a stop is marked. Returns false.
        bool Keep(EQDException* pException);
    };
    bool RequestKeepingFailure(const CQDString& io, const char* packetList, int timeoutIndex, bool bListener,
                               bool bPriority, SCommandFailure& failure);
    // A stopped command ends without a completion.
    void EndStopped(const char* methodName);
    // "Exec_SetContacts" (and its secure form); false when stopped.
    bool SendContactsByProtocol(const CQDString& io, SCommandFailure& failure);
    // Lock, the settings of the packet list, the secure settings and administrator password,
    // unlock; one completion at the end. bDialog (SetDetail): also the address book, the Wi-Fi
    // automatic connection rule and the priority time-out.
    void SendSettingsInLock(const CQDString& packetList, bool bDialog, int rangeType, int endType, int doneType,
                            int failType, const char* methodName);
    // Pieces of the lock commands (QDCMNIFInfoLock.cpp).
    // "Exclusive" with lock mode 0, nothing reported.
    void ReleaseLock(const CQDString& io);
    // After the lock was taken: the release, then failType with the exception (a stop: nothing).
    void EndAfterLockFailure(const CQDString& io, int failType, EQDException* pException, const char* methodName);
    // Empties the tree but for "MACAddress" (always written, empty when missing) and those of
    // the paths that exist, which keep their values.
    void ClearTreeKeeping(const std::vector<const char*>& paths);
    // Empties the tree but for the identity properties; "DefaultRoute" := route.
    void KeepIdentityOnly(int route);
    // Pieces of the device operations (QDCMNIFInfoOperation.cpp).
    // The XML generator writes the detail set's values back into the properties.
    void WriteBackDetailSet();
    // A plain request of the packet list on "ExecOperation" (+ route); its result is kept in
    // "OperationResult" and returned.
    long RunOperation(const char* packetList, bool bListener);
    // Wakes the device for a batch command; false after failType was posted without exception.
    bool WakeForBatch(int failType);
    // Pieces of reboot polling (QDCMNIFInfoReboot.cpp).
    // The probe type of the module instance that heard the device (0 for an unknown one).
    static int ProbeTypeOfPollingAnswer(const CQDString& instancePath);
    // "15000,<row 11>|30000,<row 12>|60000,<row 13>|-1,<row 14>" with the wrapper's rows.
    CQDString BuildRebootTimeoutList();
    void RebootLog(const char* message);
    // The rebooting state cleared (an error marked, as is a failed polling), OnRebootPolling.
    void EndRebootPolling(bool bError);
    // The tree cut to the identity, the directed-broadcast routes of a record also on the LAN.
    void ResetForPolling(std::map<CQDString, CQDString>& directedAddresses);
    // Probe type, "LDBCAddress" and "UnicastFlag" by the answering instance; false when
    // "LDBCAddress" cannot be made.
    bool LearnAnsweringRoute(const CQDString& answer, const std::map<CQDString, CQDString>& directed, int& probeType);
    // The countdown of a wait budget (tests give it their own clock).
    virtual std::unique_ptr<CQDStopWatch> NewStopWatch(int timeoutMs);
    // A stop was asked of the command running on the record's own thread.
    bool IsCommandStopRequested();
    // WaitCommandStop unless a stop was already asked; false when stopped.
    bool WaitUnlessStopped(long ms);
    // Whether the device lies in one of the engine's subnets (true for an empty list).
    bool IsInListedSubnet();
    // The local-NIF mark of the probe types 3, 6, 9 and 10, the modified flags cleared, the version tree.
    void FinishListInformation();
    // Completion 22 when bPost; false.
    bool RemoveAsUnsupported(bool bPost);

    int m_eNIFInfoType;
    CQDCMWrapper* m_pQDCMWrapper;
    CQDCMProbeInstance* m_pProbeInstance;
    std::atomic<bool> m_bSupportSOAP;
    std::atomic<bool> m_bUnicast;
    std::atomic<bool> m_bProbedByUnicastModule;
    std::atomic<bool> m_bLocalNetworkDBCEnable;
    std::atomic<bool> m_bRebooting;
    std::atomic<bool> m_bRebootingError;
    std::atomic<bool> m_bEditMode;
    std::atomic<int> m_eProbeType;
    std::atomic<bool> m_bLocalNIF;
    int m_eRebootMode;
    long m_lFirstWait;
    int m_eCommand;
    IQDCMCallbackIF* m_pCallbackIF;
    bool m_bCommandResult;
    bool m_bProgress;
    std::atomic<long> m_ProgressRange;
    std::atomic<long> m_ProgressPos;
    CQDString m_strDataSetName;
    CQDString m_strPacketList;
    CQDSemaphore m_CommandStopSemaphore;
    CQDString m_strTemplateSetName;
    CQDString m_strPeculiarFile;
    CQDString m_strUIActionFile;
    CQDString m_strSettingItemActionFile;
    CQDXmlElement* m_pPeculiarFileElement;
    CQDString m_strPacketListPeculiar;
    CDUIInfoSet m_DUIInfoSetForListInfo;
    CDUIInfoSet m_DUIInfoSetForDetail;
    CQDCMVersionInfoCategory* m_pVersionInfo;
    unsigned int m_ulLogID;
    CQDString m_strLastSyncException;
    int m_lLastSyncErrorCode;
    std::map<CQDString, bool> m_GetListPropertyMap;
    bool m_bSupportRecoveryPowerSavingCommand;
    bool m_bPowerSavingMode;
    bool m_bSNMPv1Security;
    bool m_bAdminPasswordEnableFromSNMP;
    bool m_bSNMPv1v2_RWFlag;
    bool m_bUsePrioriTimeout;
    long m_lPrioriTimeout;
    std::atomic<bool> m_bStop;
    CQDThreadSync m_RemoveDetailInfo;
    int m_eRouteType;
    CQDString m_strSpecifiedPacketList;
    // The running command posted a completion (its end is on the callback road).
    bool m_bCompletionPosted = false;
    // The current command runs on the record's own thread (it was started with a callback).
    std::atomic<bool> m_bOnOwnThread{false};
};
