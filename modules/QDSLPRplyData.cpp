// modules - module drivers
// QDSLPRplyData: CQDSLPRplyData, the receiving of SLP attribute replies and the storing of their values.
#include "QDSLPRplyData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDSLP.h"
#include "QDSLPAttr.h"
#include "QDSLPDefine.h"
#include "QDStopWatch.h"
#include "QDStream.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLFunction.h"

namespace
{
// Waits for the answer to an SLP attribute request and turns it into property values. Receive
// repeats ReceiveOnce on timeouts; ReceiveOnce reads and decodes datagrams until Evaluate accepts
// one. Evaluate has Collect fill m_ValueMap and then Store convert those values into the target.
// The request packet must already be in the CQDSLP object, since it decides which datagram counts
// as the answer; the receive buffer and the reply slot are borrowed from that object too.
constexpr const char* kFile = "QDSLPRplyData";
constexpr const char* kFieldErrorCode = "Error Code";
constexpr const char* kFieldAttrAuths = "AttrAuths";
constexpr const char* kReplyLanguage = "en";
// The overflow bit of the SLPv2 flags word: the reply did not fit into its datagram.
constexpr int64_t kFlagOverflow = 0x8000;
// Field kinds of the reply's attributes: numbers and texts.
constexpr int32_t kKindNumber = static_cast<int32_t>(0x80000001u);
constexpr int32_t kKindInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kKindText = static_cast<int32_t>(0x80000004u);
constexpr int32_t kKindOctets = static_cast<int32_t>(0x80000044u);
constexpr const char* kReservedValueChars = "(),\\!<=>~";
constexpr const char* kBadTagChars = "*_\r\n\t";
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kLastControl = 0x1F;

CQDString Text(const std::string& bytes) { return CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8); }
} // namespace

CQDSLPRplyData::CQDSLPRplyData() = default;

CQDSLPRplyData::~CQDSLPRplyData() = default;

void CQDSLPRplyData::Receive(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pSLP == nullptr)
        return;
    // A retry value of 0 or below still gives one wait. With 3, two timeouts are swallowed and the
    // third is rethrown.
    for (int attempts = std::max(1, pSLP->GetRetry());;)
    {
        try
        {
            ReceiveOnce(pInstance, pParams, pSLP);
            return;
        }
        catch (EQDTimeoutException* pTimeout)
        {
            if (--attempts <= 0)
                throw;
            // Exceptions travel as pointers, so one that is not rethrown has to be deleted here.
            pTimeout->Delete();
        }
    }
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDSLPRplyData::ReceiveOnce(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr || pSLP == nullptr)
        return;
    CQDModuleInstance* pTransport = pInstance->GetFirstChild();
    if (pTransport == nullptr)
        return;
    CQDModuleParamCollection* pTransportParams = pTransport->GetParams();
    *pTransportParams = *pParams;
    IQDStream* pStream = pTransport->GetRecvStream();
    if (!pStream->IsOpen())
        pStream->Open(QD_STREAM_MODE_READ);
    // Receive already counts the repeats, so the transport gets 1. This and the timeout are set
    // after the parameters were assigned, which would otherwise overwrite them.
    pTransportParams->FindOrCreate("retry", true)->SetLong(1);
    CQDModuleParam* pTimeout = pTransportParams->FindOrCreate("timeout", true);
    std::vector<char>& buffer = pSLP->GetReceiveBuffer();
    std::unique_ptr<vlq::IVLPacket>& reply = pSLP->GetReplyPacketSlot();

    CQDStopWatch watch(pSLP->GetTimeout());
    watch.Start();
    for (;;)
    {
        // Taken from the watch anew before each read, so time spent on dropped datagrams counts
        // against the same budget.
        pTimeout->SetLong(watch.GetTimeout());
        // Cleared before the read, so that if Read throws, the slot holds no packet of an earlier
        // round.
        reply.reset();
        const int nRead = pStream->Read(buffer.data(), static_cast<int>(buffer.size()));
        bool bAccepted = false;
        if (nRead > 0)
        {
            vlq::IVLPacket* pDecoded = nullptr;
            const uint32_t nResult =
                vlq::CreatePacketFromBinary(std::string(buffer.data(), static_cast<size_t>(nRead)), pDecoded, 0, nullptr);
            // The slot takes ownership before the result is examined, so a packet handed back
            // along with an error is freed too.
            reply.reset(pDecoded);
            if (nResult == 0x80000005u)
                QD_THROW(EQDMemoryAllocException, QDSLP_MODULE, kFile);
            // A datagram that does not decode (another protocol, a stray or broken packet) is
            // dropped like a refused reply: it must not end the wait for the device's answer.
            bAccepted = nResult == 0 && reply && Evaluate(pSLP, reply.get(), pParams->GetTarget(), nRead);
        }
        if (bAccepted)
        {
            pTransport->SetLastPacketStatus(0);
            return;
        }
        pTransport->SetLastPacketStatus(1);
        watch.Update();
        // Checked after the evaluation, so a good reply that arrives at the very end is still
        // taken.
        if (watch.IsTimeout())
            QD_THROW(EQDTimeoutException, QDSLP_MODULE, kFile);
    }
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

bool CQDSLPRplyData::Evaluate(CQDSLP* pSLP, vlq::IVLPacket* pReply, CQDTarget* pTarget, int receivedLength)
{
    QD_WRAP_BEGIN
    if (pSLP == nullptr || pReply == nullptr || pTarget == nullptr)
        return false;
    int64_t nFlags = 0;
    if (pReply->getField("Flags", nFlags) != 0 || (nFlags & kFlagOverflow) != 0)
        return false;
    int64_t nNextExtension = 0;
    // An offset equal to the received length passes: with 200 bytes read, 200 is accepted and 201
    // refused.
    if (pReply->getField("Next Extension Offset", nNextExtension) != 0 || nNextExtension > receivedLength)
        return false;
    const vlq::IVLPacket* pRequest = pSLP->GetRequestPacket();
    bool bReply = false;
    // The return value of IsReplyOf tells whether the comparison worked, bReply what it found;
    // both are needed. Without a stored request nothing can match.
    if (pRequest == nullptr || pRequest->IsReplyOf(*pReply, bReply) != 0 || !bReply)
        return false;
    std::string language;
    if (pReply->GetField("Language Tag", language) != 0 || language != kReplyLanguage)
        return false;
    // A device that answers with an error has not given its attributes.
    int64_t nErrorCode = 0;
    if (pReply->getField(kFieldErrorCode, nErrorCode) != 0 || nErrorCode != 0)
        return false;
    // A refusal above this line leaves the values of the previous reply in m_ValueMap; one inside
    // Collect leaves it empty.
    if (!Collect(pReply))
        return false;
    Store(pSLP, pTarget);
    return true;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

bool CQDSLPRplyData::Collect(vlq::IVLPacket* pReply)
{
    QD_WRAP_BEGIN
    if (pReply == nullptr)
        return false;
    m_ValueMap.clear();
    std::vector<std::string> names;
    if (pReply->EnumFields(names) != 0)
        return false;
    // Field order carries the meaning: for Error Code, A, B, AttrAuths, C only A and B are taken.
    bool bTaking = false;
    for (const std::string& name : names)
    {
        if (name == kFieldErrorCode || name == kFieldAttrAuths)
        {
            bTaking = name == kFieldErrorCode;
            continue;
        }
        if (!bTaking)
            continue;
        int32_t nKind = 0;
        // A field whose type cannot be read is tried as a number and skipped if that fails too.
        if (pReply->GetFieldType(name, nKind) != 0)
            nKind = kKindNumber;
        std::string value;
        if (nKind == kKindNumber || nKind == kKindInteger)
        {
            int64_t nNumber = 0;
            if (pReply->getField(name, nNumber) != 0)
                continue;
            value = std::to_string(nNumber);
        }
        else if (nKind != kKindText && nKind != kKindOctets)
            continue;
        else if (pReply->GetField(name, value) != 0)
            continue;
        m_ValueMap.emplace(Text(name), std::vector<CQDString>{Text(value)});
    }
    return true;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

void CQDSLPRplyData::Store(CQDSLP* pSLP, CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
    if (pSLP == nullptr || pTarget == nullptr)
        return;
    // Held over the whole loop, so others who take this lock see the values of one reply together.
    CQDTargetLock lock(pTarget);
    CQDProperty* pRoot = pTarget->GetRootProperty();
    for (const auto& entry : m_ValueMap)
    {
        // Tags without a definition are skipped before FindProperty, which would create a property
        // for them.
        const CQDSLPAttr* pAttr = pSLP->FindAttr(entry.first);
        if (pAttr == nullptr || entry.second.empty())
            continue;
        if (CQDProperty* pProperty = pRoot->FindProperty(pAttr->GetPropertyPath().GetBuffer(), true))
            pAttr->Convert(entry.second.front(), *pProperty);
    }
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

bool CQDSLPRplyData::HasValidValueChars(CQDString& text) const
{
    const char* bytes = text.GetBuffer();
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Zero is excluded before strchr, which would match the terminator of the list. Bytes from
        // 0x80 up pass, so UTF-8 text is valid.
        if ((c >= 0x01 && c <= kLastControl) || c == kDelete || (c != 0 && std::strchr(kReservedValueChars, c) != nullptr))
            return false;
    }
    return true;
}

bool CQDSLPRplyData::IsValidValue(const CQDString& text) const
{
    // HasValidValueChars takes a non-const reference, hence the copy.
    CQDString copy(text);
    return HasValidValueChars(copy);
}

bool CQDSLPRplyData::IsValidTag(const CQDString& text) const
{
    if (!IsValidValue(text))
        return false;
    const char* bytes = text.GetBuffer();
    for (int i = 0; i < text.GetLength(); ++i)
        if (bytes[i] != 0 && std::strchr(kBadTagChars, bytes[i]) != nullptr)
            return false;
    return true;
}
