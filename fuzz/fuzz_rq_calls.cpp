// fuzz - fuzz targets
// USB plug-in calls: the plug-in's five functions over the USB tests' fake backend, started and
// stopped around each input as the shared object does, in a sequence of calls from the input:
// opens of listed names and of made-up texts, reads and writes with made-up handles, sizes, NULL
// arguments and time-outs, closes, listings, and scripted device replies. The handles must stay
// consistent (counting from 1, never two for one name, closed once) and every device handle the
// plug-in opened must be closed again.
//
// Input, byte by byte (missing bytes read as 0): a device count; per device a flags byte (bit 0: a
// serial-number string, bits 1-2: the product, 3 from the input, bit 3: the interface is held by
// another client, bit 4: the device cannot be opened), the serial and the product texts (each a
// length and bytes). Then the calls, each an operation byte and its arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "RQBundle.h"
#include "RQInterface.h"
#include "support/FakeUsbBackend.h"
#include "support/FakeUsbPrinter.h"

using namespace qdplatform;

namespace
{

constexpr size_t kMaxDevices = 3;
constexpr size_t kMaxCalls = 48;
constexpr uint32_t kMaxBuffer = 2048;

const char16_t* const kProducts[] = {u"KAVRO ZK-W1", u"RQ-K7100 Wi-Fi", u"RQ-K7100"};
const QD_USB_RESULT kTransferResults[] = {QD_USB_OK, QD_USB_ERROR_TIMEOUT, QD_USB_ERROR_IO, QD_USB_ERROR_PIPE};

// Device flags.
constexpr uint8_t kSerial = 0x01;
constexpr uint8_t kProductShift = 1;
constexpr uint8_t kClaimBusy = 0x08;
constexpr uint8_t kOpenFails = 0x10;

// Handle choice: below this an index into the open handles, else the next four bytes.
constexpr uint8_t kRawHandle = 0xC0;
// Transfer flags.
constexpr uint8_t kNullBuffer = 0x01;
constexpr uint8_t kNullCount = 0x02;

enum ECall : uint8_t
{
    OPEN_LISTED,
    OPEN_TEXT,
    READ,
    WRITE,
    CLOSE,
    LIST,
    SCRIPT_READ,
    CALL_COUNT
};

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// What the calls so far must have left open: handle to name.
struct SModel
{
    std::map<uint32_t, std::string> mapOpen;
    uint32_t nLastHandle = 0;
    std::vector<std::string> vecListed;

    bool IsOpen(const std::string& strName) const
    {
        for (const auto& entry : mapOpen)
        {
            if (entry.second == strName)
                return true;
        }
        return false;
    }
    uint32_t PickHandle(SFuzzBytes& reader) const
    {
        const uint8_t nChoice = reader.Byte();
        if (nChoice >= kRawHandle || mapOpen.empty())
            return reader.Long();
        auto it = mapOpen.begin();
        std::advance(it, nChoice % mapOpen.size());
        return it->first;
    }
};

void Open(SModel& model, const std::string& strName)
{
    const bool bWasOpen = model.IsOpen(strName);
    const uint32_t nHandle = RQOpen(strName.c_str());
    if (nHandle == 0)
        return;
    Check(!bWasOpen && nHandle == model.nLastHandle + 1 && model.mapOpen.count(nHandle) == 0);
    model.nLastHandle = nHandle;
    model.mapOpen[nHandle] = strName;
}

void Transfer(SFuzzBytes& reader, const SModel& model, bool bRead)
{
    const uint32_t nHandle = model.PickHandle(reader);
    const uint32_t nSize = reader.Word() % kMaxBuffer;
    const uint8_t nFlags = reader.Byte();
    const uint32_t nTimeoutMs = reader.Word();
    std::vector<uint8_t> vecBuffer(nSize, 0x5A);
    uint8_t* pBuffer = (nFlags & kNullBuffer) || vecBuffer.empty() ? nullptr : vecBuffer.data();
    uint32_t nCount = 77;
    uint32_t* pnCount = (nFlags & kNullCount) ? nullptr : &nCount;
    const bool bDone = bRead ? RQRead(nHandle, pBuffer, nSize, pnCount, nTimeoutMs)
                             : RQWrite(nHandle, pBuffer, nSize, pnCount, nTimeoutMs);
    if (pnCount == nullptr)
    {
        Check(!bDone && nCount == 77);
        return;
    }
    Check(bDone ? nCount <= nSize : nCount == 0);
    Check(!bDone || model.mapOpen.count(nHandle) == 1);
}

void List(SModel& model)
{
    model.vecListed.clear();
    char** ppList = RQCreatePrinterList();
    if (ppList == nullptr)
        return;
    Check(ppList[0] != nullptr);
    for (char** pp = ppList; *pp != nullptr; ++pp)
    {
        Check(CRQIOUSB::IsMatchProductName(*pp));
        model.vecListed.emplace_back(*pp);
        std::free(*pp);
    }
    std::free(ppList);
}

void Call(SFuzzBytes& reader, CFakeUsbBackend& backend, const std::vector<uint32_t>& vecDevices, SModel& model)
{
    const uint8_t nCall = reader.Byte() % CALL_COUNT;
    switch (nCall)
    {
    case OPEN_LISTED:
    {
        const uint8_t nIndex = reader.Byte();
        if (!model.vecListed.empty())
            Open(model, model.vecListed[nIndex % model.vecListed.size()]);
        break;
    }
    case OPEN_TEXT:
        Open(model, reader.Text());
        break;
    case READ:
    case WRITE:
        Transfer(reader, model, nCall == READ);
        break;
    case CLOSE:
    {
        const uint32_t nHandle = model.PickHandle(reader);
        Check(RQClose(nHandle) == (model.mapOpen.erase(nHandle) == 1));
        break;
    }
    case LIST:
        List(model);
        break;
    case SCRIPT_READ:
    {
        const uint8_t nDevice = reader.Byte();
        const QD_USB_RESULT eResult = kTransferResults[reader.Byte() & 3];
        const std::string strBytes = reader.Text();
        if (!vecDevices.empty())
            backend.AddTransfer(vecDevices[nDevice % vecDevices.size()], FAKE_PRINTER_IN,
                                {eResult, std::vector<uint8_t>(strBytes.begin(), strBytes.end())});
        break;
    }
    default:
        break;
    }
}

FAKE_USB_DEVICE ReadDevice(SFuzzBytes& reader)
{
    const uint8_t nFlags = reader.Byte();
    const std::string strSerial = reader.Text();
    const std::string strProduct = reader.Text();
    const size_t nProduct = (nFlags >> kProductShift) & 3;
    // The input's bytes as UTF-16 units: the device sends them, the plug-in lists them as UTF-8.
    const std::u16string strProduct16 = nProduct < 3 ? kProducts[nProduct] : std::u16string(strProduct.begin(), strProduct.end());
    std::optional<std::u16string> strSerial16;
    if (nFlags & kSerial)
        strSerial16 = std::u16string(strSerial.begin(), strSerial.end());
    FAKE_USB_DEVICE device = FakePrinter(strProduct16, strSerial16);
    if (nFlags & kClaimBusy)
        device.eClaimResult = QD_USB_ERROR_BUSY;
    if (nFlags & kOpenFails)
        device.eOpenResult = QD_USB_ERROR_ACCESS;
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    SFuzzBytes reader {pData, nSize};
    CFakeUsbBackend backend;
    std::vector<uint32_t> vecDevices;
    const size_t nDevices = reader.Byte() % (kMaxDevices + 1);
    for (size_t i = 0; i < nDevices; ++i)
        vecDevices.push_back(backend.AddDevice(ReadDevice(reader)));

    InitializeBundleOver(backend);
    SModel model;
    for (size_t i = 0; i < kMaxCalls && !reader.AtEnd(); ++i)
    {
        Call(reader, backend, vecDevices, model);
        // Each open handle holds its device open, and nothing else does.
        Check(backend.OpenHandles() == static_cast<int>(model.mapOpen.size()));
    }
    terminateBundle();
    Check(backend.OpenHandles() == 0);
    return 0;
}
