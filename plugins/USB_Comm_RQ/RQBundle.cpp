// USB_Comm_RQ - USB I/O plug-in
// RQBundle: the registry's start and stop, and the five C functions of RQInterface.h over it.
#include "RQBundle.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "QDUsbLibusbBackend.h"
#include "RQInterface.h"

// Keeps the single registry behind the plug-in's C functions. initializeBundle creates it and
// terminateBundle destroys it; outside that span the RQ functions return their failure value. Each
// passes through WithRegistry, which also stops memory exceptions at the C boundary.
CRQIOUSB* p_pCRQIOUSB = nullptr;
std::mutex g_mutex;

namespace
{
// call(registry), or failure without a registry or when memory runs out.
template <class TResult, class TCall>
TResult WithRegistry(TResult failure, TCall call)
{
    // Read without taking g_mutex, so start and stop must not overlap other calls.
    CRQIOUSB* pRegistry = p_pCRQIOUSB;
    if (pRegistry == nullptr)
        return failure;
    try
    {
        return call(*pRegistry);
    }
    catch (const std::bad_alloc&)
    {
        return failure;
    }
}

// RQRead or RQWrite through the registry's Read or Write.
template <class TBuffer>
bool Transfer(int (CRQIOUSB::*pfnTransfer)(uint32_t, TBuffer, uint32_t*, uint32_t), uint32_t nHandle,
              TBuffer pBuffer, uint32_t nLength, uint32_t* pnMoved, uint32_t nTimeoutMs)
{
    if (pnMoved == nullptr)
        return false;
    *pnMoved = 0;
    return WithRegistry(false, [&](CRQIOUSB& registry) {
        // The registry takes the capacity and returns the count in one variable. A local copy
        // keeps the caller's count at 0 on failure.
        uint32_t nMoved = nLength;
        if ((registry.*pfnTransfer)(nHandle, pBuffer, &nMoved, nTimeoutMs) != RQ_RESULT_SUCCESS)
            return false;
        *pnMoved = nMoved;
        return true;
    });
}
}  // namespace

void InitializeBundleOver(qdplatform::IQDUsbBackend& backend)
{
    // A second start keeps the existing registry and its backend. If the allocation fails, the
    // pointer stays null and a later start can try again.
    if (p_pCRQIOUSB == nullptr)
        p_pCRQIOUSB = new (std::nothrow) CRQIOUSB(backend, g_mutex);
}

extern "C" {

void initializeBundle(void)
{
    InitializeBundleOver(qdplatform::CQDUsbLibusbBackend::Instance());
}

void terminateBundle(void)
{
    // Deletes the registry on return, after the global pointer has been cleared.
    const std::unique_ptr<CRQIOUSB> pRegistry(p_pCRQIOUSB);
    p_pCRQIOUSB = nullptr;
}

char** RQCreatePrinterList(void)
{
    return WithRegistry<char**>(nullptr, [](CRQIOUSB& registry) { return registry.CreatePrinterList(); });
}

uint32_t RQOpen(const char* szName)
{
    if (szName == nullptr)
        return 0;
    // Exactly one ':' between the product and the serial.
    const char* pColon = std::strchr(szName, ':');
    // "ABC:0" gives product "ABC" and serial "0"; "ABC" and "A:B:C" are refused with 0.
    if (pColon == nullptr || std::strchr(pColon + 1, ':') != nullptr)
        return 0;
    return WithRegistry<uint32_t>(0, [&](CRQIOUSB& registry) {
        // Built inside the call, so that WithRegistry catches a failed allocation.
        const std::string strProduct(szName, pColon);
        return registry.Open(strProduct.c_str(), pColon + 1);
    });
}

bool RQRead(uint32_t nHandle, uint8_t* pBuffer, uint32_t nCapacity, uint32_t* pnRead, uint32_t nTimeoutMs)
{
    return Transfer(&CRQIOUSB::Read, nHandle, pBuffer, nCapacity, pnRead, nTimeoutMs);
}

bool RQWrite(uint32_t nHandle, const uint8_t* pBytes, uint32_t nLength, uint32_t* pnWritten, uint32_t nTimeoutMs)
{
    return Transfer(&CRQIOUSB::Write, nHandle, pBytes, nLength, pnWritten, nTimeoutMs);
}

bool RQClose(uint32_t nHandle)
{
    return WithRegistry(false, [nHandle](CRQIOUSB& registry) { return registry.Close(nHandle) == RQ_RESULT_SUCCESS; });
}

}  // extern "C"
