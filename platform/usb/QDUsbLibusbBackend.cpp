// platform - stand-in layers
// CQDUsbLibusbBackend: enumeration from libusb's cached descriptors and the kernel's sysfs strings.
#include "QDUsbLibusbBackend.h"

#include <libusb.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "QDUsbLibusbDeviceHandle.h"
#include "QDUsbLibusbResult.h"

namespace qdplatform
{
namespace
{
// Where the kernel shows each USB device, by its bus and port path ("1-4.2").
constexpr const char* QD_USB_SYSFS_DEVICES = "/sys/bus/usb/devices/";
// The deepest port path a USB topology has.
constexpr int QD_USB_MAX_PORT_DEPTH = 7;
// Longer than any sysfs attribute (one page).
constexpr size_t QD_USB_SYSFS_ATTRIBUTE_MAX = 4096;

// The device's folder name under QD_USB_SYSFS_DEVICES; empty for a root hub.
std::string SysfsName(libusb_device* pDevice)
{
    uint8_t ports[QD_USB_MAX_PORT_DEPTH];
    // The result is the number of ports written, 0 for a root hub or negative on an error. Both of
    // the latter end in an empty name, for which Describe leaves the system strings absent.
    const int nPorts = libusb_get_port_numbers(pDevice, ports, QD_USB_MAX_PORT_DEPTH);
    if (nPorts <= 0)
        return std::string();
    std::string strName = std::to_string(libusb_get_bus_number(pDevice)) + "-";
    // Bus 1 with ports {4, 2} starts as "1-", then gains "4" and ".2", giving "1-4.2".
    for (int i = 0; i < nPorts; ++i)
        strName += (i > 0 ? "." : "") + std::to_string(ports[i]);
    return strName;
}

// A text attribute without its line end; none when the file cannot be read.
std::optional<std::string> ReadSysfsText(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string strText;
    char buffer[QD_USB_SYSFS_ATTRIBUTE_MAX];
    // A file shorter than the buffer ends the read with eofbit and failbit set, which is the
    // normal case here. So gcount gives the length, and only badbit counts as an error. An empty
    // attribute yields an empty string, distinct from none.
    file.read(buffer, sizeof buffer);
    strText.assign(buffer, static_cast<size_t>(file.gcount()));
    if (file.bad())
        return std::nullopt;
    if (!strText.empty() && strText.back() == '\n')
        strText.pop_back();
    return strText;
}

// Copies the values out of libusb's descriptor, so the result stays valid after Describe frees the
// configuration it came from.
QD_USB_INTERFACE DescribeInterface(const libusb_interface_descriptor& setting)
{
    QD_USB_INTERFACE itf;
    itf.nNumber = setting.bInterfaceNumber;
    itf.nClass = setting.bInterfaceClass;
    itf.nSubClass = setting.bInterfaceSubClass;
    for (uint8_t i = 0; i < setting.bNumEndpoints; ++i)
    {
        const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
        itf.vecEndpoints.push_back({endpoint.bEndpointAddress, endpoint.bmAttributes, endpoint.wMaxPacketSize});
    }
    return itf;
}

// The devices attached now, freed with their references.
struct SDeviceList
{
    libusb_device** ppDevices = nullptr;
    ssize_t nCount = 0;

    ~SDeviceList()
    {
        // The 1 also drops the list's reference on each device. A device opened meanwhile stays
        // valid, since libusb_open takes a reference of its own.
        if (ppDevices != nullptr)
            libusb_free_device_list(ppDevices, 1);
    }

    // Fills the list from the context; without a context, the reason it could not be made.
    QD_USB_RESULT Read(libusb_context* pContext, int nInitResult)
    {
        // The context is null only when libusb_init failed, so nInitResult is then a negative
        // error code and never maps to QD_USB_OK.
        if (pContext == nullptr)
            return QDUsbResultFromLibusb(nInitResult);
        nCount = libusb_get_device_list(pContext, &ppDevices);
        if (nCount < 0)
        {
            // Keeps the destructor from freeing a list that was not made.
            ppDevices = nullptr;
            return QDUsbResultFromLibusb(nCount);
        }
        return QD_USB_OK;
    }
};
}  // namespace

CQDUsbLibusbBackend& CQDUsbLibusbBackend::Instance()
{
    // A function-local static is constructed once even when several threads make the first call
    // together.
    static CQDUsbLibusbBackend s_backend;
    return s_backend;
}

CQDUsbLibusbBackend::CQDUsbLibusbBackend()
{
    // The result is kept because a constructor cannot return it; SDeviceList::Read reports it on
    // each later listing or opening.
    m_nInitResult = libusb_init(&m_pContext);
    if (m_nInitResult != LIBUSB_SUCCESS)
        m_pContext = nullptr;
}

CQDUsbLibusbBackend::~CQDUsbLibusbBackend()
{
    if (m_pContext != nullptr)
        libusb_exit(m_pContext);
}

uint32_t CQDUsbLibusbBackend::DeviceKey(libusb_device* pDevice)
{
    // The address fits in the low 8 bits, so the two parts never overlap: bus 1, address 5 gives 1
    // * 256 + 5 = 261. The key holds only while the device stays attached, as plugging it in again
    // normally assigns another address.
    return static_cast<uint32_t>(libusb_get_bus_number(pDevice)) << 8 | libusb_get_device_address(pDevice);
}

// Gathers what can be had without opening the device. Each source may fail on its own and then
// leaves its fields at their defaults, so the device is still listed, perhaps with zero ids, no
// interfaces or no strings.
QD_USB_DEVICE_INFO CQDUsbLibusbBackend::Describe(libusb_device* pDevice)
{
    QD_USB_DEVICE_INFO info;
    info.nDeviceKey = DeviceKey(pDevice);
    libusb_device_descriptor descriptor {};
    if (libusb_get_device_descriptor(pDevice, &descriptor) == LIBUSB_SUCCESS)
    {
        info.nVendorId = descriptor.idVendor;
        info.nProductId = descriptor.idProduct;
        info.nProductIndex = descriptor.iProduct;
        info.nSerialNumberIndex = descriptor.iSerialNumber;
    }
    libusb_config_descriptor* pConfig = nullptr;
    // Fails for a device that is in no configuration, which then has no interfaces in the result.
    if (libusb_get_active_config_descriptor(pDevice, &pConfig) == LIBUSB_SUCCESS)
    {
        for (uint8_t i = 0; i < pConfig->bNumInterfaces; ++i)
        {
            if (pConfig->interface[i].num_altsetting > 0)
                info.vecInterfaces.push_back(DescribeInterface(pConfig->interface[i].altsetting[0]));
        }
        libusb_free_config_descriptor(pConfig);
    }
    const std::string strName = SysfsName(pDevice);
    if (!strName.empty())
    {
        const std::string strFolder = QD_USB_SYSFS_DEVICES + strName + "/";
        info.strSystemProduct = ReadSysfsText(strFolder + "product");
        info.strSystemSerial = ReadSysfsText(strFolder + "serial");
    }
    return info;
}

// Clears the caller's vector before anything can fail, so an error never leaves devices of an
// earlier listing in it.
QD_USB_RESULT CQDUsbLibusbBackend::ListDevices(std::vector<QD_USB_DEVICE_INFO>& vecDevices)
{
    vecDevices.clear();
    SDeviceList list;
    const QD_USB_RESULT eResult = list.Read(m_pContext, m_nInitResult);
    if (eResult != QD_USB_OK)
        return eResult;
    for (ssize_t i = 0; i < list.nCount; ++i)
        vecDevices.push_back(Describe(list.ppDevices[i]));
    return QD_USB_OK;
}

// QD_USB_DEVICE_INFO carries no libusb pointer, so the device is looked up again by its key in a
// fresh listing. pHandle is emptied first and is set only on success.
QD_USB_RESULT CQDUsbLibusbBackend::OpenDevice(const QD_USB_DEVICE_INFO& device,
                                              std::unique_ptr<IQDUsbDeviceHandle>& pHandle)
{
    pHandle.reset();
    SDeviceList list;
    const QD_USB_RESULT eResult = list.Read(m_pContext, m_nInitResult);
    if (eResult != QD_USB_OK)
        return eResult;
    for (ssize_t i = 0; i < list.nCount; ++i)
    {
        if (DeviceKey(list.ppDevices[i]) != device.nDeviceKey)
            continue;
        libusb_device_handle* pLibusbHandle = nullptr;
        const int nResult = libusb_open(list.ppDevices[i], &pLibusbHandle);
        if (nResult != LIBUSB_SUCCESS)
            return QDUsbResultFromLibusb(nResult);
        // The new object takes over the libusb handle and closes it in its destructor; the list
        // can be freed on return.
        pHandle = std::make_unique<CQDUsbLibusbDeviceHandle>(pLibusbHandle);
        return QD_USB_OK;
    }
    return QD_USB_ERROR_NO_DEVICE;
}

int64_t CQDUsbLibusbBackend::GetSeconds()
{
    // steady_clock does not jump when the system time is set. Its epoch is arbitrary, so only
    // differences between two calls have a meaning; fractions are cut off, so 1.9 s reads as 1.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CQDUsbLibusbBackend::Sleep(uint32_t nMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}
}  // namespace qdplatform
