// USB_Comm_RQ - USB I/O plug-in
// KVUSBPort: one connection to one USB interface of the maker's devices.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVMasterPort.h"
#include "KVUSBResult.h"
#include "QDUsbBackend.h"

// The maker's USB vendor id; an interface of any other vendor is never opened.
constexpr uint16_t KV_USB_MAKER_VENDOR_ID = 0x0D7E;
// The serial under which a device without a serial-number string is listed and opened.
constexpr const char* KV_USB_NO_SERIAL = "0";

// One listed device: its product and serial-number strings (UTF-8).
struct KVUSB_LIST_ENTRY
{
    std::string strProduct;
    std::string strSerial;
};

// Finds an interface of the maker's vendor by its device's product and serial-number strings, claims
// it for exclusive use (retrying while another client such as the printer driver holds it), finds its
// bulk pipes and moves bytes over them with or without time-outs. The strings come from the device
// (string descriptors, US English) or, where the device cannot be asked, from the system's copies.
// A time-out counts as success with the bytes moved until then; any other failed transfer breaks
// the port until it is opened again. Every wait polls in 50 ms steps on the backend's clock.
// The port has no lock: its owner serialises the calls; Abort, CancelExclusiveOpen and
// AvoidExclusiveOpenRetry set flags that may be set from any thread.
class KVUSBPort
{
public:
    explicit KVUSBPort(qdplatform::IQDUsbBackend& backend);
    virtual ~KVUSBPort();
    KVUSBPort(const KVUSBPort&) = delete;
    KVUSBPort& operator=(const KVUSBPort&) = delete;

    // Opens the first interface whose product string equals szProduct and whose serial equals
    // szSerial (NULL or "" matches any serial, "0" a device without one). 0, KV_USB_NO_MATCH after the
    // search, kIOReturnExclusiveAccess when another client holds the interface past the arbitration
    // time-out, KV_USB_ABORTED when cancelled, or another failure of the claim.
    virtual int Open(const char* szProduct, const char* szSerial);
    // Gives the interface back and closes the device; 0.
    virtual int Close();
    // Sets the abort flag and, while the interface is open, clears the halt of both pipes; 0.
    virtual int Abort();
    // *pnLength bytes to the bulk OUT pipe; *pnLength receives the bytes written. 0, or
    // KV_USB_WRITE_FAILED (refused, or failed: the port is broken).
    virtual int Write(const uint8_t* pBuffer, uint32_t* pnLength);
    virtual int WriteWithTimeout(const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    // At most *pnLength bytes from the bulk IN pipe; *pnLength receives the bytes read (0 after a
    // quiet time-out). 0, or KV_USB_READ_FAILED (refused, or failed: the port is broken).
    virtual int Read(uint8_t* pBuffer, uint32_t* pnLength);
    virtual int ReadWithTimeout(uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    // Seconds a held interface is retried: negative and 1 to 5 give 6, 0 means without limit; 0.
    virtual int SetArbitrationTimeout(long nSeconds);
    // Seconds Open keeps searching: negative (the default) ends after the second search, 0 never; 0.
    virtual int SetSearchIOObjectTimeout(long nSeconds);
    // A held interface is not retried.
    virtual void AvoidExclusiveOpenRetry();
    // Ends the retries of a held interface with KV_USB_ABORTED.
    virtual void CancelExclusiveOpen();
    // Every attached device of the vendor whose product and serial can be read, once per device
    // (a device without a serial-number string with KV_USB_NO_SERIAL); empty when there is none.
    virtual std::vector<KVUSB_LIST_ENTRY> CreateList();
    // The names given to the last Open; NULL before.
    virtual const char* GetProductName() const;
    virtual const char* GetSerialNo() const;

    // 0 for the product ids 0x0A31 and 0x0B57, -1 otherwise.
    static int CheckSupportProductID(uint16_t nProductID);
    // Resets the transfer state, closing what is open.
    void InitParameter();
    // The text of a string descriptor of which nReceived bytes arrived: (bLength - 2) / 2 UTF-16LE
    // units, as many as arrived, up to the first U+0000, as UTF-8 (an unpaired surrogate becomes
    // U+FFFD). None for fewer than two bytes or a bLength below 2.
    static std::optional<std::string> CreateUSBStringDescripterCFString(const uint8_t* pDescriptor, size_t nReceived);

protected:
    virtual int Open1Time(const char* szProduct, const char* szSerial);
    virtual int OpenInterface(const KVUSB_SERVICE& service, const char* szProduct, const char* szSerial);
    virtual int OpenInterfaceToLookupDevice(const KVUSB_SERVICE& service, std::optional<std::string>* pProduct,
                                            std::optional<std::string>* pSerial);
    virtual int CloseInterface();
    // Opens the service's device; 0, or the failure (with nothing loaded).
    virtual int LoadInterfacePlugin(const KVUSB_SERVICE& service);
    virtual void UnloadInterfacePlugin();
    virtual int SendUSBDeviceRequest(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue, uint16_t nIndex,
                                     uint8_t* pData, uint16_t* pnLength);
    // The loaded interface's device with its cached descriptors; NULL when none is loaded.
    virtual const qdplatform::QD_USB_DEVICE_INFO* GetDeviceDescriptor() const;
    virtual int GetStringDescriptor(uint8_t nIndex, uint8_t* pBuffer, uint16_t* pnLength);
    virtual int MatchPrinterName(const char* szName);
    virtual int MatchSerialNumber(const char* szSerial);
    virtual std::optional<std::string> CreateUSBStringDescripter(uint8_t nIndex);

    int ExclusiveOpen();
    // KV_USB_NO_MATCH for another vendor, else the result of loading the interface.
    int OpenInterfaceGetPortInfo(const KVUSB_SERVICE& service);

private:
    // The device's string nIndex; where the device gives none, the system's copy of its product or
    // serial-number string.
    std::optional<std::string> ReadDeviceString(const qdplatform::QD_USB_DEVICE_INFO& device, uint8_t nIndex);
    // Polls until the clock shows nUntilSeconds: false (at once) when the abort flag, or with
    // bCancelToo the cancel flag, is set.
    bool Pause(int64_t nUntilSeconds, bool bCancelToo);
    int ReadPipe(uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    int WritePipe(const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs);
    bool CanTransfer(uint8_t nPipe) const;

    qdplatform::IQDUsbBackend& m_Backend;
    uint32_t m_nArbitrationTimeout;
    int64_t m_lSearchIOObjectTimeout;
    int m_nStatus = 0;
    std::unique_ptr<qdplatform::IQDUsbDeviceHandle> m_pDevice; // the opened device
    std::optional<KVUSB_SERVICE> m_Interface;                  // the loaded interface
    bool m_bOpened = false;                                     // the interface is claimed
    uint8_t m_nOutPipe = 0;                                     // endpoint addresses
    uint8_t m_nInPipe = 0;
    uint16_t m_nInMaxPacket = 0;
    std::atomic<bool> m_bAbort {false};
    std::atomic<bool> m_bCancelExclusiveOpen {false};
    std::atomic<bool> m_bAvoidExclusiveOpenRetry {false};
    bool m_bMatched = false;
    uint8_t m_nInterfaceClass = 0;
    uint8_t m_nInterfaceSubClass = 0;
    uint16_t m_nProductID = 0;
    std::optional<std::string> m_strProductName;
    std::optional<std::string> m_strSerialNo;
    // Bytes of a read into a buffer smaller than one packet that did not fit: the next reads hand
    // them out first.
    std::vector<uint8_t> m_vecPendingIn;
};
