// CoreModule - core communication library
// VLFunction: the SDK, the free functions through which the system uses the core library.
#include "VLSDK/VLFunction.h"

#include <memory>

#include <Poco/ThreadPool.h>

#include "VLLog/VLLog.h"
#include "VLPort/VLPortCreator.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"
#include "VLSDK/CallbackWorker.h"
#include "VLSDK/CoreContext.h"
#include "VLSDK/SDKFrame.h"
#include "VLSDK/SendRecvRequestWorker.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLPacketOperator.h"

namespace vlq
{

// Gives callers the library's operations as free functions, from start-up and options to packets,
// operators and discovery. Initialize and IsBehaviorRegistered do their own guarding; the others
// run inside SDKFunction, so they exclude one another and are refused until Initialize has
// succeeded, and again after Terminate. The bodies mostly pass the work to process-wide singletons
// for the context, the port creators and the packet formats. Objects handed out belong to the
// caller, and an operator goes back through DeletePacketOperator.
const char* const kVLOptionRetry = "RETRY";
const char* const kVLOptionDiscoverRetry = "DISCOVER_RETRY";
const char* const kVLOptionDiscoverRetryInterval = "DISCOVER_RETRY_INTERVAL";
const char* const kVLUnknownException = "UNKNOWN EXCEPTION!";

namespace
{

// Threads of the shared pool that runs the request and callback workers.
constexpr int kPoolCapacity = 1024;
// How long Terminate waits for the request workers of closed operators to end.
constexpr int kWorkerEndWaitMs = 2000;
// Highest value of the retry options.
constexpr unsigned kMaxRetry = 255;
const char* const kKavroSLPProtocol = "KavroSLP";
const char* const kTagListField = "tag-list";

// Any level other than debug or trace logs errors only. Initialize handles kVLLogLevelOff before
// it gets here.
int LogPriority(int nLogLevel)
{
    switch (nLogLevel)
    {
    case kVLLogLevelDebug:
        return kVLLogPrioDebug;
    case kVLLogLevelTrace:
        return kVLLogPrioTrace;
    default:
        return kVLLogPrioError;
    }
}

bool IsRetryOption(const std::string& strName)
{
    return strName == kVLOptionRetry || strName == kVLOptionDiscoverRetry;
}

} // namespace

uint32_t Initialize(const std::string& strDefinitions, int nLogLevel, const std::string& strLogPath, int nLogSizeKB)
{
    RegisterBuiltInComponents();
    try
    {
        // SDKFunction cannot serve here, since it refuses to run a body until the flag is set. The
        // same lock is taken by hand, so two simultaneous calls cannot both find the flag clear.
        Poco::ScopedWriteRWLock lock(CSDKState::GetLock());
        // Logging comes first so that the rest can be recorded. This happens before the
        // initialised check, so a repeated Initialize applies its log settings and then returns
        // VL_E_ALREADY_INITIALIZED.
        const uint32_t nLog = nLogLevel == kVLLogLevelOff ? CVLLog::Disable()
                                                          : CVLLog::Enable(LogPriority(nLogLevel), strLogPath, nLogSizeKB);
        if (nLog != VL_OK)
            return nLog;
        uint32_t nResult = VL_E_FAIL;
        CVLScopedLogFunc log("Initialize", &nResult);
        nResult = VLGuarded("Initialize", kVLSDKExceptionCodes, [&]() -> uint32_t {
            if (CSDKState::IsInitialized())
                return VL_E_ALREADY_INITIALIZED;
            const uint32_t nContext = CCoreContext::GetInstance().Initialize(
                strDefinitions, [] { return CVLPortCreator::GetInstance().InitializeCreators(); });
            if (nContext != VL_OK)
                return nContext;
            Poco::ThreadPool& pool = Poco::ThreadPool::defaultPool();
            // Adds only the difference: a pool of 16 grows by 1008 to 1024, and one already at
            // 1024 after an earlier Initialize grows by 0.
            pool.addCapacity(kPoolCapacity - pool.capacity());
            // Set last, so that a failure in any step above leaves the SDK uninitialised and other
            // calls stay refused.
            CSDKState::SetInitialized(true);
            return VL_OK;
        });
        return nResult;
    }
    catch (...)
    {
        return VL_E_FAIL;
    }
}

void Terminate()
{
    // Without a successful Initialize the body is skipped, so an extra Terminate does no harm to
    // the pool or the creators. The result code goes only to the log, which the final argument
    // asks to flush.
    SDKFunction(
        "Terminate",
        []() -> uint32_t {
            CCoreContext::GetInstance().Terminate([] { CCallbackWorker::GetInstance().Clear(); },
                                                  [] { CVLPortCreator::GetInstance().TerminateCreators(); });
            // Workers post their last notice through the pool, which its own stop would block.
            CSendRecvRequestWorker::WaitForAll(kWorkerEndWaitMs);
            // Reached even if some workers are still there after the 2000 ms, as the answer of
            // WaitForAll is not used.
            Poco::ThreadPool::defaultPool().stopAll();
            // Cleared while the lock is still held, so a call that was waiting for the lock finds
            // the SDK uninitialised rather than half shut down.
            CSDKState::SetInitialized(false);
            return VL_OK;
        },
        true);
}

uint32_t CreatePacketOperator(const std::string& strPortSpec, IVLPacketOperator*& pOperator, bool bUnicast,
                              const std::string& strLocalAddress)
{
    return SDKFunction("CreatePacketOperator", [&]() -> uint32_t {
        // The smart pointer frees the operator if Open fails or throws. pOperator is written only
        // on success, so on an error the caller's pointer keeps its old value.
        auto pNew = std::make_unique<CVLPacketOperator>();
        const uint32_t nResult = pNew->Open(strPortSpec, bUnicast, strLocalAddress);
        if (nResult != VL_OK)
            return nResult;
        pOperator = pNew.release();
        return VL_OK;
    });
}

uint32_t DeletePacketOperator(IVLPacketOperator* pOperator)
{
    return SDKFunction("DeletePacketOperator", [&]() -> uint32_t {
        // The cast gives null for a null pointer as well as for a foreign implementation of the
        // interface, so both are answered with VL_E_INVALID_ARG rather than ignored.
        auto* pOwn = dynamic_cast<CVLPacketOperator*>(pOperator);
        if (pOwn == nullptr)
            return VL_E_INVALID_ARG;
        pOwn->Close();
        delete pOwn;
        return VL_OK;
    });
}

uint32_t CreatePacket(const std::string& strCommandName, IVLPacket*& pPacket)
{
    return SDKFunction("CreatePacket", [&]() -> uint32_t {
        // Create fills a CPacket pointer, which cannot be bound to the caller's IVLPacket
        // reference, hence the local. It is copied out only on success.
        CPacket* pNew = nullptr;
        const uint32_t nResult = CPacketFormatRegistry::GetInstance().Create(strCommandName, pNew);
        if (nResult == VL_OK)
            pPacket = pNew;
        return nResult;
    });
}

uint32_t CreatePacketFromBinary(const std::string& strBinary, IVLPacket*& pPacket, uint32_t nSecurityMode,
                                SecureSNMPContext* pContext)
{
    return SDKFunction("CreatePacketFromBinary", [&]() -> uint32_t {
        CPacket* pNew = nullptr;
        // Decodes from the bytes alone; the request worker uses a different overload that also
        // receives the packets it sent.
        const uint32_t nResult =
            CPacketFormatRegistry::GetInstance().CreateFromBinary(strBinary, pNew, nSecurityMode, pContext);
        if (nResult == VL_OK)
            pPacket = pNew;
        return nResult;
    });
}

uint32_t GetCommandFromKeyName(const std::string& strKeyName, const std::string& strProtocol,
                               std::string& strCommandName)
{
    return SDKFunction("GetCommandFromKeyName", [&]() -> uint32_t {
        return CPacketFormatRegistry::GetInstance().GetCommandFromKeyName(strKeyName, strProtocol, strCommandName);
    });
}

uint32_t SetOption(const std::string& strName, int nValue)
{
    return SDKFunction("SetOption", [&]() -> uint32_t {
        CCoreContext& context = CCoreContext::GetInstance();
        // Both retry options accept 0 to 255. A value of -1 turns into 4294967295 and is refused
        // just as 256 is.
        if (IsRetryOption(strName))
        {
            // Compared as unsigned, so negative values are refused.
            if (static_cast<unsigned>(nValue) > kMaxRetry)
                return VL_E_INVALID_ARG;
            if (strName == kVLOptionRetry)
                context.SetRetry(nValue);
            else
                context.SetDiscoverRetry(nValue);
            return VL_OK;
        }
        if (strName == kVLOptionDiscoverRetryInterval)
        {
            context.SetDiscoverRetryIntervalMs(nValue);
            return VL_OK;
        }
        // Any name not handled above is taken for a port parameter, so the port creators decide
        // whether it exists and which code an unknown name gets. GetOption falls back in the same
        // way.
        return CVLPortCreator::GetInstance().SetParameter(strName, nValue);
    });
}

uint32_t GetOption(const std::string& strName, int& nValue)
{
    return SDKFunction("GetOption", [&]() -> uint32_t {
        const CCoreContext& context = CCoreContext::GetInstance();
        if (strName == kVLOptionRetry)
            nValue = context.GetRetry();
        else if (strName == kVLOptionDiscoverRetry)
            nValue = context.GetDiscoverRetry();
        else if (strName == kVLOptionDiscoverRetryInterval)
            nValue = static_cast<int>(context.GetDiscoverRetryIntervalMs());
        else
            return CVLPortCreator::GetInstance().GetParameter(strName, nValue);
        return VL_OK;
    });
}

uint32_t StartDiscovery(const std::string& strCommandName, VLCompletionCallback pfnCallback,
                        IVLPacketOperator*& pOperator, const std::string& strPortSpec, void* pUserData,
                        const char* szTagPrefix)
{
    return SDKFunction("StartDiscovery", [&]() -> uint32_t {
        // Read once here, so a later SetOption affects the next discovery and not this one.
        const int nIntervalMs = static_cast<int>(CCoreContext::GetInstance().GetDiscoverRetryIntervalMs());
        auto pNew = std::make_unique<CVLPacketOperator>();
        // Opened as not unicast, which keeps the worker listening after the first reply. Whatever
        // code Open gives, the caller sees VL_E_PORT_OPEN.
        if (pNew->Open(strPortSpec, false, std::string()) != VL_OK)
            return VL_E_PORT_OPEN;

        CPacket* pCreated = nullptr;
        uint32_t nResult = CPacketFormatRegistry::GetInstance().Create(strCommandName, pCreated);
        if (nResult != VL_OK)
            return nResult;
        // Frees the packet on every way out, also after a successful start, so the send below only
        // borrows it.
        const std::unique_ptr<CPacket> pPacket(pCreated);
        std::string strProtocol;
        if (szTagPrefix != nullptr && pPacket->GetProtocolName(strProtocol) == VL_OK &&
            strProtocol == kKavroSLPProtocol)
        {
            // The prefix goes directly in front of the packet's own tags with no separator added:
            // "a," and "b" give "a,b", while "a" and "b" give "ab". For other protocols, or if the
            // protocol name cannot be read, the prefix is ignored without an error.
            std::string strTags;
            nResult = pPacket->GetField(kTagListField, strTags);
            if (nResult == VL_OK)
                nResult = pPacket->SetField(kTagListField, szTagPrefix + strTags);
            if (nResult != VL_OK)
                return nResult;
        }
        // The last two arguments select no security mode and no context.
        nResult = pNew->SendRecvPacketAsync(pPacket.get(), pfnCallback, nIntervalMs, pUserData, 0, nullptr);
        if (nResult != VL_OK)
            return nResult;
        // Released only once the discovery has started; any earlier failure destroys the operator
        // and leaves the caller's pointer unchanged.
        pOperator = pNew.release();
        return VL_OK;
    });
}

bool IsBehaviorRegistered(const std::string& strProtocol)
{
    // Makes the built-in protocols known even before Initialize, which this query does not
    // require. An exception during the look-up is answered as not registered.
    RegisterBuiltInComponents();
    try
    {
        return CProtocolBehaviorFactory::GetInstance().IsRegistered(strProtocol);
    }
    catch (...)
    {
        return false;
    }
}

} // namespace vlq
