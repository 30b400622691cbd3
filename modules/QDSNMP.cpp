// modules - module drivers
// QDSNMP: CQDSNMP, the module instance of the SNMP module: gets, walks, sets and operations.
#include "QDSNMP.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "QDByteArray.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDMACAddress.h"
#include "QDMDSNMP.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOID.h"
#include "QDSNMPOperation.h"
#include "QDSNMPPDU.h"
#include "QDSNMPPacketList.h"
#include "QDSocketAddress.h"
#include "QDStream.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "VLProtocol/SecureSNMPContext.h"
#include "VLSDK/SecureSNMPSession.h"
#include "VLSDK/VLFunction.h"

namespace
{
// Carries out the SNMP jobs of a packet list: single exchanges, GetNext walks, sets and multi-step
// operations. CallMethod reads the options and dispatches to SendPacketList, RecvPacketList or
// RunOperations. SendPDU is the core loop: it builds a request from the OID list, divides it if
// needed, sends it, merges the replies and lets CheckResponse store values and advance the OIDs
// for the next cycle. The current request and response are shared as raw pointers into two owning
// lists, so both change together. Recv relies on the request and id that an earlier Send left
// behind.
constexpr const char* kFile = "QDSNMP";

constexpr long kDefaultTimeout = 10000;
constexpr int kDefaultRetry = 1;
constexpr int kDefaultOperationInterval = 1000;
constexpr int kRequestIdLast = 127;
// The PDU count divided by this is the progress step: 450 PDUs report at every third one, fewer
// than 150 at every one.
constexpr int kProgressSteps = 150;
constexpr uint32_t kHeaderReserve = 150;
// A datagram of any size fits: a reply is never cut to a smaller buffer.
constexpr int kReceiveBufferSize = 65535;
constexpr size_t kHeaderFieldCount = 6;
// A JOBMIB exchange is repeated at most this often while the device answers with an error.
constexpr int kJobMIBCycleLimit = 256;
// The status poll of an operation gives up after this long.
constexpr long kStatusPollLimitMs = 300000;
constexpr int kSecureMode = 2;

// These codes travel in EQDErrorResultException beside the text "SNMP". CheckResponse statuses are
// thrown the same way but end at 6, so the two ranges do not meet.
constexpr int kResultBadPDUType = 1001;
constexpr int kResultRequestIdMismatch = 1500;
constexpr int kResultOtherOID = 1501;
constexpr int kResultBadReplyType = 2001;
constexpr int kResultBadValueType = 2002;

// CheckResponse statuses.
constexpr int kStatusOK = 0;
// Two events share this value: error-status 2 from the device, and a walk that has left its
// subtree. SendPDU treats both as the end of a walk.
constexpr int kStatusEndOfSubtree = 2;
constexpr int kStatusOther = 5;
constexpr int kStatusOtherDevice = 6;

// Operation step results and run results.
constexpr int kNoIndex = -3;
constexpr int kWalkFailed = -4;
constexpr int kReadFailed = -5;
constexpr int kWriteFailed = -6;
// The value -1 is read in two ways. Without a status OID, a first read of -1 ends the run as
// aborted; with one, it means pending and leads straight to polling. It is also the final result
// when a poll returns 1.
constexpr int kStatusRefused = -1;
constexpr int kStatusAborted = -2;
constexpr int kStatusPending = -1;
constexpr int kResultDone = 1;

constexpr const char* kFieldPduType = "PDU Type";
constexpr const char* kFieldRequestId = "request-id";
constexpr const char* kFieldErrorStatus = "error-status";
constexpr const char* kFieldErrorIndex = "error-index";
constexpr const char* kTypeName = "UNKNOWN";

constexpr int32_t kTypeIntegerAlias = static_cast<int32_t>(0x80000001u);
constexpr int32_t kTypeInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kTypeOctetString = static_cast<int32_t>(0x80000004u);
constexpr int32_t kTypeNull = static_cast<int32_t>(0x80000005u);
constexpr int32_t kTypeOID = static_cast<int32_t>(0x80000006u);
constexpr int32_t kTypeIpAddress = static_cast<int32_t>(0x80000040u);
constexpr int32_t kTypeCounter = static_cast<int32_t>(0x80000041u);
constexpr int32_t kTypeGauge = static_cast<int32_t>(0x80000042u);
constexpr int32_t kTypeTimeTicks = static_cast<int32_t>(0x80000043u);

// The length is passed on, so zero bytes inside the text survive.
std::string Std(const CQDString& text) { return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength())); }

std::string Std(const CQDByteArray& bytes)
{
    return bytes.GetSize() <= 0 ? std::string()
                                : std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

CQDByteArray Bytes(const std::string& text)
{
    CQDByteArray bytes;
    if (!text.empty())
        bytes.Append(text.data(), static_cast<int>(text.size()));
    return bytes;
}

// The packet field type of a value-type code; 0 for a code outside the table.
int32_t FieldType(unsigned char nCode)
{
    switch (nCode)
    {
    case QDSNMP_TYPE_INTEGER: return kTypeInteger;
    case QDSNMP_TYPE_OCTET_STRING: return kTypeOctetString;
    // Both codes travel as an object identifier; they differ in how the value is converted to and
    // from the property.
    case QDSNMP_TYPE_OID:
    case QDSNMP_TYPE_OID_STRING: return kTypeOID;
    case QDSNMP_TYPE_IP_ADDRESS: return kTypeIpAddress;
    case QDSNMP_TYPE_COUNTER: return kTypeCounter;
    case QDSNMP_TYPE_GAUGE: return kTypeGauge;
    case QDSNMP_TYPE_TIME_TICKS: return kTypeTimeTicks;
    // The callers treat 0 differently: a Get or GetNext sends the var-bind as NULL, while
    // AddVarBind throws.
    default: return 0;
    }
}

bool IsUnsignedType(int32_t nType) { return nType == kTypeCounter || nType == kTypeGauge || nType == kTypeTimeTicks; }

// Turns a nonzero result of a packet call into EQDUnexpectedException carrying that result. It is
// meant for calls whose failure is no normal outcome of the exchange.
void Check(uint32_t nResult)
{
    if (nResult != 0)
        QD_THROW_ARGS(EQDUnexpectedException, QDSNMP_MODULE, kFile, nResult);
}

// The var-bind names: the fields after "error-index". False when the fields cannot be listed.
bool VarBindNames(const vlq::IVLPacket* pPacket, std::vector<std::string>& names)
{
    std::vector<std::string> fields;
    if (pPacket == nullptr || pPacket->EnumFields(fields) != 0)
        return false;
    names.clear();
    // Relies on field order: what stands behind error-index counts as a var-bind. If that field is
    // missing, the list comes out empty and the result is still true.
    const auto it = std::find(fields.begin(), fields.end(), kFieldErrorIndex);
    if (it != fields.end())
        names.assign(it + 1, fields.end());
    return true;
}

// Inside the subtree of the starting OID: equal to it, or continuing it after a dot (…1.1 never
// takes …1.10).
bool InSubtree(const std::string& name, const std::string& base)
{
    return name == base || (name.size() > base.size() && name.compare(0, base.size(), base) == 0 && name[base.size()] == '.');
}

std::vector<uint64_t> Arcs(const std::string& oid)
{
    std::vector<uint64_t> arcs;
    size_t nStart = 0;
    // The loop also runs when nStart equals the length, so empty text gives the single arc 0.
    // "1.3.10" gives 1, 3 and 10.
    while (nStart <= oid.size())
    {
        const size_t nDot = std::min(oid.find('.', nStart), oid.size());
        arcs.push_back(std::strtoull(oid.substr(nStart, nDot - nStart).c_str(), nullptr, 10));
        nStart = nDot + 1;
    }
    return arcs;
}

// Whether a GetNext reply moved forward: its OID greater by arcs than the one requested.
bool IsAfter(const std::string& reply, const std::string& request)
{
    // Arcs are compared as numbers, since as text 1.9 would sort behind 1.10. An OID is smaller
    // than its own continuation, so 1.3.1 comes after 1.3.
    return Arcs(reply) > Arcs(request);
}

// The row part of a name below its starting OID ("" when there is none).
std::string RowOf(const std::string& name, const std::string& base)
{
    // For the base 1.3.6 and the name 1.3.6.4.2 this gives 4.2. Only lengths are compared, so the
    // caller must know that the name lies below the base.
    return name.size() > base.size() + 1 ? name.substr(base.size() + 1) : std::string();
}

std::string Joined(const std::string& left, const std::string& right) { return left + "." + right; }

CQDProperty* FindOn(CQDProperty* pRoot, const CQDString& path, bool bCreate)
{
    // An empty path means that the definition names no property, so the result is null and callers
    // skip the value.
    if (pRoot == nullptr || path.GetLength() == 0)
        return nullptr;
    return pRoot->FindProperty(path.GetBuffer(), bCreate);
}

// A new request packet of the command definition of the variant.
std::unique_ptr<vlq::IVLPacket> NewRequest(bool bSecure)
{
    vlq::IVLPacket* pCreated = nullptr;
    const uint32_t nCreate = vlq::CreatePacket(bSecure ? "KSNMPv1s.Default" : "SNMPv1.Default", pCreated);
    // Owned before the result is examined, so the throws below free a packet that was created
    // along with an error.
    std::unique_ptr<vlq::IVLPacket> packet(pCreated);
    if (nCreate == 0x80000003u)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    if (nCreate == 0x80000005u)
        QD_THROW(EQDMemoryAllocException, QDSNMP_MODULE, kFile);
    Check(nCreate);
    return packet;
}

// Logs out of a secure session on every exit of the packet list.
class CSecureSession
{
public:
    CSecureSession() = default;
    // A copy would log out of the same session a second time.
    CSecureSession(const CSecureSession&) = delete;
    CSecureSession& operator=(const CSecureSession&) = delete;
    ~CSecureSession()
    {
        // Only a completed login is undone. An object that was never opened does nothing, so
        // SendPacketList can declare one for plain lists too.
        if (m_bOpen)
            vlq::Logout(m_strAddress, kSecureMode, &m_Context, m_strBind);
    }
    void Open(const std::string& address, const std::string& bind, const std::string& password)
    {
        m_strAddress = address;
        m_strBind = bind;
        m_Context.m_strPassword = password;
        // If this throws, m_bOpen is still false and the destructor does not log out of a session
        // that never began.
        if (vlq::Login(m_strAddress, kSecureMode, &m_Context, m_strBind) != 0)
            QD_THROW(EQDLoginException, QDSNMP_MODULE, kFile);
        m_bOpen = true;
        // Login still runs with the context's initial mode; the AES mode applies to packets coded
        // through Context() afterwards.
        m_Context.m_nMode = vlq::kSecureSNMPModeAES;
    }
    // Null stands for plain SNMPv1: the code that creates, encodes and decodes packets chooses its
    // variant by testing this pointer.
    vlq::SecureSNMPContext* Context() { return m_bOpen ? &m_Context : nullptr; }

private:
    bool m_bOpen = false;
    std::string m_strAddress;
    std::string m_strBind;
    vlq::SecureSNMPContext m_Context;
};
} // namespace

// The driver is not owned. With a null driver CallMethod finds no packet list and returns without
// doing anything.
CQDSNMP::CQDSNMP(CQDMDSNMP* pDriver)
    : m_nTimeout(kDefaultTimeout), m_nRetry(kDefaultRetry), m_nOperationInterval(kDefaultOperationInterval),
      m_nRequestId(0), m_pRequestPacket(nullptr), m_pResponsePacket(nullptr), m_nExistBitIndex(0), m_pDriver(pDriver),
      m_nSentRequestId(0), m_bUseSubnet(false), m_nSavedPort(0), m_bDivided(false)
{
}

CQDSNMP::~CQDSNMP() = default;

// Packets are released after the base class has forwarded the call, so a request kept by an
// earlier Send ends here. If forwarding throws, they stay.
void CQDSNMP::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    IQDModInstanceIF::ForwardToEach(pInstance, pParams);
    ReleasePackets();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMP::Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    ReleasePackets();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMP::Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Brings options, ids and remembered addresses back to their starting values, so the instance can
// serve another target. The driver pointer and the allocated receive buffer are kept.
bool CQDSNMP::Rewind()
{
    QD_WRAP_BEGIN
    ReleasePackets();
    m_nTimeout = kDefaultTimeout;
    m_nRetry = kDefaultRetry;
    m_nOperationInterval = kDefaultOperationInterval;
    m_nRequestId = 0;
    m_nExistBitIndex = 0;
    m_strColdResetFlagPath = CQDString();
    m_nSentRequestId = 0;
    m_bUseSubnet = false;
    m_strRebootPollingMACAddress = CQDString();
    m_strResponseMACAddress = CQDString();
    m_strSavedIPAddress = CQDString();
    m_nSavedPort = 0;
    return true;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// The raw pointers refer to packets owned by the lists, so they are reset in the same step;
// otherwise they would dangle.
void CQDSNMP::ReleasePackets()
{
    m_RequestPacketList.clear();
    m_ResponsePacketList.clear();
    m_pRequestPacket = nullptr;
    m_pResponsePacket = nullptr;
    m_bDivided = false;
}

// Finds the packet list named by the request, reads the options, remembers the address for a
// polling run and dispatches on the method name. An unknown list name returns quietly, whereas an
// unknown method throws.
void CQDSNMP::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    const CQDString method = pParams->GetMethod();
    const CQDString listName = QDRequestPacketListName(pParams);
    CQDSNMPPacketList* pList = m_pDriver != nullptr ? m_pDriver->FindPacketList(listName.GetBuffer()) : nullptr;
    if (pList == nullptr)
        return;
    // Constants come first and parameters second, so a timeout or retry given with the call
    // overrides the configured one.
    ReadConstants(pInstance, pParams);
    ReadParameters(pParams);

    if (CQDTarget* pTarget = pParams->GetTarget())
    {
        CQDTargetLock lock(pTarget);
        CQDProperty* pRoot = pTarget->GetRootProperty();
        // Cleared up front, because CheckResponse writes this path only when a device reports an
        // error; an old entry would look like a new failure.
        pRoot->FindProperty("MIB.ErrorPropertyPath", true)->ClearTree();
        m_strSavedIPAddress = CQDString();
        m_nSavedPort = 0;
        // The address is needed only while polling for a rebooted device: ReceiveReply then writes
        // it back after each datagram that it drops.
        if (m_strRebootPollingMACAddress.GetLength() != 0)
        {
            if (const CQDProperty* pAddress = pRoot->FindProperty("IPAddress", false))
                m_strSavedIPAddress = pAddress->ToString("");
            m_nSavedPort = pRoot->FindProperty("Port", true)->ToLong(0);
        }
    }

    // Recv needs the request of an earlier Send to recognise the reply, so neither method releases
    // it, not even on failure; Recv can then be called again.
    const bool bKeepRequest = method.Compare("Send") == 0 || method.Compare("Recv") == 0;
    try
    {
        if (method.Compare("Request") == 0)
            SendPacketList(pInstance, pParams, pList, true);
        else if (method.Compare("Send") == 0)
            SendPacketList(pInstance, pParams, pList, false);
        else if (method.Compare("Recv") == 0)
            RecvPacketList(pInstance, pParams, pList);
        else if (method.Compare("Operation") == 0)
            RunOperations(pInstance, pParams, pList);
        else
            QD_THROW_ARGS(EQDUnsupportedException, QDSNMP_MODULE, kFile, method.GetBuffer());
    }
    catch (...)
    {
        if (!bKeepRequest)
            ReleasePackets();
        throw;
    }
    if (bKeepRequest)
    {
        m_ResponsePacketList.clear();
        m_pResponsePacket = nullptr;
    }
    else
        ReleasePackets();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Every option is set to its default before the lookups, so a constant that is not defined does
// not keep the value of the previous call.
void CQDSNMP::ReadConstants(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    m_nRetry = kDefaultRetry;
    m_nTimeout = kDefaultTimeout;
    m_nOperationInterval = kDefaultOperationInterval;
    m_strColdResetFlagPath = CQDString();
    m_bUseSubnet = false;
    CQDModuleController* pController = pParams != nullptr ? pParams->GetModuleController() : nullptr;
    const CQDModInstanceInfo* pInfo = pInstance != nullptr ? pInstance->GetModInstanceInfo() : nullptr;
    if (pController == nullptr || pInfo == nullptr)
        return;
    const CQDString module = pInfo->GetModuleName();
    const CQDString path = pInfo->GetName();
    CQDString value;
    // All lookups write into the same value, so each result has to be used before the next call.
    const auto resolve = [&](const char* name) {
        return pController->ResolveConst(name, value, module.GetBuffer(), path.GetBuffer());
    };
    if (resolve("retry"))
        m_nRetry = value.ToLong(kDefaultRetry);
    if (resolve("timeout"))
        m_nTimeout = value.ToLong(kDefaultTimeout);
    if (resolve("operationInterval"))
        m_nOperationInterval = value.ToLong(kDefaultOperationInterval);
    if (resolve("coldResetFlagPath"))
        m_strColdResetFlagPath = value;
    if (resolve("useSubnet"))
        m_bUseSubnet = value.ToBool(false);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// A parameter that is absent leaves its member as it is. For timeout and retry that is the value
// from ReadConstants; the polling MAC address stays in force until Rewind clears it.
void CQDSNMP::ReadParameters(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pParams == nullptr)
        return;
    if (const CQDModuleParam* pTimeout = pParams->Find("timeout"))
        m_nTimeout = pTimeout->ToLong(0);
    if (const CQDModuleParam* pRetry = pParams->Find("retry"))
        m_nRetry = pRetry->ToLong(0);
    if (const CQDModuleParam* pMAC = pParams->Find("RebootPollingMACAddress"))
        m_strRebootPollingMACAddress = pMAC->ToString("");
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Ids run from 0 to 127 and start again at 0; the first one after construction is 1. A repeat
// steps the counter back beforehand: from 0 it goes to -1, and this gives 0 again.
int CQDSNMP::GetNextRequestId()
{
    m_nRequestId = m_nRequestId + 1 > kRequestIdLast ? 0 : m_nRequestId + 1;
    return m_nRequestId;
}

// Without a controller or a listener the event is dropped. pParams must not be null.
void CQDSNMP::PostProgress(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, const char* eventName,
                           int nValue)
{
    CQDModuleController* pController = pParams->GetModuleController();
    if (pController != nullptr && pParams->GetProgressListener() != nullptr)
        pController->PostProgress(pInstance, pParams, pParams->GetTarget(), eventName, nValue);
}

// An empty script counts as true. A script with no controller to run it counts as false, so the
// list or PDU it guards is not sent.
bool CQDSNMP::RunCondition(const CQDString& script, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    if (script.GetLength() == 0)
        return true;
    CQDModuleController* pController = pParams->GetModuleController();
    return pController != nullptr && pController->RunScript(script.GetBuffer(), pInstance, pParams, nullptr);
}

// Set to false before a list is sent and to true once a Set has been answered without error, so it
// tells whether this run changed the device. Without a configured path nothing is written.
void CQDSNMP::SetColdResetFlag(CQDModuleParamCollection* pParams, bool bValue)
{
    CQDTarget* pTarget = pParams->GetTarget();
    if (m_strColdResetFlagPath.GetLength() == 0 || pTarget == nullptr)
        return;
    CQDTargetLock lock(pTarget);
    pTarget->GetRootProperty()->FindProperty(m_strColdResetFlagPath.GetBuffer(), true)->SetBool(bValue);
}

// Sends the PDUs of the list in order. With bWait each reply is evaluated before the next PDU goes
// out; without it the call returns after writing and the last request stays for Recv. A false list
// condition is no error: the end event is still posted.
void CQDSNMP::SendPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList,
                             bool bWait)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pList == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    const int nCount = pList->GetPDUCount();
    PostProgress(pInstance, pParams, "EVENT_START_PACKETLIST", nCount);
    const int nStep = nCount / kProgressSteps;
    if (!RunCondition(*pList->GetCondition(), pInstance, pParams))
    {
        PostProgress(pInstance, pParams, "EVENT_END_PACKETLIST", nCount);
        return;
    }
    SetColdResetFlag(pParams, false);

    CSecureSession session;
    if (pList->IsSNMPv1Security())
    {
        // A secured list is sent only when replies are awaited: RecvPacketList decodes without a
        // context, and the session is closed when this method returns.
        if (!bWait)
            return;
        CQDTarget* pTarget = pParams->GetTarget();
        std::string address;
        std::string bind;
        std::string password;
        if (pTarget != nullptr)
        {
            // The lock covers only the reading of the address and password. It is released before
            // the login, which would otherwise block others for the length of a network exchange.
            CQDTargetLock lock(pTarget);
            CQDProperty* pRoot = pTarget->GetRootProperty();
            if (const CQDProperty* pAddress = pRoot->FindProperty("IPAddress", false))
                address = Std(pAddress->ToString(""));
            if (const CQDProperty* pBind = pRoot->FindProperty("BindIPAddress", false))
                bind = Std(pBind->ToString(""));
            password = Std(pTarget->GetPassword());
        }
        // A login needs an address, so its absence is an error here; an empty bind address is
        // passed on as it is.
        if (address.empty())
            QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
        session.Open(address, bind, password);
    }

    int nHandled = 0;
    for (auto it = pList->BeginPDU(); pList->IsPDUPosition(it); ++it)
    {
        CQDSNMPPDU* pPDU = *it;
        // Nothing enters premises: a PDU that names one is never sent.
        if (pPDU->GetPremise()->GetLength() == 0 && RunCondition(*pPDU->GetCondition(), pInstance, pParams))
        {
            SendPDU(pInstance, pParams, pList, pPDU, bWait, session.Context());
            // With bWait the values are already in the property tree, so the packets can go.
            // Without it the request has to survive for Recv.
            if (bWait)
                ReleasePackets();
        }
        // PDUs that were skipped count too, so the number reaches nCount at the end.
        ++nHandled;
        // The step is 0 for short lists and has to be tested first, since the remainder would
        // divide by it.
        if (nStep == 0 || nHandled % nStep == 0)
            PostProgress(pInstance, pParams, "EVENT_DONE_ONE_PACKET", nHandled);
    }
    PostProgress(pInstance, pParams, "EVENT_END_PACKETLIST", nCount);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Waits for the reply to the request that Send left and checks it against the first PDU of the
// list. If no request is left, ReceiveReply accepts the first packet that decodes, and the id test
// in CheckResponse decides.
void CQDSNMP::RecvPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pList == nullptr)
        return;
    int nAttempts = std::max(1, m_nRetry);
    CQDModuleInstance* pTransport = pInstance->GetFirstChild();
    if (pTransport == nullptr)
        return;
    *pTransport->GetParams() = *pParams;
    IQDStream* pStream = pTransport->GetRecvStream();
    if (!pStream->IsOpen())
        pStream->Open(QD_STREAM_MODE_READ);
    if (!pList->IsPDUPosition(pList->BeginPDU()))
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    CQDSNMPPDU* pPDU = *pList->BeginPDU();
    std::vector<_QDSNMP_OID_INFO> oids;
    // Built anew, because the list used for sending was local to SendPDU.
    pPDU->CreateOIDInfoList(m_pDriver, oids, pParams->GetTarget());

    // Replies from other devices do not use up an attempt, so the whole wait has a bound of its own.
    const long nTotal = static_cast<long>(nAttempts) * std::max(0L, m_nTimeout);
    const TClock::time_point start = TClock::now();
    for (;;)
    {
        m_ResponsePacketList.clear();
        m_pResponsePacket = nullptr;
        const long nElapsed =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count());
        // With 3 attempts of 2000 ms the total is 6000. After 5000 ms the next wait is cut to
        // 1000, and from 6000 on this throws instead of waiting again.
        if (nElapsed >= nTotal)
            QD_THROW(EQDTimeoutException, QDSNMP_MODULE, kFile);
        std::unique_ptr<vlq::IVLPacket> reply;
        try
        {
            ReceiveReply(pTransport->GetParams(), pStream, m_pRequestPacket, reply, nullptr,
                         std::min(m_nTimeout, nTotal - nElapsed));
        }
        catch (EQDTimeoutException* pEx)
        {
            if (--nAttempts <= 0)
                throw;
            pEx->Delete();
            continue;
        }
        m_ResponsePacketList.push_back(std::move(reply));
        m_pResponsePacket = m_ResponsePacketList.front().get();
        int nStatus = kStatusOK;
        CheckResponse(&nStatus, pPDU, m_nSentRequestId, oids, pParams->GetTarget());
        if (nStatus == kStatusOK)
            return;
        // Without polling, a status other than OK is final. While polling, an error or a reply
        // from another device just brings the loop round to the next wait.
        if (m_strRebootPollingMACAddress.GetLength() == 0)
            QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", nStatus);
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Runs one PDU to its end and tells whether it succeeded. Each pass sends one request. A GetNext
// walk continues from the OIDs that CheckResponse advanced, a JOBMIB exchange repeats while errors
// come back, and other Get and Set PDUs end with the first judged reply. bReport is false on exits
// without a judged reply, which leave the transport's last status alone.
bool CQDSNMP::SendPDU(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList,
                      CQDSNMPPDU* pPDU, bool bWait, vlq::SecureSNMPContext* pContext)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pList == nullptr || pPDU == nullptr)
        return false;
    CQDModuleInstance* pTransport = pInstance->GetFirstChild();
    if (pTransport == nullptr)
        return false;
    *pTransport->GetParams() = *pParams;
    IQDStream* pSend = pTransport->GetSendStream();
    if (!pSend->IsOpen())
        pSend->Open(QD_STREAM_MODE_WRITE);
    // Opened before anything is sent, even if no reply is awaited here, so that a quick answer
    // finds the receiving side ready.
    IQDStream* pRecv = pTransport->GetRecvStream();
    if (!pRecv->IsOpen())
        pRecv->Open(QD_STREAM_MODE_READ);

    CQDTarget* pTarget = pParams->GetTarget();
    std::vector<_QDSNMP_OID_INFO> oids;
    pPDU->CreateOIDInfoList(m_pDriver, oids, pTarget);
    if (pPDU->GetType() == 2)
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultBadPDUType);

    // Without bWait there is no reply to time out on, so one attempt is enough. A retry of 0 or
    // less gives one as well.
    int nAttempts = bWait && m_nRetry >= 1 ? m_nRetry : 1;
    // The bit position runs on over all cycles of the PDU, so it is reset here and not inside the
    // loop.
    m_nExistBitIndex = 0;
    bool bSuccess = false;
    bool bReport = true;
    for (int nCycle = 0;;)
    {
        try
        {
            // Packets of the previous cycle must go first: the undivided request has to sit at
            // index 0, with its parts behind it.
            ReleasePackets();
            const int nRequestId = GetNextRequestId();
            m_RequestPacketList.push_back(NewRequest(pContext != nullptr));
            m_pRequestPacket = m_RequestPacketList.back().get();

            // False can mean that there is nothing to send, such as a Set without a modified
            // property. The loop then ends and status 1 is reported.
            if (!SetRequestVarBinds(pPDU, nRequestId, oids, pTarget))
                break;
            std::vector<uint32_t> counts;
            // counts receives the number of var-binds for each part. Fewer than two entries mean
            // that the request goes out undivided.
            if (m_pRequestPacket->SplitVariableBindings(counts, kHeaderReserve) != 0)
            {
                bReport = false;
                bSuccess = false;
                break;
            }
            if (counts.size() >= 2 && (!bWait || !DivideRequest(counts, pContext != nullptr)))
            {
                // A divided request is only sent when its replies are awaited.
                ReleasePackets();
                bReport = false;
                bSuccess = false;
                break;
            }
            // Replied goes on to the checks below, SentOnly counts as success and keeps the
            // request for Recv, and Failed drops the packets.
            const ESent eSent = SendRequests(pTransport, pParams, bWait, nRequestId, pContext);
            if (eSent != ESent::Replied)
            {
                if (eSent == ESent::Failed)
                    ReleasePackets();
                bSuccess = eSent == ESent::SentOnly;
                bReport = false;
                break;
            }
            // From here on there is one request and one response, so the checks need not know
            // whether the request was divided.
            MergeReplies();

            int nStatus = kStatusOK;
            // The operation's own check comes first. If it finds its row or value, the PDU is
            // done; if not, CheckResponse sets nStatus anew from the same response and a walk can
            // go on.
            if (pPDU->GetOperationType() != 0)
            {
                CheckOperationResponse(pPDU, nRequestId, oids, nCycle, &nStatus);
                if (nStatus == kStatusOK)
                {
                    bSuccess = true;
                    break;
                }
            }
            CheckResponse(&nStatus, pPDU, nRequestId, oids, pTarget);
            if (pPDU->IsJobMIB())
            {
                if (nStatus == kStatusOK || nStatus == kStatusEndOfSubtree)
                {
                    // An answer without error ends a JOBMIB exchange at once. The end-of-subtree
                    // status counts as success only from the second cycle on.
                    bSuccess = nStatus == kStatusOK || nCycle >= 1;
                    break;
                }
                // After the 256th answer with an error the PDU ends as failed, without an
                // exception.
                if (nCycle + 1 >= kJobMIBCycleLimit)
                    break;
            }
            else if (pPDU->GetType() == QDSNMP_PDU_GET_NEXT)
            {
                if (nStatus == kStatusEndOfSubtree)
                {
                    // This is the normal end of a walk. It is a success only if an earlier cycle
                    // was answered with OK; an end in the first cycle gives false.
                    bSuccess = nCycle >= 1;
                    break;
                }
                // With an OK status the code falls through to the next cycle, which asks from the
                // OIDs just received.
                if (nStatus != kStatusOK)
                    QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", nStatus);
            }
            else
            {
                if (nStatus == kStatusOK)
                {
                    if (pPDU->GetType() == QDSNMP_PDU_SET)
                        SetColdResetFlag(pParams, true);
                    bSuccess = true;
                    break;
                }
                // For Get and Set this is error-status 2 from the device. The PDU fails without an
                // exception, so SendPacketList goes on with the next one.
                if (nStatus == kStatusEndOfSubtree)
                    break;
                QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", nStatus);
            }
            ++nCycle;
        }
        catch (EQDTimeoutException* pEx)
        {
            ReleasePackets();
            // The attempts are not refilled between cycles: with a retry of 3, the third timeout
            // anywhere in a walk is thrown.
            if (--nAttempts <= 0)
                throw;
            // The repeated request carries the same id.
            --m_nRequestId;
            // A timeout that is not passed on has to be deleted by hand, because exceptions are
            // thrown as pointers.
            pEx->Delete();
        }
        catch (...)
        {
            ReleasePackets();
            throw;
        }
    }
    if (bReport)
        pTransport->SetLastPacketStatus(bSuccess ? 0 : 1);
    return bSuccess;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Spreads the request at index 0 over new packets placed behind it. With counts 5 and 3, index 1
// gets the first five var-binds and index 2 the other three; m_bDivided then makes SendRequests
// start at index 1. If a var-bind cannot be copied, all packets are released and the result is
// false.
bool CQDSNMP::DivideRequest(const std::vector<uint32_t>& counts, bool bSecure)
{
    std::vector<std::string> names;
    if (!VarBindNames(m_pRequestPacket, names))
        return false;
    int64_t nPduType = 0;
    Check(m_pRequestPacket->getField(kFieldPduType, nPduType));
    size_t nNext = 0;
    for (size_t nPart = 0; nPart < counts.size(); ++nPart)
    {
        // The first part keeps the id of the whole request, because its reply becomes the merged
        // response whose id CheckResponse compares. The other parts draw new ids, so their replies
        // can be told apart.
        const int nPartId = nPart == 0 ? m_nRequestId : GetNextRequestId();
        m_RequestPacketList.push_back(NewRequest(bSecure));
        vlq::IVLPacket* pCreated = m_RequestPacketList.back().get();
        Check(pCreated->setField(kFieldPduType, nPduType));
        Check(pCreated->setField(kFieldRequestId, static_cast<int64_t>(nPartId)));
        for (uint32_t i = 0; i < counts[nPart] && nNext < names.size(); ++i, ++nNext)
        {
            const std::string& name = names[nNext];
            int32_t nType = 0;
            std::string value;
            // A NULL var-bind has no value to copy, so only its name and type are carried over.
            if (m_pRequestPacket->GetFieldType(name, nType) != 0 ||
                (nType != kTypeNull && m_pRequestPacket->GetField(name, value) != 0) ||
                pCreated->AddField(name, nType, kTypeName) != 0 || (nType != kTypeNull && pCreated->SetField(name, value) != 0))
            {
                ReleasePackets();
                return false;
            }
        }
    }
    m_bDivided = true;
    return true;
}

// Writes the requests one by one. When waiting, it takes each reply before the next request goes
// out, so replies are stored in request order, which MergeReplies depends on.
CQDSNMP::ESent CQDSNMP::SendRequests(CQDModuleInstance* pTransport, CQDModuleParamCollection* pParams, bool bWait,
                                     int nRequestId, vlq::SecureSNMPContext* pContext)
{
    CQDModuleParamCollection* pTransportParams = pTransport->GetParams();
    IQDStream* pSend = pTransport->GetSendStream();
    IQDStream* pRecv = pTransport->GetRecvStream();
    CQDModuleController* pController = pParams->GetModuleController();
    for (size_t i = m_bDivided ? 1 : 0; i < m_RequestPacketList.size(); ++i)
    {
        vlq::IVLPacket* pRequest = m_RequestPacketList[i].get();
        std::string bytes;
        if (pRequest->ToBinary(bytes, pContext != nullptr ? kSecureMode : 0, pContext) != 0)
            return ESent::Failed;
        // An empty destination counts as none, so the parameter is removed instead of being handed
        // to the transport.
        if (const CQDModuleParam* pTo = pTransportParams->Find("toAddress"))
            if (pTo->ToString("").GetLength() == 0)
                pTransportParams->Remove("toAddress");
        CQDSubnetInfoList* pSubnets = pController != nullptr ? pController->GetSubnetInfoList() : nullptr;
        // In subnet mode the same bytes go out once per subnet. Flush follows each write, before
        // toAddress changes for the next one.
        if (IsUseSubnet() && pSubnets != nullptr && pSubnets->GetCount() != 0)
        {
            CQDModuleParam* pTo = pTransportParams->FindOrCreate("toAddress", true);
            for (CQDSubnetInfoIterator it = pSubnets->Begin(); !it.IsEnd(); it.Next())
            {
                pTo->SetString(it.Get()->GetMaskedAddress());
                pSend->Write(bytes.data(), static_cast<int>(bytes.size()));
                pSend->Flush();
            }
        }
        else
        {
            pSend->Write(bytes.data(), static_cast<int>(bytes.size()));
            pSend->Flush();
        }
        if (!bWait)
        {
            // Kept for Recv, which has no other id to check against. SendPDU does not divide a
            // request without waiting, so leaving in the first round skips no part.
            m_nSentRequestId = nRequestId;
            return ESent::SentOnly;
        }
        std::unique_ptr<vlq::IVLPacket> reply;
        // The transport reads the remaining time from its own parameters; the instance's options stay.
        RecvResponse(pTransportParams, pRecv, pRequest, reply, pContext, false);
        m_ResponsePacketList.push_back(std::move(reply));
    }
    return ESent::Replied;
}

// Reduces the packets to one request and one response. The var-binds of later replies are appended
// to the first in order, so that the name at position i still belongs to entry i of the OID list.
void CQDSNMP::MergeReplies()
{
    // Index 0 is the undivided request that m_pRequestPacket points to, so the pointer stays valid
    // when the parts are dropped.
    if (m_bDivided)
        m_RequestPacketList.resize(1);
    if (m_ResponsePacketList.empty())
        QD_THROW(EQDUnexpectedException, QDSNMP_MODULE, kFile);
    m_pResponsePacket = m_ResponsePacketList.front().get();
    for (size_t i = 1; i < m_ResponsePacketList.size(); ++i)
    {
        const vlq::IVLPacket* pPart = m_ResponsePacketList[i].get();
        std::vector<std::string> names;
        if (!VarBindNames(pPart, names))
            QD_THROW(EQDUnexpectedException, QDSNMP_MODULE, kFile);
        for (const std::string& name : names)
        {
            int32_t nType = 0;
            std::string value;
            Check(pPart->GetFieldType(name, nType));
            // A NULL var-bind is appended without a value, but it must be appended: leaving it out
            // would shift the positions of those behind it.
            if (nType != kTypeNull)
                Check(pPart->GetField(name, value));
            Check(m_pResponsePacket->AddField(name, nType, kTypeName));
            if (nType != kTypeNull)
                Check(m_pResponsePacket->SetField(name, value));
        }
    }
    // The later replies are dropped only after their fields were copied; m_pResponsePacket still
    // points to the first.
    m_ResponsePacketList.resize(1);
}

// Waits with the full instance timeout. For a divided request this is called once per part, so
// each part gets the whole time again.
void CQDSNMP::RecvResponse(CQDModuleParamCollection* pParams, IQDStream* pStream, const vlq::IVLPacket* pRequest,
                           std::unique_ptr<vlq::IVLPacket>& reply, vlq::SecureSNMPContext* pContext, bool bStrict)
{
    QD_WRAP_BEGIN
    if (pParams == nullptr || pStream == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    // Datagrams that do not decode, or answer another request, are dropped whatever the mode: one
    // stray datagram must not end the exchange.
    ReceiveReply(pParams, pStream, pRequest, reply, pContext, m_nTimeout);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Reads until a packet decodes and answers pRequest, then hands it over in reply. nBudget is in
// milliseconds and covers all reads together; when it is spent, EQDTimeoutException ends the wait
// and reply is unchanged. A null pRequest accepts the first packet that decodes.
void CQDSNMP::ReceiveReply(CQDModuleParamCollection* pParams, IQDStream* pStream, const vlq::IVLPacket* pRequest,
                           std::unique_ptr<vlq::IVLPacket>& reply, vlq::SecureSNMPContext* pContext, long nBudget)
{
    if (pParams == nullptr || pStream == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    const TClock::time_point start = TClock::now();
    // Allocated at the first receive and kept for later ones, so an instance that only sends does
    // not hold it.
    if (m_ReceiveBuffer.empty())
        m_ReceiveBuffer.resize(kReceiveBufferSize);
    std::vector<char>& buffer = m_ReceiveBuffer;
    const bool bPolling = m_strRebootPollingMACAddress.GetLength() != 0;
    for (long nRemaining = nBudget;;)
    {
        // The transport gets what is left of the budget: with 10000 ms and a datagram dropped
        // after 4000, the next read gets 6000. A negative budget becomes 0.
        pParams->FindOrCreate("timeout", true)->SetLong(static_cast<int32_t>(std::max(0L, nRemaining)));
        const int nRead = pStream->Read(buffer.data(), static_cast<int>(buffer.size()));
        if (nRead > 0)
        {
            vlq::IVLPacket* pDecoded = nullptr;
            const uint32_t nResult = vlq::CreatePacketFromBinary(std::string(buffer.data(), static_cast<size_t>(nRead)),
                                                                 pDecoded, pContext != nullptr ? kSecureMode : 0, pContext);
            std::unique_ptr<vlq::IVLPacket> decoded(pDecoded);
            if (nResult == 0x80000005u)
                QD_THROW(EQDMemoryAllocException, QDSNMP_MODULE, kFile);
            if (nResult == 0 && decoded)
            {
                // Starts as true, which is the verdict when there is no request to compare with. A
                // comparison that fails counts as no reply.
                bool bReply = true;
                if (pRequest != nullptr && pRequest->IsReplyOf(*decoded, bReply) != 0)
                    bReply = false;
                if (bReply)
                {
                    reply = std::move(decoded);
                    return;
                }
            }
            // A dropped datagram must not leave the target with another address, so the saved one
            // is written back before the next read.
            if (bPolling)
                RestoreAddress(pParams);
        }
        const long nElapsed =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count());
        // Tested after the read, so even a budget of 0 gives one read.
        if (nElapsed >= nBudget)
            QD_THROW(EQDTimeoutException, QDSNMP_MODULE, kFile);
        nRemaining = nBudget - nElapsed;
    }
}

// Writes back the address and port that CallMethod saved. An empty saved address means that there
// was none to save, so the property is removed instead of being set to empty text. If the target
// has no IPAddress property, the port is left alone too.
void CQDSNMP::RestoreAddress(CQDModuleParamCollection* pParams)
{
    CQDTarget* pTarget = pParams->GetTarget();
    if (pTarget == nullptr)
        return;
    CQDTargetLock lock(pTarget);
    CQDProperty* pRoot = pTarget->GetRootProperty();
    if (pRoot->FindProperty("IPAddress", false) == nullptr)
        return;
    if (m_strSavedIPAddress.GetLength() == 0)
        pRoot->RemoveChild("IPAddress");
    else
        pRoot->FindProperty("IPAddress", true)->SetString(m_strSavedIPAddress);
    pRoot->FindProperty("Port", true)->SetLong(m_nSavedPort);
}

// Fills the new request from the OID list. A Set takes the modified properties, or one fixed
// number per entry if the PDU has a value, and returns false when no var-bind came out. Get and
// GetNext add one var-bind per entry, with sparse walks first skipping rows known to be absent.
bool CQDSNMP::SetRequestVarBinds(CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list,
                                 CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
    if (pPDU == nullptr || pTarget == nullptr || m_pRequestPacket == nullptr)
        return false;
    const int nType = pPDU->GetType();
    if (nType != QDSNMP_PDU_GET && nType != QDSNMP_PDU_GET_NEXT && nType != QDSNMP_PDU_SET)
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultBadPDUType);
    Check(m_pRequestPacket->setField(kFieldPduType, static_cast<int64_t>(nType)));
    Check(m_pRequestPacket->setField(kFieldRequestId, static_cast<int64_t>(nRequestId)));

    if (nType == QDSNMP_PDU_SET)
    {
        CQDTargetLock lock(pTarget);
        CQDProperty* pRoot = pTarget->GetRootProperty();
        for (_QDSNMP_OID_INFO& info : list)
        {
            // A PDU with a value of its own addresses that row and writes GetData, without reading
            // a property. With the OID 1.3.6 and the value 4 the name is 1.3.6.4.
            if (pPDU->GetValue() >= 0)
            {
                const std::string name = Joined(Std(info.m_strOID), std::to_string(pPDU->GetValue()));
                Check(m_pRequestPacket->AddField(name, kTypeInteger, kTypeName));
                Check(m_pRequestPacket->setField(name, static_cast<int64_t>(pPDU->GetData())));
                continue;
            }
            const unsigned char nCode = info.m_pOID->GetType();
            if (info.m_bTable)
            {
                CQDProperty* pParent = FindOn(pRoot, *info.m_pOID->GetParentPropertyPath(), false);
                // Without the parent the target has no rows to write; the other entries are still
                // handled.
                if (pParent == nullptr)
                    continue;
                // Emptied first, because a request repeated after a timeout comes through here
                // again with the same list.
                info.m_PropertyInfoList.clear();
                CollectProperties(pParent, info.m_pOID->GetPropertyPath()->GetBuffer(), info.m_strOID.GetBuffer(),
                                  info.m_PropertyInfoList);
                for (const _QDSNMP_OID_PROPERTY_INFO& row : info.m_PropertyInfoList)
                    if (row.m_pProperty->IsModifyTree() && !AddVarBind(row.m_pProperty, nCode, row.m_strPath.GetBuffer()))
                        return false;
            }
            else
            {
                CQDProperty* pProperty = FindOn(pRoot, *info.m_pOID->GetPropertyPath(), false);
                if (pProperty != nullptr && pProperty->IsModifyTree() &&
                    !AddVarBind(pProperty, nCode, info.m_strOID.GetBuffer()))
                    return false;
            }
        }
        std::vector<std::string> fields;
        Check(m_pRequestPacket->EnumFields(fields));
        // EnumFields returns the header fields too, so only more than six fields show that a
        // var-bind was added.
        return fields.size() > kHeaderFieldCount;
    }

    CQDProperty* pRoot = pTarget->GetRootProperty();
    // A sparse walk needs both paths: one leads to the bit field of existing rows, the other to
    // the number of rows. Rows whose bit is clear are then not asked for.
    const bool bSparse = nType == QDSNMP_PDU_GET_NEXT && pPDU->GetExistAddressPath()->GetLength() != 0 &&
                         pPDU->GetMaxAddressSizePath()->GetLength() != 0;
    for (_QDSNMP_OID_INFO& info : list)
    {
        const std::string base = Std(info.m_strBaseOID);
        std::string oid = Std(info.m_strOID);
        if (bSparse)
        {
            CQDProperty* pParent = FindOn(pRoot, *info.m_pOID->GetParentPropertyPath(), true);
            const CQDProperty* pMax = FindOn(pRoot, *pPDU->GetMaxAddressSizePath(), false);
            const int nMax = pMax != nullptr ? pMax->ToInt(0) : 0;
            if (pParent != nullptr && nMax > 0)
            {
                const std::string row = RowOf(oid, base);
                // The row received last is where the search goes on. An OID that still equals the
                // base has no row and starts at 0.
                int nIndex = row.empty() ? 0 : static_cast<int>(std::strtol(row.c_str(), nullptr, 10));
                if (const CQDProperty* pExist = FindOn(pRoot, *pPDU->GetExistAddressPath(), false))
                {
                    const CQDByteArray bits = pExist->ToBinary(nullptr, 0);
                    const std::string column = Std(*info.m_pOID->GetPropertyPath());
                    // Bit n, counted from the top bit of the first byte, stands for row n + 1.
                    // With a first byte of 0x20, bits 0 and 1 are clear, so rows 1 and 2 are
                    // created in the tree and passed over. Bit 2 is set: the loop stops with
                    // nIndex 2, and a GetNext from base.2 leads to row 3.
                    while (nIndex < nMax && m_nExistBitIndex / 8 < bits.GetSize())
                    {
                        const bool bSet = (bits.GetData()[m_nExistBitIndex / 8] >> (7 - m_nExistBitIndex % 8)) & 1;
                        // Moved past the bit before leaving the loop. In the example the next
                        // cycle starts from row 3 with bit 3, so row and bit stay in step.
                        ++m_nExistBitIndex;
                        if (bSet)
                            break;
                        ++nIndex;
                        pParent->FindProperty(Joined(std::to_string(nIndex), column).c_str(), true);
                    }
                }
                oid = nIndex != 0 ? Joined(base, std::to_string(nIndex)) : base;
                // The entry has to hold the OID that is really requested, since CheckResponse
                // compares the reply with it to see whether the walk moved forward.
                if (nIndex != 0)
                    info.m_strOID = oid.c_str();
            }
        }
        else if (nType == QDSNMP_PDU_GET && pPDU->GetValue() >= 0)
        {
            // From the starting OID, so that a repeated request does not extend it twice.
            oid = Joined(base, std::to_string(pPDU->GetValue()));
            // CheckResponse accepts a Get reply only under exactly this name.
            info.m_strOID = oid.c_str();
        }
        // Values of Get and GetNext requests go out as NULL; an untyped definition still takes its
        // place, so that replies pair with the list by position.
        const int32_t nFieldType = FieldType(info.m_pOID->GetType());
        Check(m_pRequestPacket->AddField(oid, nFieldType != 0 ? nFieldType : kTypeNull, kTypeName));
    }
    return true;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Adds one typed var-bind to the current request and fills it from the property, converted as the
// type code demands. A code outside the table throws, because a value cannot be set without a
// type.
bool CQDSNMP::AddVarBind(CQDProperty* pProperty, unsigned char nCode, const char* name)
{
    QD_WRAP_BEGIN
    if (pProperty == nullptr || name == nullptr)
        return false;
    const int32_t nFieldType = FieldType(nCode);
    if (nFieldType == 0)
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultBadValueType);
    Check(m_pRequestPacket->AddField(name, nFieldType, kTypeName));
    switch (nCode)
    {
    case QDSNMP_TYPE_INTEGER: Check(m_pRequestPacket->setField(name, static_cast<int64_t>(pProperty->ToLong(0)))); break;
    // Read as unsigned before widening to 64 bits, so 3000000000 does not go out as a negative
    // number.
    case QDSNMP_TYPE_COUNTER:
    case QDSNMP_TYPE_GAUGE:
    case QDSNMP_TYPE_TIME_TICKS: Check(m_pRequestPacket->setField(name, static_cast<int64_t>(pProperty->ToULong(0)))); break;
    case QDSNMP_TYPE_OCTET_STRING:
    {
        const std::string bytes = Std(pProperty->ToBinary(nullptr, 0));
        // For an empty value the field stays as AddField created it.
        if (!bytes.empty())
            Check(m_pRequestPacket->SetField(name, bytes));
        break;
    }
    case QDSNMP_TYPE_OID:
    {
        // OBJECT IDENTIFIER fields hold dotted text: stored replies are content bytes, a typed-in
        // value is the text itself.
        const std::string text = pProperty->GetType() == QD_VT_STRING
                                     ? Std(pProperty->ToString(""))
                                     : Std(CQDSNMPOID::OIDBytesToText(pProperty->ToBinary(nullptr, 0)));
        Check(m_pRequestPacket->SetField(name, text));
        break;
    }
    // The property's text is passed on as it is, without the conversion from content bytes that
    // QDSNMP_TYPE_OID needs.
    case QDSNMP_TYPE_OID_STRING: Check(m_pRequestPacket->SetField(name, Std(pProperty->ToString("")))); break;
    case QDSNMP_TYPE_IP_ADDRESS:
    {
        // Replies are stored as dotted text; such a text goes out as its four bytes.
        std::string bytes = Std(pProperty->ToBinary(nullptr, 0));
        // inet_pton fills this in network byte order, so its four bytes can be copied as they lie.
        // If the text is no IPv4 address, the property's own bytes are sent.
        in_addr address{};
        if (pProperty->GetType() == QD_VT_STRING && inet_pton(AF_INET, Std(pProperty->ToString("")).c_str(), &address) == 1)
            bytes.assign(reinterpret_cast<const char*>(&address), sizeof(address));
        Check(m_pRequestPacket->SetField(name, bytes));
        break;
    }
    default: break;
    }
    return true;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMP::CollectProperties(CQDProperty* pProperty, const char* name, const char* prefix,
                                std::vector<_QDSNMP_OID_PROPERTY_INFO>& list)
{
    QD_WRAP_BEGIN
    if (pProperty == nullptr || name == nullptr || prefix == nullptr)
        return;
    for (CQDPropertyIterator it = pProperty->GetChildIterator(); !it.IsEnd(); it.Next())
    {
        CQDProperty* pChild = it.Get();
        if (pChild->GetName().Compare(name) == 0)
        {
            list.push_back({CQDString(prefix), pChild});
            continue;
        }
        if (!pChild->IsEmptyTree())
            CollectProperties(pChild, name, Joined(prefix, Std(pChild->GetName())).c_str(), list);
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Judges the current response and, for Get and GetNext, stores its values. The order matters:
// first the id, then error-status, then the var-binds, so nothing is stored from a reply to
// another request or one that reports an error. Each accepted name replaces the OID in the list,
// which is how a walk moves on.
void CQDSNMP::CheckResponse(int* pStatus, CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list,
                            CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
    if (pStatus == nullptr || pPDU == nullptr || pTarget == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    if (m_pResponsePacket == nullptr)
        QD_THROW(EQDUnexpectedException, QDSNMP_MODULE, kFile);
    int64_t nId = 0;
    const bool bIdRead = m_pResponsePacket->getField(kFieldRequestId, nId) == 0;
    if (!bIdRead)
        nId = 0;
    // An id that cannot be read is compared as 0. It therefore throws unless the request's id was
    // 0 too, and in that case the status becomes kStatusOther below.
    if (nId != nRequestId)
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultRequestIdMismatch);
    if (!bIdRead)
    {
        *pStatus = kStatusOther;
        return;
    }
    // Error statuses 0 to 4 pass unchanged. Larger, negative or unreadable ones all become
    // kStatusOther, which keeps 6 free for kStatusOtherDevice.
    int64_t nError = kStatusOther;
    if (m_pResponsePacket->getField(kFieldErrorStatus, nError) != 0)
        nError = kStatusOther;
    *pStatus = nError >= 0 && nError <= 4 ? static_cast<int>(nError) : kStatusOther;
    if (*pStatus != kStatusOK)
    {
        int64_t nIndex = 0;
        // error-index counts from 1, so 2 names list[1]. With 0 or a number beyond the list no
        // path is written.
        if (m_pResponsePacket->getField(kFieldErrorIndex, nIndex) == 0 && nIndex >= 1 &&
            nIndex <= static_cast<int64_t>(list.size()))
        {
            CQDTargetLock lock(pTarget);
            pTarget->GetRootProperty()
                ->FindProperty("MIB.ErrorPropertyPath", true)
                ->SetString(*list[static_cast<size_t>(nIndex - 1)].m_pOID->GetPropertyPath());
        }
        return;
    }

    const int nType = pPDU->GetType();
    // A Set has no values to store, so for it a reply without error is enough.
    if (nType == QDSNMP_PDU_GET || nType == QDSNMP_PDU_GET_NEXT)
    {
        std::vector<std::string> names;
        if (!VarBindNames(m_pResponsePacket, names))
        {
            *pStatus = kStatusOther;
            return;
        }
        CQDTargetLock lock(pTarget);
        CQDProperty* pRoot = pTarget->GetRootProperty();
        // Replies pair with the list by position, up to the shorter of the two. Entries without a
        // var-bind keep their OID.
        for (size_t i = 0; i < list.size() && i < names.size(); ++i)
        {
            _QDSNMP_OID_INFO& info = list[i];
            const std::string& name = names[i];
            const std::string base = Std(info.m_strBaseOID);
            if (nType == QDSNMP_PDU_GET_NEXT && (!IsAfter(name, Std(info.m_strOID)) || !InSubtree(name, base)))
            {
                // Out of the subtree, or not moving forward: the walk ends here.
                *pStatus = kStatusEndOfSubtree;
                // One finished column ends the walk for all of them. Entries handled before it in
                // this cycle are already stored.
                break;
            }
            if (nType == QDSNMP_PDU_GET && name != Std(info.m_strOID))
                QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultOtherOID);
            // Advanced before a property is looked up, so the walk moves on even if the value has
            // no place to go.
            info.m_strOID = name.c_str();
            CQDSNMPOID* pOID = info.m_pOID;
            CQDProperty* pProperty = nullptr;
            if (info.m_bTable)
            {
                CQDProperty* pParent = FindOn(pRoot, *pOID->GetParentPropertyPath(), true);
                const std::string row = RowOf(name, base);
                // Row 4 and the column path Name give the property 4.Name below the parent. A
                // value that sits on the base itself has no row and is not stored.
                if (pParent != nullptr && !row.empty() && pOID->GetPropertyPath()->GetLength() != 0)
                    pProperty = pParent->FindProperty(Joined(row, Std(*pOID->GetPropertyPath())).c_str(), true);
            }
            else
                pProperty = FindOn(pRoot, *pOID->GetPropertyPath(), true);
            if (pProperty == nullptr)
                continue;
            SetPropertyFromVarBind(name.c_str(), pProperty, pOID);
            if (CQDProperty* pStamp = FindOn(pRoot, *pOID->GetTimeStumpPath(), true))
                pStamp->SetDateTime(CQDDateTime::GetCurrentTime());
        }
    }
    // Must follow the loop, because SetPropertyFromVarBind fills m_strResponseMACAddress while the
    // values are stored. Only an otherwise good reply is turned into kStatusOtherDevice.
    if (*pStatus == kStatusOK && m_strRebootPollingMACAddress.GetLength() != 0 &&
        m_strRebootPollingMACAddress.Compare(m_strResponseMACAddress) != 0)
        *pStatus = kStatusOtherDevice;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Converts by the type that the reply carries, not by the one in the definition; pOID only decides
// whether an object identifier is stored as text or as bytes. False leaves the property unchanged,
// while a type that the switch does not know throws.
bool CQDSNMP::SetPropertyFromVarBind(const char* name, CQDProperty* pProperty, CQDSNMPOID* pOID)
{
    QD_WRAP_BEGIN
    if (name == nullptr || pProperty == nullptr || m_pResponsePacket == nullptr)
        return false;
    int32_t nType = 0;
    if (m_pResponsePacket->GetFieldType(name, nType) != 0)
        return false;
    if (nType == kTypeInteger || nType == kTypeIntegerAlias || IsUnsignedType(nType))
    {
        int64_t nValue = 0;
        if (m_pResponsePacket->getField(name, nValue) != 0)
            return false;
        // Counter, Gauge and TimeTicks are unsigned 32-bit: 3000000000 stays positive.
        if (IsUnsignedType(nType))
            pProperty->SetULong(static_cast<uint32_t>(nValue));
        else
            pProperty->SetLong(static_cast<int32_t>(nValue));
        return true;
    }
    std::string value;
    if (nType != kTypeNull && m_pResponsePacket->GetField(name, value) != 0)
        return false;
    switch (nType)
    {
    case kTypeOctetString:
        // The property name singles out the MAC address: it is stored as formatted text instead of
        // raw bytes and remembered for the identity test in CheckResponse.
        if (pProperty->GetName().Compare("MACAddress") != 0)
        {
            pProperty->SetBinary(Bytes(value));
            break;
        }
        m_strResponseMACAddress = CQDString();
        if (value.empty())
        {
            pProperty->SetBinary(CQDByteArray());
            break;
        }
        {
            unsigned char mac[6] = {};
            // A value shorter than six bytes is filled up with zeros, a longer one is cut.
            std::copy_n(value.begin(), std::min<size_t>(value.size(), sizeof(mac)), mac);
            m_strResponseMACAddress = CQDMACAddress(mac).ToString("", true);
        }
        // While polling, the stored address is overwritten only by the device that is waited for.
        if (m_strRebootPollingMACAddress.GetLength() == 0 ||
            m_strRebootPollingMACAddress.Compare(m_strResponseMACAddress) == 0)
            pProperty->SetString(m_strResponseMACAddress);
        break;
    case kTypeOID:
    {
        CQDByteArray bytes;
        if (!value.empty())
            CQDSNMPOID::OIDTextToBytes(value.c_str(), bytes);
        if (pOID != nullptr && pOID->GetType() == QDSNMP_TYPE_OID_STRING)
            pProperty->SetString(pOID->GetStringFromOIDValue(bytes));
        else
            pProperty->SetBinary(bytes);
        break;
    }
    case kTypeIpAddress:
    {
        unsigned char address[4] = {};
        // At most four bytes are taken and missing ones stay 0, so the bytes 10 and 1 give 10, 1,
        // 0, 0.
        std::memcpy(address, value.data(), std::min<size_t>(value.size(), sizeof(address)));
        CQDSocketAddress socketAddress;
        socketAddress.SetRawAddress(address);
        pProperty->SetString(socketAddress.GetHost());
        break;
    }
    // NULL is stored as empty text, so an earlier value does not remain.
    case kTypeNull: pProperty->SetString(CQDString("")); break;
    default: QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultBadReplyType);
    }
    return true;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Looks in the response for what an operation step needs and hands it back through the PDU: a walk
// stores the row with SetValue, a read stores the number with SetData. The status stays
// kStatusEndOfSubtree until something is found, which makes SendPDU go on to CheckResponse.
void CQDSNMP::CheckOperationResponse(CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list, int nCycle,
                                     int* pStatus)
{
    QD_WRAP_BEGIN
    if (pPDU == nullptr || pStatus == nullptr || m_pResponsePacket == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    *pStatus = kStatusEndOfSubtree;
    // A walk searches for a row and a read fetches a known one. Other combinations, a Set among
    // them, are left to CheckResponse.
    const bool bWalk = pPDU->GetType() == QDSNMP_PDU_GET_NEXT && pPDU->GetValue() == QDSNMP_PDU_NO_VALUE;
    const bool bRead = pPDU->GetType() == QDSNMP_PDU_GET && pPDU->GetValue() >= 0;
    if (pPDU->GetOperationType() <= 0 || !(bWalk || bRead))
        return;
    int64_t nId = 0;
    if (m_pResponsePacket->getField(kFieldRequestId, nId) != 0)
        return;
    if (nId != nRequestId)
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultRequestIdMismatch);
    int64_t nError = 0;
    // Error-status 2 is let through so that the var-binds are still examined: a read whose value
    // comes back as NULL then ends as kReadFailed instead of as a failed PDU.
    if (m_pResponsePacket->getField(kFieldErrorStatus, nError) != 0 || (nError != 0 && nError != 2))
        return;
    std::vector<std::string> names;
    if (!VarBindNames(m_pResponsePacket, names))
        return;
    for (size_t i = 0; i < list.size() && i < names.size(); ++i)
    {
        const std::string& name = names[i];
        const std::string base = Std(list[i].m_strBaseOID);
        // A read accepts only the OID it asked for; a walk also accepts names inside the subtree.
        // A name that is neither ends the search.
        if (name != Std(list[i].m_strOID) && (bRead || !InSubtree(name, base)))
            return;
        int32_t nType = 0;
        if (m_pResponsePacket->GetFieldType(name, nType) != 0 || (nType != kTypeInteger && nType != kTypeNull))
            continue;
        int64_t nValue = 0;
        if (nType == kTypeInteger && m_pResponsePacket->getField(name, nValue) != 0)
            return;
        if (bWalk)
        {
            // A row holding another number is passed over. CheckResponse then advances the OIDs,
            // and the walk asks for the next row.
            if (nType == kTypeNull || nValue != pPDU->GetOperationType())
                continue;
            const std::string row = RowOf(name, base);
            pPDU->SetValue(row.empty() ? 0 : static_cast<int>(std::strtol(row.c_str(), nullptr, 10)));
            *pStatus = kStatusOK;
            return;
        }
        // A status that is missing (NULL) is a failure, never "done".
        pPDU->SetData(nType == kTypeNull ? kReadFailed : static_cast<int>(nValue));
        *pStatus = kStatusOK;
        return;
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Builds a PDU for one step and reduces its outcome to a single number: a read gives the device's
// value, a walk the row and a set 1. Each kind of step has its own negative number for failure, so
// RunOperations can pass it on as the result.
int CQDSNMP::ExecuteOperationPDU(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                 CQDSNMPPacketList* pList, CQDSNMPOperation* pOperation, int nStep, int nValue)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pList == nullptr || pOperation == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    std::unique_ptr<CQDSNMPPDU> pPDU(QD_NEW(QDSNMP_MODULE, kFile, CQDSNMPPDU));
    pPDU->SetOperation(pParams->GetModuleController(), pOperation, nStep, nValue);
    // A read that stores no number reports a failure.
    if (nStep == QDSNMP_PDU_GET)
        pPDU->SetData(kReadFailed);
    // Takes the same loop as the PDUs of a list, waiting for the reply. The null context makes it
    // a plain SNMPv1 exchange.
    const bool bDone = SendPDU(pInstance, pParams, pList, pPDU.get(), true, nullptr);
    switch (nStep)
    {
    case QDSNMP_PDU_GET: return bDone ? pPDU->GetData() : kReadFailed;
    // Row 0 is treated as no row, so it becomes kNoIndex and ends the run.
    case QDSNMP_PDU_GET_NEXT: return !bDone ? kWalkFailed : pPDU->GetValue() == 0 ? kNoIndex : pPDU->GetValue();
    default: return bDone ? kResultDone : kWriteFailed;
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// Runs the first operation of the list: find the row, read the state, write the setting and, if
// there is a status OID, poll until the device is finished. Each return after the argument check
// stores a number as the result of the call: 1 for done, a negative one for the reason it ended.
void CQDSNMP::RunOperations(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pList == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    const auto finish = [pParams](int nResult) { pParams->GetResult()->SetLong(nResult); };
    if (!pList->IsOperationPosition(pList->BeginOperation()))
        return finish(kNoIndex);
    CQDSNMPOperation* pOperation = *pList->BeginOperation();
    if (pOperation->GetSettingOID()->GetLength() == 0)
        return finish(kNoIndex);
    CQDTarget* pTarget = pParams->GetTarget();

    // The row comes from a walk if the operation has a type OID, otherwise from a property of the
    // target. If neither supplies one, kNoIndex remains and ends the run below.
    int nIndex = kNoIndex;
    if (pOperation->GetTypeOID()->GetLength() != 0)
        nIndex = ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_GET_NEXT, 0);
    else if (pOperation->GetIndexPath().GetLength() != 0 && pTarget != nullptr)
    {
        CQDTargetLock lock(pTarget);
        if (const CQDProperty* pIndex = FindOn(pTarget->GetRootProperty(), pOperation->GetIndexPath(), false))
            nIndex = pIndex->ToLong(0);
    }
    if (nIndex < 0)
        return finish(nIndex);

    // Puts the target's own timeout, if it is 1 or more, into pParams, which SendPDU assigns to
    // the transport at its start. It is called just before the setting is written, so the earlier
    // reads still use the normal time and the later steps the new one.
    const auto settingTimeout = [&] {
        if (pTarget == nullptr || pOperation->GetSettingTimeoutPath().GetLength() == 0)
            return;
        CQDTargetLock lock(pTarget);
        const CQDProperty* pTimeout = FindOn(pTarget->GetRootProperty(), pOperation->GetSettingTimeoutPath(), false);
        if (pTimeout != nullptr && pTimeout->ToLong(0) >= 1)
            pParams->FindOrCreate("QDMDSock.timeout", true)->SetLong(pTimeout->ToLong(0));
    };

    // Without a status OID there is nothing to poll: one read has to give 0 or more, and then the
    // outcome of the set is the result.
    if (pOperation->GetStatusOID()->GetLength() == 0)
    {
        const int nValue = ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_GET, nIndex);
        if (nValue >= 0)
        {
            settingTimeout();
            const int nWrite = ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_SET, nIndex);
            return finish(nWrite >= 0 ? kResultDone : nWrite);
        }
        // A value of -1 is reported as -2; other negative numbers, such as -5 for a failed read,
        // pass unchanged.
        return finish(nValue == kStatusRefused ? kStatusAborted : nValue);
    }

    int nStatus = ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_GET, nIndex);
    // Values of -2 and below are final, and a failed read is among them.
    if (nStatus <= kStatusAborted)
        return finish(nStatus);
    // At -1 an operation is pending, so nothing is written and the run goes straight to polling
    // it.
    if (nStatus != kStatusPending)
    {
        settingTimeout();
        ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_SET, nIndex);
    }
    PostProgress(pInstance, pParams, "EVENT_OPERATION_ACCEPTED", 0);
    const TClock::time_point start = TClock::now();
    // Here 0 ends the run as done and 1 as refused, reported as -1. The remaining values above -2,
    // so -1 and numbers from 2 up, mean wait and ask again.
    for (;;)
    {
        nStatus = ExecuteOperationPDU(pInstance, pParams, pList, pOperation, QDSNMP_PDU_GET, nIndex);
        if (nStatus <= kStatusAborted)
            return finish(nStatus);
        if (nStatus == 0)
            return finish(kResultDone);
        if (nStatus == 1)
            return finish(kStatusRefused);
        // Tested before the sleep, so no further interval is waited out once the limit is reached.
        StatusPollDeadline(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, m_nOperationInterval)));
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

// The time counts from the start of polling, not from the last answer, so a device that keeps
// answering cannot extend it beyond the limit of 300000 ms.
void CQDSNMP::StatusPollDeadline(TClock::time_point start)
{
    if (TClock::now() - start >= std::chrono::milliseconds(kStatusPollLimitMs))
        QD_THROW(EQDTimeoutException, QDSNMP_MODULE, kFile);
}
