// CoreModule - core communication library
// CSDKState: the SDK's initialised flag and the lock that keeps SDK calls from overlapping.
#include "VLSDK/SDKState.h"

namespace vlq
{

Poco::RWLock& CSDKState::GetLock()
{
    static Poco::RWLock s_lock;
    return s_lock;
}

std::atomic<bool>& CSDKState::Flag()
{
    static std::atomic<bool> s_bInitialized{false};
    return s_bInitialized;
}

} // namespace vlq
