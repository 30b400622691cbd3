// QDDevices - device records
// QDCMProbeInstance: CQDCMProbeInstance, one device search, repeated: it runs the engine's "Probe"
// function, filters its replies and merges them by MAC address into one record per interface,
// fetches the list information of new records (at most 100 at once) and reports them.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "QDCMCallbackIF.h"
#include "QDFunctionListener.h"
#include "QDLockableObject.h"
#include "QDString.h"

class CQDCMNIFInfo;
class CQDCMWrapper;
class CQDModuleInstance;
class CQDTargetList;

// CQDCMProbeInstance: the configuration manager embeds one. m_ThreadSync guards the MAC map, the
// queue, the running list-information commands, the probe function and the walks over the
// target list; it is never held while a record is destroyed or stopped, or while the callback
// interface is called. Records are destroyed only after they have left the map and the queue.
// Lock order: m_ThreadSync, a listed record's target lock, then a new reply's record (which is
// otherwise locked alone).
class CQDCMProbeInstance : public IQDFunctionListener, public IQDCMCallbackIF, public CQDLockableObject
{
public:
    // Most list-information commands running at once.
    static constexpr int MAX_GET_LIST_INFO = 100;

    CQDCMProbeInstance();
    CQDCMProbeInstance(const CQDCMProbeInstance&) = delete;
    CQDCMProbeInstance& operator=(const CQDCMProbeInstance&) = delete;
    // Destroys the members only; the owner calls Terminate first.
    ~CQDCMProbeInstance() override;

    // The interface's own report of a device stays callable beside the listener's event.
    using IQDCMCallbackIF::OnProbe;

    // ---- IQDFunctionListener: the events of the "Probe" function
    // One reply: its new record is filtered, merged or kept, and reported or queued.
    void OnProbe(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord) override;
    void OnFunctionEnd(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                       CQDCallbackInfo* pRecord) override;
    void OnFunctionException(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                             CQDCallbackInfo* pRecord) override;

    // With a wrapper, creates the search's target list.
    virtual void Inisialize(CQDCMWrapper* pQDCMWrapper, IQDCMCallbackIF* pCallbackIF);
    // StopProbe, ClearNIFList, then releases the target list.
    virtual void Terminate();
    virtual void SetProbeWithGetListInfo(bool bWith);
    virtual bool IsProbeWithGetListInfo();
    virtual CQDCMWrapper* GetQDCMWrapper();
    // A new search: the old one stopped, its records destroyed, the directed broadcasts chosen.
    virtual void StartProbe();
    // Stops and releases the "Probe" function; the records stay.
    virtual void StopProbe();
    // Stops every record's running command.
    virtual void StopAllNIFInfo();
    // Destroys every record of the search; the map, the queue and the running count are emptied.
    virtual void ClearNIFList();
    // Takes the record out of the map, the queue and the running list-information commands (its
    // place goes to the next waiting record), then destroys it.
    virtual void RemoveNIFInfo(CQDCMNIFInfo* pRecord);
    // The record's list-information command ended: its place goes to the next waiting record,
    // then a record still listed is reported (bAgain: it completed before).
    void OnGetListInfo(CQDCMNIFInfo* pRecord) override;
    // The filter and merge step: the record to report (new or merged into), or null to drop.
    virtual CQDCMNIFInfo* probeFiltering(const char* instancePath, CQDCMNIFInfo* pRecord, bool* pbMerged);
    // Probe type 5: the directed-broadcast address of the instance into "LDBCAddress" (first wins).
    virtual void SetLDBCAddress(CQDCMNIFInfo* pRecord, int probeType, const CQDString& instancePath);
    // Starts the record's list-information command, or queues it while 100 run.
    virtual void QueueGetListInfo(CQDCMNIFInfo* pRecord);
    // A listed record whose list information is not in and is neither being read nor waiting
    // (its read failed or was stopped) is read again, started or queued as QueueGetListInfo
    // does; false (nothing done) for any other record.
    virtual bool QueueGetListInfoAgain(CQDCMNIFInfo* pRecord);
    // A list-information command ended with an exception: reported as the search's exception
    // with its record (the exception stays the caller's). The record is read again at its next
    // reply.
    void OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    // Starts waiting records while fewer than 100 run.
    virtual void NextGetListInfo();

    // The path of the protocol instance that received a reply: the callback's posting instance,
    // else (no posting instance named) the callback's instance path.
    static CQDString ReplyInstancePath(CQDCallbackInfo* pInfo);
    // The probe type of a protocol instance path (0 when unknown) and its trace text.
    static int ClassifyInstancePath(const CQDString& instancePath, const char** pText);
    // A record's command ended without a completion (stopped, or refused to start): its place is
    // freed. Freeing a place twice for one command does nothing.
    void ReleaseGetListInfo(CQDCMNIFInfo* pRecord);
    // The record is being destroyed: it leaves the map, the queue and the running commands.
    void ForgetNIFInfo(CQDCMNIFInfo* pRecord);

    // For the search's observers and tests: the records in the MAC map, the number of running
    // list-information commands and of waiting records.
    int GetRecordCount();
    int GetRunningGetListInfo();
    int GetQueuedGetListInfo();
    CQDTargetList* GetTargetList();

protected:
    // Takes waiting records while places are free (the caller holds the lock).
    void TakeWaiting(std::vector<CQDCMNIFInfo*>& starts);
    // Gives the record a place, or queues it while 100 run; true when it starts now (the caller
    // holds the lock).
    bool ClaimGetListInfo(CQDCMNIFInfo* pRecord);
    // Starts the commands; a refused start frees its place and is reported.
    void StartGetListInfo(const std::vector<CQDCMNIFInfo*>& starts);
    // Takes the record out of the map and its index (the caller holds the lock).
    void EraseFromMap(CQDCMNIFInfo* pRecord);
    // Destroys a record of the search; while StopAllNIFInfo walks the records it stopped, the
    // record is destroyed when that walk ends instead, so the walk never stops a deleted record.
    void DestroyRecord(CQDCMNIFInfo* pRecord);
    // Ends one StopAllNIFInfo walk; the last one destroys the records that waited for it.
    void FinishStoppingAll();
    void ReportException(CQDCMNIFInfo* pRecord, EQDException* pException, CQDModuleInstance* pInstance,
                         CQDCallbackInfo* pInfo);

    CQDCMWrapper* m_pQDCMWrapper;
    bool m_bProbeWithGetListInfo;
    IQDCMCallbackIF* m_pCallbackIF;
    CQDModuleInstance* m_pProbeInstance;
    CQDTargetList* m_pTargetList;
    // The records by normalised MAC text, and each record's key.
    std::unordered_map<std::string, CQDCMNIFInfo*> m_NIFInfoMap;
    std::unordered_map<CQDCMNIFInfo*, std::string> m_NIFInfoKeys;
    std::map<CQDString, CQDString> m_LDBCAddressInfoMap;
    // The list-information commands started and not yet ended, per record (a record restarted
    // before its command ended holds two until the stopped one is accounted for), and their sum.
    std::unordered_map<CQDCMNIFInfo*, int> m_InGetListInfo;
    int m_nInGetListInfo;
    std::deque<CQDCMNIFInfo*> m_getListInfoQueue;
    // StopAllNIFInfo calls under way, and the records whose destruction waits for them.
    int m_nStoppingAll = 0;
    std::vector<CQDCMNIFInfo*> m_DeferredDestroys;
};
