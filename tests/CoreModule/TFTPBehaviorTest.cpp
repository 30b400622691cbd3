// CoreModule tests
// The TFTP behaviour: packet layouts, block numbering, decoding, reply matching, and a write to tftpd-hpa.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <Poco/File.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Process.h>
#include <Poco/TemporaryFile.h>

#include "support/BehaviorDefinitions.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/TFTPBehavior.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

// gtest builds a new fixture for each test, so each test starts with its own behaviour object. The
// packets of one test share it, and block numbering runs across them. The helpers check with
// EXPECT, so a failed step is reported but the test goes on with what the helper returns.
class TFTPBehaviorTest : public ::testing::Test
{
protected:
    // InitPacket changes the behaviour as well as the packet: "WRQ" restarts the block count and
    // "DATA" takes the next number. Some callers make a packet for that effect alone and drop the
    // result.
    std::unique_ptr<CPacket> Make(const std::string& strCommand)
    {
        auto spPacket = std::make_unique<CPacket>(m_spBehavior);
        EXPECT_EQ(VL_OK, m_spBehavior->InitPacket(strCommand, *spPacket)) << strCommand;
        return spPacket;
    }
    std::string Encode(CPacket& packet)
    {
        std::string strBinary;
        EXPECT_EQ(VL_OK, packet.ToBinary(strBinary, 0, nullptr));
        return strBinary;
    }
    // Hands the result code back unchecked, so that a caller can expect a refusal. The old packet
    // is replaced by a new one before decoding, so no field of an earlier message survives, and
    // spPacket is set even when decoding fails.
    uint32_t Decode(const std::string& strBinary, std::unique_ptr<CPacket>& spPacket)
    {
        spPacket = std::make_unique<CPacket>(m_spBehavior);
        return m_spBehavior->DecodePacket(strBinary, *spPacket, 0, nullptr);
    }
    uint16_t Number(const IVLPacket& packet, const char* szField)
    {
        // Starts at 0 so that the returned number is defined even if getField fails without
        // writing it.
        uint16_t n = 0;
        EXPECT_EQ(VL_OK, packet.getField(szField, n)) << szField;
        return n;
    }

    // The shared pointer takes over the raw object, and the packets are built on this same
    // pointer.
    Poco::SharedPtr<IProtocolBehavior> m_spBehavior = new CTFTPBehavior();
};

} // namespace

TEST_F(TFTPBehaviorTest, WriteRequestAndAckAreCodedAsOnTheWire)
{
    auto spWrq = Make("WRQ");
    // Only the file name is set here; the "octet" mode in the expected bytes comes from the
    // behaviour.
    ASSERT_EQ(VL_OK, spWrq->SetField(kTFTPFieldFilename, "f"));
    // The zero bytes are built as one-character strings, because appending the literal "\0" would
    // append an empty C string. The result is 2 + 1 + 1 + 5 + 1 = 10 bytes.
    EXPECT_EQ(Bytes("0002") + "f" + std::string(1, '\0') + "octet" + std::string(1, '\0'), Encode(*spWrq));

    std::unique_ptr<CPacket> spAck;
    // Two bytes of opcode, 0004, then two bytes of block number, 0007, high byte first.
    ASSERT_EQ(VL_OK, Decode(Bytes("00040007"), spAck));
    EXPECT_EQ("00 04 00 07", Hex(Encode(*spAck)));
    EXPECT_EQ(7, Number(*spAck, kTFTPFieldBlock));

    uint16_t nPort = 0;
    EXPECT_EQ(VL_OK, m_spBehavior->GetDefaultPort(nPort));
    EXPECT_EQ(69, nPort);
    std::string strCommand;
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->GetKeyName("Filename", strCommand));
    auto spOther = std::make_unique<CPacket>(m_spBehavior);
    // A read request cannot be started with InitPacket, although the bytes of one can be decoded,
    // as the reply matching test does.
    EXPECT_EQ(VL_E_INVALID_ARG, m_spBehavior->InitPacket("RRQ", *spOther));
}

TEST_F(TFTPBehaviorTest, DataBlocksAreNumberedFromTheWriteRequestAndWrapToOne)
{
    // Called for its effect on the count; the next DATA packet gets number 1.
    Make("WRQ");
    EXPECT_EQ(1, Number(*Make("DATA"), kTFTPFieldBlock));
    EXPECT_EQ(2, Number(*Make("DATA"), kTFTPFieldBlock));
    // A new write request starts again at 1.
    Make("WRQ");
    // Runs 65534 times and uses up blocks 1 to 65534, so that the packet after the loop gets
    // 65535, the largest 16-bit number.
    for (int i = 1; i < 65535; ++i)
        Make("DATA");
    auto spLast = Make("DATA");
    EXPECT_EQ(65535, Number(*spLast, kTFTPFieldBlock));
    // The count skips 0 when it wraps. Block 0 is the number that acknowledges a write request, as
    // the matching cases show.
    EXPECT_EQ(1, Number(*Make("DATA"), kTFTPFieldBlock));

    // The packet keeps its number 65535 although a later DATA packet has been made since, so it
    // still encodes as FF FF.
    ASSERT_EQ(VL_OK, spLast->SetField(kTFTPFieldData, "xy"));
    EXPECT_EQ("00 03 FF FF 78 79", Hex(Encode(*spLast)));
    // One byte more than the 512 a block may hold.
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spLast->SetField(kTFTPFieldData, std::string(513, 'a')));
    // 65536 is the first number that does not fit in 16 bits. It is passed as 64 bits so that it
    // reaches the range check whole.
    EXPECT_EQ(VL_E_OUT_OF_RANGE, spLast->setField(kTFTPFieldBlock, static_cast<int64_t>(0x10000)));
}

struct SDecodeCase
{
    const char* m_szName;
    // A std::string, since the messages hold zero bytes that would end a C string early.
    std::string m_strBinary;
    uint32_t m_nResult;
};

TEST_F(TFTPBehaviorTest, DecodingChecksLengthsAndTerminators)
{
    const std::string strZero(1, '\0');
    // Three refusals are told apart. A message too short for its two-byte opcode is
    // VL_E_DATA_TOO_SHORT, and one with an unknown opcode or a broken layout is VL_E_INVALID_ARG.
    // A file name of 513 bytes in an otherwise well-formed request is VL_E_OUT_OF_RANGE. Data of 0
    // and of 512 bytes marks both ends of what is accepted.
    const SDecodeCase aCases[] = {
        {"one byte", Bytes("00"), VL_E_DATA_TOO_SHORT},
        {"opcode only", Bytes("0004"), VL_E_INVALID_ARG},
        {"three bytes", Bytes("000400"), VL_E_INVALID_ARG},
        {"opcode 0", Bytes("00000000"), VL_E_INVALID_ARG},
        {"opcode 6", Bytes("00060000"), VL_E_INVALID_ARG},
        {"error without terminator", Bytes("00050024") + "x", VL_E_INVALID_ARG},
        {"error with a byte after it", Bytes("00050024") + "x" + strZero + "y", VL_E_INVALID_ARG},
        {"error", Bytes("00050024") + "x" + strZero, VL_OK},
        {"data of 512 bytes", Bytes("00030001") + std::string(512, 'd'), VL_OK},
        {"data of 513 bytes", Bytes("00030001") + std::string(513, 'd'), VL_E_INVALID_ARG},
        {"empty data", Bytes("00030009"), VL_OK},
        {"write request", Bytes("0002") + "cert.bin" + strZero + "octet" + strZero, VL_OK},
        {"write request without mode", Bytes("0002") + "cert.bin" + strZero, VL_E_INVALID_ARG},
        {"read request with trailing byte", Bytes("0001") + "a" + strZero + "octet" + strZero + "z", VL_E_INVALID_ARG},
        {"file name over 512 bytes", Bytes("0002") + std::string(513, 'n') + strZero + "octet" + strZero,
         VL_E_OUT_OF_RANGE},
    };
    for (const SDecodeCase& c : aCases)
    {
        std::unique_ptr<CPacket> spPacket;
        EXPECT_EQ(c.m_nResult, Decode(c.m_strBinary, spPacket)) << c.m_szName;
    }

    std::unique_ptr<CPacket> spError;
    ASSERT_EQ(VL_OK, Decode(Bytes("00050024") + "x" + strZero, spError));
    // The error code bytes 00 24 are 36 in decimal.
    EXPECT_EQ(36, Number(*spError, kTFTPFieldErrorCode));
    std::string strMessage;
    EXPECT_EQ(VL_OK, spError->GetField(kTFTPFieldErrMsg, strMessage));
    // The message comes without its terminator, which encoding has to put back.
    EXPECT_EQ("x", strMessage);
    // Encoding gives the received bytes back.
    EXPECT_EQ(Bytes("00050024") + "x" + strZero, Encode(*spError));
}

struct SMatchCase
{
    // Printed with a failed check, since all cases run through the same lines.
    const char* m_szName;
    std::string m_strRequest;
    std::string m_strReply;
    bool m_bMatch;
};

TEST_F(TFTPBehaviorTest, RepliesMatchTheirRequestInEitherOrder)
{
    const std::string strZero(1, '\0');
    const std::string strWrq = Bytes("0002") + "f" + strZero + "octet" + strZero;
    const std::string strRrq = Bytes("0001") + "f" + strZero + "octet" + strZero;
    // A write request counts as block 0 for its acknowledgement and a read request expects data
    // block 1; otherwise the acknowledgement has to carry the number of the data block. An error
    // has no block number and answers either kind of request here. Two packets of the same kind do
    // not pair even with equal numbers.
    const SMatchCase aCases[] = {
        {"error answers a write request", strWrq, Bytes("00050001") + strZero, true},
        {"error answers data", Bytes("00030003") + "d", Bytes("00050001") + strZero, true},
        {"ack 0 answers a write request", strWrq, Bytes("00040000"), true},
        {"ack 1 does not answer a write request", strWrq, Bytes("00040001"), false},
        {"ack 3 answers data block 3", Bytes("00030003") + "d", Bytes("00040003"), true},
        {"ack 2 does not answer data block 3", Bytes("00030003") + "d", Bytes("00040002"), false},
        {"data 1 answers a read request", strRrq, Bytes("00030001") + "d", true},
        {"data 2 does not answer a read request", strRrq, Bytes("00030002") + "d", false},
        {"data does not answer a write request", strWrq, Bytes("00030001") + "d", false},
        {"two acks", Bytes("00040001"), Bytes("00040001"), false},
    };
    for (const SMatchCase& c : aCases)
    {
        std::unique_ptr<CPacket> spRequest;
        std::unique_ptr<CPacket> spReply;
        ASSERT_EQ(VL_OK, Decode(c.m_strRequest, spRequest)) << c.m_szName;
        ASSERT_EQ(VL_OK, Decode(c.m_strReply, spReply)) << c.m_szName;
        // Both flags start as the opposite of what is expected, so a call that returns VL_OK
        // without setting its flag fails the case.
        bool bForward = !c.m_bMatch;
        bool bBackward = !c.m_bMatch;
        EXPECT_EQ(VL_OK, m_spBehavior->IsReplyOf(*spRequest, *spReply, bForward)) << c.m_szName;
        // The same pair with the arguments swapped must give the same answer, so a caller need not
        // know which packet came first.
        EXPECT_EQ(VL_OK, m_spBehavior->IsReplyOf(*spReply, *spRequest, bBackward)) << c.m_szName;
        EXPECT_EQ(c.m_bMatch, bForward) << c.m_szName;
        EXPECT_EQ(c.m_bMatch, bBackward) << c.m_szName;
    }
}

TEST_F(TFTPBehaviorTest, InitialValuesAndDefinitionElement)
{
    // Filled beforehand to show that the old content is replaced and not extended.
    std::string strValue = "junk";
    EXPECT_EQ(VL_OK, m_spBehavior->GetInitialValue(kTFTPTypeNumber, strValue));
    // The initial number is a 16-bit zero in binary form, not the text "0".
    EXPECT_EQ(std::string(2, '\0'), strValue);
    EXPECT_EQ(VL_OK, m_spBehavior->GetInitialValue(kTFTPTypeString, strValue));
    EXPECT_TRUE(strValue.empty());
    EXPECT_EQ(VL_E_NOT_SUPPORTED, m_spBehavior->GetInitialValue(4, strValue));

    // The element may be empty or hold text, but a child element is a definition error.
    EXPECT_EQ(VL_OK, vlqtest::LoadDefinitions(*m_spBehavior, "<TFTP></TFTP>"));
    EXPECT_EQ(VL_OK, vlqtest::LoadDefinitions(*m_spBehavior, "<TFTP>text</TFTP>"));
    EXPECT_EQ(VL_E_DEFINITION, vlqtest::LoadDefinitions(*m_spBehavior, "<TFTP><WRQ/></TFTP>"));
}

namespace
{

const char* const kTftpd = "/usr/sbin/in.tftpd";

// tftpd-hpa in the foreground on a loopback port, serving a fresh folder; stopped at destruction.
class CTftpdServer
{
public:
    // If the folder cannot be made, the constructor returns with port 0, no folder name and no
    // process. The test sees this from Port(), and the destructor then has nothing to undo.
    CTftpdServer()
    {
        // A writable array, because mkdtemp puts the chosen name in place of the six X characters.
        char szDir[] = "/tmp/qd_tftpdXXXXXX";
        if (mkdtemp(szDir) == nullptr)
            return;
        m_strDir = szDir;
        // The server gives up root for "nobody", who must be able to create the file.
        chmod(szDir, 0777);
        // A free loopback port: bind to port 0, note the port, let it go.
        {
            // The inner scope closes the probe before the launch; while it held the port, the
            // server could not bind it.
            Poco::Net::DatagramSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
            m_nPort = probe.address().port();
        }
        // With -L the server stays in the foreground, so the process handle belongs to the server
        // itself. -c lets it create a file that does not exist yet, and -s makes the new folder
        // its root, so "cert.bin" ends up there.
        const Poco::Process::Args args = {"-L", "-a", "127.0.0.1:" + std::to_string(m_nPort), "-c", "-p",
                                          "-u", "nobody", "-s", m_strDir};
        m_spHandle = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch(kTftpd, args));
        // The server is there once its socket is bound: the kernel lists it in /proc/net/udp.
        const auto start = std::chrono::steady_clock::now();
        // The constructor also returns when the limit passes without a bound socket, so the caller
        // has to check IsBound itself.
        while (!IsBound() && std::chrono::steady_clock::now() - start < kStartLimit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The process is stopped and waited for before the folder is removed, so it cannot write into
    // a folder that is being deleted.
    ~CTftpdServer()
    {
        if (m_spHandle)
        {
            Poco::Process::kill(*m_spHandle);
            m_spHandle->wait();
        }
        if (!m_strDir.empty())
            Poco::File(m_strDir).remove(true);
    }
    uint16_t Port() const { return m_nPort; }
    // Whether a socket is bound to 127.0.0.1 and the server's port.
    bool IsBound() const
    {
        // Eight digits, a colon, four digits and the end mark take 14 of the 16 bytes.
        char szLocal[16];
        std::snprintf(szLocal, sizeof szLocal, "0100007F:%04X", m_nPort);
        std::ifstream table("/proc/net/udp");
        std::string strLine;
        // The heading line needs no special treatment, since its second word never equals an
        // address.
        while (std::getline(table, strLine))
        {
            std::istringstream fields(strLine);
            std::string strSlot, strAddress;
            fields >> strSlot >> strAddress;
            if (strAddress == szLocal)
                return true;
        }
        return false;
    }
    std::string Read(const std::string& strName) const
    {
        // A file that does not exist yet reads as an empty string, which lets the test poll for
        // it.
        std::ifstream in(m_strDir + "/" + strName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    // Ends a wait only when what it waits for never came.
    static constexpr std::chrono::seconds kStartLimit{60};

    std::string m_strDir;
    uint16_t m_nPort = 0;
    std::unique_ptr<Poco::ProcessHandle> m_spHandle;
};

} // namespace

TEST_F(TFTPBehaviorTest, WriteRequestIsAcceptedByTftpdHpa)
{
    // Checked before the server object is made, because its constructor launches this program.
    if (access(kTftpd, X_OK) != 0)
        GTEST_SKIP() << kTftpd << " is not installed";
    CTftpdServer server;
    ASSERT_NE(0, server.Port());
    // One socket serves the whole transfer, since the server knows its client by address and port.
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    ASSERT_TRUE(server.IsBound()) << "tftpd did not start";
    // A reply on a loopback socket comes at once; the time-out only ends a test that went wrong.
    socket.setReceiveTimeout(Poco::Timespan(60, 0));

    // Sends one packet and takes the first datagram that the behaviour matches to it.
    Poco::Net::SocketAddress peer("127.0.0.1", server.Port());
    auto exchange = [&](CPacket& request) -> std::unique_ptr<CPacket> {
        const std::string strBinary = Encode(request);
        socket.sendTo(strBinary.data(), static_cast<int>(strBinary.size()), peer);
        // Up to five datagrams are looked at, and those that do not decode or do not match are
        // dropped. The request is not sent again, so a null result means a time-out or five wrong
        // datagrams.
        for (int nTry = 0; nTry < 5; ++nTry)
        {
            // Larger than the biggest data packet, 4 + 512 = 516 bytes.
            char aBuffer[600];
            Poco::Net::SocketAddress from;
            int nRead = 0;
            try
            {
                nRead = socket.receiveFrom(aBuffer, sizeof(aBuffer), from);
            }
            catch (const Poco::TimeoutException&)
            {
                return nullptr;
            }
            std::unique_ptr<CPacket> spReply;
            bool bReply = false;
            if (Decode(std::string(aBuffer, static_cast<size_t>(nRead)), spReply) == VL_OK &&
                m_spBehavior->IsReplyOf(request, *spReply, bReply) == VL_OK && bReply)
            {
                // The server answers from a port of its own for the rest of the transfer.
                peer = from;
                return spReply;
            }
        }
        return nullptr;
    };

    std::string strContent;
    // 700 bytes make one full block of 512 and one of 188. The short block ends the transfer, so
    // no empty block has to follow.
    for (int i = 0; i < 700; ++i)
        strContent.push_back(static_cast<char>('a' + i % 26));
    auto spWrq = Make("WRQ");
    ASSERT_EQ(VL_OK, spWrq->SetField(kTFTPFieldFilename, "cert.bin"));
    auto spAck = exchange(*spWrq);
    ASSERT_NE(nullptr, spAck);
    uint16_t nOpcode = 0;
    // An error packet also matches a write request, so a reply alone does not prove acceptance;
    // the opcode has to be checked too.
    ASSERT_EQ(VL_OK, spAck->getField(kTFTPFieldOpcode, nOpcode));
    ASSERT_EQ(kTFTPOpcodeACK, nOpcode);

    for (size_t nOffset = 0; nOffset < strContent.size(); nOffset += kTFTPBlockSize)
    {
        // One packet per block and in file order, because each call takes the next number: here 1
        // and 2, counted from the write request above.
        auto spData = Make("DATA");
        ASSERT_EQ(VL_OK, spData->SetField(kTFTPFieldData, strContent.substr(nOffset, kTFTPBlockSize)));
        spAck = exchange(*spData);
        ASSERT_NE(nullptr, spAck) << "block at " << nOffset;
        ASSERT_EQ(VL_OK, spAck->getField(kTFTPFieldOpcode, nOpcode));
        ASSERT_EQ(kTFTPOpcodeACK, nOpcode);
    }
    // The server writes the file as it acknowledges the last (short) block; its content is
    // whole once the server has closed it, which this test sees only by reading it.
    const auto start = std::chrono::steady_clock::now();
    while (server.Read("cert.bin") != strContent && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Reads once more, so that after a time-out the failure shows the content that did arrive.
    EXPECT_EQ(strContent, server.Read("cert.bin"));
}
