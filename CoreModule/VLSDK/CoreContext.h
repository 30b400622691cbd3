// CoreModule - core communication library
// CCoreContext: the process-wide state of an initialised library: loaded definitions and options.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <Poco/RWLock.h>

namespace vlq
{

// Option defaults set by every Initialize.
constexpr int kVLDefaultRetry = 0;
constexpr int kVLDefaultDiscoverRetry = 2;

class CCoreContext
{
public:
    // The one context, created on first use.
    static CCoreContext& GetInstance();

    // Under the context's lock: 0x80000001 when initialised already; loads non-empty definitions
    // into the packet registry, then runs fnInitializePortTypes (which initialises every registered
    // port type and answers the first failure); on success resets RETRY and DISCOVER_RETRY and marks
    // the context initialised. A failure leaves it uninitialised (loaded definitions stay loaded).
    uint32_t Initialize(const std::string& strDefinitions, const std::function<uint32_t()>& fnInitializePortTypes);
    // Under the context's lock, when initialised: runs fnDropCallbacks, unloads the packet registry,
    // runs fnTerminatePortTypes and marks the context uninitialised. Either function may be empty.
    void Terminate(const std::function<void()>& fnDropCallbacks, const std::function<void()>& fnTerminatePortTypes);
    bool IsInitialized() const { return m_bInitialized.load(); }

    // Extra sends of an ordinary request.
    int GetRetry() const { return m_nRetry.load(); }
    void SetRetry(int nRetry) { m_nRetry.store(nRetry); }
    // Extra sends of a discovery request.
    int GetDiscoverRetry() const { return m_nDiscoverRetry.load(); }
    void SetDiscoverRetry(int nRetry) { m_nDiscoverRetry.store(nRetry); }
    // Span between discovery sends, held in microseconds and set and read in milliseconds (read:
    // truncated towards zero, so the initial -1 microsecond reads 0 ms).
    int64_t GetDiscoverRetryIntervalMs() const { return m_nDiscoverRetryIntervalUs.load() / 1000; }
    void SetDiscoverRetryIntervalMs(int64_t nMilliseconds) { m_nDiscoverRetryIntervalUs.store(nMilliseconds * 1000); }
    int64_t GetDiscoverRetryIntervalUs() const { return m_nDiscoverRetryIntervalUs.load(); }

    CCoreContext(const CCoreContext&) = delete;
    CCoreContext& operator=(const CCoreContext&) = delete;

private:
    CCoreContext() = default;

    Poco::RWLock m_lock;
    std::atomic<bool> m_bInitialized{false};
    std::atomic<int> m_nRetry{0};
    std::atomic<int> m_nDiscoverRetry{0};
    std::atomic<int64_t> m_nDiscoverRetryIntervalUs{-1};
};

} // namespace vlq
