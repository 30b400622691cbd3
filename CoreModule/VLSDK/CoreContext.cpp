// CoreModule - core communication library
// CCoreContext: the process-wide state of an initialised library: loaded definitions and options.
#include "VLSDK/CoreContext.h"

#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Brings the library's process-wide state up and down. Initialize loads the definitions, sets up
// the port types and resets the retry options; Terminate reverses the set-up and does nothing
// unless the context is initialised. Both hold the exclusive lock throughout, so the functions
// passed in must not call either of them.
CCoreContext& CCoreContext::GetInstance()
{
    static CCoreContext s_context;
    return s_context;
}

uint32_t CCoreContext::Initialize(const std::string& strDefinitions,
                                  const std::function<uint32_t()>& fnInitializePortTypes)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    if (m_bInitialized)
        return VL_E_ALREADY_INITIALIZED;
    if (!strDefinitions.empty())
    {
        const uint32_t nResult = CPacketFormatRegistry::GetInstance().Load(strDefinitions);
        if (nResult != VL_OK)
            return nResult;
    }
    if (fnInitializePortTypes)
    {
        const uint32_t nResult = fnInitializePortTypes();
        if (nResult != VL_OK)
            return nResult;
    }
    m_nRetry = kVLDefaultRetry;
    m_nDiscoverRetry = kVLDefaultDiscoverRetry;
    // Set last, because IsInitialized reads the flag without the lock and must not answer true
    // while set-up is still under way.
    m_bInitialized = true;
    return VL_OK;
}

void CCoreContext::Terminate(const std::function<void()>& fnDropCallbacks,
                             const std::function<void()>& fnTerminatePortTypes)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    if (!m_bInitialized)
        return;
    if (fnDropCallbacks)
        fnDropCallbacks();
    CPacketFormatRegistry::GetInstance().Unload();
    if (fnTerminatePortTypes)
        fnTerminatePortTypes();
    m_bInitialized = false;
}

} // namespace vlq
