// QDDevices - device records
// QDCMNIFInfoSupport: names shared by the source files of CQDCMNIFInfo.
#pragma once

namespace QDNIFInfoSupport
{
constexpr const char* kModule = "QDCMWrapper";
constexpr const char* kFile = "QDCMNIFInfo";
constexpr const char* kEventSetRange = "EVENT_SETRANGE";
constexpr const char* kEventDoneOnePacket = "EVENT_DONE_ONE_PACKET";
constexpr const char* kEventOperationAccepted = "EVENT_OPERATION_ACCEPTED";
// The operation result when the device gave none or the operation failed.
constexpr long kNoOperationResult = -99;
// "QDPC.LockMode" of an "Exclusive" request that takes the device's lock, and of the release.
constexpr unsigned char kLockModeExclusive = 240;
constexpr unsigned char kLockModeRelease = 0;
} // namespace QDNIFInfoSupport
