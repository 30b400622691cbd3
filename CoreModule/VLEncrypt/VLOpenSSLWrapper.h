// CoreModule - core communication library
// CVLOpenSSLWrapper: AES-128 (CFB-128 and CBC) through the crypto library, bound by name at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VLEncrypt/Encrypt.h"

namespace vlq
{

// Size in bytes of keys, initialisation vectors and blocks.
constexpr size_t kVLAESBlockSize = 16;

// File name of the crypto library that Load opens when it is given no path.
extern const char* const kVLCryptoLibraryName;

// The crypto binding is process-wide: Load binds it once, before any cipher is used, and it stays
// for the life of the process. Every operation works on a private copy of the initialisation vector.
class CVLOpenSSLWrapper : public IEncrypt
{
public:
    // Binds the crypto library at szPath (kVLCryptoLibraryName when null); true when bound, also when
    // bound already. A library lacking one of the six functions is closed again.
    static bool Load(const char* szPath = nullptr);
    static bool IsLoaded();

    // AES-128-CFB128. 0; 0x80000003 for a null pointer, a length of 0, or an unbound library.
    uint32_t Encrypt(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput, size_t nLength,
                     const unsigned char* pIV) const;
    uint32_t Decrypt(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput, size_t nLength,
                     const unsigned char* pIV) const;
    // AES-128-CBC without padding; input and output may be the same buffer. As above, and also
    // 0x80000003 for a length that is not a whole number of blocks (the library would write past
    // the end of the output).
    uint32_t EncryptCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                        size_t nLength, const unsigned char* pIV) const;
    uint32_t DecryptCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                        size_t nLength, const unsigned char* pIV) const;

    // The smallest multiple of nBlock not below nLength (nLength when nBlock is 0).
    static size_t GetPaddedLength(size_t nLength, size_t nBlock);
    // Copies the input and fills the n = nOutLength - nInLength remaining bytes with the value n.
    // 0; 0x80000003 for a null pointer or an output shorter than the input.
    static uint32_t Pad(const unsigned char* pInput, size_t nInLength, unsigned char* pOutput, size_t nOutLength);
    // The length without its padding: v trailing bytes of value v (1 <= v < nBlock) are dropped.
    static size_t GetUnpaddedLength(const unsigned char* pBytes, size_t nLength, size_t nBlock);

private:
    uint32_t RunCFB(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput, size_t nLength,
                    const unsigned char* pIV, int nDirection) const;
    uint32_t RunCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput, size_t nLength,
                    const unsigned char* pIV, int nDirection) const;
};

} // namespace vlq
