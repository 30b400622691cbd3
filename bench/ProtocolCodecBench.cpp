// bench - benchmarks
// Encodes and decodes per second of the QDPC, KavroSLP and SNMPv1 behaviours on typical packets,
// and an SNMPv1 decode of a message as long as the QDPC packet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <Poco/SharedPtr.h>

#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/QDPCBehavior.h"
#include "VLProtocol/SNMPv1Behavior.h"

namespace
{

// The module engine initialises the library with log level 0; QD_BENCH_TRACE=1 keeps the default
// information level, at which every packet operation writes its entry and exit records.
void SetLogLevel()
{
    const char* szTrace = std::getenv("QD_BENCH_TRACE");
    // Only the exact value "1" keeps the logging; an unset variable is tested first, as a string
    // must not be built from a null pointer.
    if (szTrace == nullptr || std::string(szTrace) != "1")
        vlq::CVLLog::GetLogger().setLevel(0);
}

// Builds a behaviour of the given type and loads its definitions. Callers keep the result in a
// function static, so the XML is read once however often the library calls the benchmark.
template <class TBehavior>
Poco::SharedPtr<vlq::IProtocolBehavior> Behavior(const char* szXml)
{
    SetLogLevel();
    Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior(new TBehavior());
    // A result other than 0 means the definitions were not read, and timings taken with them would
    // mean nothing.
    if (vlq::ReadProtocolDefinitions(*spBehavior, szXml) != 0)
        std::abort();
    return spBehavior;
}

// Covers the variable parts of a packet: Name is as long as Len says, Port repeats Count times,
// and Opt is there only while Mode is 01. With the values from Filled the fields take
// 6+1+12+4+4+4+1+8+1+2 = 43 bytes.
const char* const kQDPC = R"(<QDPC><Function deviceType="01" function="0200">
  <Command name="01-0200S" packetType="S"/><Command name="01-0200s" packetType="s"/>
  <Field name="MAC" size="6"/><Field name="Len" size="1"/><Field name="Name" sizeField="Len"/>
  <Field name="IP" size="4"/><Field name="Mask" size="4"/><Field name="Gateway" size="4"/>
  <Field name="Count" size="1"/><Field name="Port" size="2" counterField="Count"/>
  <Field name="Mode" size="1"/><Field name="Opt" size="2" dependFieldName="Mode" dependFieldValue="01"/>
  </Function></QDPC>)";

// The AttrRqst part serves the encode benchmark, the AttrRply part the decode benchmark.
const char* const kSLP = R"(<KavroSLP><AttrRqst name="Probe" flags="2000" language="en" url="service:p-nd.7319">
  <Tag name="x-7319-p-nd:*"/><Tag name="x-7319-p-ver"/></AttrRqst>
  <AttrRply><Attribute name="x-7319-p-ver" type="String"/><Attribute name="x-7319-p-dev:no" type="Integer"/>
  <Attribute name="x-7319-p-mac" type="String"/></AttrRply></KavroSLP>)";

const char* const kSNMP = R"(<SNMPv1><RequestPDU name="Get" type="0" community="bench">
  <Object oid="1.3.6.1.2.1.1.1.0" type="OCTET STRING"/><Object oid="1.3.6.1.2.1.1.3.0" type="TimeTicks"/>
  <Object oid="1.3.6.1.2.1.1.5.0" type="OCTET STRING"/><Object oid="1.3.6.1.2.1.2.2.1.10.1" type="Counter"/>
  </RequestPDU></SNMPv1>)";

// One binding, whose value the same-size benchmark pads.
const char* const kSNMPOne = R"(<SNMPv1><RequestPDU name="Name" type="0" community="bench">
  <Object oid="1.3.6.1.2.1.1.5.0" type="OCTET STRING"/></RequestPDU></SNMPv1>)";

// A filled packet of the command and its encoded bytes.
std::unique_ptr<vlq::CPacket> Filled(const Poco::SharedPtr<vlq::IProtocolBehavior>& spBehavior, const char* szCommand,
                                     std::string& strBinary)
{
    auto spPacket = std::make_unique<vlq::CPacket>(spBehavior);
    // A const Poco::SharedPtr only gives const access to its object; the copy shares the same
    // behaviour and allows the call of InitPacket. Decode and the same-size benchmark do likewise.
    Poco::SharedPtr<vlq::IProtocolBehavior> spUse(spBehavior);
    spUse->InitPacket(szCommand, *spPacket);
    std::string strProtocol;
    // The protocol name selects the values to fill in. A KavroSLP packet matches neither branch
    // and is encoded just as InitPacket left it.
    spPacket->GetProtocolName(strProtocol);
    if (strProtocol == "QDPC")
    {
        // The length is given because the first byte is zero; without it the string would end up
        // empty.
        spPacket->SetField("MAC", std::string("\x00\x11\x22\x33\x44\x55", 6));
        // Has to equal the length of the name set next: "printer-0001" has 12 characters.
        spPacket->setField("Len", uint8_t(12));
        spPacket->SetField("Name", "printer-0001");
        spPacket->setField("Count", uint8_t(4));
        // The repeated field is addressed by name and a number from 1, so Count = 4 goes with
        // Port1 to Port4, here 9101 to 9104.
        for (int i = 1; i <= 4; ++i)
            spPacket->setField("Port" + std::to_string(i), uint16_t(9100 + i));
        // Meets the condition 01 in the definition, which brings Opt into the packet.
        spPacket->setField("Mode", uint8_t(1));
        spPacket->setField("Opt", uint16_t(7));
    }
    else if (strProtocol == "SNMPv1")
    {
        // 2 is the GetResponse PDU, so the bytes can serve as an agent's answer for the decode
        // benchmark.
        spPacket->setField("PDU Type", int64_t(2));
        spPacket->SetField("1.3.6.1.2.1.1.1.0", "Quindara test device");
        // Above the largest signed 32-bit number but within the unsigned range of TimeTicks, so
        // the value needs the wider type.
        spPacket->setField("1.3.6.1.2.1.1.3.0", int64_t(3000000000ll));
        spPacket->SetField("1.3.6.1.2.1.1.5.0", "printer-0001");
        spPacket->setField("1.3.6.1.2.1.2.2.1.10.1", int64_t(123456789));
    }
    spPacket->ToBinary(strBinary, 2, nullptr);
    return spPacket;
}

void Encode(benchmark::State& state, const Poco::SharedPtr<vlq::IProtocolBehavior>& spBehavior, const char* szCommand)
{
    std::string strBinary;
    // Filling the packet stays outside the loop; what is timed is turning the same finished packet
    // into bytes again and again.
    auto spPacket = Filled(spBehavior, szCommand, strBinary);
    for (auto _ : state)
    {
        spPacket->ToBinary(strBinary, 2, nullptr);
        benchmark::DoNotOptimize(strBinary.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(strBinary.size()));
}

void Decode(benchmark::State& state, const Poco::SharedPtr<vlq::IProtocolBehavior>& spBehavior,
            const std::string& strBinary)
{
    Poco::SharedPtr<vlq::IProtocolBehavior> spUse(spBehavior);
    for (auto _ : state)
    {
        // A new packet for each pass keeps the fields of the previous decode out of the next one.
        // Its construction and destruction are part of the measured time.
        vlq::CPacket packet(spBehavior);
        if (spUse->DecodePacket(strBinary, packet, 0, nullptr) != 0)
            state.SkipWithError("decoding failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(strBinary.size()));
}

void BM_QDPCEncode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CQDPCBehavior>(kQDPC);
    Encode(state, spBehavior, "01-0200S");
}

// The QDPC reply that BM_QDPCDecode decodes.
std::string QDPCReply()
{
    static const auto spBehavior = Behavior<vlq::CQDPCBehavior>(kQDPC);
    std::string strBinary;
    Filled(spBehavior, "01-0200S", strBinary);
    // Byte 5 holds the packet type. Changing it to 's' turns the encoded request into the reply
    // command 01-0200s without touching the fields.
    strBinary[5] = 's';
    return strBinary;
}

void BM_QDPCDecode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CQDPCBehavior>(kQDPC);
    Decode(state, spBehavior, QDPCReply());
}

void BM_KavroSLPEncode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CKavroSLPBehavior>(kSLP);
    Encode(state, spBehavior, "Probe");
}

void BM_KavroSLPDecode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CKavroSLPBehavior>(kSLP);
    // The last attribute is not declared in the definitions and its value contains a comma, so the
    // decoder also has to get past such an entry.
    const std::string strList = "(x-7319-p-ver=1.20),(x-7319-p-dev:no=42),(x-7319-p-mac=00:11:22:33:44:55),(x-other=a,b)";
    // An SLP version 2 header of function 7, the attribute reply, with language "en" and error
    // code 0. The literal is split before "en" because 'e' is a hex digit and would be read as
    // part of the escape.
    std::string strBinary("\x02\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05\x00\x02" "en\x00\x00", 18);
    // The list length goes in two bytes, high byte first: 87 characters give 0x00 0x57.
    strBinary.push_back(static_cast<char>(strList.size() >> 8));
    strBinary.push_back(static_cast<char>(strList.size() & 0xFF));
    strBinary += strList;
    // Lowest byte of the three-byte message length, set last because the total is only known now:
    // 18 + 2 + 87 = 107. The two upper bytes can stay zero as long as the message is shorter than
    // 256 bytes.
    strBinary[4] = static_cast<char>(strBinary.size());
    Decode(state, spBehavior, strBinary);
}

void BM_SNMPv1Encode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CSNMPv1Behavior>(kSNMP);
    Encode(state, spBehavior, "Get");
}

void BM_SNMPv1Decode(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CSNMPv1Behavior>(kSNMP);
    std::string strBinary;
    Filled(spBehavior, "Get", strBinary);
    Decode(state, spBehavior, strBinary);
}

// An SNMPv1 GetResponse of exactly the QDPC reply's length: one binding whose value is padded.
void BM_SNMPv1DecodeSameSize(benchmark::State& state)
{
    static const auto spBehavior = Behavior<vlq::CSNMPv1Behavior>(kSNMPOne);
    const size_t nTarget = QDPCReply().size();
    // Encodes a response whose value is nValue letters long, so the message length can be steered
    // through the value alone.
    const auto encode = [&](size_t nValue) {
        vlq::CPacket packet(spBehavior);
        Poco::SharedPtr<vlq::IProtocolBehavior> spUse(spBehavior);
        spUse->InitPacket("Name", packet);
        packet.setField("PDU Type", int64_t(2));
        packet.SetField("1.3.6.1.2.1.1.5.0", std::string(nValue, 'p'));
        std::string strBinary;
        packet.ToBinary(strBinary, 0, nullptr);
        return strBinary;
    };
    const size_t nBare = encode(0).size();
    // If the bare message took 40 bytes and the target were 57, the value would get 17 letters.
    // The comparison comes first because the unsigned subtraction would wrap round. One letter
    // adds one byte only while the BER lengths fit their one-byte form, below 128; the check that
    // follows catches a miss.
    const std::string strBinary = nTarget > nBare ? encode(nTarget - nBare) : std::string();
    if (strBinary.size() != nTarget)
    {
        state.SkipWithError("no SNMPv1 message of the QDPC packet's length");
        return;
    }
    Decode(state, spBehavior, strBinary);
}

} // namespace

BENCHMARK(BM_QDPCEncode);
BENCHMARK(BM_QDPCDecode);
BENCHMARK(BM_KavroSLPEncode);
BENCHMARK(BM_KavroSLPDecode);
BENCHMARK(BM_SNMPv1Encode);
BENCHMARK(BM_SNMPv1Decode);
BENCHMARK(BM_SNMPv1DecodeSameSize);
BENCHMARK_MAIN();
