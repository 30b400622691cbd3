// CoreModule - core communication library
// CSDKState: the SDK's initialised flag and the lock that keeps SDK calls from overlapping.
#pragma once

#include <atomic>

#include <Poco/RWLock.h>

namespace vlq
{

class CSDKState
{
public:
    CSDKState() = delete;

    // The SDK lock: every SDK function except Login and Logout holds it exclusively for its body.
    static Poco::RWLock& GetLock();
    static bool IsInitialized() { return Flag().load(); }
    static void SetInitialized(bool bInitialized) { Flag().store(bInitialized); }

private:
    static std::atomic<bool>& Flag();
};

} // namespace vlq
