// Test helpers of the SNMP module: an engine running the SNMP driver over the socket module, the
// progress events it posts, and a scripted SNMP responder on the loopback.
#include "SNMPTestEngine.h"

#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include "../../cmapi/support/CMApiTestSupport.cpp"
#include "QDBuiltInDefinitionSettings.h"
#include "QDCallbackInfo.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "UdpTestTransport.h"
#include "VLSDK/VLFunction.h"

const char* const kSNMPTestCommunity = "qd-test-rw";

namespace
{
constexpr int kPollMs = 20;
constexpr int kBufferSize = 65535;
// Gives a distinct non-null pointer that stands for "a listener is set". No listener object lies
// behind it, so nothing may call through it; the test reads the events from OnCallback instead.
IQDProgressListener* AnyProgressListener()
{
    static int marker = 0;
    return reinterpret_cast<IQDProgressListener*>(&marker);
}
} // namespace

CSNMPTestEngine::CSNMPTestEngine(const std::string& mapping, const std::string& snmp, const std::string& scripts)
{
    QDRegisterBuiltInModules();
    CUdpTestTransport::Register();
    CUdpTestTransport::ClearLog();
    CQDBuiltInDefinitionSettings::SetCommunity(kSNMPTestCommunity);
    // The archive is kept in a member because the configuration is given a pointer into its
    // buffer, which thus stays valid as long as the engine object.
    m_strArchive = BuildDefineArchive({{"ModuleMapping", mapping}, {"SNMP", snmp}}, scripts);
    CQDCMApiConfig config;
    config.SetDefineData(&m_strArchive[0], static_cast<int>(m_strArchive.size()));
    // Passing this makes the object the receiver of the engine's callbacks, so OnCallback must be
    // ready to run from here on.
    m_Api.Initialize(&config, this);
}

CSNMPTestEngine::~CSNMPTestEngine()
{
    // The targets belong to the engine, so they are destroyed before it is terminated.
    QD_SILENT_BEGIN
        for (CQDTarget* pTarget : m_Targets)
            pTarget->Destroy(false);
        m_Api.Terminate();
    QD_SILENT_END
}

// The target is remembered in m_Targets and destroyed by the destructor, so callers must not
// destroy it themselves. The target lock is held while both address properties are set.
CQDTarget* CSNMPTestEngine::NewTarget(int nPort)
{
    CQDTarget* pTarget = m_Api.NewTarget();
    m_Targets.push_back(pTarget);
    CQDTargetLock lock(pTarget);
    pTarget->GetRootProperty()->FindProperty("IPAddress", true)->SetString(CQDString("127.0.0.1"));
    pTarget->GetRootProperty()->FindProperty("Port", true)->SetLong(nPort);
    return pTarget;
}

void CSNMPTestEngine::Request(CQDTarget* pTarget, const char* instancePath, const char* packetList,
                              CQDModuleParamCollection* pParams, bool bProgress)
{
    if (!bProgress)
    {
        pTarget->Request(instancePath, packetList, nullptr, nullptr, nullptr, pParams, 0, nullptr);
        return;
    }
    // Releasing an instance drops its queued callbacks: a function listener keeps it until the
    // events are taken.
    static int marker = 0;
    CQDModuleInstance* pInstance = pTarget->Request(instancePath, packetList, reinterpret_cast<IQDFunctionListener*>(&marker),
                                                    AnyProgressListener(), nullptr, pParams, 0, nullptr);
    Events();
    if (pInstance != nullptr)
        pInstance->Release();
}

// Delivers queued callbacks until a ProcessCallback call leaves m_nRecords unchanged, which means
// that nothing was waiting; the loop bound keeps an endless stream of callbacks from hanging the
// test. The events are not cleared, so a later call returns the earlier ones again. m_Mutex is
// taken only after the loop, because OnCallback locks it too and a std::mutex can't be locked
// twice by one thread.
std::vector<std::string> CSNMPTestEngine::Events()
{
    for (int i = 0; i < 100000; ++i)
    {
        const int nBefore = m_nRecords;
        m_Api.GetController()->ProcessCallback(0);
        if (m_nRecords == nBefore)
            break;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void CSNMPTestEngine::OnCallback(CQDCallbackInfo* pRecord)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Records of every type are counted, not only those stored below; otherwise Events() would
        // take a record of another type for an empty queue and stop early.
        ++m_nRecords;
        // Only type 4 records are kept: an event named "Step" with value 50 becomes "Step:50".
        if (pRecord->GetType() == 4)
            m_Events.push_back(std::string(pRecord->GetEventName().GetBuffer()) + ":" + std::to_string(pRecord->GetEventValue()));
    }
    // The receiver owns the record and has to free it, whatever its type.
    delete pRecord;
}

void CSNMPTestEngine::RemoveCallbacks(CQDModuleInstance*, CQDTarget*, void*) {}

std::string PropertyText(CQDTarget* pTarget, const char* path)
{
    CQDTargetLock lock(pTarget);
    const CQDProperty* pProperty = pTarget->GetRootProperty()->FindProperty(path, false);
    return pProperty == nullptr ? "<none>" : pProperty->ToString("").GetBuffer();
}

CSNMPResponder::CSNMPResponder(Script script)
    : m_Script(std::move(script)), m_Socket(Poco::Net::SocketAddress("127.0.0.1", 0), false)
{
    m_nPort = m_Socket.address().port();
    // The thread starts last, when the socket is bound and the other members are initialised,
    // since Run() uses them at once.
    m_Thread = std::thread([this] { Run(); });
}

CSNMPResponder::~CSNMPResponder()
{
    m_bStop = true;
    // Run() sees the flag after its current poll of at most 20 ms, or once a script in progress
    // has returned. Joining here keeps the socket and the lists alive until the thread is done
    // with them.
    m_Thread.join();
}

std::vector<int> CSNMPResponder::RequestIds()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Ids;
}

std::vector<std::string> CSNMPResponder::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void CSNMPResponder::Run()
{
    std::vector<char> buffer(kBufferSize);
    while (!m_bStop)
    {
        // Timespan takes seconds and microseconds, so 20 * 1000 is 20 ms. The short wait lets the
        // loop look at m_bStop again when no datagram comes.
        if (!m_Socket.poll(Poco::Timespan(0, kPollMs * 1000), Poco::Net::Socket::SELECT_READ))
            continue;
        Poco::Net::SocketAddress sender;
        const int nRead = m_Socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
        vlq::IVLPacket* pRequest = nullptr;
        // Empty datagrams and those that don't decode are neither recorded nor answered.
        if (nRead <= 0 || vlq::CreatePacketFromBinary(std::string(buffer.data(), nRead), pRequest, 0, nullptr) != 0)
            continue;
        std::unique_ptr<vlq::IVLPacket> request(pRequest);
        {
            // The id and the bytes are added under one lock, so the same index in both lists means
            // the same request.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Ids.push_back(SNMPRequestId(*request));
            m_Requests.emplace_back(buffer.data(), static_cast<size_t>(nRead));
        }
        // The script runs without the lock, so it may call Requests() or RequestIds() itself and
        // finds the current request already there. An empty result leaves the request unanswered.
        for (const std::string& reply : m_Script(*request))
            m_Socket.sendTo(reply.data(), static_cast<int>(reply.size()), sender);
    }
}

std::string SNMPResponse(const vlq::IVLPacket& request, int nErrorStatus, int nErrorIndex,
                         const std::vector<SVarBind>& varBinds)
{
    vlq::IVLPacket* pReply = nullptr;
    if (vlq::CreatePacket("SNMPv1.Default", pReply) != 0)
        return std::string();
    std::unique_ptr<vlq::IVLPacket> reply(pReply);
    reply->setField("PDU Type", static_cast<int64_t>(2));
    // The id is copied from the request so that the requester can match the reply to it.
    reply->setField("request-id", static_cast<int64_t>(SNMPRequestId(request)));
    reply->setField("error-status", static_cast<int64_t>(nErrorStatus));
    reply->setField("error-index", static_cast<int64_t>(nErrorIndex));
    for (const SVarBind& varBind : varBinds)
    {
        reply->AddField(varBind.strOID, varBind.nType, "UNKNOWN");
        // The type codes have the top bit set and are negative as int32_t: -2147483646 becomes
        // 0x80000002 here, so the comparisons with unsigned constants work.
        const uint32_t nType = static_cast<uint32_t>(varBind.nType);
        // For the number types the text must be numeric, as std::stoll throws otherwise: type
        // 0x80000041 with "7" sets the integer 7. Type 0x80000005 is added without a value, and
        // other types take the text as it is.
        if (nType == 0x80000002u || (nType >= 0x80000041u && nType <= 0x80000043u))
            reply->setField(varBind.strOID, static_cast<int64_t>(std::stoll(varBind.strValue)));
        else if (nType != 0x80000005u)
            reply->SetField(varBind.strOID, varBind.strValue);
    }
    std::string bytes;
    reply->ToBinary(bytes, 0, nullptr);
    return bytes;
}

// Takes the fields that follow "error-index" in the packet's order. Fields ending in
// "error-index", "1.3.6.1.2.1.1.5.0" give that one OID; a packet without "error-index" gives an
// empty list.
std::vector<std::string> SNMPVarBindNames(const vlq::IVLPacket& packet)
{
    std::vector<std::string> fields;
    packet.EnumFields(fields);
    const auto it = std::find(fields.begin(), fields.end(), "error-index");
    return it == fields.end() ? std::vector<std::string>() : std::vector<std::string>(it + 1, fields.end());
}

int SNMPRequestId(const vlq::IVLPacket& packet)
{
    int64_t nId = -1;
    packet.getField("request-id", nId);
    return static_cast<int>(nId);
}
