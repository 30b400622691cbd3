// QDModules fuzz target
// fuzz_qdpc_fields: arbitrary bytes as the data area of a QDPC reply, parsed by one of a few
// layouts (the first byte picks it) that together hold all twenty field types, fixed offsets,
// defaults, counted and terminated record lists (nested too) into a target; then the parsed
// target is built back into a request. A body that ParseData refuses leaves the target without
// any property; nothing raises outside the exception family.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzGuard.h"
#include "QDMDQDPC.h"
#include "QDPC.h"
#include "QDPCPacket.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDProperty.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDXmlDocument.h"

namespace
{

const char* const kDefinitions =
    "<QDPC><KeyProperty name=\"CipherType\" propertyPath=\"CipherType\"/>"
    "<PacketFormat deviceType=\"00\" function=\"0100\">"
    // Every scalar and text type in a row.
    "<RecvDataFormat>"
    "<Field name=\"a\" propertyPath=\"A.Byte\" type=\"Byte\"/>"
    "<Field name=\"b\" propertyPath=\"A.ByteArray\" type=\"ByteArray\" size=\"3\"/>"
    "<Field name=\"c\" propertyPath=\"A.NullByteArray\" type=\"NullByteArray\"/>"
    "<Field name=\"d\" propertyPath=\"A.VarByteArray\" type=\"VarByteArray\"/>"
    "<Field name=\"e\" propertyPath=\"A.VarByteArrayBytePrefix\" type=\"VarByteArrayBytePrefix\"/>"
    "<Field name=\"f\" propertyPath=\"A.String\" type=\"String\" size=\"5\"/>"
    "<Field name=\"g\" propertyPath=\"A.NullString\" type=\"NullString\"/>"
    "<Field name=\"h\" propertyPath=\"A.VarString\" type=\"VarString\"/>"
    "<Field name=\"i\" propertyPath=\"A.VarStringBytePrefix\" type=\"VarStringBytePrefix\"/>"
    "<Field name=\"j\" propertyPath=\"A.LengthString\" type=\"LengthString\"/>"
    "<Field name=\"k\" propertyPath=\"A.IPV4Address\" type=\"IPV4Address\"/>"
    "<Field name=\"l\" propertyPath=\"A.MACAddress\" type=\"MACAddress\"/>"
    "<Field name=\"m\" propertyPath=\"A.ULong\" type=\"ULong\" defaultValue=\"7\"/>"
    "<Field name=\"n\" propertyPath=\"A.UShort\" type=\"UShort\" size=\"3\"/>"
    "<Field name=\"o\" propertyPath=\"A.LEUShort\" type=\"LEUShort\" defaultValue=\"0x10\"/>"
    "<Field name=\"p\" propertyPath=\"A.Password\" type=\"Password\"/>"
    "<Field name=\"q\" propertyPath=\"A.PasswordHash\" type=\"PasswordHash\"/>"
    "<Field name=\"r\" propertyPath=\"A.CipherKey\" type=\"CipherKey\" defaultValue=\"abc\"/>"
    "<Field name=\"s\" propertyPath=\"A.WEPKeyInfo\" type=\"WEPKeyInfo\"/>"
    "<Field name=\"t\" propertyPath=\"A.Unknown\" type=\"Other\" size=\"2\"/>"
    "<Field name=\"u\" propertyPath=\"A.Fixed\" type=\"UShort\" offset=\"40\"/>"
    "</RecvDataFormat>"
    // Counted records of every numeric count type, one nested in another.
    "<RecvDataFormat version=\"1\">"
    "<Field name=\"c1\" propertyPath=\"B.List\" type=\"Byte\">"
    "<Field name=\"x\" propertyPath=\"X\" type=\"VarString\"/>"
    "<Field name=\"y\" propertyPath=\"Y\" type=\"UShort\">"
    "<Field name=\"z\" propertyPath=\"Z\" type=\"Byte\"/></Field></Field>"
    "<Field name=\"c2\" propertyPath=\"B.Long\" type=\"ULong\"><Field name=\"w\" propertyPath=\"W\" type=\"MACAddress\"/></Field>"
    "<Field name=\"c3\" propertyPath=\"B.Le\" type=\"LEUShort\"><Field name=\"v\" propertyPath=\"V\" type=\"Password\"/></Field>"
    "</RecvDataFormat>"
    // Terminated records, one and two bytes, nested.
    "<RecvDataFormat version=\"2\">"
    "<Field name=\"t1\" propertyPath=\"C.FF\" type=\"Byte\" terminate=\"FF\">"
    "<Field name=\"x\" propertyPath=\"X\" type=\"NullString\"/>"
    "<Field name=\"y\" propertyPath=\"Y\" type=\"Byte\" terminate=\"FFFF\"><Field name=\"z\" propertyPath=\"Z\" type=\"UShort\"/></Field>"
    "</Field>"
    "<Field name=\"t2\" propertyPath=\"C.Tail\" type=\"LengthString\" defaultValue=\"end\"/>"
    "</RecvDataFormat>"
    "</PacketFormat></QDPC>";

struct SSetup
{
    CQDMDQDPC driver;
    const CQDPCPacketDataFormat* layouts[3] = {};
    SSetup()
    {
        CQDXmlDocument document;
        CQDStringStream stream;
        stream.SetString(kDefinitions);
        document.Parse(&stream);
        driver.LoadDefinitionRoot(document.GetDocumentElement());
        const CQDPCPacketFormat* format = driver.FindPacketFormat("000100");
        for (int version = 0; version < 3; ++version)
            layouts[version] = format->FindRecvDataFormat(&driver, version, nullptr, 0);
    }
};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void EvaluateDatagram(SSetup& setup, uint8_t mode, const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(CQDPCPacket::kCapacity))
        return;
    CQDPC protocol(&setup.driver);
    // Mode0, the payload stage or no cipher, with or without a MAC address of the device.
    const unsigned char macBytes[6] = {0x02, 0, 0, 0x12, 0x34, 0x56};
    protocol.SetDeviceState(mode & 0x03, (mode & 0x04) ? 1 : 0, (mode & 0x08) ? 1 : 0, (mode & 0x10) ? 0x81 : 0,
                            (mode & 0x20) ? CQDMACAddress(macBytes) : CQDMACAddress());
    const CQDPCPacketFormat* format = setup.driver.FindPacketFormat("000100");
    CQDPCPacket sent;
    const unsigned char header[14] = {'K', 'A', 'V', 'R', 'O', 'P', 0, 0, 0x01, 0x00, 0, 0, 0, 0};
    sent.Append(header, sizeof header);
    for (int pass = 0; pass < 2; ++pass)
    {
        CQDTarget target;
        CQDPCPacket reply;
        if (size > 0)
            reply.Append(data, static_cast<int>(size));
        int verdict = -1;
        QDFuzzGuarded([&] {
            verdict = pass == 0 ? protocol.EvaluateReply(&target, &reply, &sent, nullptr, format, nullptr)
                                : protocol.EvaluateReply(&target, &reply, nullptr, nullptr, nullptr, nullptr);
        });
        Require(verdict >= -1 && verdict <= CQDPC::kTolerated);
        if (verdict != CQDPC::kAccepted)
            Require(target.GetRootProperty()->GetChildCount() == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SSetup* setup = new SSetup();
    if (size >= 1 && (data[0] & 0x80) != 0)
    {
        EvaluateDatagram(*setup, data[0], data + 1, size - 1);
        return 0;
    }
    if (size < 1 || size > CQDPCPacket::kCapacity - CQDPCPacket::kHeaderSize + 1)
        return 0;
    const CQDPCPacketDataFormat* layout = setup->layouts[data[0] % 3];
    CQDPC protocol(&setup->driver);
    CQDTarget target;
    target.SetPassword("secret");
    CQDPCPacket packet;
    packet.SetSize(CQDPCPacket::kHeaderSize);
    packet.Append(data + 1, static_cast<int>(size - 1));

    bool parsed = false;
    QDFuzzGuarded([&] {
        layout->ParseData(&protocol, nullptr, &packet, &target);
        parsed = true;
    });
    if (!parsed)
        Require(target.GetRootProperty()->GetChildCount() == 0);

    // What was read builds again, within the packet's capacity or refused.
    CQDPCPacket request;
    request.SetSize(CQDPCPacket::kHeaderSize);
    QDFuzzGuarded([&] { layout->BuildData(&protocol, nullptr, &request, &target); });
    Require(request.GetSize() <= CQDPCPacket::kCapacity);
    return 0;
}
