// CoreModule tests
// The TFTP operator's entry points writing certificates to a simulated USB device of the fake plug-in.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Poco/Checksum.h>

#include "VLPort/BSUSBMacConfigPortCreator.h"
#include "VLPort/USBPluginBinding.h"
#include "VLProtocol/TFTPBehavior.h"
#include "VLSDK/BSTFTPOperator.h"
#include "VLSDK/VLFunction.h"

using namespace vlq;

namespace
{

// The fake plug-in is looked up below the test build folder, so these tests need it to be built
// first.
const std::string kFolder = std::string(QD_TEST_BINARY_DIR) + "/test-plugins/complete";
const char* const kDevice = "Printer X:SN0001";

using FnReset = void (*)(const char*);
using FnSetTftp = void (*)(bool, uint16_t);
using FnGetFile = uint32_t (*)(uint8_t*, uint32_t, uint32_t*, uint32_t, uint32_t*);

// The chunk as the device reads it.
std::string Chunk(unsigned char cType, const std::string& strContent)
{
    // The layout is "CERT0", one type byte, four length bytes, two checksum bytes, the content and
    // "CERT0" again, which adds 17 bytes to the content. The checksum and the length cover the
    // content alone. Chunks nest: the container's content is itself a row of chunks.
    Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
    crc.update(strContent);
    const uint32_t nLength = static_cast<uint32_t>(strContent.size());
    const uint32_t nCRC = crc.checksum();
    std::string str = "CERT0";
    str.push_back(static_cast<char>(cType));
    // High byte first, so a content of 967 bytes gives 00 00 03 C7.
    for (int nShift : {24, 16, 8, 0})
        str.push_back(static_cast<char>((nLength >> nShift) & 0xFF));
    // Only the low 16 bits of the CRC-32 are sent.
    str.push_back(static_cast<char>((nCRC >> 8) & 0xFF));
    str.push_back(static_cast<char>(nCRC & 0xFF));
    return str + strContent + "CERT0";
}

class TFTPOperatorTest : public ::testing::Test
{
protected:
    // The protocol and the port type are registered and the plug-in folder is set before
    // Initialize, which reads a definition with a TFTP element. SetUp then expects the plug-in to
    // be bound.
    static void SetUpTestSuite()
    {
        SupportTFTP();
        SupportBSUSBMacConfig();
        CUSBPluginBinding::SetPluginFolder(kFolder);
        ASSERT_EQ(VL_OK, Initialize("<PacketFormat><TFTP/></PacketFormat>", kVLLogLevelOff, "", 0));
    }
    static void TearDownTestSuite()
    {
        Terminate();
        CUSBPluginBinding::SetPluginFolder("");
    }
    void SetUp() override
    {
        ASSERT_TRUE(CUSBPluginBinding::IsBound()) << "fake plug-in missing in " << kFolder;
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so the functions found
        // below steer the same copy that the port uses. The handle adds a reference, which
        // TearDown gives back.
        m_pLibrary = dlopen((kFolder + "/USB_Comm_RQ.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(nullptr, m_pLibrary);
        reinterpret_cast<FnReset>(dlsym(m_pLibrary, "FakeRQ_Reset"))(kDevice);
        m_pfnSetTftp = reinterpret_cast<FnSetTftp>(dlsym(m_pLibrary, "FakeRQ_SetTftpDevice"));
        m_pfnGetFile = reinterpret_cast<FnGetFile>(dlsym(m_pLibrary, "FakeRQ_GetTftpFile"));
        // With code 0 the device accepts files; another code makes it refuse the transfer with
        // that TFTP error.
        m_pfnSetTftp(true, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed, when there may be no handle to close.
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
    }
    // What the device received and the sizes of the blocks it came in.
    std::string ReceivedFile(std::vector<uint32_t>& vecBlocks)
    {
        // Room for 8192 bytes in 64 blocks, well above the 1024 bytes in three blocks that the
        // largest test sends.
        std::vector<uint8_t> vecBuffer(8192);
        uint32_t aBlocks[64];
        uint32_t nBlocks = 0;
        const uint32_t nSize = m_pfnGetFile(vecBuffer.data(), static_cast<uint32_t>(vecBuffer.size()), aBlocks, 64, &nBlocks);
        vecBlocks.assign(aBlocks, aBlocks + nBlocks);
        return std::string(reinterpret_cast<char*>(vecBuffer.data()), nSize);
    }
    // Runs one operator through its whole life. A failed creation returns at once, as there is no
    // handle to use; after a failed write the handle is still deleted. The write result is what
    // the caller gets, and the deletion is checked here.
    uint32_t Write(uint32_t nKind, const std::string& strData, const char* szPassword, uint16_t* pnError)
    {
        void* pHandle = nullptr;
        uint32_t nResult = CreateTFTPOperator(kDevice, &pHandle, 0, 2000);
        if (nResult != VL_OK)
            return nResult;
        nResult = TFTPWriteFile(pHandle, "cert.bin", nKind, reinterpret_cast<const uint8_t*>(strData.data()),
                                static_cast<uint32_t>(strData.size()), szPassword, pnError);
        EXPECT_EQ(VL_OK, DeleteTFTPOperator(pHandle));
        return nResult;
    }

    void* m_pLibrary = nullptr;
    FnSetTftp m_pfnSetTftp = nullptr;
    FnGetFile m_pfnGetFile = nullptr;
};

} // namespace

TEST_F(TFTPOperatorTest, PEMCertificateTravelsInOneContainerBlock)
{
    const std::string strCert(100, 'C');
    // A value that no expected result uses, to show that a successful write leaves the error
    // number alone.
    uint16_t nError = 0xFFFF;
    ASSERT_EQ(VL_OK, Write(wvt::kTFTPCertKindPEMDER, strCert, nullptr, &nError));
    EXPECT_EQ(0xFFFF, nError);
    std::vector<uint32_t> vecBlocks;
    const std::string strFile = ReceivedFile(vecBlocks);
    // 17 for the container, 17 + 6 for the kind name and 17 + 100 for the certificate make 157.
    // That is below 512, so one short block carries the file and ends it.
    EXPECT_EQ(157u, strFile.size());
    EXPECT_EQ(std::vector<uint32_t>{157}, vecBlocks);
    EXPECT_EQ(Chunk(13, Chunk(1, "PEMDER") + Chunk(2, strCert)), strFile);
}

TEST_F(TFTPOperatorTest, ContainerOfWholeBlocksEndsWithAnEmptyBlock)
{
    // 17 + (17 + 6) + (17 + 967) = 1024 bytes.
    ASSERT_EQ(VL_OK, Write(wvt::kTFTPCertKindPEMDER, std::string(967, 'd'), nullptr, nullptr));
    std::vector<uint32_t> vecBlocks;
    EXPECT_EQ(1024u, ReceivedFile(vecBlocks).size());
    // Two full blocks do not tell the device that the file is over, so an empty third block has to
    // follow.
    EXPECT_EQ((std::vector<uint32_t>{512, 512, 0}), vecBlocks);
}

TEST_F(TFTPOperatorTest, PasswordChunkOnlyWhenThereIsAPassword)
{
    std::vector<uint32_t> vecBlocks;
    // An empty password counts as none: the container then has no chunk of type 3.
    ASSERT_EQ(VL_OK, Write(wvt::kTFTPCertKindPKCS12, "p12", "", nullptr));
    EXPECT_EQ(Chunk(13, Chunk(1, "PKCS12") + Chunk(2, "p12")), ReceivedFile(vecBlocks));
    ASSERT_EQ(VL_OK, Write(wvt::kTFTPCertKindPKCS12, "p12", "pw", nullptr));
    EXPECT_EQ(Chunk(13, Chunk(1, "PKCS12") + Chunk(2, "p12") + Chunk(3, "pw")), ReceivedFile(vecBlocks));
}

TEST_F(TFTPOperatorTest, DeviceRefusalIsMappedAndHandedOut)
{
    m_pfnSetTftp(true, 99);
    // Starts at 0, so 99 can only come from the device's error packet.
    uint16_t nError = 0;
    EXPECT_EQ(0x80002004u, Write(wvt::kTFTPCertKindPEMDER, "cert", nullptr, &nError));
    EXPECT_EQ(99, nError);
    std::vector<uint32_t> vecBlocks;
    // Called for the block list. The refusal answers the write request, so no data block was sent.
    ReceivedFile(vecBlocks);
    EXPECT_TRUE(vecBlocks.empty());
}

TEST_F(TFTPOperatorTest, ArgumentsAndHandlesAreChecked)
{
    void* pHandle = nullptr;
    // Each of these calls has one bad argument among good ones, so the refusal can be put down to
    // that argument. 256 and 65536 are each one above an 8-bit and a 16-bit range.
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator(kDevice, &pHandle, 256, 15000));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator(kDevice, &pHandle, 1, 65536));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator(kDevice, &pHandle, 1, 0));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator("", &pHandle, 1, 15000));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator(nullptr, &pHandle, 1, 15000));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, CreateTFTPOperator(kDevice, nullptr, 1, 15000));
    // The refused calls have not written to the handle.
    EXPECT_EQ(nullptr, pHandle);

    ASSERT_EQ(VL_OK, CreateTFTPOperator(kDevice, &pHandle, 1, 15000));
    const uint8_t aData[4] = {1, 2, 3, 4};
    // With no password given, kinds 2 and 3 are refused, while the calls below use kind 1 and fail
    // for another argument.
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, TFTPWriteFile(pHandle, "cert.bin", 2, aData, 4, nullptr, nullptr));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, TFTPWriteFile(pHandle, "cert.bin", 3, aData, 4, nullptr, nullptr));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, TFTPWriteFile(pHandle, "cert.bin", 1, aData, 0, nullptr, nullptr));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, TFTPWriteFile(pHandle, nullptr, 1, aData, 4, nullptr, nullptr));
    // An address that CreateTFTPOperator did not hand out is refused by both the write and the
    // delete function.
    int nNotAHandle = 0;
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, TFTPWriteFile(&nNotAHandle, "cert.bin", 1, aData, 4, nullptr, nullptr));
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, DeleteTFTPOperator(&nNotAHandle));
    // Nothing reached the device.
    std::vector<uint32_t> vecBlocks;
    ReceivedFile(vecBlocks);
    EXPECT_TRUE(vecBlocks.empty());
    EXPECT_EQ(VL_OK, DeleteTFTPOperator(pHandle));
    // Deleting ends the handle's validity, so a second deletion is refused like an unknown handle.
    EXPECT_EQ(wvt::kTFTPOpInvalidArgument, DeleteTFTPOperator(pHandle));
}

TEST(TFTPOperatorMappingTest, CoreResultsAndDeviceErrorCodes)
{
    // Success stays 0; the other core codes are translated into the operator's own numbers.
    const std::pair<uint32_t, uint32_t> aCore[] = {
        {0, 0}, {0x80000001, 0x80001001}, {0x80000007, 0x80001003}, {0x80002004, 0x80001002}, {0x80002005, 0x80001000},
    };
    for (const auto& row : aCore)
        EXPECT_EQ(row.second, wvt::CBSTFTPOperator::MapCoreResult(row.first)) << std::hex << row.first;
    // The tested codes from 96 to 102 map to 0x80002001 plus their distance from 96, so 99 gives
    // 0x80002004. The rows for 31 and 32, 95 and 96, and 102 and 103 stand on both sides of a
    // change. Code 0 is still a failure here, because the device sent it in an error.
    const std::pair<uint32_t, uint32_t> aDevice[] = {
        {0, 0x80001000},   {31, 0x80001000},  {32, 0x80001004},  {36, 0x80001003},  {95, 0x80001004},
        {96, 0x80002001},  {99, 0x80002004},  {102, 0x80002007}, {103, 0x80002000}, {255, 0x80002000},
        {256, 0x80001000},
    };
    for (const auto& row : aDevice)
        EXPECT_EQ(row.second, wvt::CBSTFTPOperator::MapTFTPError(row.first)) << row.first;
}
