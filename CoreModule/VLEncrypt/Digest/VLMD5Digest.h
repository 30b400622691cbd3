// CoreModule - core communication library
// VLMD5Digest: the one-shot MD5 digest (RFC 1321) shared by the core library and the base library.
#pragma once

namespace vlq
{

// Size in bytes of an MD5 digest.
constexpr int kMD5DigestSize = 16;

// Writes the MD5 digest of the length bytes at data into the 16 bytes at digest and returns 1.
// Returns 0 and leaves digest untouched when data or digest is null or length is not above 0.
// Keeps no state between calls and never throws.
int MD5Digest(const unsigned char* data, unsigned char* digest, int length);

} // namespace vlq
