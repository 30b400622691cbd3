// QDStdShare - base library
// QDByteOrder: CQDByteOrder, reading and writing integers and IEEE floats in a given byte order.
#pragma once

#include <cstdint>

// Byte-order codes of CQDByteOrder.
enum : int
{
    QD_BYTEORDER_LITTLE_ENDIAN = 1,   // least significant byte first
    QD_BYTEORDER_BIG_ENDIAN = 2       // most significant byte first
};

// CQDByteOrder: static operations only. src and dst point at the first byte of the stored value;
// any order code other than the host's reverses the bytes. A NULL pointer raises
// EQDInvalidParamException ("QDStd", "QDByteOrder").
class CQDByteOrder
{
public:
    CQDByteOrder() = delete;
    virtual ~CQDByteOrder() = default;

    // QD_BYTEORDER_LITTLE_ENDIAN or QD_BYTEORDER_BIG_ENDIAN.
    static int GetHostByteOrder();
    // Copies length bytes: unchanged in host order, reversed for any other code.
    static void CopyInOrder(int order, int length, const void* src, void* dst);

    // The order is ignored for single bytes.
    static uint8_t GetUInt8(int order, const void* src);
    static int8_t GetInt8(int order, const void* src);
    static uint16_t GetUInt16(int order, const void* src);
    static int16_t GetInt16(int order, const void* src);
    static uint32_t GetUInt32(int order, const void* src);
    static int32_t GetInt32(int order, const void* src);
    static uint32_t GetULong(int order, const void* src);
    static int32_t GetLong(int order, const void* src);
    static uint64_t GetUInt64(int order, const void* src);
    static int64_t GetInt64(int order, const void* src);
    static float GetFloat(int order, const void* src);
    static double GetDouble(int order, const void* src);

    static void SetUInt16(uint16_t value, int order, void* dst);
    static void SetInt16(int16_t value, int order, void* dst);
    static void SetUInt32(uint32_t value, int order, void* dst);
    static void SetInt32(int32_t value, int order, void* dst);
    static void SetUInt64(uint64_t value, int order, void* dst);
    static void SetInt64(int64_t value, int order, void* dst);
    static void SetFloat(float value, int order, void* dst);
    static void SetDouble(double value, int order, void* dst);
};
