// QDDevices - device records
// QDCMCallbackIF: IQDCMCallbackIF, through which the search run and the device records report
// found devices, progress and the end of every command.
#pragma once

#include <cstddef>

class CQDCallbackInfo;
class CQDCMNIFInfo;
class CQDModuleInstance;
class EQDException;

// IQDCMCallbackIF: every operation does nothing by default. The calls arrive on the thread that
// runs a queued callback, except OnCommunicationProgress (packet progress), OnGenerateProgress
// and OnReserved, which a record calls directly on the reporting or command thread. An exception
// handed to an operation belongs to the caller and is valid only during the call.
class IQDCMCallbackIF
{
public:
    virtual ~IQDCMCallbackIF() = default;

    // A device that passed the search's filter (bAgain: merged into a listed record, or its list
    // information completed before).
    virtual void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) {}
    virtual void OnProbeEnd() {}
    // The search function failed (record or null).
    virtual void OnProbeException(CQDCMNIFInfo* pNIFInfo, EQDException* pException, CQDModuleInstance* pInstance,
                                  CQDCallbackInfo* pInfo) {}
    // "EVENT_SETRANGE" with the number of steps, or "EVENT_DONE_ONE_PACKET" with the position.
    virtual void OnCommunicationProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent, size_t nValue) {}
    virtual void OnGetListInfo(CQDCMNIFInfo* pNIFInfo) {}
    virtual void OnGetListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnGetDetail(CQDCMNIFInfo* pNIFInfo) {}
    virtual void OnGetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo) {}
    virtual void OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnRefreshData(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) {}
    virtual void OnExecCommand(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) {}
    virtual void OnRefreshDataException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) {}
    virtual void OnExecCommandException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) {}
    virtual void OnSetDetail(CQDCMNIFInfo* pNIFInfo) {}
    virtual void OnSetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnFactReset(CQDCMNIFInfo* pNIFInfo) {}
    virtual void OnFactResetException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnLogin(CQDCMNIFInfo* pNIFInfo, bool bOK) {}
    virtual void OnLoginException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnChangePassword(CQDCMNIFInfo* pNIFInfo, bool bOK) {}
    virtual void OnChangePasswordException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnRebootPolling(CQDCMNIFInfo* pNIFInfo, bool bOK) {}
    virtual void OnRebootPollingException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    // The integer of "OperationResult" (-99 when missing or failed; 0 when the device accepted).
    virtual void OnExecOperation(CQDCMNIFInfo* pNIFInfo, long lResult) {}
    virtual void OnExecBuiltInCommand(CQDCMNIFInfo* pNIFInfo, long lResult) {}
    virtual void OnExecBuiltInCommandException(CQDCMNIFInfo* pNIFInfo, long lResult) {}
    virtual void OnGetDetailMakeProperty(CQDCMNIFInfo* pNIFInfo) {}
    // A command's worker ended with an exception it did not handle; called on the command thread.
    virtual void OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException) {}
    virtual void OnGenerateProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent) {}
    virtual void OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo) {}
};
