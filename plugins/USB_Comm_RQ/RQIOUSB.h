// USB_Comm_RQ - USB I/O plug-in
// CRQIOUSB: the registry of the open devices, each under a handle of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "KVUSBPort.h"
#include "QDUsbBackend.h"

// The registry's results beside those of the port.
constexpr int RQ_RESULT_SUCCESS = 0;
constexpr int RQ_RESULT_FAILED = -1; // a bad argument, an unknown handle
constexpr int RQ_RESULT_BUSY = -2;   // another call is using the handle's port

// One open device of the registry.
struct KVUSBHandle
{
    uint32_t handle = 0; // never 0
    std::unique_ptr<KVUSBPort> port;
    // Held by the one call that uses the port. Taken only under the registry's lock, and only by
    // try-lock: a second call on the handle fails at once.
    std::unique_ptr<std::mutex> busy;
};

// Opens the maker's devices by product and serial names, at most once each, and hands out a
// non-zero handle for each, counting from 1 (past the 32-bit limit from 1 again, skipping the
// handles still open); reads, writes and closes by handle; lists the attached devices whose
// product names it accepts as "product:serial". The registry's lock (its creator's) is held only
// for looking up and changing the entries, never during a search, an open or a transfer: calls on
// other handles, listings and opens go on meanwhile, and a call on a handle whose port is in use
// fails at once with RQ_RESULT_BUSY. Throws only std::bad_alloc.
class CRQIOUSB
{
public:
    // backend and mutexRegistry must outlive the registry.
    CRQIOUSB(qdplatform::IQDUsbBackend& backend, std::mutex& mutexRegistry);
    // Closes and deletes every port still open, from the first entry on.
    virtual ~CRQIOUSB();
    CRQIOUSB(const CRQIOUSB&) = delete;
    CRQIOUSB& operator=(const CRQIOUSB&) = delete;

    // The new handle of the device, or 0: a NULL or empty name, the device open already (or being
    // opened by another call), or the port's Open failed.
    virtual uint32_t Open(const char* szProduct, const char* szSerial);
    // Closes the port and forgets the handle: RQ_RESULT_SUCCESS, RQ_RESULT_FAILED for 0 or an
    // unknown handle, RQ_RESULT_BUSY.
    virtual int Close(uint32_t nHandle);
    // At most *pnLength bytes (the port's Read, or ReadWithTimeout when nTimeoutMs is not 0);
    // *pnLength receives the bytes read. RQ_RESULT_SUCCESS, RQ_RESULT_FAILED for handle 0, a NULL
    // buffer or length, a length of 0 or an unknown handle, RQ_RESULT_BUSY, or the port's failure.
    virtual int Read(uint32_t nHandle, uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    // The same for writing *pnLength bytes.
    virtual int Write(uint32_t nHandle, const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    // A new NULL-terminated array of malloc'ed "product:serial" names of the attached devices with
    // an accepted product name, to be freed with free; NULL when there is none.
    virtual char** CreatePrinterList();

    // True when the name contains both "KAVRO" and "ZK-W", or both "RQ-" and "Wi-Fi" (case-sensitive).
    static bool IsMatchProductName(const char* szProduct);

protected:
    // Under the registry's lock. False for a NULL or empty name or a NULL pnHandle; otherwise true,
    // with *pnHandle the handle under which the device is open, or 0.
    bool SearchOpenedKVUSBPort(const char* szProduct, const char* szSerial, uint32_t* pnHandle);
    // Under the registry's lock. Registers the port under the next handle: the handle, or 0 for a
    // NULL port or when memory runs out (the port is then deleted, and so closed).
    uint32_t AddKVUSBPort(std::unique_ptr<KVUSBPort> pPort);
    // Under the registry's lock. The port of the handle (NULL for 0 or an unknown handle), with
    // busy holding the port's lock, unless another call holds it.
    KVUSBPort* GetKVUSBPort(uint32_t nHandle, std::unique_lock<std::mutex>& busy);

    std::vector<KVUSBHandle> m_vecHandle; // in opening order
    uint32_t m_nLastHandle = 0;            // the last handle issued

private:
    std::vector<KVUSBHandle>::iterator FindHandle(uint32_t nHandle);
    bool IsBeingOpened(const std::pair<std::string, std::string>& name) const;
    // Read or Write: transfer(port) with the port's lock held.
    template <class TTransfer>
    int Transfer(uint32_t nHandle, const void* pBuffer, uint32_t* pnLength, TTransfer transfer);

    qdplatform::IQDUsbBackend& m_Backend;
    std::mutex& m_mutexRegistry;
    // Product and serial of the opens in progress.
    std::vector<std::pair<std::string, std::string>> m_vecOpening;
};
