// addressbook - address-book exchange
// QDGrowingByteArray: QDAppendGrowing, bytes appended to a buffer that doubles when it is full.
#pragma once

class CQDByteArray;

// The field and record buffers of the spreadsheet readers: an array without room for the bytes
// (also one without storage) is reallocated with twice its capacity, at least 256 bytes, as often
// as needed, keeping its bytes; then the bytes are appended. EQDMemoryAllocException when the
// storage cannot grow, EQDInvalidParamException past 2 GiB.
void QDAppendGrowing(CQDByteArray& buffer, const unsigned char* pBytes, int nLength);
void QDAppendGrowing(CQDByteArray& buffer, unsigned char byte);
