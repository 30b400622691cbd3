// QDStdShare - base library
// QDByteOrder: CQDByteOrder, reading and writing integers and IEEE floats in a given byte order.
#include "QDByteOrder.h"

#include <cstring>

#include "QDException.h"

namespace
{
// Converts values between memory in a stated byte order and the host's own. The typed Get and Set
// operations are thin wrappers over GetValue and SetValue, which both rely on CopyInOrder. That
// one routine copies the bytes and reverses them when the order differs from the host's, so
// reading and writing are the same operation with source and destination exchanged.
const uint32_t kByteOrderProbe = 1;

// Every Get goes through CopyInOrder into a host-order local.
template <class TValue>
TValue GetValue(int order, const void* src)
{
    // Copying bytes into a local lets src have any alignment, which a cast to a TValue pointer
    // would not.
    TValue value;
    CQDByteOrder::CopyInOrder(order, static_cast<int>(sizeof(TValue)), src, &value);
    return value;
}

template <class TValue>
void SetValue(TValue value, int order, void* dst)
{
    CQDByteOrder::CopyInOrder(order, static_cast<int>(sizeof(TValue)), &value, dst);
}
} // namespace

int CQDByteOrder::GetHostByteOrder()
{
    unsigned char first = 0;
    // The lowest-addressed byte of the integer 1 is 1 on a little-endian host and 0 on a
    // big-endian one.
    std::memcpy(&first, &kByteOrderProbe, 1);
    return first != 0 ? QD_BYTEORDER_LITTLE_ENDIAN : QD_BYTEORDER_BIG_ENDIAN;
}

void CQDByteOrder::CopyInOrder(int order, int length, const void* src, void* dst)
{
    if (src == nullptr || dst == nullptr || length < 0)
        QD_THROW(EQDInvalidParamException, "QDStd", "QDByteOrder");
    if (length == 0)
        return;
    // memmove allows the two ranges to overlap, so a value can be converted in place with src
    // equal to dst.
    std::memmove(dst, src, static_cast<size_t>(length));
    if (order == GetHostByteOrder())
        return;
    unsigned char* d = static_cast<unsigned char*>(dst);
    // Swaps inwards from both ends; an odd length leaves its middle byte alone and a single byte
    // needs no swap. On a little-endian host, the big-endian bytes 12 34 56 78 become 78 56 34 12,
    // which reads as 0x12345678.
    for (int i = 0, j = length - 1; i < j; ++i, --j)
    {
        const unsigned char t = d[i];
        d[i] = d[j];
        d[j] = t;
    }
}

uint8_t CQDByteOrder::GetUInt8(int order, const void* src) { return GetValue<uint8_t>(order, src); }
int8_t CQDByteOrder::GetInt8(int order, const void* src) { return GetValue<int8_t>(order, src); }
uint16_t CQDByteOrder::GetUInt16(int order, const void* src) { return GetValue<uint16_t>(order, src); }
int16_t CQDByteOrder::GetInt16(int order, const void* src) { return GetValue<int16_t>(order, src); }
uint32_t CQDByteOrder::GetUInt32(int order, const void* src) { return GetValue<uint32_t>(order, src); }
int32_t CQDByteOrder::GetInt32(int order, const void* src) { return GetValue<int32_t>(order, src); }
// Reads four bytes whatever the width of the platform's long.
uint32_t CQDByteOrder::GetULong(int order, const void* src) { return GetValue<uint32_t>(order, src); }
int32_t CQDByteOrder::GetLong(int order, const void* src) { return GetValue<int32_t>(order, src); }
uint64_t CQDByteOrder::GetUInt64(int order, const void* src) { return GetValue<uint64_t>(order, src); }
int64_t CQDByteOrder::GetInt64(int order, const void* src) { return GetValue<int64_t>(order, src); }
// The bytes are put in order before the value is used as a float; no numeric conversion takes
// place.
float CQDByteOrder::GetFloat(int order, const void* src) { return GetValue<float>(order, src); }
double CQDByteOrder::GetDouble(int order, const void* src) { return GetValue<double>(order, src); }

void CQDByteOrder::SetUInt16(uint16_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetInt16(int16_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetUInt32(uint32_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetInt32(int32_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetUInt64(uint64_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetInt64(int64_t value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetFloat(float value, int order, void* dst) { SetValue(value, order, dst); }
void CQDByteOrder::SetDouble(double value, int order, void* dst) { SetValue(value, order, dst); }
