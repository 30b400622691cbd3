// bench - benchmarks
// SNMPCodingBench: SNMPv1 coding as the SNMP module does it, beside net-snmp's library on the same
// bytes. Ours: the core library started with its built-in definitions, a request made from
// "SNMPv1.Default" with its bindings added and coded by ToBinary, received bytes decoded by
// CreatePacketFromBinary. net-snmp's: a prepared PDU coded by snmp_build, received bytes decoded by
// snmp_parse into a PDU that is freed again. The messages: a 124-byte GetResponse of four bindings
// (two texts, a TimeTicks, a Counter), and the first two requests of the shipped engine's
// "GetDetail_Unicast" list (a GetRequest of six system objects, a GetNextRequest of the version
// table's two columns). Each pair first checks that both sides code the same bytes and decode the
// same bindings; a difference skips the pair with an error. Run as
//   SNMPCodingBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QDDefineLoader.h"
#include "VLProtocol/SNMPv1Behavior.h"
#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLFunction.h"
#include "VLSDK/VLResultCode.h"

namespace
{
constexpr int32_t kInteger = vlq::kSNMPTypeInteger;
constexpr int32_t kOctetString = vlq::kSNMPTypeOctetString;
constexpr int32_t kNull = vlq::kSNMPTypeNull;
constexpr int32_t kCounter = vlq::kSNMPTypeCounter;
constexpr int32_t kTimeTicks = vlq::kSNMPTypeTimeTicks;
constexpr int64_t kRequestId = 42;

// One variable binding: OID text, type code, and the value (text, or a number for the integer
// kinds; nothing for a NULL).
struct SBinding
{
    const char* szOID;
    int32_t nType;
    std::string strText;
    int64_t nNumber;
};

struct SMessage
{
    const char* szCommunity;
    int nPduType;  // 0 GetRequest, 1 GetNextRequest, 2 GetResponse
    std::vector<SBinding> bindings;
};

const SMessage& GetResponse()
{
    static const SMessage message{"bench",
                                  2,
                                  {{"1.3.6.1.2.1.1.1.0", kOctetString, "Quindara test device", 0},
                                   {"1.3.6.1.2.1.1.3.0", kTimeTicks, "", 3000000000LL},
                                   {"1.3.6.1.2.1.1.5.0", kOctetString, "printer-0001", 0},
                                   {"1.3.6.1.2.1.2.2.1.10.1", kCounter, "", 123456789}}};
    return message;
}

// resources/engine/SNMP.xml, "GetDetail_Unicast": sysDescr, sysObjectID, sysUpTime, sysName,
// sysContact, sysLocation.
const SMessage& DetailGet()
{
    static const SMessage message{"public",
                                  0,
                                  {{"1.3.6.1.2.1.1.1.0", kNull, "", 0},
                                   {"1.3.6.1.2.1.1.2.0", kNull, "", 0},
                                   {"1.3.6.1.2.1.1.3.0", kNull, "", 0},
                                   {"1.3.6.1.2.1.1.5.0", kNull, "", 0},
                                   {"1.3.6.1.2.1.1.4.0", kNull, "", 0},
                                   {"1.3.6.1.2.1.1.6.0", kNull, "", 0}}};
    return message;
}

// The same list's walk of the version table: kvPrtVersionName, kvPrtVersionValue.
const SMessage& DetailGetNext()
{
    static const SMessage message{"public",
                                  1,
                                  {{"1.3.6.1.4.1.32473.99.1.1.1.2", kNull, "", 0},
                                   {"1.3.6.1.4.1.32473.99.1.1.1.3", kNull, "", 0}}};
    return message;
}

bool IsNumber(int32_t nType) { return nType == kInteger || nType == kCounter || nType == kTimeTicks; }

// ---- ours -------------------------------------------------------------------------------------

// The core library as the module engine starts it, once per process.
bool CoreStarted()
{
    static const bool s_bStarted = [] {
        std::string definitions;
        CQDDefineLoader::AppendBuiltInDefinitions(definitions);
        return vlq::Initialize(definitions, vlq::kVLLogLevelOff, "", 0) == vlq::VL_OK;
    }();
    return s_bStarted;
}

// The message as the SNMP module builds a request packet.
std::unique_ptr<vlq::IVLPacket> OurPacket(const SMessage& message)
{
    vlq::IVLPacket* pCreated = nullptr;
    if (!CoreStarted() || vlq::CreatePacket("SNMPv1.Default", pCreated) != vlq::VL_OK)
        return nullptr;
    std::unique_ptr<vlq::IVLPacket> packet(pCreated);
    bool bOK = packet->SetField("community", message.szCommunity) == vlq::VL_OK &&
               packet->setField("PDU Type", static_cast<int64_t>(message.nPduType)) == vlq::VL_OK &&
               packet->setField("request-id", kRequestId) == vlq::VL_OK;
    for (const SBinding& binding : message.bindings)
    {
        bOK = bOK && packet->AddField(binding.szOID, binding.nType, "UNKNOWN") == vlq::VL_OK;
        if (IsNumber(binding.nType))
            bOK = bOK && packet->setField(binding.szOID, binding.nNumber) == vlq::VL_OK;
        else if (binding.nType != kNull)
            bOK = bOK && packet->SetField(binding.szOID, binding.strText) == vlq::VL_OK;
    }
    return bOK ? std::move(packet) : nullptr;
}

std::string OurBytes(const SMessage& message)
{
    std::unique_ptr<vlq::IVLPacket> packet = OurPacket(message);
    std::string bytes;
    if (!packet || packet->ToBinary(bytes, 0, nullptr) != vlq::VL_OK)
        bytes.clear();
    return bytes;
}

// The bindings' values as our decoder gives them, in order (raw content bytes).
std::vector<std::string> OurDecodedValues(const std::string& bytes)
{
    std::vector<std::string> values;
    vlq::IVLPacket* pDecoded = nullptr;
    if (vlq::CreatePacketFromBinary(bytes, pDecoded, 0, nullptr) != vlq::VL_OK)
        return values;
    std::unique_ptr<vlq::IVLPacket> packet(pDecoded);
    std::vector<std::string> names;
    packet->EnumFields(names);
    // The six message fields come first.
    for (size_t i = 6; i < names.size(); ++i)
    {
        std::string value;
        packet->GetField(names[i], value);
        values.push_back(value);
    }
    return values;
}

// ---- net-snmp's -------------------------------------------------------------------------------

netsnmp_session& Session(const SMessage& message)
{
    static netsnmp_session s_session = [] {
        netsnmp_session session;
        snmp_sess_init(&session);
        session.version = SNMP_VERSION_1;
        return session;
    }();
    s_session.community = reinterpret_cast<u_char*>(const_cast<char*>(message.szCommunity));
    s_session.community_len = std::string(message.szCommunity).size();
    return s_session;
}

std::vector<oid> Arcs(const char* szOID)
{
    std::vector<oid> arcs;
    for (const char* p = szOID; *p != '\0';)
    {
        char* end = nullptr;
        arcs.push_back(std::strtoul(p, &end, 10));
        p = *end == '.' ? end + 1 : end;
    }
    return arcs;
}

u_char PduCommand(int nPduType)
{
    switch (nPduType)
    {
    case 0: return SNMP_MSG_GET;
    case 1: return SNMP_MSG_GETNEXT;
    default: return SNMP_MSG_RESPONSE;
    }
}

struct SPduFree
{
    void operator()(netsnmp_pdu* pdu) const { snmp_free_pdu(pdu); }
};
using TPdu = std::unique_ptr<netsnmp_pdu, SPduFree>;

TPdu TheirPdu(const SMessage& message)
{
    TPdu pdu(snmp_pdu_create(PduCommand(message.nPduType)));
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = kRequestId;
    // snmp_free_pdu frees the community.
    pdu->community_len = std::strlen(message.szCommunity);
    pdu->community = static_cast<u_char*>(std::malloc(pdu->community_len));
    std::memcpy(pdu->community, message.szCommunity, pdu->community_len);
    for (const SBinding& binding : message.bindings)
    {
        const std::vector<oid> arcs = Arcs(binding.szOID);
        if (binding.nType == kNull)
            snmp_add_null_var(pdu.get(), arcs.data(), arcs.size());
        else if (IsNumber(binding.nType))
        {
            const u_long number = static_cast<u_long>(binding.nNumber);
            snmp_pdu_add_variable(pdu.get(), arcs.data(), arcs.size(), static_cast<u_char>(binding.nType & 0xFF), &number,
                                  sizeof number);
        }
        else
            snmp_pdu_add_variable(pdu.get(), arcs.data(), arcs.size(), ASN_OCTET_STR, binding.strText.data(),
                                  binding.strText.size());
    }
    return pdu;
}

// A buffer net-snmp builds into from its end.
class CBuildBuffer
{
public:
    CBuildBuffer() : m_pBytes(static_cast<u_char*>(std::malloc(kSize))) {}
    ~CBuildBuffer() { std::free(m_pBytes); }
    CBuildBuffer(const CBuildBuffer&) = delete;
    CBuildBuffer& operator=(const CBuildBuffer&) = delete;
    // Codes the PDU; false when snmp_build fails.
    bool Build(const SMessage& message, netsnmp_pdu* pdu)
    {
        m_nOffset = 0;
        return snmp_build(&m_pBytes, &m_nSize, &m_nOffset, &Session(message), pdu) == 0;
    }
    std::string Bytes() const { return std::string(reinterpret_cast<char*>(m_pBytes + m_nSize - m_nOffset), m_nOffset); }

private:
    static constexpr size_t kSize = 2048;
    u_char* m_pBytes;
    size_t m_nSize = kSize;
    size_t m_nOffset = 0;
};

// Decodes into a new PDU; null when snmp_parse refuses the bytes.
TPdu TheirDecoded(const SMessage& message, const std::string& bytes)
{
    TPdu pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))));
    std::string copy(bytes);
    if (snmp_parse(nullptr, &Session(message), pdu.get(), reinterpret_cast<u_char*>(&copy[0]), copy.size()) != 0)
        return nullptr;
    return pdu;
}

// The bindings' content bytes as net-snmp's decoder gives them (numbers as BER content bytes).
std::vector<std::string> TheirDecodedValues(const SMessage& message, const std::string& bytes)
{
    std::vector<std::string> values;
    TPdu pdu = TheirDecoded(message, bytes);
    if (!pdu)
        return values;
    for (netsnmp_variable_list* var = pdu->variables; var != nullptr; var = var->next_variable)
    {
        if (var->type == ASN_OCTET_STR)
            values.emplace_back(reinterpret_cast<char*>(var->val.string), var->val_len);
        else if (var->type == ASN_NULL)
            values.emplace_back();
        else
        {
            // The shortest two's complement of an unsigned 32-bit number.
            const uint64_t number = static_cast<uint32_t>(*var->val.integer);
            std::string content;
            for (int shift = 32; shift >= 0; shift -= 8)
                content.push_back(static_cast<char>((number >> shift) & 0xFF));
            while (content.size() > 1 && content[0] == 0 && (content[1] & 0x80) == 0)
                content.erase(0, 1);
            values.push_back(content);
        }
    }
    return values;
}

// ---- the pairs --------------------------------------------------------------------------------

// Whether both sides code the message to the same bytes and decode them to the same values.
bool SameOnBothSides(benchmark::State& state, const SMessage& message)
{
    const std::string ours = OurBytes(message);
    CBuildBuffer buffer;
    TPdu pdu = TheirPdu(message);
    if (ours.empty() || !buffer.Build(message, pdu.get()) || buffer.Bytes() != ours)
    {
        state.SkipWithError("the two libraries code the message differently");
        return false;
    }
    const std::vector<std::string> values = OurDecodedValues(ours);
    if (values.size() != message.bindings.size() || values != TheirDecodedValues(message, ours))
    {
        state.SkipWithError("the two libraries decode the message differently");
        return false;
    }
    state.counters["bytes"] = static_cast<double>(ours.size());
    return true;
}

void OurEncode(benchmark::State& state, const SMessage& message)
{
    if (!SameOnBothSides(state, message))
        return;
    std::unique_ptr<vlq::IVLPacket> packet = OurPacket(message);
    std::string bytes;
    for (auto _ : state)
    {
        packet->ToBinary(bytes, 0, nullptr);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void TheirEncode(benchmark::State& state, const SMessage& message)
{
    if (!SameOnBothSides(state, message))
        return;
    TPdu pdu = TheirPdu(message);
    CBuildBuffer buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.Build(message, pdu.get()));
}

void OurDecode(benchmark::State& state, const SMessage& message)
{
    if (!SameOnBothSides(state, message))
        return;
    const std::string bytes = OurBytes(message);
    for (auto _ : state)
    {
        vlq::IVLPacket* pDecoded = nullptr;
        if (vlq::CreatePacketFromBinary(bytes, pDecoded, 0, nullptr) != vlq::VL_OK)
            state.SkipWithError("decoding failed");
        delete pDecoded;
    }
}

void TheirDecode(benchmark::State& state, const SMessage& message)
{
    if (!SameOnBothSides(state, message))
        return;
    const std::string bytes = OurBytes(message);
    netsnmp_session& session = Session(message);
    std::string copy(bytes);
    for (auto _ : state)
    {
        // snmp_parse reads from a writable buffer: the same copy serves every round.
        netsnmp_pdu* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
        if (snmp_parse(nullptr, &session, pdu, reinterpret_cast<u_char*>(&copy[0]), copy.size()) != 0)
            state.SkipWithError("decoding failed");
        snmp_free_pdu(pdu);
    }
}

void BM_ResponseDecodeOurs(benchmark::State& state) { OurDecode(state, GetResponse()); }
void BM_ResponseDecodeNetSnmp(benchmark::State& state) { TheirDecode(state, GetResponse()); }
void BM_ResponseEncodeOurs(benchmark::State& state) { OurEncode(state, GetResponse()); }
void BM_ResponseEncodeNetSnmp(benchmark::State& state) { TheirEncode(state, GetResponse()); }
void BM_DetailGetEncodeOurs(benchmark::State& state) { OurEncode(state, DetailGet()); }
void BM_DetailGetEncodeNetSnmp(benchmark::State& state) { TheirEncode(state, DetailGet()); }
void BM_DetailGetNextEncodeOurs(benchmark::State& state) { OurEncode(state, DetailGetNext()); }
void BM_DetailGetNextEncodeNetSnmp(benchmark::State& state) { TheirEncode(state, DetailGetNext()); }
}  // namespace

BENCHMARK(BM_ResponseDecodeOurs);
BENCHMARK(BM_ResponseDecodeNetSnmp);
BENCHMARK(BM_ResponseEncodeOurs);
BENCHMARK(BM_ResponseEncodeNetSnmp);
BENCHMARK(BM_DetailGetEncodeOurs);
BENCHMARK(BM_DetailGetEncodeNetSnmp);
BENCHMARK(BM_DetailGetNextEncodeOurs);
BENCHMARK(BM_DetailGetNextEncodeNetSnmp);
BENCHMARK_MAIN();
