// QDDevices - device records
// QDCMProbeInstance: CQDCMProbeInstance, one device search with its merge by MAC address and the
// queue of list-information commands.
#include "QDCMProbeInstance.h"

#include <algorithm>
#include <cstring>

#include "QDCallbackInfo.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDMACKey.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTargetList.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDCMProbeInstance";
// "NICProtocol" and "NICEnableProtocol" both with this bit: the reply is not the search's.
constexpr uint32_t kProtocolExcluded = 0x20;

struct SProbePath
{
    const char* szPath;
    int nType;
    const char* szText;
};
// Only whole paths match. The five directed rows share one type; their paths are also the keys by
// which SetLDBCAddress looks up the broadcast address, so the spelling has to agree with the map
// that SetupDirectedBroadcast fills.
const SProbePath kProbePaths[] = {
    {"Probe.SLP", QD_PROBE_TYPE_SLP, "SLP"},
    {"Probe.SLP_for_Subnet", QD_PROBE_TYPE_SLP, "SLP"},
    {"Probe.SLP_for_Subnet1dot1", QD_PROBE_TYPE_SLP, "SLP"},
    {"Probe.QDPC_for_UDP", QD_PROBE_TYPE_QDPC, "QDPC(UDP)"},
    {"Probe.SNMP_for_UDP", QD_PROBE_TYPE_SNMP, "SNMP(UDP)"},
    {"Probe.QDPC_for_UDP_Subnet", QD_PROBE_TYPE_QDPC_SUBNET, "QDPC(Subnet Broadcast UDP)"},
    {"Probe.SNMP_for_UDP_Subnet", QD_PROBE_TYPE_SNMP_SUBNET, "SNMP(Subnet Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Directed_1", QD_PROBE_TYPE_DIRECTED, "QDPC(Directed Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Directed_2", QD_PROBE_TYPE_DIRECTED, "QDPC(Directed Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Directed_3", QD_PROBE_TYPE_DIRECTED, "QDPC(Directed Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Directed_4", QD_PROBE_TYPE_DIRECTED, "QDPC(Directed Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Directed_5", QD_PROBE_TYPE_DIRECTED, "QDPC(Directed Broadcast UDP)"},
    {"Probe.QDPC_for_UDP_Unicast", QD_PROBE_TYPE_UNICAST, "QDPC(Subnet Unicast UDP)"},
    {"Probe.QDPC_for_USB", QD_PROBE_TYPE_USB, "QDPC(USB)"},
    {"Probe.QDPC_for_BSUSB", QD_PROBE_TYPE_BSUSB, "QDPC(BSUSB)"},
    {"Probe.QDPC_for_BSCOM", QD_PROBE_TYPE_BSCOM, "QDPC(BSCOM)"},
};

// The marker of a probe type's route kind.
const char* MarkerOf(int type)
{
    if (type == QD_PROBE_TYPE_BSUSB)
        return "ProbedUSB";
    if (type == QD_PROBE_TYPE_BSCOM)
        return "ProbedCOM";
    // Any other type counts as LAN, including the QD_PROBE_TYPE_NONE of an unknown path.
    return "ProbedLAN";
}

// A missing property reads as false and is not created. Callers hold the record's lock.
bool BoolProperty(CQDCMNIFInfo* pRecord, const char* path)
{
    CQDProperty* pProperty = pRecord->FindProperty(path, false);
    return pProperty != nullptr && pProperty->ToBool(false);
}

// Copies the reply's top-level properties that the listed record does not have; the record's own
// values stay as they are. Both records' locks are held.
void TakeMissingProperties(CQDCMNIFInfo* pListed, CQDCMNIFInfo* pReply)
{
    CQDProperty* pFrom = pReply->GetRootProperty();
    CQDProperty* pTo = pListed->GetRootProperty();
    if (pFrom == nullptr || pTo == nullptr)
        return;
    // Only top-level names are compared. When both records have a name, nothing below it is filled
    // in, even if the listed one lacks a child.
    for (CQDPropertyIterator it = pFrom->GetChildIterator(); !it.IsEnd(); it.Next())
    {
        const CQDString& name = it.Get()->GetName();
        if (pTo->FindProperty(name.GetBuffer(), false) == nullptr)
            pTo->FindProperty(name.GetBuffer(), true)->CopyFrom(*it.Get());
    }
}

void Trace(const char* message, CQDCMNIFInfo* pRecord)
{
    if (!IsTraceEnabled())
        return;
    if (pRecord == nullptr)
    {
        TraceLog(kModule, kFile, __LINE__, 0, "%s", message);
        return;
    }
    CQDTargetLock lock(pRecord);
    TraceLog(kModule, kFile, __LINE__, 0, "%s", pRecord->BuildPropertiesTree(message).GetBuffer());
}
} // namespace

CQDCMProbeInstance::CQDCMProbeInstance()
    : m_pQDCMWrapper(nullptr)
    , m_bProbeWithGetListInfo(true)
    , m_pCallbackIF(nullptr)
    , m_pProbeInstance(nullptr)
    , m_pTargetList(nullptr)
    , m_nInGetListInfo(0)
{
}

// Releases nothing itself: the running search, the records and the target list are given up by
// Terminate, which has to come first.
CQDCMProbeInstance::~CQDCMProbeInstance() = default;

CQDString CQDCMProbeInstance::ReplyInstancePath(CQDCallbackInfo* pInfo)
{
    if (pInfo == nullptr)
        return CQDString("");
    // The engine fills the callback's instance path from the search's own parameters ("Probe");
    // the route that received the reply is the posting instance, whose name is its full path.
    if (pInfo->GetInstanceName().GetLength() != 0)
        return pInfo->GetInstanceName();
    return pInfo->GetInstancePath();
}

// pText may be null. An unknown path gives an empty text and QD_PROBE_TYPE_NONE, which
// probeFiltering does not reject: it goes on with the reply as one from the LAN.
int CQDCMProbeInstance::ClassifyInstancePath(const CQDString& instancePath, const char** pText)
{
    for (const SProbePath& entry : kProbePaths)
    {
        if (instancePath.Compare(entry.szPath) == 0)
        {
            if (pText != nullptr)
                *pText = entry.szText;
            return entry.nType;
        }
    }
    if (pText != nullptr)
        *pText = "";
    return QD_PROBE_TYPE_NONE;
}

// The target list made here belongs to this object until Terminate releases it. Without a wrapper
// there is no list, and StartProbe sends no request.
void CQDCMProbeInstance::Inisialize(CQDCMWrapper* pQDCMWrapper, IQDCMCallbackIF* pCallbackIF)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::Inisialize(CQDCMWrapper* pQDCMWrapper, IQDCMCallbackIF* pCallbackIF)");
    QD_WRAP_BEGIN
        m_pQDCMWrapper = pQDCMWrapper;
        m_pCallbackIF = pCallbackIF;
        if (pQDCMWrapper != nullptr)
            m_pTargetList = pQDCMWrapper->GetApi()->NewTargetList();
    QD_WRAP_END(kModule, kFile)
}

// The order matters: stopping first ends the replies that could add records, the records go next
// and their list last. The member is cleared before the release, so a second call finds nothing to
// release.
void CQDCMProbeInstance::Terminate()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::Terminate()");
    QD_WRAP_BEGIN
        StopProbe();
        ClearNIFList();
        CQDTargetList* pList = m_pTargetList;
        m_pTargetList = nullptr;
        if (pList != nullptr)
            pList->Release();
    QD_WRAP_END(kModule, kFile)
}

void CQDCMProbeInstance::SetProbeWithGetListInfo(bool bWith) { m_bProbeWithGetListInfo = bWith; }
bool CQDCMProbeInstance::IsProbeWithGetListInfo() { return m_bProbeWithGetListInfo; }
CQDCMWrapper* CQDCMProbeInstance::GetQDCMWrapper() { return m_pQDCMWrapper; }
CQDTargetList* CQDCMProbeInstance::GetTargetList() { return m_pTargetList; }

// Counts the MAC addresses in the map, not the targets in the list, so a reply that is not
// filtered yet is not included.
int CQDCMProbeInstance::GetRecordCount()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return static_cast<int>(m_NIFInfoMap.size());
}

int CQDCMProbeInstance::GetRunningGetListInfo()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_nInGetListInfo;
}

int CQDCMProbeInstance::GetQueuedGetListInfo()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return static_cast<int>(m_getListInfoQueue.size());
}

// The former search is stopped before its records are cleared; the other way round, a late reply
// could list a record again in the emptied map.
void CQDCMProbeInstance::StartProbe()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::StartProbe()");
    QD_WRAP_BEGIN
        Trace("CQDCMProbeInstance::StartProbe() : Start...", nullptr);
        StopProbe();
        ClearNIFList();
        std::map<CQDString, CQDString> addresses;
        if (m_pQDCMWrapper != nullptr)
            m_pQDCMWrapper->SetupDirectedBroadcast(addresses, "Probe", nullptr);
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            // The addresses are in place before the request goes out, because a directed reply may
            // arrive before Request returns and SetLDBCAddress looks up its path here. The request
            // itself is made without the lock, which the handling of a reply needs.
            m_LDBCAddressInfoMap = addresses;
        }
        Trace("CQDCMProbeInstance::StartProbe() : Create Probe Instance...", nullptr);
        if (m_pQDCMWrapper != nullptr)
        {
            CQDModuleInstance* pInstance =
                m_pQDCMWrapper->GetApi()->Request(this, m_pTargetList, nullptr, nullptr, nullptr);
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            m_pProbeInstance = pInstance;
        }
        Trace("CQDCMProbeInstance::StartProbe() : Done...", nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDCMProbeInstance::StopProbe()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::StopProbe()");
    QD_WRAP_BEGIN
        Trace("CQDCMProbeInstance::StopProbe() : Start...", nullptr);
        CQDModuleInstance* pInstance = nullptr;
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            // Taking the pointer and clearing it in one locked step lets only one of two
            // concurrent calls stop and release the instance. Without a running search the call
            // leaves the address map alone.
            pInstance = m_pProbeInstance;
            m_pProbeInstance = nullptr;
            if (pInstance != nullptr)
                m_LDBCAddressInfoMap.clear();
        }
        // The driver joins its receive threads, whose replies may wait for the lock.
        if (pInstance != nullptr)
        {
            pInstance->Stop();
            pInstance->Release();
        }
        Trace("CQDCMProbeInstance::StopProbe() : Done.", nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDCMProbeInstance::StopAllNIFInfo()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::StopAllNIFInfo()");
    QD_WRAP_BEGIN
        Trace("CQDCMProbeInstance::StopAllNIFInfo() : Start...", nullptr);
        std::vector<CQDCMNIFInfo*> records;
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            // Raised before the records are collected, so that DestroyRecord sets records aside
            // from here on and does not destroy one that the walk below still has to stop. It is a
            // count and not a flag because two walks can overlap.
            ++m_nStoppingAll;
            if (m_pTargetList != nullptr)
            {
                m_pTargetList->Lock();
                for (CQDTargetIterator it = m_pTargetList->Begin(); !it.IsEnd(); it.Next())
                {
                    if (auto* pRecord = dynamic_cast<CQDCMNIFInfo*>(it.Get()))
                        records.push_back(pRecord);
                }
                m_pTargetList->Unlock();
            }
        }
        // Stopping joins the records' threads, which may ask for the lock on their way out. A
        // record that a reply merged away or that left the search meanwhile is destroyed after
        // the walk.
        try
        {
            for (CQDCMNIFInfo* pRecord : records)
                pRecord->Stop();
        }
        catch (...)
        {
            // The count must come down on failure too; left raised, it would make DestroyRecord
            // set records aside for good.
            FinishStoppingAll();
            throw;
        }
        FinishStoppingAll();
        Trace("CQDCMProbeInstance::StopAllNIFInfo() : Done.", nullptr);
    QD_WRAP_END(kModule, kFile)
}

// Only the last of overlapping walks empties the list: with two running, the count goes from 2 to
// 1 and the records wait, then from 1 to 0 and they are destroyed. The swap lets Destroy run
// outside the lock, and one failing Destroy does not keep the rest from theirs.
void CQDCMProbeInstance::FinishStoppingAll()
{
    std::vector<CQDCMNIFInfo*> deferred;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (--m_nStoppingAll == 0)
            deferred.swap(m_DeferredDestroys);
    }
    for (CQDCMNIFInfo* pRecord : deferred)
    {
        QD_SILENT_BEGIN
            pRecord->Destroy(false);
        QD_SILENT_END
    }
}

// The count is read and the record set aside under one lock, so the last walk cannot finish in
// between and leave the record behind. A listed record has to go through ForgetNIFInfo first, as
// RemoveNIFInfo does.
void CQDCMProbeInstance::DestroyRecord(CQDCMNIFInfo* pRecord)
{
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (m_nStoppingAll > 0)
        {
            m_DeferredDestroys.push_back(pRecord);
            return;
        }
    }
    pRecord->Destroy(false);
}

// The tables are emptied first. A command that ends after this finds no entry for its record:
// ReleaseGetListInfo then lowers no count, so m_nInGetListInfo does not drop below 0, and
// OnGetListInfo reports nothing.
void CQDCMProbeInstance::ClearNIFList()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMProbeInstance::ClearNIFList()");
    QD_WRAP_BEGIN
        Trace("CQDCMProbeInstance::ClearNIFList() : Start...", nullptr);
        {
            CQDThreadLock lock(&m_ThreadSync);
            lock.Lock();
            m_nInGetListInfo = 0;
            m_InGetListInfo.clear();
            m_getListInfoQueue.clear();
            m_NIFInfoMap.clear();
            m_NIFInfoKeys.clear();
        }
        // The records are destroyed outside the lock: each joins its thread first.
        if (m_pTargetList != nullptr)
            m_pTargetList->RemoveAll();
        Trace("CQDCMProbeInstance::ClearNIFList() : Done.", nullptr);
    QD_WRAP_END(kModule, kFile)
}

// Call with m_ThreadSync held. The key saved at listing time is used, not the current
// "MACAddress", so the entry is found even if the property has changed. The map entry goes only if
// it still points to this record.
void CQDCMProbeInstance::EraseFromMap(CQDCMNIFInfo* pRecord)
{
    auto key = m_NIFInfoKeys.find(pRecord);
    if (key == m_NIFInfoKeys.end())
        return;
    auto entry = m_NIFInfoMap.find(key->second);
    if (entry != m_NIFInfoMap.end() && entry->second == pRecord)
        m_NIFInfoMap.erase(entry);
    m_NIFInfoKeys.erase(key);
}

// Takes the record out of the map, the queue and the running commands without destroying it. It
// gives back each place the record held: with two reads counted, m_nInGetListInfo drops by 2. The
// freed places go to waiting records, which are started after the lock is released.
void CQDCMProbeInstance::ForgetNIFInfo(CQDCMNIFInfo* pRecord)
{
    std::vector<CQDCMNIFInfo*> starts;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        EraseFromMap(pRecord);
        m_getListInfoQueue.erase(std::remove(m_getListInfoQueue.begin(), m_getListInfoQueue.end(), pRecord),
                                 m_getListInfoQueue.end());
        auto running = m_InGetListInfo.find(pRecord);
        if (running != m_InGetListInfo.end())
        {
            m_nInGetListInfo -= running->second;
            m_InGetListInfo.erase(running);
            TakeWaiting(starts);
        }
    }
    StartGetListInfo(starts);
}

// The record is forgotten first, so that the tables no longer hand out its pointer once it is
// destroyed.
void CQDCMProbeInstance::RemoveNIFInfo(CQDCMNIFInfo* pRecord)
{
    QD_WRAP_BEGIN
        if (pRecord == nullptr)
            return;
        ForgetNIFInfo(pRecord);
        DestroyRecord(pRecord);
    QD_WRAP_END(kModule, kFile)
}

// Call with m_ThreadSync held, and pass starts to StartGetListInfo after unlocking. The places are
// counted here, before the commands run, so two threads cannot fill the same one. With one place
// free and three records waiting, the first is taken and two stay. A null entry is dropped without
// using a place.
void CQDCMProbeInstance::TakeWaiting(std::vector<CQDCMNIFInfo*>& starts)
{
    while (m_nInGetListInfo < MAX_GET_LIST_INFO && !m_getListInfoQueue.empty())
    {
        CQDCMNIFInfo* pRecord = m_getListInfoQueue.front();
        m_getListInfoQueue.pop_front();
        if (pRecord == nullptr)
            continue;
        ++m_InGetListInfo[pRecord];
        ++m_nInGetListInfo;
        starts.push_back(pRecord);
    }
}

// Gives back one place, where ForgetNIFInfo gives back all that a record holds. The pointer serves
// only as a key, so the record need not exist any more. Without an entry the count stays as it is,
// but waiting records are still started if there is room.
void CQDCMProbeInstance::ReleaseGetListInfo(CQDCMNIFInfo* pRecord)
{
    std::vector<CQDCMNIFInfo*> starts;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        auto running = m_InGetListInfo.find(pRecord);
        if (running != m_InGetListInfo.end())
        {
            --m_nInGetListInfo;
            if (--running->second == 0)
                m_InGetListInfo.erase(running);
        }
        TakeWaiting(starts);
    }
    StartGetListInfo(starts);
}

// Call without the lock and with the places already counted. When GetListInfo returns false or
// throws, the place is given back here; otherwise it would stay taken and the queue could stall.
// That release may start further records through a nested call.
void CQDCMProbeInstance::StartGetListInfo(const std::vector<CQDCMNIFInfo*>& starts)
{
    for (CQDCMNIFInfo* pRecord : starts)
    {
        bool bStarted = false;
        try
        {
            QD_WRAP_BEGIN
                bStarted = pRecord->GetListInfo(this);
            QD_WRAP_END(kModule, kFile)
        }
        catch (EQDException* pException)
        {
            ReportException(pRecord, pException, nullptr, nullptr);
        }
        if (!bStarted)
            ReleaseGetListInfo(pRecord);
    }
}

// Makes no check for duplicates; QueueGetListInfoAgain does that. Only the claim needs the lock,
// and the read starts after it is released.
void CQDCMProbeInstance::QueueGetListInfo(CQDCMNIFInfo* pRecord)
{
    if (pRecord == nullptr)
        return;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (!ClaimGetListInfo(pRecord))
            return;
    }
    StartGetListInfo({pRecord});
}

// Call with m_ThreadSync held. True means that a place is counted and the caller must start the
// read; false means that the record waits in the queue until TakeWaiting brings it up.
bool CQDCMProbeInstance::ClaimGetListInfo(CQDCMNIFInfo* pRecord)
{
    if (m_nInGetListInfo >= MAX_GET_LIST_INFO)
    {
        m_getListInfoQueue.push_back(pRecord);
        return false;
    }
    ++m_InGetListInfo[pRecord];
    ++m_nInGetListInfo;
    return true;
}

// True means that a read was started or queued, so the caller leaves the report to OnGetListInfo.
// False means no new read: the record is null, not listed, being read, waiting or done, and
// OnProbe goes on to report the reply itself.
bool CQDCMProbeInstance::QueueGetListInfoAgain(CQDCMNIFInfo* pRecord)
{
    if (pRecord == nullptr)
        return false;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (m_NIFInfoKeys.find(pRecord) == m_NIFInfoKeys.end() ||
            m_InGetListInfo.find(pRecord) != m_InGetListInfo.end() ||
            std::find(m_getListInfoQueue.begin(), m_getListInfoQueue.end(), pRecord) != m_getListInfoQueue.end())
            return false;
        {
            CQDTargetLock recordLock(pRecord);
            if (BoolProperty(pRecord, "DoneGetListInfo"))
                return false;
        }
        if (!ClaimGetListInfo(pRecord))
            return true;
    }
    StartGetListInfo({pRecord});
    return true;
}

// Passes the exception on without deleting it, unlike ReportException. What the callback throws is
// dropped here.
void CQDCMProbeInstance::OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException)
{
    if (m_pCallbackIF == nullptr)
        return;
    QD_SILENT_BEGIN
        m_pCallbackIF->OnProbeException(pNIFInfo, pException, nullptr, nullptr);
    QD_SILENT_END
}

void CQDCMProbeInstance::NextGetListInfo()
{
    std::vector<CQDCMNIFInfo*> starts;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        TakeWaiting(starts);
    }
    StartGetListInfo(starts);
}

void CQDCMProbeInstance::OnGetListInfo(CQDCMNIFInfo* pRecord)
{
    // The record is marked done before its place is freed: a reply merged meanwhile finds it
    // either being read or done, never to be read again.
    bool bAgain = false;
    bool bListed = false;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        // Looked up by pointer alone: a record removed during its read is neither touched nor
        // reported, but its place is still given back below.
        bListed = m_NIFInfoKeys.find(pRecord) != m_NIFInfoKeys.end();
        if (bListed)
        {
            CQDTargetLock recordLock(pRecord);
            CQDProperty* pDone = pRecord->FindProperty("DoneGetListInfo", true);
            // The old value of the mark becomes the second argument of the callback: false after
            // the first finished read, true after a repeated one.
            bAgain = pDone->ToBool(false);
            if (!bAgain)
                pDone->SetBool(true);
        }
    }
    ReleaseGetListInfo(pRecord);
    if (!bListed)
        return;
    if (m_pCallbackIF != nullptr)
        m_pCallbackIF->OnProbe(pRecord, bAgain);
}

// Stores the address of the directed instance that heard the device. A record with directed mode
// already on keeps its address, so the first one wins. probeFiltering also calls this while it
// holds m_ThreadSync, so the lock must let the same thread in twice.
void CQDCMProbeInstance::SetLDBCAddress(CQDCMNIFInfo* pRecord, int probeType, const CQDString& instancePath)
{
    if (probeType != QD_PROBE_TYPE_DIRECTED || pRecord == nullptr)
        return;
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    auto entry = m_LDBCAddressInfoMap.find(instancePath);
    if (entry == m_LDBCAddressInfoMap.end() || pRecord->IsLocalNetworkDBCEnable())
        return;
    CQDTargetLock recordLock(pRecord);
    pRecord->FindProperty("LDBCAddress", true)->SetString(entry->second);
    pRecord->SetLocalNetworkDBCEnable(true);
}

// Returns null when the reply is to be dropped, and OnProbe then destroys its record. Otherwise it
// returns pRecord itself, newly listed or listed before, or the listed record that took over the
// reply's properties. *pbMerged turns true only with a non-null result.
CQDCMNIFInfo* CQDCMProbeInstance::probeFiltering(const char* instancePath, CQDCMNIFInfo* pRecord, bool* pbMerged)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCMNIFInfo* CQDCMProbeInstance::probeFiltering(const char* szInstancePath, CQDCMNIFInfo* pNIFInfo, bool* pbMarge)");
    QD_WRAP_BEGIN
        const CQDString path(instancePath != nullptr ? instancePath : "");
        const char* text = "";
        const int type = ClassifyInstancePath(path, &text);
        bool bMerged = false;
        CQDCMNIFInfo* pResult = nullptr;
        std::string mapKey;
        // The reply's own record first, alone: no other lock is taken while it is held.
        {
            CQDTargetLock lock(pRecord);
            pRecord->FindProperty(MarkerOf(type), true)->SetBool(true);
            if (type == QD_PROBE_TYPE_UNICAST)
                pRecord->SetProbedByUnicastModule(true);
            // The range depends on the numeric order of the QD_PROBE_TYPE constants. Both values
            // need the bit: 0x21 and 0x20 drop the reply, 0x21 and 0x01 do not, and neither does a
            // missing property.
            if (type >= QD_PROBE_TYPE_SNMP_SUBNET && type <= QD_PROBE_TYPE_BSCOM)
            {
                CQDProperty* pProtocol = pRecord->FindProperty("NICProtocol", false);
                CQDProperty* pEnabled = pRecord->FindProperty("NICEnableProtocol", false);
                if (pProtocol != nullptr && pEnabled != nullptr &&
                    (static_cast<uint32_t>(pProtocol->ToInt64(0)) & kProtocolExcluded) != 0 &&
                    (static_cast<uint32_t>(pEnabled->ToInt64(0)) & kProtocolExcluded) != 0)
                    return nullptr;
            }
            if (pbMerged != nullptr)
                *pbMerged = false;
            CQDProperty* pMAC = pRecord->FindProperty("MACAddress", false);
            // The normalized key lets one device answer by several routes and still meet in one
            // map entry. Without an address there is nothing to merge by, and the reply is
            // dropped.
            const CQDString key = pMAC != nullptr ? QDNormalizeMACKey(pMAC->ToString("")) : CQDString("");
            if (key.GetLength() == 0)
                return nullptr;
            mapKey.assign(key.GetBuffer(), key.GetLength());
        }
        // Then the map, the listed record and, for the merge, the reply's record: the probe lock
        // comes before any record's, and a listed record's before a new one's.
        {
            CQDThreadLock sync(&m_ThreadSync);
            sync.Lock();
            auto found = m_NIFInfoMap.find(mapKey);
            if (found == m_NIFInfoMap.end())
            {
                // Both tables change together: EraseFromMap and the checks for a listed record
                // rely on m_NIFInfoKeys naming the records of the map.
                m_NIFInfoMap[mapKey] = pRecord;
                m_NIFInfoKeys[pRecord] = mapKey;
                pResult = pRecord;
            }
            else if (found->second == pRecord)
            {
                // The reply's record already is the listed record of its MAC: an update.
                bMerged = true;
                pResult = pRecord;
            }
            else
            {
                CQDCMNIFInfo* pListed = found->second;
                // A record in edit mode takes nothing from the reply, not even properties it
                // lacks.
                if (pListed->IsEditMode())
                    return nullptr;
                bMerged = true;
                CQDTargetLock listedLock(pListed);
                // Null for unicast, so a unicast reply is merged even when the record already has
                // "ProbedLAN".
                const char* marker = type == QD_PROBE_TYPE_UNICAST ? nullptr : MarkerOf(type);
                // A record known by SLP gains the directed address and the probe type here and
                // nothing else; its default route stays as it was.
                if (type == QD_PROBE_TYPE_DIRECTED && pListed->GetProbeType() == QD_PROBE_TYPE_SLP)
                {
                    SetLDBCAddress(pListed, QD_PROBE_TYPE_DIRECTED, path);
                    pListed->SetProbeType(QD_PROBE_TYPE_DIRECTED);
                    return nullptr;
                }
                // If "Probe.SLP" listed the record with "ProbedLAN", a reply from
                // "Probe.QDPC_for_UDP" has the same marker and ends here. One from
                // "Probe.QDPC_for_BSUSB" looks for "ProbedUSB" and goes on to the merge.
                if (marker != nullptr && BoolProperty(pListed, marker))
                {
                    // The route kind already answered: the reply is dropped. What the record
                    // lacks of it is kept, though: a record found by SLP has no QDPC version or
                    // cipher, without which its QDPC reads are enciphered wrongly.
                    CQDTargetLock replyLock(pRecord);
                    TakeMissingProperties(pListed, pRecord);
                    return nullptr;
                }
                if (type == QD_PROBE_TYPE_SNMP || type == QD_PROBE_TYPE_QDPC || type == QD_PROBE_TYPE_BSUSB ||
                    type == QD_PROBE_TYPE_BSCOM)
                    pListed->SetLocalNIF(true);
                if (type == QD_PROBE_TYPE_UNICAST)
                    pListed->SetProbedByUnicastModule(true);
                CQDTargetLock replyLock(pRecord);
                // The row of the record is found by its MAC text: a route that writes the same
                // address in another notation leaves the listed text as it is.
                CQDProperty* pListedMAC = pListed->FindProperty("MACAddress", false);
                const CQDString listedMAC = pListedMAC != nullptr ? pListedMAC->ToString("") : CQDString("");
                pListed->MergeProperties(pRecord);
                pListed->KeepMACText(listedMAC);
                pResult = pListed;
            }
        }
        if (pbMerged != nullptr)
            *pbMerged = bMerged;
        {
            CQDTargetLock lock(pResult);
            pResult->SetProbeType(type);
            // The later checks win: COM over USB over network. A record with both "ProbedLAN" and
            // "ProbedUSB" gets the BSUSB route.
            int route = QD_DEFAULT_ROUTE_NONE;
            if (BoolProperty(pResult, "ProbedLAN"))
                route = QD_DEFAULT_ROUTE_NETWORK;
            if (BoolProperty(pResult, "ProbedUSB"))
                route = QD_DEFAULT_ROUTE_BSUSB;
            if (BoolProperty(pResult, "ProbedCOM"))
                route = QD_DEFAULT_ROUTE_BSCOM;
            pResult->FindProperty("DefaultRoute", true)->SetInt(route);
            pResult->SetSupportSOAP(false);
        }
        // The probe lock comes before a listed record's lock.
        if (type == QD_PROBE_TYPE_DIRECTED)
            SetLDBCAddress(pResult, type, path);
        if (IsTraceEnabled())
        {
            CQDString line("CQDCMWrapper::probeFiltering() : Probe type=");
            line += text;
            line += ", Supported SOAP=false";
            Trace(line.GetBuffer(), pResult);
        }
        return pResult;
    QD_WRAP_END(kModule, kFile)
}

// Takes over the exception, so callers do not delete it, with or without a callback. What the
// callback itself throws does not reach the caller.
void CQDCMProbeInstance::ReportException(CQDCMNIFInfo* pRecord, EQDException* pException, CQDModuleInstance* pInstance,
                                         CQDCallbackInfo* pInfo)
{
    TQDExceptionHolder holder(pException);
    if (m_pCallbackIF != nullptr)
    {
        QD_SILENT_BEGIN
            m_pCallbackIF->OnProbeException(pRecord, pException, pInstance, pInfo);
        QD_SILENT_END
    }
}

void CQDCMProbeInstance::OnProbe(CQDCMApi* /*pApi*/, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                 CQDCallbackInfo* pRecord)
{
    if (pInstance == nullptr)
        return;
    CQDTarget* pReplyTarget = pTarget != nullptr ? pTarget : pInstance->GetTarget();
    auto* pReply = dynamic_cast<CQDCMNIFInfo*>(pReplyTarget);
    if (pReply == nullptr)
        return;
    try
    {
        QD_WRAP_BEGIN
            if (pReply->GetQDCMWrapper() == nullptr)
                pReply->SetQDCMWrapper(m_pQDCMWrapper);
            if (pReply->GetProbeInstance() == nullptr)
                pReply->SetProbeInstance(this);
            bool bMerged = false;
            const CQDString path = ReplyInstancePath(pRecord);
            CQDCMNIFInfo* pResult = probeFiltering(path.GetBuffer(), pReply, &bMerged);
            if (pResult == nullptr)
            {
                Trace("CQDCMWrapper::OnProbe : Destroy NIFInfo", pReply);
                // pReply may be gone after this call, so the handling of the reply has to end
                // here.
                DestroyRecord(pReply);
                return;
            }
            bool bUSB = false;
            {
                CQDTargetLock lock(pResult);
                const int type = pResult->GetProbeType();
                // A USB or COM reply loses this treatment when it was merged into a record with
                // "UnicastFlag" set, as LearnAnsweringRoute sets it after a reboot answer over
                // these links.
                bUSB = (type == QD_PROBE_TYPE_BSUSB || type == QD_PROBE_TYPE_BSCOM) &&
                       !(bMerged && BoolProperty(pResult, "UnicastFlag"));
            }
            // A new record is not reported yet: OnGetListInfo does that once its list information
            // is read.
            if (m_bProbeWithGetListInfo && !bMerged)
            {
                QueueGetListInfo(pResult);
                return;
            }
            // The reply's properties now live in the listed record.
            if (bMerged && pResult != pReply)
                DestroyRecord(pReply);
            // A record whose read failed is read again, and reported when that read is done.
            if (m_bProbeWithGetListInfo && !bUSB && QueueGetListInfoAgain(pResult))
                return;
            if (m_pCallbackIF == nullptr)
                return;
            // A USB or COM record is read first even when m_bProbeWithGetListInfo is off, and
            // OnGetListInfo reports it; other records are reported at once.
            if (bUSB)
                QueueGetListInfo(pResult);
            else
                m_pCallbackIF->OnProbe(pResult, bMerged);
        QD_WRAP_END(kModule, kFile)
    }
    catch (EQDException* pException)
    {
        ReportException(pReply, pException, pInstance, pRecord);
    }
}

// This end concerns the search alone; list reads that it queued may still be running or waiting.
void CQDCMProbeInstance::OnFunctionEnd(CQDCMApi* /*pApi*/, CQDModuleInstance* /*pInstance*/, CQDTarget* /*pTarget*/,
                                       CQDCallbackInfo* /*pRecord*/)
{
    if (m_pCallbackIF != nullptr)
        m_pCallbackIF->OnProbeEnd();
}

// The exception is taken from pRecord and not deleted here. The callback gets a null record when
// there is no instance or its target is not a CQDCMNIFInfo.
void CQDCMProbeInstance::OnFunctionException(CQDCMApi* /*pApi*/, CQDModuleInstance* pInstance, CQDTarget* /*pTarget*/,
                                             CQDCallbackInfo* pRecord)
{
    if (m_pCallbackIF == nullptr)
        return;
    CQDCMNIFInfo* pNIFInfo = pInstance != nullptr ? dynamic_cast<CQDCMNIFInfo*>(pInstance->GetTarget()) : nullptr;
    m_pCallbackIF->OnProbeException(pNIFInfo, pRecord != nullptr ? pRecord->GetException() : nullptr, pInstance,
                                    pRecord);
}
