// platform - stand-in layers
// QDUsbLibusbResult: the mapping of libusb's error codes.
#include "QDUsbLibusbResult.h"

#include <libusb.h>

namespace qdplatform
{
// Takes a long so that both libusb's int results and the ssize_t count of a device listing fit.
// The count itself is lost in the mapping: a control transfer that returns 18 gives just
// QD_USB_OK, so callers must store the number themselves.
QD_USB_RESULT QDUsbResultFromLibusb(long nLibusbResult)
{
    if (nLibusbResult >= 0)
        return QD_USB_OK;
    switch (nLibusbResult)
    {
    case LIBUSB_ERROR_IO:
        return QD_USB_ERROR_IO;
    case LIBUSB_ERROR_INVALID_PARAM:
        return QD_USB_ERROR_INVALID_PARAM;
    case LIBUSB_ERROR_ACCESS:
        return QD_USB_ERROR_ACCESS;
    case LIBUSB_ERROR_NO_DEVICE:
        return QD_USB_ERROR_NO_DEVICE;
    case LIBUSB_ERROR_NOT_FOUND:
        return QD_USB_ERROR_NOT_FOUND;
    case LIBUSB_ERROR_BUSY:
        return QD_USB_ERROR_BUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return QD_USB_ERROR_TIMEOUT;
    case LIBUSB_ERROR_OVERFLOW:
        return QD_USB_ERROR_OVERFLOW;
    case LIBUSB_ERROR_PIPE:
        return QD_USB_ERROR_PIPE;
    case LIBUSB_ERROR_INTERRUPTED:
        return QD_USB_ERROR_INTERRUPTED;
    case LIBUSB_ERROR_NO_MEM:
        return QD_USB_ERROR_NO_MEMORY;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return QD_USB_ERROR_NOT_SUPPORTED;
    // LIBUSB_ERROR_OTHER has no case of its own and lands here together with codes this switch
    // does not know.
    default:
        return QD_USB_ERROR_OTHER;
    }
}
}  // namespace qdplatform
