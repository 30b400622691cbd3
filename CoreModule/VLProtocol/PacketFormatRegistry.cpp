// CoreModule - core communication library
// CPacketFormatRegistry: the loaded protocols, one behaviour each, and the packets made from them.
#include "VLProtocol/PacketFormatRegistry.h"

#include <limits>
#include <memory>
#include <new>

#include "PXP_Parser.h"
#include "VLLog/VLLog.h"
#include "VLLog/VLScopedLogFunc.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatPXPInputStream.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"
#include "VLProtocol/QDPCBehaviorOperations.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Keeps one behaviour object per protocol in a map sorted by name, and turns definition texts,
// command names and received bytes into packets through it. Load drives the parser over the text
// and hands each protocol's element to its behaviour, which addSupportProtocol has obtained from
// the behaviour factory beforehand. Look-ups, packet creation by name and decoding hold the reader
// side of m_lock while they use a behaviour; adding a protocol and Unload take the writer side.
// Packets share ownership of their behaviour, so it can outlive its map entry.
const char* const kSecureSNMPProtocolName = "KSNMPv1s";

namespace
{

const char* const kRootElement = "PacketFormat";
constexpr char kProtocolSeparator = '.';

// How a failed decoding attempt changes the answer when no protocol decodes the data: "too short"
// counts only while nothing better is known, a missing format always; a refusal ends the search.
bool MergeDecodeResult(uint32_t nAttempt, uint32_t& nAggregate)
{
    // Too short replaces nothing but the starting VL_E_FAIL. A too-short attempt followed by a
    // missing format therefore gives VL_E_DEFINITION, and so does the reverse order. Other codes,
    // such as VL_E_INVALID_ARG from a protocol that does not recognise the bytes, leave the answer
    // as it is.
    if (nAttempt == VL_E_DATA_TOO_SHORT)
    {
        if (nAggregate == VL_E_FAIL)
            nAggregate = nAttempt;
    }
    else if (nAttempt == VL_E_DEFINITION)
        nAggregate = nAttempt;
    else if (nAttempt == VL_E_REQUEST_REFUSED)
    {
        nAggregate = nAttempt;
        // True makes DecodeFromBinary stop at once, so no later protocol can overwrite a refusal.
        return true;
    }
    return false;
}

} // namespace

CPacketFormatRegistry& CPacketFormatRegistry::GetInstance()
{
    // A function-local static is built on the first call, and the language makes simultaneous
    // first calls wait for it.
    static CPacketFormatRegistry s_registry;
    return s_registry;
}

uint32_t CPacketFormatRegistry::Load(const std::string& strDefinitions)
{
    uint32_t nResult = VL_E_FAIL;
    // The trace object is given the address of nResult, so each return below assigns the code to
    // it first. Keep that pattern when adding an exit.
    CVLScopedLogFunc log("Load", &nResult);
    // The stream counts its position in an int32_t, which a longer text would overflow.
    if (strDefinitions.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return nResult = VL_E_INVALID_ARG;

    PXP_Parser parser;
    CPacketFormatPXPInputStream stream(strDefinitions);
    if (!parser.Initialize(&PXP_DEFAULT_LIMITS) || !parser.SetInputStream(&stream))
    {
        CVLLog::Error("%s:%x PXP:%?i", "Load", VL_E_DEFINITION_XML, parser.GetErrorCode());
        return nResult = VL_E_DEFINITION_XML;
    }
    return nResult = parseXML(parser);
}

uint32_t CPacketFormatRegistry::parseXML(PXP_Parser& parser)
{
    // The depth is 0 outside the root element and 1 inside it. Events other than tags, errors and
    // the end of the document are passed over.
    int nDepth = 0;
    for (;;)
    {
        switch (parser.Next())
        {
        case PXP_EVENT_ERROR:
            CVLLog::Error("%s:%x PXP:%?i", "parseXML", VL_E_DEFINITION_XML, parser.GetErrorCode());
            return VL_E_DEFINITION_XML;
        case PXP_EVENT_END_DOCUMENT:
            return VL_OK;
        case PXP_EVENT_START_TAG:
        {
            const char* szName = parser.GetName();
            // A std::string must not be built from a null pointer, so a missing name becomes an
            // empty one.
            const std::string strName = szName != nullptr ? szName : "";
            if (nDepth == 0)
            {
                if (strName != kRootElement)
                {
                    CVLLog::Error("%s:%x %s IS NOT PACKETFORMAT!", "parseXML", VL_E_DEFINITION, strName);
                    return VL_E_DEFINITION;
                }
                nDepth = 1;
            }
            else if (nDepth == 1)
            {
                // The behaviour reads its element through the end tag, so the depth stays 1.
                uint32_t nResult = addSupportProtocol(strName);
                if (nResult != VL_OK)
                    return nResult;
                // The reader lock must come after addSupportProtocol, which takes the writer lock
                // itself: asking for that while holding this one could block the thread on its own
                // lock.
                Poco::ScopedReadRWLock lock(m_lock);
                Poco::SharedPtr<IProtocolBehavior> spBehavior;
                // Between the two locks another thread may have called Unload, so the protocol is
                // looked up again and may be gone by now.
                nResult = GetBehavior(strName, spBehavior);
                if (nResult == VL_OK)
                    nResult = spBehavior->ParseXMLElement(parser);
                if (nResult != VL_OK)
                    return nResult;
            }
            else
                ++nDepth;
            break;
        }
        case PXP_EVENT_END_TAG:
            --nDepth;
            break;
        default:
            break;
        }
    }
}

uint32_t CPacketFormatRegistry::addSupportProtocol(const std::string& strProtocol)
{
    // Check and insertion share one writer lock, so two threads that load the same protocol end up
    // with one behaviour. Finding it present counts as success and keeps the object with what it
    // has read so far.
    Poco::ScopedWriteRWLock lock(m_lock);
    if (m_mapBehaviors.count(strProtocol) != 0)
        return VL_OK;
    IProtocolBehavior* pCreated = nullptr;
    const uint32_t nResult = CProtocolBehaviorFactory::GetInstance().Create(strProtocol, pCreated);
    if (nResult != VL_OK)
        return nResult;
    std::unique_ptr<IProtocolBehavior> pOwned(pCreated);
    try
    {
        // The unique_ptr gives up the object only once the SharedPtr is complete. If building the
        // SharedPtr throws for lack of memory, the object still has an owner that deletes it.
        Poco::SharedPtr<IProtocolBehavior> spBehavior(pOwned.get());
        pOwned.release();
        if (!m_mapBehaviors.emplace(strProtocol, spBehavior).second)
        {
            CVLLog::Error("%s:%x %s ALREADY EXISTS!", "addSupportProtocol", VL_E_DEFINITION, strProtocol);
            return VL_E_DEFINITION;
        }
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x %s", "addSupportProtocol", VL_E_OUT_OF_MEMORY, e.what());
        return VL_E_OUT_OF_MEMORY;
    }
    return VL_OK;
}

uint32_t CPacketFormatRegistry::GetBehavior(const std::string& strProtocol,
                                            Poco::SharedPtr<IProtocolBehavior>& spBehavior) const
{
    const auto it = m_mapBehaviors.find(strProtocol);
    if (it == m_mapBehaviors.end())
        return VL_E_NO_PACKET_FORMAT;
    // The caller gets a shared reference, which keeps the object alive even if its map entry goes.
    // For an unknown name spBehavior is not touched.
    spBehavior = it->second;
    return VL_OK;
}

uint32_t CPacketFormatRegistry::Unload()
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("Unload", &nResult, true);
    // The writer lock waits until running look-ups and decodings have released the reader lock.
    Poco::ScopedWriteRWLock lock(m_lock);
    m_mapBehaviors.clear();
    return nResult = VL_OK;
}

// Look-up and use happen under one reader lock, so the behaviour cannot be unloaded in between;
// the callable must not ask for the writer lock. For an absent protocol the callable is not run,
// and the outputs it would set keep their values.
template <typename TUse>
uint32_t CPacketFormatRegistry::UseBehavior(const char* szOperation, const std::string& strProtocol, TUse use)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log(szOperation, &nResult);
    Poco::ScopedReadRWLock lock(m_lock);
    Poco::SharedPtr<IProtocolBehavior> spBehavior;
    nResult = GetBehavior(strProtocol, spBehavior);
    if (nResult == VL_OK)
        nResult = use(*spBehavior);
    return nResult;
}

uint32_t CPacketFormatRegistry::GetPort(const std::string& strProtocol, uint16_t& nPort)
{
    return UseBehavior("GetPort", strProtocol,
                       [&](IProtocolBehavior& behavior) { return behavior.GetDefaultPort(nPort); });
}

uint32_t CPacketFormatRegistry::GetSupportIP(const std::string& strProtocol, bool& bIPv4, bool& bIPv6)
{
    return UseBehavior("GetSupportIP", strProtocol, [&](IProtocolBehavior& behavior) {
        const uint32_t nResult = behavior.GetSupportIPv4(bIPv4);
        // A failed IPv4 answer ends the query, and bIPv6 is then not written.
        return nResult != VL_OK ? nResult : behavior.GetSupportIPv6(bIPv6);
    });
}

uint32_t CPacketFormatRegistry::GetCommandFromKeyName(const std::string& strKeyName, const std::string& strProtocol,
                                                      std::string& strCommandName)
{
    Poco::ScopedReadRWLock lock(m_lock);
    Poco::SharedPtr<IProtocolBehavior> spBehavior;
    // The order of the two tests matters: after a failed look-up spBehavior is still null and must
    // not be used.
    if (GetBehavior(strProtocol, spBehavior) != VL_OK ||
        spBehavior->GetKeyName(strKeyName, strCommandName) != VL_OK)
        return VL_E_INVALID_ARG;
    return VL_OK;
}

uint32_t CPacketFormatRegistry::Create(const std::string& strFullCommandName, CPacket*& pPacket)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("Create", &nResult);
    // The first separator splits the name, so "A.b.c" means protocol "A" and command "b.c".
    const size_t nSeparator = strFullCommandName.find(kProtocolSeparator);
    if (nSeparator == std::string::npos)
        return nResult = VL_E_INVALID_ARG;
    const std::string strProtocol = strFullCommandName.substr(0, nSeparator);
    const std::string strCommand = strFullCommandName.substr(nSeparator + 1);

    Poco::ScopedReadRWLock lock(m_lock);
    Poco::SharedPtr<IProtocolBehavior> spBehavior;
    nResult = GetBehavior(strProtocol, spBehavior);
    if (nResult != VL_OK)
        return nResult;
    try
    {
        // The packet stays in the unique_ptr until InitPacket has succeeded; a refused command
        // frees it and leaves pPacket as it was.
        auto pCreated = std::make_unique<CPacket>(spBehavior);
        nResult = spBehavior->InitPacket(strCommand, *pCreated);
        if (nResult == VL_OK)
            pPacket = pCreated.release();
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x FAILED TO new CPacket(spBehavior)! %s", "Create", VL_OK, e.what());
        nResult = VL_E_OUT_OF_MEMORY;
    }
    return nResult;
}

uint32_t CPacketFormatRegistry::Create(const IVLPacket* pSource, CPacket*& pPacket)
{
    // The map is not read here, so no lock is needed. The cast gives null both for a null source
    // and for a packet of another class.
    const CPacket* pSourcePacket = dynamic_cast<const CPacket*>(pSource);
    if (pSourcePacket == nullptr)
        return VL_E_INVALID_ARG;
    // Nulled first so that a failed allocation does not leave the caller with an old pointer.
    pPacket = nullptr;
    try
    {
        pPacket = new CPacket(*pSourcePacket);
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x FAILED TO new CPacket(*pSrcPacket)! %s", "Create", VL_OK, e.what());
        return VL_E_OUT_OF_MEMORY;
    }
    return VL_OK;
}

uint32_t CPacketFormatRegistry::CreateFromBinary(const std::string& strBinary, CPacket*& pPacket,
                                                 uint32_t nSecurityMode, SecureSNMPContext* pContext)
{
    return DecodeFromBinary(strBinary, pPacket, nullptr, nSecurityMode, pContext);
}

uint32_t CPacketFormatRegistry::CreateFromBinary(const std::string& strBinary, CPacket*& pPacket,
                                                 const VLPacketList& listRequests, uint32_t nSecurityMode,
                                                 SecureSNMPContext* pContext)
{
    return DecodeFromBinary(strBinary, pPacket, &listRequests, nSecurityMode, pContext);
}

uint32_t CPacketFormatRegistry::DecodeFromBinary(const std::string& strBinary, CPacket*& pPacket,
                                                 const VLPacketList* pRequests, uint32_t nSecurityMode,
                                                 SecureSNMPContext* pContext)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("CreateFromBinary", &nResult);
    Poco::ScopedReadRWLock lock(m_lock);
    // This stays the answer when there is no protocol to try.
    uint32_t nAggregate = VL_E_FAIL;
    // One trial packet serves the protocols in turn while their attempts leave it empty (most
    // refuse foreign bytes by their first ones).
    std::unique_ptr<CPacket> pDecoded;
    // The first protocol that answers VL_OK wins, and the ones after it in the map do not see the
    // data.
    for (const auto& entry : m_mapBehaviors)
    {
        // Data of a secure exchange counts only when the secure behaviour has verified its envelope;
        // a plain decoding of the same bytes would bypass that check.
        if (pContext != nullptr && entry.first != kSecureSNMPProtocolName)
            continue;
        Poco::SharedPtr<IProtocolBehavior> spBehavior = entry.second;
        try
        {
            if (!pDecoded || !pDecoded->TakeBehavior(spBehavior))
                pDecoded = std::make_unique<CPacket>(spBehavior);
            uint32_t nAttempt = spBehavior->DecodePacket(strBinary, *pDecoded, nSecurityMode, pContext);
            IQDPCBehaviorOperations* pQDPC = nullptr;
            if (nAttempt == VL_E_DATA_TOO_SHORT && pRequests != nullptr &&
                (pQDPC = dynamic_cast<IQDPCBehaviorOperations*>(spBehavior.get())) != nullptr)
            {
                for (const VLPacketPtr& spRequest : *pRequests)
                {
                    // Requests are compared with what the first attempt left in the trial packet,
                    // so this test must run before that packet is replaced below. The first match
                    // ends the search, whatever the second attempt returns.
                    bool bReply = false;
                    if (spRequest.isNull() || spRequest->IsReplyOf(*pDecoded, bReply) != VL_OK || !bReply)
                        continue;
                    pDecoded = std::make_unique<CPacket>(spBehavior);
                    nAttempt = pQDPC->DecodePacketForRequest(strBinary, *pDecoded, spRequest, nSecurityMode, pContext);
                    break;
                }
            }
            if (nAttempt == VL_OK)
            {
                // Ownership passes to the caller on success alone; on the other paths pPacket is
                // not written.
                pPacket = pDecoded.release();
                return nResult = VL_OK;
            }
            if (MergeDecodeResult(nAttempt, nAggregate))
                return nResult = nAggregate;
        }
        catch (const std::bad_alloc& e)
        {
            CVLLog::Error("%s:%x FAILED TO new CPacket(it->second)! %s", "CreateFromBinary", VL_E_FAIL, e.what());
            return nResult = VL_E_OUT_OF_MEMORY;
        }
    }
    return nResult = nAggregate;
}

} // namespace vlq
