// platform - stand-in layers
// QDUsbLibusbResult: libusb's error codes as the USB access layer's results.
#pragma once

#include "QDUsbTypes.h"

namespace qdplatform
{
// A libusb result (0, a count, or a negative LIBUSB_ERROR_*) as QD_USB_RESULT: 0 and counts are
// QD_USB_OK, an unknown error QD_USB_ERROR_OTHER.
QD_USB_RESULT QDUsbResultFromLibusb(long nLibusbResult);
}  // namespace qdplatform
