// CoreModule tests
// The payload ciphers: Mode0 words, AES through the crypto library against the openssl command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VLEncrypt/EncryptFactory.h"
#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;

namespace
{

// Sixteen bytes, as the aes-128 ciphers need. The same arrays go to the wrapper directly and to
// the command line through Hex, so both sides work with identical input.
const unsigned char kKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
const unsigned char kIV[16] = {0x0f, 0x0e, 0x0d, 0x0c, 0x0b, 0x0a, 0x09, 0x08,
                               0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00};

std::string Hex(const unsigned char* p, size_t n)
{
    std::string str;
    // Room for two digits and the terminating zero that snprintf writes.
    char sz[3];
    for (size_t i = 0; i < n; ++i)
    {
        snprintf(sz, sizeof(sz), "%02x", p[i]);
        str += sz;
    }
    return str;
}

bool HaveOpenSSLCommand()
{
    // Only the exit status counts; both output streams are discarded so that a missing command
    // does not clutter the test output.
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

// The openssl command line's output for the cipher, key and IV over the input.
std::string OpenSSLEnc(const std::string& strCipher, const std::string& strInput, bool bDecrypt)
{
    // A writable array, because mkstemp replaces the six X characters in place and creates the
    // file under the resulting name.
    char szIn[] = "/tmp/qd_cipher_inXXXXXX";
    const int nFd = mkstemp(szIn);
    EXPECT_GE(nFd, 0);
    close(nFd);
    const std::string strOut = std::string(szIn) + ".out";
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before the command below reads it.
    std::ofstream(szIn, std::ios::binary) << strInput;
    // With -nopad the output is as long as the input, so CBC input must already be whole blocks.
    // -nosalt keeps a salt header out of the output, and -K and -iv take the bytes as hex digits.
    const std::string strCommand = "openssl enc " + std::string(bDecrypt ? "-d " : "") + "-" + strCipher +
                                   " -nopad -nosalt -K " + Hex(kKey, 16) + " -iv " + Hex(kIV, 16) + " -in " + szIn +
                                   " -out " + strOut + " 2>/dev/null";
    EXPECT_EQ(0, std::system(strCommand.c_str())) << strCommand;
    std::ifstream in(strOut, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string strResult((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(szIn);
    unlink(strOut.c_str());
    return strResult;
}

std::string Bytes(std::initializer_list<int> values)
{
    // Built byte by byte, so zero bytes can stand anywhere, which a string literal would not allow
    // without an explicit length.
    std::string str;
    for (int n : values)
        str.push_back(static_cast<char>(n));
    return str;
}

std::string Pattern(size_t n)
{
    std::string str;
    // Reproducible bytes starting 11, 48, 85. Since 37 is odd, the values repeat only after 256
    // bytes, so swapped or repeated blocks inside that span are noticed.
    for (size_t i = 0; i < n; ++i)
        str.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return str;
}

const unsigned char* U(const std::string& str)
{
    // The pointer belongs to the string and is valid only while that string lives unchanged.
    return reinterpret_cast<const unsigned char*>(str.data());
}

} // namespace

// Runs first: the binding is process-wide and never undone once made.
TEST(AESTest, LibraryLackingAFunctionDoesNotBind)
{
    // GoogleTest runs suites in the order they are defined unless told to shuffle them, so the
    // skip covers runs in which another test has bound the library already.
    if (CVLOpenSSLWrapper::IsLoaded())
        GTEST_SKIP() << "the crypto library was bound by an earlier test";
    // The C library is loadable but has none of the AES functions.
    EXPECT_FALSE(CVLOpenSSLWrapper::Load("libc.so.6"));
    EXPECT_FALSE(CVLOpenSSLWrapper::Load("/nonexistent/libcrypto.so.3"));
    EXPECT_FALSE(CVLOpenSSLWrapper::IsLoaded());
    unsigned char aBuf[16] = {};
    CVLOpenSSLWrapper aes;
    // The arguments are valid here, so the refusal comes from the missing binding. It has the same
    // code as a bad argument, and only IsLoaded tells the two apart.
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Encrypt(kKey, aBuf, aBuf, 16, kIV));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.EncryptCBC(kKey, aBuf, aBuf, 16, kIV));
}

TEST(Mode0Test, OddLengthGetsZeroLowByteAndRoundTrips)
{
    CVLMode0 cipher;
    std::string strCipher;
    ASSERT_EQ(VL_OK, cipher.Transform(0, Bytes({0xAB, 0xCD, 0xEF}), strCipher, true));
    // The cipher works on 16-bit words: three bytes become the words ABCD and EF00, hence four
    // bytes of output.
    ASSERT_EQ(4u, strCipher.size());
    std::string strPlain;
    ASSERT_EQ(VL_OK, cipher.Transform(0, strCipher, strPlain, false));
    // Mask 0 changes nothing by XOR, so deciphering shows the words ABCD and EF00.
    EXPECT_EQ(Bytes({0xAB, 0xCD, 0xEF, 0x00}), strPlain);
}

TEST(Mode0Test, DecipherInvertsEncipherForEveryRotationAndLength)
{
    CVLMode0 cipher;
    // 0 to 7 cover each value of the low three bits, which select the rotation. The last two masks
    // add high bits, which only take part in the XOR.
    const uint16_t aMasks[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0xA5C3, 0xFFFF};
    for (uint16_t nMask : aMasks)
        for (size_t nLength : {0, 1, 2, 7, 16, 33})
        {
            const std::string strInput = Pattern(nLength);
            std::string strCipher;
            std::string strPlain;
            cipher.Transform(nMask, strInput, strCipher, true);
            cipher.Transform(nMask, strCipher, strPlain, false);
            EXPECT_EQ(strCipher.size() % 2, 0u);
            // Deciphering cannot restore an odd length: 7 bytes come back as 8 with a zero at the
            // end, so the original length has to be known from elsewhere.
            std::string strExpected = strInput;
            if (strExpected.size() % 2 != 0)
                strExpected.push_back('\0');
            EXPECT_EQ(strExpected, strPlain) << "mask " << nMask << " length " << nLength;
        }
}

TEST(Mode0Test, KnownWordsFollowTheRotationTable)
{
    // Word 0001 XOR mask, rotated left by the table entry of the mask's low three bits.
    struct SCase
    {
        uint16_t m_nMask;
        std::string m_strExpected;
    };
    // Expected bytes are the resulting word with its high byte first. For mask FF07, 0001 XOR FF07
    // is FF06, and rotating left by 15 equals rotating right by 1, which gives 7F83.
    const SCase aCases[] = {
        {0x0000, Bytes({0x00, 0x08})},  // rotation 3
        {0x0001, Bytes({0x00, 0x00})},  // XOR clears the word
        {0x0002, Bytes({0x18, 0x00})},  // 0003 rotated by 11
        {0x0005, Bytes({0x08, 0x00})},  // 0004 rotated by 9
        {0xFF07, Bytes({0x7F, 0x83})},  // FF06 rotated by 15
    };
    CVLMode0 cipher;
    for (const SCase& c : aCases)
    {
        std::string strCipher;
        cipher.Transform(c.m_nMask, Bytes({0x00, 0x01}), strCipher, true);
        EXPECT_EQ(c.m_strExpected, strCipher) << "mask " << c.m_nMask;
    }
}

// The parameter is the plaintext length in bytes. A skip or a fatal failure in SetUp keeps the
// test body from running, so the bodies can rely on the command and on a bound library.
class AESCommandLineTest : public ::testing::TestWithParam<size_t>
{
protected:
    void SetUp() override
    {
        if (!HaveOpenSSLCommand())
            GTEST_SKIP() << "the openssl command is not installed";
        ASSERT_TRUE(CVLOpenSSLWrapper::Load());
    }
};

TEST_P(AESCommandLineTest, CFB128MatchesOpenSSLEnc)
{
    const std::string strPlain = Pattern(GetParam());
    // CFB output is exactly as long as its input, so no padding is needed even for lengths such as
    // 1 or 17.
    std::vector<unsigned char> vecOut(strPlain.size());
    CVLOpenSSLWrapper aes;
    ASSERT_EQ(VL_OK, aes.Encrypt(kKey, U(strPlain), vecOut.data(), strPlain.size(), kIV));
    const std::string strCipher(vecOut.begin(), vecOut.end());
    EXPECT_EQ(OpenSSLEnc("aes-128-cfb", strPlain, false), strCipher);

    std::vector<unsigned char> vecBack(strCipher.size());
    ASSERT_EQ(VL_OK, aes.Decrypt(kKey, U(strCipher), vecBack.data(), strCipher.size(), kIV));
    EXPECT_EQ(strPlain, std::string(vecBack.begin(), vecBack.end()));
}

TEST_P(AESCommandLineTest, CBCMatchesOpenSSLEncOnWholeBlocks)
{
    // CBC takes whole blocks only, so the parameter is rounded up first: 1 becomes 16, 17 becomes
    // 32 and 45 becomes 48.
    const std::string strPlain = Pattern(CVLOpenSSLWrapper::GetPaddedLength(GetParam(), kVLAESBlockSize));
    std::string strBuffer = strPlain;
    // Points into strBuffer and stays valid because the buffer is only overwritten, never resized.
    // strPlain keeps the original for both comparisons.
    unsigned char* p = reinterpret_cast<unsigned char*>(&strBuffer[0]);
    CVLOpenSSLWrapper aes;
    // In place, as the secure SNMPv1 envelope uses it.
    ASSERT_EQ(VL_OK, aes.EncryptCBC(kKey, p, p, strBuffer.size(), kIV));
    EXPECT_EQ(OpenSSLEnc("aes-128-cbc", strPlain, false), strBuffer);
    ASSERT_EQ(VL_OK, aes.DecryptCBC(kKey, p, p, strBuffer.size(), kIV));
    EXPECT_EQ(strPlain, strBuffer);
}

// The lengths lie just below, on and just above one block of 16, then end inside the third block
// with 45 and run over many whole blocks with 512.
INSTANTIATE_TEST_SUITE_P(Lengths, AESCommandLineTest, ::testing::Values(1, 15, 16, 17, 45, 512));

TEST(AESTest, CallerIVIsNeverChanged)
{
    ASSERT_TRUE(CVLOpenSSLWrapper::Load());
    // A writable copy, passed to both modes in turn. If either wrote its chaining state back
    // through the pointer, the comparison with kIV would fail.
    unsigned char aIV[16];
    std::copy(std::begin(kIV), std::end(kIV), aIV);
    const std::string strPlain = Pattern(32);
    unsigned char aOut[32];
    CVLOpenSSLWrapper aes;
    ASSERT_EQ(VL_OK, aes.Encrypt(kKey, U(strPlain), aOut, 32, aIV));
    ASSERT_EQ(VL_OK, aes.EncryptCBC(kKey, U(strPlain), aOut, 32, aIV));
    EXPECT_EQ(Hex(kIV, 16), Hex(aIV, 16));
}

TEST(AESTest, BadArgumentsAreRefused)
{
    // Without a bound library valid calls are refused with the same VL_E_INVALID_ARG, so the
    // checks below would pass for the wrong reason.
    ASSERT_TRUE(CVLOpenSSLWrapper::Load());
    CVLOpenSSLWrapper aes;
    unsigned char aBuf[32] = {};
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Encrypt(nullptr, aBuf, aBuf, 16, kIV));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Decrypt(kKey, nullptr, aBuf, 16, kIV));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Encrypt(kKey, aBuf, nullptr, 16, kIV));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Encrypt(kKey, aBuf, aBuf, 16, nullptr));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.Encrypt(kKey, aBuf, aBuf, 0, kIV));
    // A partial CBC block would make the library write a whole block past the output's end.
    EXPECT_EQ(VL_E_INVALID_ARG, aes.EncryptCBC(kKey, aBuf, aBuf, 17, kIV));
    EXPECT_EQ(VL_E_INVALID_ARG, aes.DecryptCBC(kKey, aBuf, aBuf, 15, kIV));
}

// One buffer tail to unpad. An expected length equal to the buffer's size means that the tail does
// not count as padding and nothing is taken off.
struct SUnpadCase
{
    const char* m_szName;
    std::string m_strBytes;
    size_t m_nExpected;
};

TEST(AESPaddingTest, PaddedAndUnpaddedLengths)
{
    // A length that is already a multiple of the block stays as it is: no extra block of padding
    // is added, so 32 gives 32 while 33 gives 48.
    EXPECT_EQ(32u, CVLOpenSSLWrapper::GetPaddedLength(32, 16));
    EXPECT_EQ(48u, CVLOpenSSLWrapper::GetPaddedLength(33, 16));
    EXPECT_EQ(16u, CVLOpenSSLWrapper::GetPaddedLength(1, 16));

    const std::string strThirteen = Pattern(13);
    unsigned char aOut[16];
    // Thirteen bytes leave three to fill in a block of 16, and each is set to that count, 03.
    // Unpadding reads the count back and returns 13.
    ASSERT_EQ(VL_OK, CVLOpenSSLWrapper::Pad(U(strThirteen), 13, aOut, 16));
    EXPECT_EQ("030303", Hex(aOut + 13, 3));
    EXPECT_EQ(13u, CVLOpenSSLWrapper::GetUnpaddedLength(aOut, 16, 16));
    EXPECT_EQ(VL_E_INVALID_ARG, CVLOpenSSLWrapper::Pad(nullptr, 13, aOut, 16));

    const std::string strBase = Pattern(14);
    // The last byte is the claimed count, and the run of equal bytes at the end must be exactly
    // that long. 02 02 takes off two, but 01 02 breaks the run and three 02 bytes exceed it, so
    // both stay at 16. A count of 0 or of a whole block is not accepted either.
    const SUnpadCase aCases[] = {
        {"ends in 02 02", strBase + Bytes({0x02, 0x02}), 14},
        {"ends in 01 02", strBase + Bytes({0x01, 0x02}), 16},
        {"ends in 16", strBase + Bytes({0x00, 0x10}), 16},
        {"ends in 0", strBase + Bytes({0x05, 0x00}), 16},
        {"three 02 bytes", Pattern(13) + Bytes({0x02, 0x02, 0x02}), 16},
    };
    for (const SUnpadCase& c : aCases)
        EXPECT_EQ(c.m_nExpected, CVLOpenSSLWrapper::GetUnpaddedLength(U(c.m_strBytes), c.m_strBytes.size(), 16))
            << c.m_szName;
    EXPECT_EQ(0u, CVLOpenSSLWrapper::GetUnpaddedLength(nullptr, 16, 16));
}

TEST(EncryptFactoryTest, CreatesRegisteredCiphersAndRefusesOthers)
{
    // Registration happens at start-up in the library; make sure of it without depending on order.
    SupportMode0();
    // The answers of the two Support calls are ignored, because a cipher that is already
    // registered is refused, as the last check of this test shows.
    SupportOpenSSL();
    IEncrypt* pCipher = nullptr;
    ASSERT_EQ(VL_OK, CEncryptFactory::GetInstance().Create(kVLCipherMode0, pCipher));
    // Create hands out a raw pointer that the caller owns, so it goes into a unique_ptr before
    // pCipher is used for the next one.
    std::unique_ptr<IEncrypt> spMode0(pCipher);
    EXPECT_NE(nullptr, dynamic_cast<CVLMode0*>(spMode0.get()));
    ASSERT_EQ(VL_OK, CEncryptFactory::GetInstance().Create(kVLCipherOpenSSL, pCipher));
    std::unique_ptr<IEncrypt> spAES(pCipher);
    EXPECT_NE(nullptr, dynamic_cast<CVLOpenSSLWrapper*>(spAES.get()));

    // Cleared because it still holds the address of the AES cipher owned by spAES. Only then does
    // a null pointer after the refused Create show that nothing was stored.
    pCipher = nullptr;
    EXPECT_EQ(VL_E_INVALID_ARG, CEncryptFactory::GetInstance().Create("ARC4", pCipher));
    EXPECT_EQ(nullptr, pCipher);
    EXPECT_EQ(VL_E_INVALID_ARG, SupportMode0());
}
