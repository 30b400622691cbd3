// USB_Comm_RQ - USB I/O plug-in
// KVUSBResult: the result codes of the USB port's operations.
#pragma once

#include <cstdint>

#include "QDUsbTypes.h"

// The port's own codes.
constexpr int KV_USB_SUCCESS = 0;
constexpr int KV_USB_NO_MATCH = -1;        // no matching device, wrong vendor, names differ, bulk pipes missing
constexpr int KV_USB_ABORTED = -27;        // exclusive open aborted or cancelled
constexpr int KV_USB_BAD_ARGUMENT = -50;
constexpr int KV_USB_READ_FAILED = -9782;  // read refused or failed
constexpr int KV_USB_WRITE_FAILED = -9783; // write refused or failed

// The codes under which the port passes a failure of the USB layer through: the interface held by
// another client, and the others.
constexpr int kIOReturnExclusiveAccess = static_cast<int>(0xE00002C5u);
constexpr int kIOReturnError = static_cast<int>(0xE00002BCu);
constexpr int kIOReturnNoMemory = static_cast<int>(0xE00002BDu);
constexpr int kIOReturnNoDevice = static_cast<int>(0xE00002C0u);
constexpr int kIOReturnNotPrivileged = static_cast<int>(0xE00002C1u);
constexpr int kIOReturnBadArgument = static_cast<int>(0xE00002C2u);
constexpr int kIOReturnUnsupported = static_cast<int>(0xE00002C7u);
constexpr int kIOReturnNotOpen = static_cast<int>(0xE00002CDu);
constexpr int kIOReturnTimeout = static_cast<int>(0xE00002D6u);
constexpr int kIOReturnOverrun = static_cast<int>(0xE00002E8u);
constexpr int kIOReturnAborted = static_cast<int>(0xE00002EBu);
constexpr int kIOReturnNotFound = static_cast<int>(0xE00002F0u);
constexpr int kIOUSBPipeStalled = static_cast<int>(0xE000404Fu);

// A result of the USB layer as the port's code: 0 for success, a busy interface as
// kIOReturnExclusiveAccess.
int KVUSBResultFromUsb(qdplatform::QD_USB_RESULT eResult);
