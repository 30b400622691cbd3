// The QDPC message buffer: header, checks, cipher choice and the two payload schemes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDException.h"
#include "QDMACAddress.h"
#include "QDPC.h"
#include "QDPCFunction.h"
#include "QDPCPacket.h"
#include "QDPCPacketFormat.h"
#include "QDMDQDPC.h"
#include "support/ModuleTestSupport.h"

namespace
{

// Copies the bytes out, so a snapshot taken before Encrypt or Decrypt does not change with the
// packet. A packet can be passed directly, as it converts to the byte array.
std::vector<unsigned char> Bytes(const CQDByteArray& array)
{
    return std::vector<unsigned char>(array.GetData(), array.GetData() + array.GetSize());
}

// A function loaded from its element text.
struct SFunction
{
    CQDPCFunction function;
    // Wraps the attributes in a "Function" element and loads it with a null driver, so these
    // functions depend on nothing but their own text.
    explicit SFunction(const std::string& attributes)
    {
        SModuleTestDocument doc = ModuleParse("<Function " + attributes + "/>");
        function.Load(nullptr, doc.Root());
    }
};

// A packet with a header and the given data bytes (the data length set).
CQDPCPacket PacketWith(const CQDPC& engine, const std::string& functionAttributes, const std::vector<unsigned char>& data)
{
    SFunction f(functionAttributes);
    CQDPCPacket packet;
    // The header must come first, because Append puts the data behind whatever the packet already
    // holds.
    packet.BuildHeader(&engine, &f.function);
    if (!data.empty())
        packet.Append(data.data(), static_cast<int>(data.size()));
    // Done after the append, since the length field would otherwise not include the data. The
    // function object ends with this call, so only the packet reaches the caller.
    packet.SetDataLength();
    return packet;
}

const char* const kProbe = "deviceType=\"00\" function=\"0100\" packetType=\"P\"";

} // namespace

TEST(QDPCPacketTest, BuildsTheRequestHeader)
{
    CQDPC engine;
    CQDPCPacket packet = PacketWith(engine, kProbe, {});
    // Fourteen bytes: five ASCII characters as the marker, the packet type 'P' at byte 5, the
    // function code 01 00 at bytes 8 and 9, the result at 10 and 11, and the data length in the
    // last two.
    const std::vector<unsigned char> expected = {0x4B, 0x41, 0x56, 0x52, 0x4F, 0x50, 0, 0, 0x01, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, Bytes(packet));
    EXPECT_EQ(CQDPCPacket::kCapacity, packet.GetCapacity());
    EXPECT_TRUE(packet.HasMagic());
    EXPECT_FALSE(packet.IsLengthMismatch());
    EXPECT_EQ(0, packet.GetDataLength());
}

TEST(QDPCPacketTest, DeviceNumberComesFromTheFunctionOrTheEngine)
{
    CQDPC engine;
    // The fourth argument is the device number. It is used for a function without a deviceNumber
    // attribute, while the FF of the function below takes precedence over it.
    engine.SetDeviceState(0, 0, 0, 0x42, CQDMACAddress());
    EXPECT_EQ(0x42, PacketWith(engine, kProbe, {}).GetDeviceNumber());
    // The attribute values are hex in either letter case, so "12Ab" becomes 12 AB, and of the
    // packet type "Qx" only the first character is used.
    CQDPCPacket fixed = PacketWith(engine, "deviceType=\"0a\" function=\"12Ab\" packetType=\"Qx\" deviceNumber=\"FF\"", {});
    EXPECT_EQ(0xFF, fixed.GetDeviceNumber());
    EXPECT_EQ('Q', fixed.GetPacketType());
    EXPECT_EQ(0x0A, fixed.GetDeviceType());
    const unsigned char code[2] = {0x12, 0xAB};
    EXPECT_TRUE(fixed.IsSameFunction(code));
}

TEST(QDPCPacketTest, ChecksOfReceivedDatagrams)
{
    CQDPC engine;
    // A reply carries the request's packet type in lower case, so 'p' answers 'P'. A packet with
    // 'P' itself is a request and not a reply.
    CQDPCPacket reply = PacketWith(engine, "deviceType=\"00\" function=\"0100\" packetType=\"p\"", {0x01, 0x02});
    EXPECT_TRUE(reply.IsReplyOf('P'));
    EXPECT_FALSE(PacketWith(engine, kProbe, {}).IsReplyOf('P'));
    EXPECT_EQ(2, reply.GetDataLength());
    EXPECT_EQ(0x02, *reply.GetDataPointer(1, 1));
    const unsigned char result[2] = {0x12, 0x34};
    // Bytes 10 and 11 hold the result with the high byte first, so 12 34 reads as 0x1234.
    reply.Write(10, result, 2);
    EXPECT_EQ(0x1234, reply.GetResult());
    // Drops the last data byte while the length field still says 2: 14 + 2 = 16 no longer equals
    // the size of 15.
    reply.SetSize(15);
    EXPECT_TRUE(reply.IsLengthMismatch());

    CQDPCPacket shortPacket;
    // One byte short of a header. The length is passed explicitly because the text contains zero
    // bytes.
    shortPacket.Append("KAVROp\0\0\1\0\0\0\0", 13);
    EXPECT_FALSE(shortPacket.IsLongEnough());
    EXPECT_EQ(0, shortPacket.GetResult());
    EXPECT_TRUE(shortPacket.IsLengthMismatch());
    // The length field is incomplete in 13 bytes, so reading it throws, whereas IsLengthMismatch
    // above answers true without throwing. Receivers can thus check first.
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { shortPacket.GetDataLength(); }));

    CQDPCPacket wrongMagic;
    // Long enough this time, with X in place of the fifth marker character, so only the marker
    // check fails.
    wrongMagic.Append("KAVRXp\0\0\1\0\0\0\0\0", 14);
    EXPECT_TRUE(wrongMagic.IsLongEnough());
    EXPECT_FALSE(wrongMagic.HasMagic());
}

TEST(QDPCPacketTest, NeverGrowsBeyondItsCapacity)
{
    CQDPC engine;
    // 14 header bytes and 498 data bytes fill the capacity of 512 exactly, so the limit itself is
    // still allowed.
    CQDPCPacket packet = PacketWith(engine, kProbe, std::vector<unsigned char>(498, 0x11));
    EXPECT_EQ(512, packet.GetSize());
    const unsigned char one = 1;
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { packet.Append(&one, 1); }));
    // The refused append must leave the packet as it was.
    EXPECT_EQ(512, packet.GetSize());
}

TEST(QDPCPacketTest, SelectsTheCipherByDeviceState)
{
    struct SCase
    {
        const char* szName;
        int nDataBytes;
        unsigned char byDeviceNumber, byMode, byType;
        bool bForce;
        const char* szFunction;
        int nExpected;
    };
    const char* const kOther = "deviceType=\"00\" function=\"0101\" packetType=\"S\"";
    const char* const kZero = "deviceType=\"00\" function=\"0000\" packetType=\"P\"";
    // The rules in the order they apply: no data means no cipher, whatever the number. Then the
    // numbers 0x80 and 0xFE select ARC4 even when forced, but 0xFF does not and goes by the modes.
    // Unforced, mode 0 needs mode 1 with type 1 and a function other than 00 00. Forcing lifts the
    // mode and function conditions, but type 0 still means no cipher.
    const SCase cases[] = {
        {"header only, ARC4 number", 0, 0x90, 1, 1, false, kOther, CQDPCPacket::kCipherNone},
        {"number 0x80 whatever the modes", 2, 0x80, 0, 0, false, kOther, CQDPCPacket::kCipherARC4},
        {"number 0xFE", 2, 0xFE, 1, 1, true, kOther, CQDPCPacket::kCipherARC4},
        {"number 0xFF, mode 1 type 1", 2, 0xFF, 1, 1, false, kOther, CQDPCPacket::kCipherMode0},
        {"mode 1 type 1, function 00 00 plain", 2, 0, 1, 1, false, kZero, CQDPCPacket::kCipherNone},
        {"mode 1 type 1, other function", 2, 0, 1, 1, false, kOther, CQDPCPacket::kCipherMode0},
        {"forced with type 2", 2, 0, 0, 2, true, kZero, CQDPCPacket::kCipherMode0},
        {"forced with type 0", 2, 0, 1, 0, true, kOther, CQDPCPacket::kCipherNone},
        {"mode 0 type 1", 2, 0, 0, 1, false, kOther, CQDPCPacket::kCipherNone},
        {"mode 1 type 2", 2, 0, 1, 2, false, kOther, CQDPCPacket::kCipherNone},
    };
    CQDMDQDPC driver;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDPC engine;
        engine.SetDeviceState(0, c.byMode, c.byType, c.byDeviceNumber, CQDMACAddress());
        CQDPCPacket packet = PacketWith(engine, c.szFunction, std::vector<unsigned char>(c.nDataBytes, 0xAA));
        // The format is handed to SelectCipher directly, so its function code need not match that
        // of the packet; the force flag is the part that varies.
        SModuleTestDocument doc = ModuleParse(std::string("<PacketFormat deviceType=\"00\" function=\"0101\" forceEncrypts=\"") +
                                          (c.bForce ? "true" : "false") + "\"/>");
        CQDPCPacketFormat format;
        format.Load(&driver, doc.Root());
        EXPECT_EQ(c.nExpected, packet.SelectCipher(&engine, &format));
    }
}

TEST(QDPCPacketTest, Mode0PadsAnOddDataAreaAndDeciphersBack)
{
    CQDPC engine;
    // Mode 1, type 1 and device number 0, which selects the mode 0 cipher for function 01 01 even
    // without a format.
    engine.SetDeviceState(0, 1, 1, 0, CQDMACAddress("00:11:22:33:44:55"));
    CQDPCPacket packet = PacketWith(engine, "deviceType=\"00\" function=\"0101\" packetType=\"S\"", {0xAB, 0xCD, 0xEF});
    packet.Encrypt(&engine, nullptr);
    // 14 + 3 = 17 bytes, made 18 by one zero, because the cipher works on 16-bit words.
    EXPECT_EQ(18, packet.GetSize());
    EXPECT_EQ(3, packet.GetDataLength()) << "the length field keeps the plain length";
    const std::vector<unsigned char> enciphered = Bytes(packet);
    EXPECT_NE(std::vector<unsigned char>({0xAB, 0xCD, 0xEF, 0x00}),
              std::vector<unsigned char>(enciphered.begin() + 14, enciphered.end()));

    // Deciphering does not remove the padding, so four data bytes come back. The length field,
    // still 3, tells how many of them count.
    packet.Decrypt(&engine, nullptr);
    const std::vector<unsigned char> plain = Bytes(packet);
    EXPECT_EQ(std::vector<unsigned char>({0xAB, 0xCD, 0xEF, 0x00}), std::vector<unsigned char>(plain.begin() + 14, plain.end()));
}

TEST(QDPCPacketTest, Mode0IsTheCoreWordCipherKeyedByTheMacTail)
{
    // Mask 0x4455 from MAC bytes 4 and 5; enciphering twice with different MAC tails differs,
    // and each deciphers back.
    const std::vector<unsigned char> data = {0x00, 0x01, 0x80, 0x00, 0xFF, 0xFF, 0x12, 0x34};
    std::vector<std::vector<unsigned char>> ciphered;
    for (const char* mac : {"00:11:22:33:44:55", "00:11:22:33:44:56", "00:00:00:00:00:00"})
    {
        SCOPED_TRACE(mac);
        CQDPC engine;
        engine.SetDeviceState(0, 1, 1, 0, CQDMACAddress(mac));
        CQDPCPacket packet = PacketWith(engine, "deviceType=\"00\" function=\"0101\" packetType=\"S\"", data);
        packet.Encrypt(&engine, nullptr);
        ciphered.push_back(Bytes(packet));
        packet.Decrypt(&engine, nullptr);
        const std::vector<unsigned char> back = Bytes(packet);
        EXPECT_EQ(data, std::vector<unsigned char>(back.begin() + 14, back.end()));
    }
    // The three packets differ in nothing but the MAC address, so unequal bytes here come from the
    // key. The third address is used for the round trip alone.
    EXPECT_NE(ciphered[0], ciphered[1]);
}

TEST(QDPCPacketTest, PayloadStageOfHighDeviceNumbersChangesNoByte)
{
    CQDPC engine;
    engine.SetDeviceState(0, 1, 1, 0x85, CQDMACAddress("00:11:22:33:44:55"));
    // Three data bytes, an odd count, so added padding would show up in the comparison as well as
    // a changed byte.
    CQDPCPacket packet = PacketWith(engine, "deviceType=\"00\" function=\"0101\" packetType=\"S\"", {1, 2, 3});
    const std::vector<unsigned char> before = Bytes(packet);
    packet.Encrypt(&engine, nullptr);
    EXPECT_EQ(before, Bytes(packet));
}

TEST(QDPCPacketTest, Rotate16)
{
    CQDPCPacket packet;
    // The bit pushed out at one end returns at the other: 0x8001 turned left by 1 gives 0x0003,
    // turned right 0xC000. A turn by 0 or by 16 changes nothing, and a turn right by 4 moves the
    // last hex digit to the front, 0x1234 to 0x4123.
    EXPECT_EQ(0x0003, packet.Rotate16(0x8001, 1, true));
    EXPECT_EQ(0xC000, packet.Rotate16(0x8001, 1, false));
    EXPECT_EQ(0x1234, packet.Rotate16(0x1234, 0, true));
    EXPECT_EQ(0x1234, packet.Rotate16(0x1234, 16, true));
    EXPECT_EQ(0x4123, packet.Rotate16(0x1234, 4, false));
}
