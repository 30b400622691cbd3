// GetNext cycles per second of the SNMP module instance: a table walk of a thousand rows through the
// engine, over the socket module, against a loopback responder that answers each GetNext with
// the next row. The responder codes its BER by hand, so that it spends next to nothing of the
// process's time. Items are GetNext cycles.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "VLProtocol/BERCoding.h"

#include "../tests/modules/support/SNMPTestEngine.cpp"
#include "../tests/modules/support/UdpTestTransport.cpp"

namespace
{
// Runs a table walk in the engine against a responder thread in the same process. The responder
// works out the next row from the OID it receives and keeps no position of its own, so a repeated
// request gets the same answer. An OID outside the column ends the walk. The responder has to
// exist before the target, which is given its port, and its destructor stops and joins the thread.
constexpr int kRows = 1000;
// The same OID is written out in kSNMP; the two must agree, or the walk asks for a column the
// responder does not serve.
const std::string kColumn = "1.3.6.1.4.1.32473.9.1";

const char* const kMapping = R"(<ModuleMapping><Instance name="Walk" module="QDMDSNMP" method="Request">
  <Const name="timeout" value="2000"/><Instance name="UDP" module="QDMDSock"><Const name="toAddressPath" value="IPAddress"/>
  <Const name="toPortPath" value="Port"/></Instance></Instance></ModuleMapping>)";
// The parent path, the row number and the property path make up a cell's place in the target: row
// 1000 is read back as MIB.Rows.1000.v.
const char* const kSNMP = R"(<SNMP>
  <OID name="column" oid="1.3.6.1.4.1.32473.9.1" type="integer" table="true" parentPropertyPath="MIB.Rows" propertyPath="v"/>
  <PacketList name="Walk"><PDU community="c" type="GetNextRequest"><OID name="column"/></PDU></PacketList></SNMP>)";

// Answers GetNext requests of the column with the next row (its number as the INTEGER value), and
// the one past the last row with an OID outside the column.
class CWalkResponder
{
public:
    // Port 0 lets the system pick a free port, which Port() then reports.
    CWalkResponder() : m_Socket(Poco::Net::SocketAddress("127.0.0.1", 0), false)
    {
        vlq::EncodeOID(kColumn, m_strColumn);
        // Started last, when the encoded column that Answer compares against and the other members
        // are ready.
        m_Thread = std::thread([this] { Run(); });
    }
    ~CWalkResponder()
    {
        m_bStop = true;
        m_Thread.join();
    }
    int Port() const { return m_Socket.address().port(); }

private:
    void Run()
    {
        std::string buffer(2048, '\0');
        while (!m_bStop)
        {
            // Waits at most 20 ms, so the stop flag is looked at regularly and the destructor's
            // join does not hang on a silent socket.
            if (!m_Socket.poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ))
                continue;
            Poco::Net::SocketAddress sender;
            const int nRead = m_Socket.receiveFrom(&buffer[0], static_cast<int>(buffer.size()), sender);
            std::string reply;
            if (nRead > 0 && Answer(buffer.substr(0, static_cast<size_t>(nRead)), reply))
                m_Socket.sendTo(reply.data(), static_cast<int>(reply.size()), sender);
        }
    }
    // Unwraps the message layer by layer and gives up at the first element with an unexpected tag,
    // in which case Run sends nothing. Only the first binding is answered; version, community and
    // request id are kept for the reply.
    bool Answer(const std::string& request, std::string& reply) const
    {
        std::string message, version, community, pdu, id, status, index, list, bind, oid;
        vlq::CBERReader outer(request, 0, request.size());
        if (outer.ReadElement(vlq::kBERTagSequence, message) != 0)
            return false;
        vlq::CBERReader fields(message, 0, message.size());
        if (fields.ReadElement(vlq::kBERTagInteger, version) != 0 || fields.ReadElement(vlq::kBERTagOctetString, community) != 0 ||
            fields.ReadElement(0xA1, pdu) != 0)
            return false;
        vlq::CBERReader body(pdu, 0, pdu.size());
        if (body.ReadElement(vlq::kBERTagInteger, id) != 0 || body.ReadElement(vlq::kBERTagInteger, status) != 0 ||
            body.ReadElement(vlq::kBERTagInteger, index) != 0 || body.ReadElement(vlq::kBERTagSequence, list) != 0)
            return false;
        vlq::CBERReader binds(list, 0, list.size());
        if (binds.ReadElement(vlq::kBERTagSequence, bind) != 0)
            return false;
        vlq::CBERReader first(bind, 0, bind.size());
        if (first.ReadElement(vlq::kBERTagObjectIdentifier, oid) != 0)
            return false;
        std::string text;
        vlq::DecodeOID(oid, text);
        // The bare column starts at row 1; otherwise the last arc is the row just read, so an OID
        // ending in .41 leads to row 42.
        const int nRow = oid == m_strColumn ? 1 : std::stoi(text.substr(text.rfind('.') + 1)) + 1;
        std::string next;
        // After row 1000 comes 1001, which is past kRows and gets an OID that sorts behind the
        // whole column, as a GetNext answer must.
        vlq::EncodeOID(nRow <= kRows ? kColumn + "." + std::to_string(nRow) : "1.3.6.1.4.1.32473.10.1", next);
        // A positive INTEGER: big-endian, with a leading zero byte when the top bit is set.
        std::string value;
        for (int n = nRow; n > 0; n >>= 8)
            value.insert(value.begin(), static_cast<char>(n & 0xFF));
        // 1000 is coded as 03 E8 unchanged, while 128 becomes 00 80, since 80 alone would read as
        // -128.
        if (value.empty() || (static_cast<unsigned char>(value[0]) & 0x80) != 0)
            value.insert(value.begin(), '\0');
        std::string outBind, outList, outPdu, outMessage;
        // Built from the inside out, because a BER element carries its length ahead of its
        // content.
        vlq::AppendBERElement(outBind, vlq::kBERTagObjectIdentifier, next);
        vlq::AppendBERElement(outBind, vlq::kBERTagInteger, value);
        vlq::AppendBERElement(outList, vlq::kBERTagSequence, outBind);
        vlq::AppendBERElement(outPdu, vlq::kBERTagInteger, id);
        vlq::AppendBERElement(outPdu, vlq::kBERTagInteger, std::string(1, '\0'));
        vlq::AppendBERElement(outPdu, vlq::kBERTagInteger, std::string(1, '\0'));
        vlq::AppendBERElement(outPdu, vlq::kBERTagSequence, outList);
        vlq::AppendBERElement(outMessage, vlq::kBERTagInteger, version);
        vlq::AppendBERElement(outMessage, vlq::kBERTagOctetString, community);
        vlq::AppendBERElement(outMessage, 0xA2, outPdu);
        vlq::AppendBERElement(reply, vlq::kBERTagSequence, outMessage);
        return true;
    }

    Poco::Net::DatagramSocket m_Socket;
    std::string m_strColumn;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

void BM_SNMPTableWalk(benchmark::State& state)
{
    CWalkResponder responder;
    CSNMPTestEngine engine(kMapping, kSNMP);
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    int64_t nCycles = 0;
    for (auto _ : state)
    {
        CQDModuleParamCollection params;
        engine.Request(pTarget, "Walk", "Walk", &params);
        // A walk takes one cycle for each row and one more for the answer that ends it: 1001.
        nCycles += kRows + 1;
    }
    state.SetItemsProcessed(nCycles);
    if (PropertyText(pTarget, ("MIB.Rows." + std::to_string(kRows) + ".v").c_str()) != std::to_string(kRows))
        state.SkipWithError("the walk did not reach the last row");
}
// Much of a walk is spent waiting on other threads, which the calling thread's CPU time would not
// show.
BENCHMARK(BM_SNMPTableWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
