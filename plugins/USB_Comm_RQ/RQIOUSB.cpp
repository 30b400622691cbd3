// USB_Comm_RQ - USB I/O plug-in
// CRQIOUSB: the entries, their handles and their locks.
#include "RQIOUSB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RQStringUtility.h"

namespace
{
// Keeps the open USB ports as entries of a handle, a port and a lock. Open, Close, Read and Write
// look up or change the entries under the registry's lock; a transfer then runs under its port's
// lock alone. The locks are taken in the order registry, port, and the port's lock is only tried,
// so the two cannot deadlock. An open in progress stands in m_vecOpening until its port joins the
// entries or fails.
bool IsEmpty(const char* sz) { return sz == nullptr || *sz == '\0'; }

// The names as a NULL-terminated array, all of it from malloc; NULL for no name or when memory runs out.
char** NewNameList(const std::vector<std::string>& vecNames)
{
    if (vecNames.empty())
        return nullptr;
    // The extra element stays zero from calloc and ends the list: two names take three pointers.
    auto** ppList = static_cast<char**>(std::calloc(vecNames.size() + 1, sizeof(char*)));
    if (ppList == nullptr)
        return nullptr;
    for (size_t i = 0; i < vecNames.size(); ++i)
    {
        ppList[i] = static_cast<char*>(std::malloc(vecNames[i].size() + 1));
        if (ppList[i] == nullptr)
        {
            for (size_t k = 0; k < i; ++k)
                std::free(ppList[k]);
            std::free(ppList);
            return nullptr;
        }
        std::memcpy(ppList[i], vecNames[i].c_str(), vecNames[i].size() + 1);
    }
    return ppList;
}
}  // namespace

CRQIOUSB::CRQIOUSB(qdplatform::IQDUsbBackend& backend, std::mutex& mutexRegistry)
    : m_Backend(backend), m_mutexRegistry(mutexRegistry)
{
}

CRQIOUSB::~CRQIOUSB()
{
    // Resetting the ports here fixes their order, which the vector's own destruction does not
    // promise. No lock is taken, so no other call may still be running.
    for (KVUSBHandle& entry : m_vecHandle)
    {
        if (entry.port)
            entry.port->Close();
        entry.port.reset();
    }
}

uint32_t CRQIOUSB::Open(const char* szProduct, const char* szSerial)
{
    if (IsEmpty(szProduct) || IsEmpty(szSerial))
        return 0;
    const std::pair<std::string, std::string> name(szProduct, szSerial);
    auto pPort = std::make_unique<KVUSBPort>(m_Backend);
    {
        // Both checks and the note in m_vecOpening share one hold of the lock; otherwise two calls
        // for the same device could both pass.
        std::lock_guard<std::mutex> lock(m_mutexRegistry);
        uint32_t nOpen = 0;
        SearchOpenedKVUSBPort(szProduct, szSerial, &nOpen);
        if (nOpen != 0 || IsBeingOpened(name))
            return 0;
        m_vecOpening.push_back(name);
    }
    // Starts as a failure, so that running out of memory in the port's Open still reaches the
    // erase below. A name left behind would block the device for good.
    int nResult = KV_USB_NO_MATCH;
    try
    {
        nResult = pPort->Open(szProduct, szSerial);
    }
    catch (const std::bad_alloc&)
    {
    }
    std::lock_guard<std::mutex> lock(m_mutexRegistry);
    // The name is searched again because other opens may have changed the vector meanwhile. It is
    // certain to be found, since only the call that added it removes it. Adding the port under the
    // same lock leaves no moment when the device is in neither list.
    m_vecOpening.erase(std::find(m_vecOpening.begin(), m_vecOpening.end(), name));
    return nResult == KV_USB_SUCCESS ? AddKVUSBPort(std::move(pPort)) : 0;
}

int CRQIOUSB::Close(uint32_t nHandle)
{
    std::lock_guard<std::mutex> lock(m_mutexRegistry);
    std::unique_lock<std::mutex> busy;
    KVUSBPort* pPort = GetKVUSBPort(nHandle, busy);
    if (pPort == nullptr)
        return RQ_RESULT_FAILED;
    if (!busy.owns_lock())
        return RQ_RESULT_BUSY;
    // Nobody takes the port's lock again without the registry's.
    busy.unlock();
    const int nResult = pPort->Close();
    // Erasing deletes the entry's mutex, so busy had to release it first. The entry goes whatever
    // the port's Close returned.
    m_vecHandle.erase(FindHandle(nHandle));
    return nResult;
}

template <class TTransfer>
int CRQIOUSB::Transfer(uint32_t nHandle, const void* pBuffer, uint32_t* pnLength, TTransfer transfer)
{
    if (nHandle == 0 || pBuffer == nullptr || pnLength == nullptr || *pnLength == 0)
        return RQ_RESULT_FAILED;
    std::unique_lock<std::mutex> busy;
    KVUSBPort* pPort = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutexRegistry);
        pPort = GetKVUSBPort(nHandle, busy);
    }
    if (pPort == nullptr)
        return RQ_RESULT_FAILED;
    if (!busy.owns_lock())
        return RQ_RESULT_BUSY;
    // The port stays valid without the registry's lock: Close must get the port's lock before it
    // erases the entry, and a growing vector moves only the pointers to port and mutex.
    return transfer(*pPort);
}

int CRQIOUSB::Read(uint32_t nHandle, uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    return Transfer(nHandle, pBuffer, pnLength, [&](KVUSBPort& port) {
        return nTimeoutMs != 0 ? port.ReadWithTimeout(pBuffer, pnLength, nTimeoutMs) : port.Read(pBuffer, pnLength);
    });
}

int CRQIOUSB::Write(uint32_t nHandle, const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    return Transfer(nHandle, pBuffer, pnLength, [&](KVUSBPort& port) {
        return nTimeoutMs != 0 ? port.WriteWithTimeout(pBuffer, pnLength, nTimeoutMs) : port.Write(pBuffer, pnLength);
    });
}

char** CRQIOUSB::CreatePrinterList()
{
    std::vector<std::string> vecNames;
    {
        KVUSBPort lister(m_Backend);
        for (const KVUSB_LIST_ENTRY& entry : lister.CreateList())
        {
            if (IsMatchProductName(entry.strProduct.c_str()))
                vecNames.push_back(entry.strProduct + ":" + entry.strSerial);
        }
    }
    return NewNameList(vecNames);
}

bool CRQIOUSB::IsMatchProductName(const char* szProduct)
{
    if (szProduct == nullptr)
        return false;
    auto contains = [szProduct](const char* szPart) { return std::strstr(szProduct, szPart) != nullptr; };
    // Both parts of one pair are needed: "KAVRO RQ-5" has one part of each and is refused.
    return (contains("KAVRO") && contains("ZK-W")) || (contains("RQ-") && contains("Wi-Fi"));
}

bool CRQIOUSB::SearchOpenedKVUSBPort(const char* szProduct, const char* szSerial, uint32_t* pnHandle)
{
    if (IsEmpty(szProduct) || IsEmpty(szSerial) || pnHandle == nullptr)
        return false;
    *pnHandle = 0;
    for (const KVUSBHandle& entry : m_vecHandle)
    {
        if (entry.port && SafeCFStrCmp(szProduct, entry.port->GetProductName()) == 0 &&
            SafeCFStrCmp(szSerial, entry.port->GetSerialNo()) == 0)
        {
            *pnHandle = entry.handle;
            break;
        }
    }
    return true;
}

uint32_t CRQIOUSB::AddKVUSBPort(std::unique_ptr<KVUSBPort> pPort)
{
    if (!pPort)
        return 0;
    try
    {
        KVUSBHandle entry;
        entry.port = std::move(pPort);
        entry.busy = std::make_unique<std::mutex>();
        uint32_t nHandle = m_nLastHandle;
        do
        {
            // After 4294967295 the increment gives 0, which becomes 1; if 1 is still open, the
            // next round tries 2.
            if (++nHandle == 0)
                nHandle = 1;
        } while (FindHandle(nHandle) != m_vecHandle.end());
        entry.handle = nHandle;
        m_vecHandle.push_back(std::move(entry));
        // Stored only after the entry is in, so a failed add uses up no handle.
        m_nLastHandle = nHandle;
        return nHandle;
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
}

KVUSBPort* CRQIOUSB::GetKVUSBPort(uint32_t nHandle, std::unique_lock<std::mutex>& busy)
{
    const auto it = FindHandle(nHandle);
    if (nHandle == 0 || it == m_vecHandle.end() || !it->port)
        return nullptr;
    // Waiting here would hold up the whole registry for the length of a transfer. A port returned
    // without busy owning the lock tells the caller that it is in use.
    busy = std::unique_lock<std::mutex>(*it->busy, std::try_to_lock);
    return it->port.get();
}

std::vector<KVUSBHandle>::iterator CRQIOUSB::FindHandle(uint32_t nHandle)
{
    return std::find_if(m_vecHandle.begin(), m_vecHandle.end(),
                        [nHandle](const KVUSBHandle& entry) { return entry.handle == nHandle; });
}

bool CRQIOUSB::IsBeingOpened(const std::pair<std::string, std::string>& name) const
{
    return std::find(m_vecOpening.begin(), m_vecOpening.end(), name) != m_vecOpening.end();
}
