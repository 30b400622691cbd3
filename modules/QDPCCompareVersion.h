// modules - module drivers
// QDPCCompareVersion: the order of QDPC version numbers, where -1 stands for an unmapped version.
#pragma once

// The version number of a version character or text that the driver's version map lacks.
constexpr int QDPC_VERSION_UNKNOWN = -1;

// Orders a device's version a against a layout's version b: >= 0 when the device qualifies.
// b unknown: 0 when a is unknown too, else -1. a unknown (b known): +1. Otherwise a - b.
inline int QDPCCompareVersion(int a, int b)
{
    if (b == QDPC_VERSION_UNKNOWN)
        return a == QDPC_VERSION_UNKNOWN ? 0 : -1;
    if (a == QDPC_VERSION_UNKNOWN)
        return 1;
    return a - b;
}
