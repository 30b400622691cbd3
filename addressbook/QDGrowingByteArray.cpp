// addressbook - address-book exchange
// QDGrowingByteArray: the doubling byte buffer of the spreadsheet readers.
#include "QDGrowingByteArray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "QDByteArray.h"

namespace
{
// The first capacity of a buffer; it doubles from there.
constexpr int kFirstCapacity = 256;
} // namespace

namespace
{
// Makes room for nMore bytes after the used ones, doubling the capacity (from at least 256) as
// often as needed and keeping the bytes.
void MakeRoom(CQDByteArray& buffer, int nSize, int nMore)
{
    int64_t nGrown = std::max(buffer.GetCapacity(), kFirstCapacity);
    while (nGrown < static_cast<int64_t>(nSize) + nMore)
        nGrown *= 2;
    const std::vector<unsigned char> kept(buffer.GetData(), buffer.GetData() + nSize);
    buffer.Allocate(static_cast<int>(std::min<int64_t>(nGrown, INT32_MAX)));
    if (nSize > 0)
        buffer.Write(0, kept.data(), nSize);
}
} // namespace

void QDAppendGrowing(CQDByteArray& buffer, const unsigned char* pBytes, int nLength)
{
    const int nSize = buffer.GetSize();
    if (nLength > buffer.GetCapacity() - nSize)
        MakeRoom(buffer, nSize, nLength);
    buffer.Append(pBytes, nLength);
}

void QDAppendGrowing(CQDByteArray& buffer, unsigned char byte)
{
    const int nSize = buffer.GetSize();
    if (nSize == buffer.GetCapacity())
        MakeRoom(buffer, nSize, 1);
    buffer.Append(&byte, 1);
}
