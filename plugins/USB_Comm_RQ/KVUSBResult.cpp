// USB_Comm_RQ - USB I/O plug-in
// KVUSBResult: the USB layer's results as the port's codes.
#include "KVUSBResult.h"

using namespace qdplatform;

// Translates the backend's results for KVUSBPort, whose retry rules depend on the busy code being
// distinct: it is retried up to the arbitration time-out, while other failures are given up
// sooner.
int KVUSBResultFromUsb(QD_USB_RESULT eResult)
{
    switch (eResult)
    {
    case QD_USB_OK:
        return KV_USB_SUCCESS;
    case QD_USB_ERROR_BUSY:
        return kIOReturnExclusiveAccess;
    case QD_USB_ERROR_ACCESS:
        return kIOReturnNotPrivileged;
    case QD_USB_ERROR_NO_DEVICE:
        return kIOReturnNoDevice;
    case QD_USB_ERROR_NOT_FOUND:
        return kIOReturnNotFound;
    case QD_USB_ERROR_TIMEOUT:
        return kIOReturnTimeout;
    case QD_USB_ERROR_OVERFLOW:
        return kIOReturnOverrun;
    case QD_USB_ERROR_PIPE:
        return kIOUSBPipeStalled;
    case QD_USB_ERROR_INVALID_PARAM:
        return kIOReturnBadArgument;
    case QD_USB_ERROR_INTERRUPTED:
        return kIOReturnAborted;
    case QD_USB_ERROR_NO_MEMORY:
        return kIOReturnNoMemory;
    case QD_USB_ERROR_NOT_SUPPORTED:
        return kIOReturnUnsupported;
    // A value without a case of its own becomes a general error, so it cannot pass for success.
    default:
        return kIOReturnError;
    }
}
