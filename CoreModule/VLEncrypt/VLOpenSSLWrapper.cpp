// CoreModule - core communication library
// CVLOpenSSLWrapper: AES-128 (CFB-128 and CBC) through the crypto library, bound by name at run time.
#include "VLEncrypt/VLOpenSSLWrapper.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <Poco/SharedLibrary.h>

#include "VLSDK/VLResultCode.h"
#include "VLSDK/SharedLibrarySymbol.h"

namespace vlq
{

// Binds six AES functions at run time and runs AES-128 through them. Load fills one shared binding
// under a mutex; RunCFB and RunCBC read it without the lock, so Load has to be finished before
// ciphers are used. The four public cipher methods only pick the mode and the direction. Each run
// builds its key schedule anew and wipes it on return. Padding is a separate step: CBC callers can
// size a buffer with GetPaddedLength, fill it with Pad and, after decrypting, find the data's end
// with GetUnpaddedLength.
const char* const kVLCryptoLibraryName = "libcrypto.so.3";

namespace
{

constexpr int kAESKeyBits = 128;
constexpr int kDirectionEncrypt = 1;
constexpr int kDirectionDecrypt = 0;

// The crypto library's key schedule: 60 round-key words and the round count.
struct SAESKey
{
    // Room for the largest AES key: 15 round keys of 4 words make 60. AES-128 uses 11 round keys,
    // 44 words. The layout has to match the library's own key structure, because its functions
    // write straight into this one.
    uint32_t m_aRoundKeys[60];
    int m_nRounds;
};

using FnSetKey = int (*)(const unsigned char*, const int, SAESKey*);
using FnBlock = void (*)(const unsigned char*, unsigned char*, const SAESKey*);
using FnCFB128 = void (*)(const unsigned char*, unsigned char*, size_t, const SAESKey*, unsigned char*, int*, const int);
using FnCBC = void (*)(const unsigned char*, unsigned char*, size_t, const SAESKey*, unsigned char*, const int);

// Either empty or complete: Load stores it only when all six functions were found, so a set
// m_spLibrary means that each pointer can be called. Holding the library here keeps those pointers
// valid.
struct SCryptoBinding
{
    std::shared_ptr<Poco::SharedLibrary> m_spLibrary;
    FnSetKey m_pfnSetEncryptKey = nullptr;
    FnSetKey m_pfnSetDecryptKey = nullptr;
    FnBlock m_pfnEncrypt = nullptr;
    FnBlock m_pfnDecrypt = nullptr;
    FnCFB128 m_pfnCFB128 = nullptr;
    FnCBC m_pfnCBC = nullptr;
};

SCryptoBinding& Binding()
{
    static SCryptoBinding s_binding;
    return s_binding;
}

std::mutex& BindingMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Wipes a key schedule before its stack memory is given back.
class CKeyScope
{
public:
    SAESKey m_key{};
    ~CKeyScope()
    {
        // volatile keeps the compiler from dropping these writes as dead stores to an object whose
        // life is ending.
        volatile unsigned char* p = reinterpret_cast<unsigned char*>(&m_key);
        for (size_t i = 0; i < sizeof(m_key); ++i)
            p[i] = 0;
    }
};

} // namespace

bool CVLOpenSSLWrapper::Load(const char* szPath)
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    SCryptoBinding& binding = Binding();
    // A later call keeps the first binding and ignores szPath, so the pointers that running
    // ciphers use do not change.
    if (binding.m_spLibrary)
        return true;
    auto spLibrary = std::make_shared<Poco::SharedLibrary>();
    try
    {
        spLibrary->load(szPath != nullptr ? szPath : kVLCryptoLibraryName);
    }
    catch (const Poco::Exception&)
    {
        return false;
    }
    // Collected in a local first: a failed look-up leaves the shared binding empty, and Load can
    // be called again with another path.
    SCryptoBinding bound;
    bound.m_spLibrary = spLibrary;
    Poco::SharedLibrary& library = *spLibrary;
    const bool bAll = LookUpSymbol(library, "AES_set_encrypt_key", bound.m_pfnSetEncryptKey) &&
                      LookUpSymbol(library, "AES_set_decrypt_key", bound.m_pfnSetDecryptKey) &&
                      LookUpSymbol(library, "AES_encrypt", bound.m_pfnEncrypt) &&
                      LookUpSymbol(library, "AES_decrypt", bound.m_pfnDecrypt) &&
                      LookUpSymbol(library, "AES_cfb128_encrypt", bound.m_pfnCFB128) &&
                      LookUpSymbol(library, "AES_cbc_encrypt", bound.m_pfnCBC);
    if (!bAll)
    {
        library.unload();
        return false;
    }
    binding = bound;
    return true;
}

bool CVLOpenSSLWrapper::IsLoaded()
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    return static_cast<bool>(Binding().m_spLibrary);
}

uint32_t CVLOpenSSLWrapper::RunCFB(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                   size_t nLength, const unsigned char* pIV, int nDirection) const
{
    const SCryptoBinding& binding = Binding();
    if (pKey == nullptr || pInput == nullptr || pOutput == nullptr || pIV == nullptr || nLength == 0 ||
        !binding.m_spLibrary)
        return VL_E_INVALID_ARG;
    CKeyScope schedule;
    // CFB runs the block cipher forwards for both directions, so decryption needs the encryption
    // schedule too.
    if (binding.m_pfnSetEncryptKey(pKey, kAESKeyBits, &schedule.m_key) != 0)
        return VL_E_INVALID_ARG;
    // The library overwrites the vector as it chains from block to block; the copy lets the caller
    // use pIV again.
    unsigned char aIV[kVLAESBlockSize];
    std::memcpy(aIV, pIV, sizeof(aIV));
    // Each call starts a new key stream at offset 0 and the end offset is not handed back, so one
    // message has to go through in one call.
    int nPosition = 0;
    binding.m_pfnCFB128(pInput, pOutput, nLength, &schedule.m_key, aIV, &nPosition, nDirection);
    return VL_OK;
}

uint32_t CVLOpenSSLWrapper::RunCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                   size_t nLength, const unsigned char* pIV, int nDirection) const
{
    const SCryptoBinding& binding = Binding();
    if (pKey == nullptr || pInput == nullptr || pOutput == nullptr || pIV == nullptr || nLength == 0 ||
        nLength % kVLAESBlockSize != 0 || !binding.m_spLibrary)
        return VL_E_INVALID_ARG;
    CKeyScope schedule;
    // Unlike CFB, CBC decryption runs the inverse block cipher, which needs a schedule of its own.
    const FnSetKey pfnSetKey = nDirection == kDirectionEncrypt ? binding.m_pfnSetEncryptKey : binding.m_pfnSetDecryptKey;
    if (pfnSetKey(pKey, kAESKeyBits, &schedule.m_key) != 0)
        return VL_E_INVALID_ARG;
    unsigned char aIV[kVLAESBlockSize];
    std::memcpy(aIV, pIV, sizeof(aIV));
    binding.m_pfnCBC(pInput, pOutput, nLength, &schedule.m_key, aIV, nDirection);
    return VL_OK;
}

uint32_t CVLOpenSSLWrapper::Encrypt(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                    size_t nLength, const unsigned char* pIV) const
{
    return RunCFB(pKey, pInput, pOutput, nLength, pIV, kDirectionEncrypt);
}

uint32_t CVLOpenSSLWrapper::Decrypt(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                    size_t nLength, const unsigned char* pIV) const
{
    return RunCFB(pKey, pInput, pOutput, nLength, pIV, kDirectionDecrypt);
}

uint32_t CVLOpenSSLWrapper::EncryptCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                       size_t nLength, const unsigned char* pIV) const
{
    return RunCBC(pKey, pInput, pOutput, nLength, pIV, kDirectionEncrypt);
}

uint32_t CVLOpenSSLWrapper::DecryptCBC(const unsigned char* pKey, const unsigned char* pInput, unsigned char* pOutput,
                                       size_t nLength, const unsigned char* pIV) const
{
    return RunCBC(pKey, pInput, pOutput, nLength, pIV, kDirectionDecrypt);
}

size_t CVLOpenSSLWrapper::GetPaddedLength(size_t nLength, size_t nBlock)
{
    // A length that already fits gets no extra block, unlike PKCS#7 padding. With 16-byte blocks
    // 32 stays 32 and 0 stays 0, while 33 becomes (33 / 16 + 1) * 16 = 48.
    if (nBlock == 0 || nLength % nBlock == 0)
        return nLength;
    return (nLength / nBlock + 1) * nBlock;
}

uint32_t CVLOpenSSLWrapper::Pad(const unsigned char* pInput, size_t nInLength, unsigned char* pOutput,
                                size_t nOutLength)
{
    if (pInput == nullptr || pOutput == nullptr || nOutLength < nInLength)
        return VL_E_INVALID_ARG;
    // memmove lets the two buffers overlap, so a message can be padded in place.
    std::memmove(pOutput, pInput, nInLength);
    const size_t nPad = nOutLength - nInLength;
    // 13 bytes in a 16-byte output get three bytes of value 3; with equal lengths nothing is
    // added.
    std::memset(pOutput + nInLength, static_cast<int>(nPad & 0xFF), nPad);
    return VL_OK;
}

size_t CVLOpenSSLWrapper::GetUnpaddedLength(const unsigned char* pBytes, size_t nLength, size_t nBlock)
{
    if (pBytes == nullptr || nLength == 0)
        return 0;
    const unsigned char cValue = pBytes[nLength - 1];
    // Padding up to the next block boundary adds at most nBlock - 1 bytes, so a last byte of 0 or
    // of nBlock and above belongs to the data.
    if (cValue == 0 || cValue >= nBlock)
        return nLength;
    size_t nCount = 0;
    // Counts the run of equal bytes at the end, giving up after nBlock + 1. Only a run as long as
    // its own value is padding: 41 42 03 03 03 counts 3 and gives length 2, while 03 03 03 03
    // counts 4 and keeps its full length.
    for (size_t i = nLength; i > 0 && nCount < nBlock + 1 && pBytes[i - 1] == cValue; --i)
        ++nCount;
    return nCount == cValue ? nLength - cValue : nLength;
}

} // namespace vlq
