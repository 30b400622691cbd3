// modules - module drivers
// QDSLP: CQDSLP, the module instance of the SLP module: attribute requests and their replies.
#include "QDSLP.h"

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDMDSLP.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDSLPDefine.h"
#include "QDSLPPacketList.h"
#include "VLSDK/VLFunction.h"

namespace
{
// Holds the packets, options and receive buffer of one SLP instance and runs its calls.
// ForwardToEach must come first, as it creates the request packet without which nothing is sent;
// Terminate drops it again. CallMethod finds the packet list through the driver, refreshes the
// options and then lets the list send, the reply data receive, or both. The list and the reply
// data get this object passed in and read options, packets and definitions back through its
// getters.
constexpr const char* kFile = "QDSLP";
constexpr const char* kRequestCommand = "KavroSLP.Probe";
constexpr int kDefaultRetry = 1;
constexpr int kDefaultTimeout = 10000;
constexpr double kDefaultVersion = 1.0;
// The request-multicast bit of the SLPv2 flags word.
constexpr uint16_t kFlagRequestMulticast = 0x2000;
// A datagram of any size fits: a reply is never cut to a smaller buffer.
constexpr size_t kReceiveBufferSize = 65535;
} // namespace

CQDSLP::CQDSLP(CQDMDSLP* pDriver)
    : m_nRetry(kDefaultRetry), m_nTimeout(kDefaultTimeout), m_bUseSubnet(false), m_dVersion(kDefaultVersion),
      m_nRequestFlags(0), m_pDriver(pDriver)
{
}

CQDSLP::~CQDSLP() = default;

void CQDSLP::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    IQDModInstanceIF::ForwardToEach(pInstance, pParams);
    // Both packets go before the new one is created, so a failed creation can't leave an old one
    // in use.
    m_pReplyPacket.reset();
    m_pRequestPacket.reset();
    vlq::IVLPacket* pCreated = nullptr;
    const uint32_t nResult = vlq::CreatePacket(kRequestCommand, pCreated);
    // Takes ownership before the result is examined, so a packet handed back together with an
    // error is still deleted when one of the throws below leaves the method.
    std::unique_ptr<vlq::IVLPacket> created(pCreated);
    if (nResult == 0x80000003u)
        QD_THROW(EQDInvalidParamException, QDSLP_MODULE, kFile);
    if (nResult == 0x80000005u)
        QD_THROW(EQDMemoryAllocException, QDSLP_MODULE, kFile);
    // A zero result without a packet counts as a failure too.
    if (nResult != 0 || !created)
        QD_THROW_ARGS(EQDUnexpectedException, QDSLP_MODULE, kFile, nResult);
    m_pRequestPacket = std::move(created);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDSLP::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    // Without a request packet, later requests return without sending until ForwardToEach has run
    // again.
    m_pReplyPacket.reset();
    m_pRequestPacket.reset();
}

void CQDSLP::Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, QDSLP_MODULE, kFile);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDSLP::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, QDSLP_MODULE, kFile);
    const CQDString method = pParams->GetMethod();
    const CQDString listName = QDRequestPacketListName(pParams);
    CQDSLPPacketList* pList = m_pDriver != nullptr ? m_pDriver->FindPacketList(listName) : nullptr;
    // This return comes before the method check, so an unsupported method raises its exception
    // only when the packet list exists.
    if (pList == nullptr)
        return;
    // Reloaded for each call, before anything is sent, because sending reads the options through
    // the getters.
    LoadOptions(pInstance, pParams);
    // "Request" sets both flags; the send below then runs before the receive.
    const bool bSend = method.Compare("AttrRqst") == 0 || method.Compare("Request") == 0;
    const bool bReceive = method.Compare("AttrRply") == 0 || method.Compare("Request") == 0;
    if (!bSend && !bReceive)
        QD_THROW_ARGS(EQDUnsupportedException, QDSLP_MODULE, kFile, method.GetBuffer());
    if (bSend)
        pList->Run(pInstance, pParams, this);
    if (bReceive)
        m_RplyData.Receive(pInstance, pParams, this);
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

// Later sources override earlier ones: defaults, then constants, then parameters. A "retry"
// constant of 3 with a "retry" parameter of 5 gives 5.
void CQDSLP::LoadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    m_nRetry = kDefaultRetry;
    // Every option returns to its default first, so nothing carries over from the previous call.
    // With null parameters these defaults are the result.
    m_nTimeout = kDefaultTimeout;
    m_bUseSubnet = false;
    m_dVersion = kDefaultVersion;
    m_nRequestFlags = 0;
    if (pParams == nullptr)
        return;
    CQDModuleController* pController = pParams->GetModuleController();
    CQDString value;
    if (QDResolveInstanceConst(pController, pInstance, "retry", value))
        m_nRetry = value.ToLong(kDefaultRetry);
    if (QDResolveInstanceConst(pController, pInstance, "timeout", value))
        m_nTimeout = value.ToLong(kDefaultTimeout);
    if (QDResolveInstanceConst(pController, pInstance, "useSubnet", value))
        m_bUseSubnet = value.ToBool(false);
    if (QDResolveInstanceConst(pController, pInstance, "version", value))
        m_dVersion = value.ToDouble(kDefaultVersion);
    // The fallback passed for a parameter is 0, not the default used for the constant.
    if (const CQDModuleParam* pRetry = pParams->Find("retry"))
        m_nRetry = pRetry->ToLong(0);
    if (const CQDModuleParam* pTimeout = pParams->Find("timeout"))
        m_nTimeout = pTimeout->ToLong(0);

    // The transport's own cast type tells whether the request goes to many devices at once.
    CQDModuleInstance* pTransport = pInstance != nullptr ? pInstance->GetFirstChild() : nullptr;
    // The string is shared by all the lookups and may still hold an earlier constant, such as the
    // version text.
    value.Empty();
    if (pTransport != nullptr && QDResolveInstanceConst(pController, pTransport, "castType", value) &&
        (value.Compare("broadcast") == 0 || value.Compare("multicast") == 0))
        m_nRequestFlags = kFlagRequestMulticast;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

CQDSLPAttrRqst* CQDSLP::FindAttrRqst(const CQDString& name) const
{
    return m_pDriver != nullptr ? m_pDriver->FindAttrRqst(name) : nullptr;
}

CQDSLPAttr* CQDSLP::FindAttr(const CQDString& tag) const
{
    return m_pDriver != nullptr ? m_pDriver->FindAttr(tag) : nullptr;
}

// Without a driver the identifier is always 0, so requests can't be told apart by it.
uint16_t CQDSLP::NextXID() { return m_pDriver != nullptr ? m_pDriver->NextXID() : 0; }

vlq::IVLPacket* CQDSLP::GetRequestPacket() const { return m_pRequestPacket.get(); }

// Returned by reference so that the receiver can put a new packet in; assigning one deletes the
// packet held before.
std::unique_ptr<vlq::IVLPacket>& CQDSLP::GetReplyPacketSlot() { return m_pReplyPacket; }

int CQDSLP::GetPacketSize() const { return m_pDriver != nullptr ? m_pDriver->GetPacketSize() : 0; }

int CQDSLP::GetRetry() const { return m_nRetry; }

int CQDSLP::GetTimeout() const { return m_nTimeout; }

bool CQDSLP::IsUseSubnet() const { return m_bUseSubnet; }

double CQDSLP::GetVersion() const { return m_dVersion; }

uint16_t CQDSLP::GetRequestFlags() const { return m_nRequestFlags; }

// The buffer is allocated on first use and kept for the life of the instance. It isn't cleared
// between calls, so only the length of the current receive tells which bytes are new.
std::vector<char>& CQDSLP::GetReceiveBuffer()
{
    if (m_ReceiveBuffer.empty())
        m_ReceiveBuffer.resize(kReceiveBufferSize);
    return m_ReceiveBuffer;
}
