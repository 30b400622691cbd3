// modules - module drivers
// QDPC: CQDPC, the QDPC protocol engine of one module instance.
#include "QDPC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDMDQDPC.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDPCCompareVersion.h"
#include "QDPCFunction.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDPCPacketList.h"
#include "QDProperty.h"
#include "QDStopWatch.h"
#include "QDStream.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDThread.h"

namespace
{
// Runs packet lists against a device: builds each request, sends it through the first child
// instance and judges what comes back. CallMethod first reads options and device state into
// members that the later steps use. "Send" and "Request" then go through RunPacketList and
// ProcessFunction, while "Recv" waits for answers to the request ProcessFunction sent last.
// ReceiveReply reads until EvaluateReply gives a verdict that ends the wait or the time is up.
// Time-outs travel as exceptions, which the retry loops and RunPacketList drop or pass on.
// Exceptions are thrown as pointers, so a handler that swallows one calls its Delete().
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPC";

// The receive time-out's polling step of the idle "Recv".
constexpr int kIdleStepMs = 50;
// The to-address fan-out pauses after every fifth datagram of the first 500.
constexpr int kPauseLimit = 499;
constexpr int kPauseEvery = 5;

// The error flags of a function; those of a default function without one.
struct SFlags
{
    // With no function given, each class of error is reported, and data that comes with an error
    // code is not accepted.
    bool bOnUnsupported = true;
    bool bOnError = true;
    bool bOnErrorWithData = true;
    bool bErrorWithDataOK = false;
    explicit SFlags(const CQDPCFunction* pFunction)
    {
        if (pFunction == nullptr)
            return;
        bOnUnsupported = pFunction->IsOnUnsupported();
        bOnError = pFunction->IsOnError();
        bOnErrorWithData = pFunction->IsOnErrorWithData();
        bErrorWithDataOK = pFunction->IsErrorWithDataOK();
    }
};

// Writes all bytes of the packet and flushes.
void WriteDatagram(IQDStream* pStream, const CQDPCPacket* pPacket)
{
    pStream->Write(pPacket->GetData(), pPacket->GetSize());
    pStream->Flush();
}

// One datagram of a fan-out: a stop passes on, any other failure skips the address.
bool WriteToOne(IQDStream* pStream, const CQDPCPacket* pPacket)
{
    try
    {
        WriteDatagram(pStream, pPacket);
        return true;
    }
    catch (EQDStopFunctionException*)
    {
        // Without this handler the ones below would swallow the stop, and the fan-out would go on
        // to the next address.
        throw;
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    catch (...)
    {
    }
    return false;
}
} // namespace

// A null driver is allowed: CallMethod then finds no packet list and returns without sending.
CQDPC::CQDPC(CQDMDQDPC* pDriver) : m_pDriver(pDriver) {}

CQDPC::~CQDPC() = default;

void CQDPC::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    IQDModInstanceIF::ForwardToEach(pInstance, pParams);
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) {}

void CQDPC::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    // Both reads are repeated on every call, so neither options nor device values of an earlier
    // call carry over. The options also supply the suffix needed for the list name below.
    ReadOptions(pInstance, pParams);
    ReadDeviceState(pParams);
    const CQDString method = pParams->GetMethod();
    CQDString listName = QDRequestPacketListName(pParams);
    // The suffix selects a variant of the list: the name "Get" with the suffix "V2" looks up
    // "GetV2".
    if (m_strPacketListSuffix.GetLength() > 0)
        listName += m_strPacketListSuffix;
    const CQDPCPacketList* list = m_pDriver != nullptr ? m_pDriver->FindPacketList(listName.GetBuffer()) : nullptr;
    // An unknown list ends the call quietly, before the method name is looked at. This holds for
    // "Recv" too, although it does not use the list.
    if (list == nullptr)
        return;
    if (method.Compare("Send") == 0)
        RunPacketList(pInstance, pParams, list, false);
    else if (method.Compare("Recv") == 0)
        RecvMethod(pInstance, pParams);
    else if (method.Compare("Request") == 0)
        RunPacketList(pInstance, pParams, list, true);
    else
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

// Three layers, the later one winning: fixed defaults, then instance constants, then the call's
// own "timeout" and "retry". With a constant timeout of 3000 and a parameter of 500 the call waits
// 500 ms. The other options can be set by constants only.
void CQDPC::ReadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    m_bUseSubnet = false;
    m_bUseToAddrList = false;
    m_nRetry = 1;
    m_nTimeout = 10000;
    m_bUnicast = true;
    m_strPacketListSuffix = "";
    CQDModuleController* controller = pParams->GetController();
    if (controller != nullptr)
    {
        CQDString value;
        // Each successful lookup overwrites the shared value, so its conversion has to follow
        // directly, before the next lookup.
        const auto constant = [&](const char* name) {
            return QDResolveInstanceConst(controller, pInstance, name, value);
        };
        if (constant("retry"))
            m_nRetry = value.ToLong(1);
        if (constant("timeout"))
            m_nTimeout = value.ToLong(10000);
        if (constant("useSubnet"))
            m_bUseSubnet = value.ToBool(m_bUseSubnet);
        if (constant("useToAddrList"))
            m_bUseToAddrList = value.ToBool(m_bUseToAddrList);
        if (constant("unicast"))
            m_bUnicast = value.ToBool(m_bUnicast);
        if (constant("packetListSuffix"))
            m_strPacketListSuffix = value;
    }
    if (const CQDModuleParam* timeout = pParams->Find("timeout"))
        m_nTimeout = timeout->ToLong(10000);
    if (const CQDModuleParam* retry = pParams->Find("retry"))
        m_nRetry = retry->ToLong(1);
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::RunPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                          const CQDPCPacketList* pList, bool bRequest)
{
    QD_WRAP_BEGIN
    CQDModuleController* controller = pParams->GetController();
    // Progress needs a listener to receive it and a controller to post it; without either one the
    // list runs without events.
    const bool bEvents = pParams->GetProgressListener() != nullptr && controller != nullptr;
    CQDTarget* target = pParams->GetTarget();
    const int count = pList->GetCount();
    if (bEvents)
        controller->PostProgress(pInstance, pParams, target, "EVENT_START_PACKETLIST", count);
    int done = 0;
    for (int i = pList->GetFirst(); !pList->IsEnd(i); ++i)
    {
        const CQDPCFunction* function = pList->GetAt(i);
        const CQDPCPacketFormat* format = FindPacketFormat(function->GetName().GetBuffer());
        if (format != nullptr)
        {
            try
            {
                ProcessFunction(pInstance, pParams, pList, function, format, bRequest);
            }
            catch (EQDTimeoutException* pEx)
            {
                // A time-out ends the whole list only if the function asks for that; otherwise the
                // next function still runs. Other exceptions are not caught here and leave the
                // list without EVENT_END_PACKETLIST.
                if (function->IsOnTimeout())
                    throw;
                pEx->Delete();
            }
        }
        // Functions that were skipped count as well, be it for a missing format, an unmet
        // condition or a dropped time-out, so the progress still moves on to the end of the list.
        ++done;
        if (bEvents)
            controller->PostProgress(pInstance, pParams, target, "EVENT_DONE_ONE_PACKET", done);
    }
    if (bEvents)
        controller->PostProgress(pInstance, pParams, target, "EVENT_END_PACKETLIST", count);
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::ProcessFunction(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                            const CQDPCPacketList* /*pList*/, const CQDPCFunction* pFunction,
                            const CQDPCPacketFormat* pFormat, bool bRequest)
{
    QD_WRAP_BEGIN
    CQDTarget* target = pParams->GetTarget();
    // Resets the stored result before the checks below can skip the function, so that a code from
    // an earlier run does not pass for one of this run.
    SetResultProperty(target, pFormat, false, 0);
    if (QDPCCompareVersion(m_nDeviceVersion, pFormat->GetVersion()) < 0)
        return;
    const unsigned char letter = pFunction->GetPacketType();
    const CQDPCPacketDataFormat* dataFormat = pFormat->FindSendDataFormat(m_pDriver, m_nDeviceVersion, letter);
    // Only the types 'P' and 'Q' may go out without a data format; BuildData is then left out and
    // the packet has no data from it.
    if (dataFormat == nullptr && letter != 'P' && letter != 'Q')
        return;
    CQDModuleController* controller = pParams->GetController();
    const CQDString& condition = pFunction->GetCondition();
    // A condition that cannot be run for want of a controller counts as not met.
    if (condition.GetLength() > 0 &&
        (controller == nullptr || !controller->RunScript(condition.GetBuffer(), pInstance, pParams, nullptr)))
        return;

    // The request as the device's state has it: plain, and enciphered when the state says so.
    bool bEncipher = false;
    CQDPCPacket enciphered;
    // The order is fixed: header, data, then the length that depends on the data, and last the
    // cipher on a finished copy. m_SendPacket itself stays plain. The result tells whether
    // BuildData reported a change, and is false without a data format.
    const auto build = [&] {
        m_SendPacket.BuildHeader(this, pFunction);
        const bool bModified =
            dataFormat != nullptr && dataFormat->BuildData(this, pFunction, &m_SendPacket, target);
        m_SendPacket.SetDataLength();
        bEncipher = m_SendPacket.SelectCipher(this, pFormat) != CQDPCPacket::kCipherNone;
        if (bEncipher)
        {
            enciphered = m_SendPacket;
            enciphered.Encrypt(this, pFormat);
        }
        return bModified;
    };
    // An 'S' or 'I' request with nothing changed in it is not sent, unless the function forces it.
    if (!build() && (letter == 'S' || letter == 'I') && !pFunction->IsForceSetup())
        return;

    CQDModuleInstance* transport = pInstance->GetFirstChild();
    if (transport == nullptr)
        return;
    // Only a request that waits for a reply is repeated. The number counts tries, not repeats: a
    // retry of 3 sends up to three times, and 0 still sends once.
    int attempts = bRequest && m_nRetry >= 1 ? m_nRetry : 1;
    for (bool bFirst = true;; bFirst = false)
    {
        try
        {
            // A repeated try takes the device's state as it is now: a record can learn its cipher
            // while its first try waits (a search's later answer), and the first try's reply,
            // deciphered without it, was not the device's.
            if (!bFirst && RefreshDeviceState(pParams))
                build();
            // Chosen anew in each try, because build() may have switched between plain and
            // enciphered since the last one.
            const CQDPCPacket* packet = bEncipher ? &enciphered : &m_SendPacket;
            // A function marked this way goes out twice, plain first and then enciphered, and one
            // wait for the reply follows both.
            if (bEncipher && pFunction->IsSendUnencryption())
                SendPacket(pParams, transport, pFunction, dataFormat, &m_SendPacket);
            SendPacket(pParams, transport, pFunction, dataFormat, packet);
            // Replies are judged against the plain request: its MAC field is the device's.
            if (bRequest)
                ReceiveReply(pInstance, pParams, pFunction, pFormat, dataFormat, &m_SendPacket);
            break;
        }
        catch (EQDTimeoutException* pEx)
        {
            // With three attempts the first two time-outs are dropped here and the third passes on
            // to RunPacketList.
            if (--attempts <= 0)
                throw;
            pEx->Delete();
        }
    }
    // Kept for a later "Recv". This is reached only after a try that succeeded, and each function
    // replaces the values of the one before, so the last one counts. The packet is copied because
    // the next function builds into m_SendPacket again.
    m_pPendingFormat = pFormat;
    m_pPendingDataFormat = dataFormat;
    m_pPendingFunction = pFunction;
    m_PendingSent = m_SendPacket;
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::RecvMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (m_pPendingFunction != nullptr)
    {
        // A repeat only waits again and sends nothing. With a retry of 3 and a time-out of 10000
        // ms the waits can add up to about 30 seconds. The pending request is kept after a reply,
        // so the next "Recv" can collect a further answer to it.
        int attempts = std::max(1, m_nRetry);
        for (;;)
        {
            try
            {
                ReceiveReply(pInstance, pParams, m_pPendingFunction, m_pPendingFormat, m_pPendingDataFormat,
                             &m_PendingSent);
                return;
            }
            catch (EQDTimeoutException* pEx)
            {
                if (--attempts <= 0)
                    throw;
                pEx->Delete();
            }
        }
    }
    // With no request pending the method sits out the time and ends in a time-out. 10000 ms make
    // 200 sleeps and 201 checks for a stop, the last one after the final sleep.
    const int steps = m_nTimeout / kIdleStepMs;
    for (int i = 0; i <= steps; ++i)
    {
        // exchange reads and clears the flag in one step, so one stop ends one wait and is not
        // seen again by the next.
        if (m_bStop.exchange(false))
            QD_THROW(EQDStopFunctionException, kModule, kFile);
        if (i < steps)
            CQDThread::Sleep(kIdleStepMs);
    }
    QD_THROW(EQDTimeoutException, kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

// The packet goes to the first target that applies: the subnets, the address list, or the route
// the parameters give. An option that is on while its list is empty falls through to the next. In
// the two fan-outs a failed address is passed over, but a failure of the single write at the end
// reaches the caller.
void CQDPC::SendPacket(CQDModuleParamCollection* pParams, CQDModuleInstance* pTransport,
                       const CQDPCFunction* /*pFunction*/, const CQDPCPacketDataFormat* /*pDataFormat*/,
                       const CQDPCPacket* pPacket)
{
    QD_WRAP_BEGIN
    CQDModuleParamCollection* route = pTransport->GetParams();
    *route = *pParams;
    IQDStream* stream = pTransport->GetSendStream();
    if (stream == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    if (!stream->IsOpen())
        stream->Open(1);
    // An empty address is taken out of the child's parameters instead of being handed on as an
    // address.
    if (CQDModuleParam* to = route->Find("toAddress"))
        if (to->ToString(nullptr).GetLength() == 0)
            route->Remove(to->GetName().GetBuffer());
    CQDModuleController* controller = pParams->GetController();
    CQDSubnetInfoList* subnets = controller != nullptr && m_bUseSubnet ? controller->GetSubnetInfoList() : nullptr;
    if (subnets != nullptr && subnets->GetCount() > 0)
    {
        CQDModuleParam* to = route->FindOrCreate("toAddress", true);
        for (CQDSubnetInfoIterator it = subnets->Begin(); !it.IsEnd(); it.Next())
        {
            // The address is all that differs between the writes, so it must be set before each
            // one.
            to->SetString(it.Get()->GetMaskedAddress());
            WriteToOne(stream, pPacket);
        }
        return;
    }
    CQDSubnetInfoList* addresses =
        controller != nullptr && m_bUseToAddrList ? controller->GetToAddrInfoList() : nullptr;
    if (addresses != nullptr && addresses->GetCount() > 0)
    {
        CQDModuleParam* to = route->FindOrCreate("toAddress", true);
        int sent = 0;
        for (CQDSubnetInfoIterator it = addresses->Begin(); !it.IsEnd(); it.Next())
        {
            to->SetString(it.Get()->GetAddress());
            if (!WriteToOne(stream, pPacket))
                continue;
            // Only datagrams that went out are counted. The pause falls after the 1st, 6th, 11th
            // and so on up to the 496th, which makes 100 pauses of 1 ms; at 500 the counter stands
            // still and the rest go out without a pause.
            if (sent <= kPauseLimit)
            {
                if (sent % kPauseEvery == 0)
                    CQDThread::Sleep(1);
                ++sent;
            }
        }
        return;
    }
    WriteDatagram(stream, pPacket);
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::ReceiveReply(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                         const CQDPCFunction* pFunction, const CQDPCPacketFormat* pFormat,
                         const CQDPCPacketDataFormat* pDataFormat, const CQDPCPacket* pSent)
{
    QD_WRAP_BEGIN
    CQDModuleInstance* transport = pInstance->GetFirstChild();
    if (transport == nullptr)
        return;
    m_RecvPacket.Clear();
    CQDModuleParamCollection* route = transport->GetParams();
    *route = *pParams;
    IQDStream* stream = transport->GetRecvStream();
    if (stream == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    CQDTarget* target = pParams->GetTarget();
    int remaining = m_nTimeout;
    CQDStopWatch watch(m_nTimeout);
    watch.Start();
    // The child is told to try once, since repeating is the business of the loops in
    // ProcessFunction and RecvMethod.
    route->FindOrCreate("retry", true)->SetLong(1);
    CQDModuleParam* timeout = route->FindOrCreate("timeout", true);
    for (;;)
    {
        // Each read gets only the time that is left: if a stray datagram arrives after 4000 of
        // 10000 ms, the next read may wait 6000. Foreign traffic therefore does not stretch the
        // wait.
        timeout->SetLong(remaining);
        const int n = stream->Read(m_RecvPacket.GetData(), CQDPCPacket::kCapacity);
        // The size is held between 0 and kCapacity, as the checks of the reply rely on it; a
        // negative count becomes an empty packet.
        m_RecvPacket.SetSize(std::min(std::max(n, 0), static_cast<int>(CQDPCPacket::kCapacity)));
        const int verdict = EvaluateReply(target, &m_RecvPacket, pSent, pFunction, pFormat, pDataFormat);
        SetResultProperty(target, pFormat, true, m_RecvPacket.GetResult());
        // The child is told 0 for an accepted reply, 1 for a datagram that is no reply, and 2 for
        // one that was ignored or tolerated.
        transport->SetLastPacketStatus(verdict == kAccepted ? 0 : verdict == kNotAReply ? 1 : 2);
        // A tolerated error ends the wait just as an answer does; the other two verdicts read on
        // while time is left.
        if (verdict == kAccepted || verdict == kTolerated)
            return;
        remaining = watch.Update();
        if (watch.IsTimeout())
            QD_THROW(EQDTimeoutException, kModule, kFile);
    }
    QD_WRAP_END(kModule, kFile)
}

const CQDPCPacketFormat* CQDPC::FindPacketFormat(const char* name) const
{
    return m_pDriver != nullptr ? m_pDriver->FindPacketFormat(name) : nullptr;
}

// The checks go from form to content: shape of the datagram, match with the request, deciphering,
// sending device, result code and last the body. Only then does this method write to the target.
// An error the function wants reported leaves as EQDErrorResultException and not as a verdict.
int CQDPC::EvaluateReply(CQDTarget* pTarget, CQDPCPacket* pReply, const CQDPCPacket* pSent,
                         const CQDPCFunction* pFunction, const CQDPCPacketFormat* pFormat,
                         const CQDPCPacketDataFormat* pDataFormat)
{
    QD_WRAP_BEGIN
    if (pReply == nullptr || !pReply->IsLongEnough() || !pReply->HasMagic() || pReply->GetPacketType() == 0)
        return kNotAReply;
    // A datagram that ends before the data its header announces was cut short on its way: its
    // field list is not whole, so it is no reply, as one too short for the header is not. (A
    // longer datagram is read up to its fields; enciphering may add a byte.)
    if (pReply->GetDataLength() + CQDPCPacket::kHeaderSize > pReply->GetSize())
        return kNotAReply;
    if (pSent != nullptr)
    {
        // Packet type, device type and function must all match the request; a late answer to a
        // different function is passed over this way.
        if (!pReply->IsReplyOf(pSent->GetPacketType()) || pReply->GetDeviceType() != pSent->GetDeviceType() ||
            !pReply->IsSameFunction(pSent->GetFunctionPointer()))
            return kNotAReply;
    }
    else if (pFormat == nullptr)
    {
        // With neither request nor format, the reply's own codes name the format: device type 0x01
        // and function bytes 0x02 0x0a give "01020a". Six digits and the terminator fit into the
        // eight bytes.
        const unsigned char* code = pReply->GetFunctionPointer();
        char name[8];
        std::snprintf(name, sizeof name, "%02x%02x%02x", pReply->GetDeviceType(), code[0], code[1]);
        pFormat = FindPacketFormat(name);
        if (pFormat == nullptr)
            return kNotAReply;
    }
    const unsigned short result = pReply->GetResult();
    const unsigned char letter = pReply->GetPacketType();
    const SFlags flags(pFunction);

    // Every verdict below needs the deciphered reply and the device's own address first, so that
    // another device's error is only ignored.
    const CQDPCPacketDataFormat* recvFormat = nullptr;
    try
    {
        pReply->Decrypt(this, pFormat);
        recvFormat = pFormat != nullptr
                         ? pFormat->FindRecvDataFormat(m_pDriver, m_nDeviceVersion, pReply->GetResultPointer(), letter)
                         : nullptr;
    }
    catch (EQDInvalidParamException* pEx)
    {
        // A packet that cannot be deciphered or matched to a layout is treated like a foreign
        // datagram, so the wait goes on instead of ending in an error.
        pEx->Delete();
        return kNotAReply;
    }
    if (!IsExpectedDevice(pReply, pSent, pDataFormat, recvFormat))
        return kIgnored;

    const auto raise = [&] {
        throw new EQDErrorResultException(kModule, kFile, __LINE__, GetProtocolName(letter, pFormat).GetBuffer(),
                                          result);
    };
    // The codes are tested from the top down, so each test sees only its own band: 0xFF00 and
    // above, then 0xF000 to 0xFEFF, then 0x1000 to 0xDFFF. Codes below 0x1000 and from 0xE000 to
    // 0xEFFF go on to be accepted.
    if (result >= 0xFF00)
    {
        // In broadcast mode 0xFF01 is the one code of this band that still counts; it is raised or
        // tolerated as in unicast mode.
        if (!m_bUnicast && result != 0xFF01)
            return kIgnored;
        if (flags.bOnUnsupported)
            raise();
        return kTolerated;
    }
    if (result >= 0xF000)
    {
        if (!m_bUnicast)
            return kIgnored;
        if (flags.bOnError)
            raise();
        return kTolerated;
    }
    // With bErrorWithDataOK set, a code such as 0x1001 is not an error, and the data is read below
    // like that of any accepted reply.
    if (result >= 0x1000 && result <= 0xDFFF && !flags.bErrorWithDataOK)
    {
        // In broadcast mode it is one device's answer, as a plain error is: it never ends the
        // receive of the others.
        if (!m_bUnicast)
            return kIgnored;
        if (flags.bOnErrorWithData)
            raise();
        return kTolerated;
    }

    // Without a target there is nowhere to store values, so the reply is accepted without its body
    // being read.
    if (pTarget == nullptr)
        return kAccepted;
    if (recvFormat != nullptr)
    {
        try
        {
            recvFormat->ParseData(this, pFunction, pReply, pTarget);
        }
        catch (EQDInvalidParamException* pEx)
        {
            // A body that does not fit its layout is no reply; nothing was stored.
            pEx->Delete();
            return kNotAReply;
        }
    }
    if (pFunction != nullptr && pFunction->IsSaveDeviceNumber())
    {
        // The lock spans lookup and write, because GetKeyProperty takes none itself and may create
        // the property here.
        CQDTargetLock lock(pTarget);
        if (CQDProperty* number = GetKeyProperty(pTarget, "DeviceNumber", true))
            number->SetByte(pReply->GetDeviceNumber());
    }
    return kAccepted;
    QD_WRAP_END(kModule, kFile)
}

// Compares MAC addresses, and answers true whenever there is nothing to compare: no receive
// format, no known address, or no address field in the reply. An address carried in the request
// takes precedence over the one read from the target.
bool CQDPC::IsExpectedDevice(const CQDPCPacket* pReply, const CQDPCPacket* pSent,
                             const CQDPCPacketDataFormat* pDataFormat,
                             const CQDPCPacketDataFormat* pRecvDataFormat) const
{
    if (pRecvDataFormat == nullptr)
        return true;
    const int macBytes = 6;
    const int headerAndMAC = CQDPCPacket::kHeaderSize + macBytes;
    unsigned char expected[6];
    const int sentOffset = pDataFormat != nullptr ? pDataFormat->GetMACFieldOffset() : -1;
    // Field offsets count from the end of the header. With an offset of 4 the packet must hold the
    // header and 10 more bytes before the six address bytes are copied.
    if (sentOffset >= 0 && pSent != nullptr && pSent->GetSize() >= sentOffset + headerAndMAC)
        std::memcpy(expected, pSent->GetData() + CQDPCPacket::kHeaderSize + sentOffset, macBytes);
    else if (m_MACAddress.IsEmpty())
        return true;
    else
        std::memcpy(expected, m_MACAddress.GetBytes(), macBytes);
    const int replyOffset = pRecvDataFormat->GetMACFieldOffset();
    if (replyOffset < 0)
        return true;
    // A reply whose layout has an address but which ends before it is not taken as the device's.
    if (pReply->GetSize() < replyOffset + headerAndMAC)
        return false;
    return std::memcmp(pReply->GetData() + CQDPCPacket::kHeaderSize + replyOffset, expected, macBytes) == 0;
}

void CQDPC::SetResultProperty(CQDTarget* pTarget, const CQDPCPacketFormat* pFormat, bool bReply, unsigned short result)
{
    QD_WRAP_BEGIN
    if (pTarget == nullptr || pFormat == nullptr || pFormat->GetPropertyPath().GetLength() == 0)
        return;
    CQDTargetLock lock(pTarget);
    CQDProperty* root = pTarget->GetRootProperty();
    // The property is created when absent, so it exists after the first run even if no reply
    // comes.
    CQDProperty* property = root != nullptr ? root->FindProperty(pFormat->GetPropertyPath().GetBuffer(), true) : nullptr;
    if (property == nullptr)
        return;
    // Without a reply only the type is set to 0, which keeps "no answer yet" apart from a reply
    // whose code is 0.
    if (bReply)
        property->SetUShort(result);
    else
        property->SetType(0);
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDPC::GetProtocolName(unsigned char letter, const CQDPCPacketFormat* pFormat) const
{
    CQDString name("QDPC");
    if (pFormat == nullptr)
        return name;
    name += "(";
    name += pFormat->GetDeviceTypeText();
    name += "-";
    name += pFormat->GetFunctionText();
    name += " ";
    // Taking off 0x20 turns a small ASCII letter into its capital: 's' (0x73) becomes 'S' (0x53).
    name += static_cast<char>(letter - 0x20);
    name += ")";
    return name;
}

// Only sets the flag. The idle wait of RecvMethod picks it up within about one 50 ms step and
// clears it; until then Rewind refuses.
void CQDPC::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) { m_bStop = true; }

bool CQDPC::Rewind()
{
    if (m_bStop)
        return false;
    // Forgets the last request, so the next "Recv" idles until its time-out instead of judging
    // datagrams against an old packet.
    m_pPendingFormat = nullptr;
    m_pPendingDataFormat = nullptr;
    m_pPendingFunction = nullptr;
    m_PendingSent = CQDPCPacket();
    return true;
}

// Values set here last until the next CallMethod, whose ReadDeviceState replaces them with those
// of the target.
void CQDPC::SetDeviceState(int nVersion, unsigned char byEncryptionMode, unsigned char byEncryptionType,
                           unsigned char byDeviceNumber, const CQDMACAddress& mac)
{
    m_nDeviceVersion = nVersion;
    m_byEncryptionMode = byEncryptionMode;
    m_byEncryptionType = byEncryptionType;
    m_byDeviceNumber = byDeviceNumber;
    m_MACAddress = mac;
}

// Takes no lock itself; ReadDeviceState and EvaluateReply hold the target's lock around the call
// and the use of the result. Null means that the target, the driver, the key's path or the root is
// missing, or that the property was not found.
CQDProperty* CQDPC::GetKeyProperty(CQDTarget* pTarget, const char* key, bool create) const
{
    QD_WRAP_BEGIN
    if (pTarget == nullptr || m_pDriver == nullptr)
        return nullptr;
    const CQDString* path = m_pDriver->GetKeyPropertyPath(key);
    if (path == nullptr)
        return nullptr;
    CQDProperty* root = pTarget->GetRootProperty();
    return root != nullptr ? root->FindProperty(path->GetBuffer(), create) : nullptr;
    QD_WRAP_END(kModule, kFile)
}

// All fields are reset first, so a property the target lacks gives 0 or an empty address and not
// the value of the previous target. The five properties are read under one lock and so belong
// together.
void CQDPC::ReadDeviceState(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    unsigned char byVersion = 0;
    m_byEncryptionMode = 0;
    m_byEncryptionType = 0;
    m_byDeviceNumber = 0;
    m_MACAddress.Clear();
    CQDTarget* target = pParams != nullptr ? pParams->GetTarget() : nullptr;
    if (target != nullptr)
    {
        CQDTargetLock lock(target);
        if (const CQDProperty* p = GetKeyProperty(target, "QDPCVersion", false))
            byVersion = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "DeviceNumber", false))
            m_byDeviceNumber = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "EncryptionMode", false))
            m_byEncryptionMode = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "EncryptionType", false))
            m_byEncryptionType = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "MACAddress", false))
            ReadMACAddress(*p, m_MACAddress);
    }
    // The target holds the version as a character, which the driver's map turns into a number. A
    // target without the property gives byte 0, and a character without an entry gives -1.
    m_nDeviceVersion = m_pDriver != nullptr ? m_pDriver->VersionCharToNumber(byVersion) : 0;
    QD_WRAP_END(kModule, kFile)
}

// Reads the state again and tells whether any value differs, which is the sign for ProcessFunction
// to rebuild its packet. The old values have to be copied first, since ReadDeviceState overwrites
// the members.
bool CQDPC::RefreshDeviceState(CQDModuleParamCollection* pParams)
{
    const int nVersion = m_nDeviceVersion;
    const unsigned char byMode = m_byEncryptionMode;
    const unsigned char byType = m_byEncryptionType;
    const unsigned char byNumber = m_byDeviceNumber;
    const CQDMACAddress mac = m_MACAddress;
    ReadDeviceState(pParams);
    return nVersion != m_nDeviceVersion || byMode != m_byEncryptionMode || byType != m_byEncryptionType ||
           byNumber != m_byDeviceNumber || std::memcmp(mac.GetBytes(), m_MACAddress.GetBytes(), 6) != 0;
}

void CQDPC::ReadMACAddress(const CQDProperty& property, CQDMACAddress& mac)
{
    const CQDByteArray bytes = property.ToBinary(nullptr, 0);
    // Only a binary value of exactly six bytes is taken as it is; a text, or a binary value of
    // another length, is parsed from its text form.
    if (property.GetValueType() == QD_VT_BINARY && bytes.GetSize() == 6)
        mac.SetBytes(bytes.GetData());
    else
        mac.Parse(property.ToString(nullptr).GetBuffer());
}

bool CQDPC::IsUseSubnet() const { return m_bUseSubnet; }
bool CQDPC::IsUseToAddrList() const { return m_bUseToAddrList; }
int CQDPC::GetRetry() const { return m_nRetry; }
int CQDPC::GetTimeout() const { return m_nTimeout; }
// This and the next method give out the members themselves, so the content changes with the next
// request built or datagram read.
CQDPCPacket* CQDPC::GetSendPacket() { return &m_SendPacket; }
CQDPCPacket* CQDPC::GetRecvPacket() { return &m_RecvPacket; }
int CQDPC::GetDeviceVersion() const { return m_nDeviceVersion; }
bool CQDPC::IsUnicast() const { return m_bUnicast; }
unsigned char CQDPC::GetEncryptionMode() const { return m_byEncryptionMode; }
unsigned char CQDPC::GetEncryptionType() const { return m_byEncryptionType; }
unsigned char CQDPC::GetDeviceNumber() const { return m_byDeviceNumber; }
const CQDMACAddress& CQDPC::GetMACAddress() const { return m_MACAddress; }
