// CoreModule tests
// Packet operator, reply receiver and request workers against a UDP responder on 127.0.0.1.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <Poco/Timestamp.h>

#include "support/CallbackLog.h"
#include "support/EchoBehavior.h"
#include "support/LoopManyPortCreator.h"
#include "support/UdpResponder.h"
#include "VLPort/VLPortCreator.h"
#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLFunction.h"
#include "VLSDK/VLPacketOperator.h"

using namespace vlq;
using namespace vlqtest;

namespace
{

// Ends a wait only when what it waits for never came; every wait ends on its event.
constexpr int kEventLimitMs = 60000;

// Holds the operator and the request packets of one test, while each test sets up its own
// responder. The library is initialised once for the suite, and its options are global, so SetUp
// puts back the ones that tests change.
class PacketOperatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Ports and behaviour are registered ahead of Initialize, which is given the echo
        // definitions; definitions naming an unregistered protocol do not load.
        RegisterLoopManyPorts();
        RegisterEchoBehavior();
        ASSERT_EQ(VL_OK, Initialize(kEchoDefinitions, kVLLogLevelOff, "", 0));
    }
    static void TearDownTestSuite() { Terminate(); }

    void SetUp() override
    {
        // With 0 a request is sent once and not repeated. Tests that need retries raise it after
        // opening the operator.
        ASSERT_EQ(VL_OK, SetOption("RETRY", 0));
        ASSERT_EQ(VL_OK, SetOption("DISCOVER_RETRY", 2));
        ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", 200));
        ASSERT_EQ(VL_OK, SetOption("LOOPMANY:TIMEOUT", 300));
    }
    void TearDown() override
    {
        // Tests that delete their operator themselves set the pointer to null, so it is not
        // deleted twice here.
        if (m_pOperator != nullptr)
        {
            EXPECT_EQ(VL_OK, DeletePacketOperator(m_pOperator));
        }
        // Runs after the operator is gone, because a request still in progress may be using its
        // packet.
        for (IVLPacket* pPacket : m_vecPackets)
            delete pPacket;
    }

    // Joins the type and the responder's address into one string, as in UDP:host:port. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void OpenTo(const CUdpResponder& responder, const char* szType = "UDP")
    {
        ASSERT_EQ(VL_OK, CreatePacketOperator(std::string(szType) + ":" + responder.Address(), m_pOperator, true,
                                              "127.0.0.1"));
    }

    // An echo request with the identifier and data; the fixture deletes it.
    IVLPacket* Request(uint32_t nId, const std::string& strData = "data", char cKind = kEchoRequestKind)
    {
        IVLPacket* pPacket = nullptr;
        EXPECT_EQ(VL_OK, CreatePacket("ECHO.Request", pPacket));
        // Stored before the fields are set, so the packet is deleted whatever becomes of them.
        m_vecPackets.push_back(pPacket);
        EXPECT_EQ(VL_OK, pPacket->setField("Id", nId));
        EXPECT_EQ(VL_OK, pPacket->SetField("Data", strData));
        EXPECT_EQ(VL_OK, pPacket->SetField("Kind", std::string(1, cKind)));
        return pPacket;
    }

    // Receives one reply: its result, and its identifier (-1 for none) in nId.
    uint32_t Receive(int64_t& nId, int nTimeoutMs = kVLWaitForever, std::string* pstrData = nullptr)
    {
        // A non-null marker that is never followed, to tell an output set to null from one left
        // untouched.
        IVLPacket* pReply = reinterpret_cast<IVLPacket*>(1);
        const uint32_t nResult = m_pOperator->RecvPacket(pReply, nTimeoutMs);
        // Identifiers are unsigned 32-bit values in a 64-bit variable, so -1 cannot be mistaken
        // for a real one.
        nId = -1;
        // On failure the marker may still be in place, and this condition then skips the block.
        // The inner null check covers a failure that cleared the pointer, so only a delivered
        // packet is read and deleted.
        if (nResult == VL_OK || pReply == nullptr)
        {
            if (pReply != nullptr)
            {
                uint32_t nValue = 0;
                EXPECT_EQ(VL_OK, pReply->getField("Id", nValue));
                nId = nValue;
                if (pstrData != nullptr)
                    pReply->GetField("Data", *pstrData);
                // A delivered reply belongs to the receiver.
                delete pReply;
            }
        }
        return nResult;
    }

    // Null whenever no operator is open; TearDown and the tests that loop over rows rely on this.
    IVLPacketOperator* m_pOperator = nullptr;
    std::vector<IVLPacket*> m_vecPackets;
};

TEST_F(PacketOperatorTest, RetriesWithoutAnswer)
{
    struct SRow
    {
        const char* szName;
        int nRetry;
    };
    for (const SRow& row : {SRow{"no retry", 0}, SRow{"two retries", 2}})
    {
        CUdpResponder responder(Silent());
        OpenTo(responder);
        // Set after opening, so the value must be picked up when the request is sent.
        ASSERT_EQ(VL_OK, SetOption("RETRY", row.nRetry));
        ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(7), 0, nullptr));
        const Poco::Timestamp start;
        int64_t nId = 0;
        EXPECT_EQ(VL_E_TIMEOUT, Receive(nId)) << row.szName;
        EXPECT_EQ(-1, nId) << row.szName;
        // Each of the nRetry + 1 sends waits 200 ms. Two retries give 600 ms, less 50 ms of slack
        // because the clock starts after SendPacket, so at least 550 ms. Poco counts microseconds,
        // hence the division.
        EXPECT_GE(start.elapsed() / 1000, 200 * (row.nRetry + 1) - 50) << row.szName;
        // The responder may count the last datagram only after the time-out was reported.
        EXPECT_TRUE(responder.WaitForRequests(row.nRetry + 1, kEventLimitMs)) << row.szName;
        // The wait above ends once enough requests are in; the exact comparison also catches one
        // too many.
        EXPECT_EQ(row.nRetry + 1, responder.RequestCount()) << row.szName;
        // The failed request is over: nothing more to receive.
        EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId)) << row.szName;
        // The next row needs a fresh operator, and this one should go before the responder it
        // talks to.
        EXPECT_EQ(VL_OK, DeletePacketOperator(m_pOperator));
        m_pOperator = nullptr;
    }
}

TEST_F(PacketOperatorTest, UnicastRequestEndsAtTheFirstReply)
{
    CUdpResponder responder(RepliesById([](uint32_t nId, const std::string&) {
        return std::vector<SResponderReply>{{EchoBytes(kEchoReplyKind, nId, "first"), 0, 0},
                                            {EchoBytes(kEchoReplyKind, nId, "second"), 0, 0}};
    }));
    OpenTo(responder);
    // With retries allowed, a request that did not end at its first reply would show up as further
    // datagrams.
    ASSERT_EQ(VL_OK, SetOption("RETRY", 2));
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(11), 0, nullptr));
    int64_t nId = 0;
    std::string strData;
    ASSERT_EQ(VL_OK, Receive(nId, kVLWaitForever, &strData));
    EXPECT_EQ(11, nId);
    EXPECT_EQ("first", strData);
    EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId));
    // Longer than the 200 ms time-out, so a retry still pending would have been sent before the
    // count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(1, responder.RequestCount());
    // The operator takes the next request at once.
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(12), 0, nullptr));
    ASSERT_EQ(VL_OK, Receive(nId));
    // The unused second reply to request 11 must not be taken for the answer to request 12.
    EXPECT_EQ(12, nId);
}

TEST_F(PacketOperatorTest, DatagramsThatAreNoReplyAreDropped)
{
    struct SRow
    {
        const char* szName;
        std::vector<SResponderReply> vecBefore;  // sent ahead of the right reply (if any)
        bool bRightReply;
        uint32_t nExpected;
    };
    const std::vector<SRow> rows = {
        {"malformed datagram", {{"garbage", 0, 0}}, true, VL_OK},
        {"too short for the header", {{"EC", 0, 0}}, true, VL_OK},
        {"reply to another request", {{EchoBytes(kEchoReplyKind, 99, "other"), 0, 0}}, true, VL_OK},
        {"request echoed back", {{EchoBytes(kEchoRequestKind, 21, "loop"), 0, 0}}, true, VL_OK},
        {"right reply from another host first", {{EchoBytes(kEchoReplyKind, 21, "spoof"), 1, 0}}, true, VL_OK},
        {"right reply from another host only", {{EchoBytes(kEchoReplyKind, 21, "spoof"), 1, 0}}, false, VL_E_TIMEOUT},
        {"malformed only", {{"garbage", 0, 0}, {"more", 0, 0}}, false, VL_E_TIMEOUT},
    };
    for (const SRow& row : rows)
    {
        // The handler refers to the row instead of copying it, which works because the rows
        // outlive each responder.
        CUdpResponder responder([&row](const std::string&) {
            std::vector<SResponderReply> vecReplies = row.vecBefore;
            if (row.bRightReply)
                vecReplies.push_back({EchoBytes(kEchoReplyKind, 21, "right"), 0, 20});
            return vecReplies;
        });
        // A row that gets its reply ends with it, however slow the machine; one that gets none
        // waits for the time-out.
        ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", row.bRightReply ? kEventLimitMs : 200));
        OpenTo(responder);
        ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(21), 0, nullptr));
        int64_t nId = 0;
        std::string strData;
        EXPECT_EQ(row.nExpected, Receive(nId, kVLWaitForever, &strData)) << row.szName;
        if (row.nExpected == VL_OK)
        {
            EXPECT_EQ(21, nId) << row.szName;
            // The spoofed reply carries the same identifier, 21, so only the data shows which
            // datagram was accepted.
            EXPECT_EQ("right", strData) << row.szName;
        }
        // RETRY is 0 here: a dropped datagram neither ends the request nor causes it to be sent
        // again.
        EXPECT_EQ(1, responder.RequestCount()) << row.szName;
        EXPECT_EQ(VL_OK, DeletePacketOperator(m_pOperator));
        m_pOperator = nullptr;
    }
}

TEST_F(PacketOperatorTest, BroadcastCollectsRepliesUntilTheTimeOut)
{
    // A single request is answered from three sources, and each reply carries its own host as data
    // so that the test can tell them apart.
    CUdpResponder responder(RepliesById([](uint32_t nId, const std::string&) {
        std::vector<SResponderReply> vecReplies;
        for (int nSource = 0; nSource < 3; ++nSource)
            vecReplies.push_back({EchoBytes(kEchoReplyKind, nId, kResponderHosts[nSource]), nSource, 10});
        return vecReplies;
    }));
    // Long enough for the three replies to come in on a loaded machine, which the time-out ends.
    ASSERT_EQ(VL_OK, SetOption("LOOPMANY:TIMEOUT", 3000));
    OpenTo(responder, "LOOPMANY");
    const Poco::Timestamp start;
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(31), 0, nullptr));
    std::vector<std::string> vecFrom;
    for (int i = 0; i < 3; ++i)
    {
        int64_t nId = 0;
        std::string strData;
        ASSERT_EQ(VL_OK, Receive(nId, kVLWaitForever, &strData)) << i;
        EXPECT_EQ(31, nId);
        vecFrom.push_back(strData);
    }
    // Replies come out in the order in which they were sent, and none is lost or given twice.
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}), vecFrom);
    int64_t nId = 0;
    // A broadcast has no last reply, so the fourth receive waits for the time-out and reports it
    // without a packet.
    EXPECT_EQ(VL_E_TIMEOUT, Receive(nId));
    EXPECT_EQ(-1, nId);
    // The clock started before SendPacket, so the full time-out must have passed and no slack is
    // needed.
    EXPECT_GE(start.elapsed() / 1000, 3000);
    // The time-out ended the request: the operator is free again.
    EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId));
    EXPECT_EQ(VL_OK, m_pOperator->SendPacket(Request(32), 0, nullptr));
}

TEST_F(PacketOperatorTest, CancelWakesAWaitingReceive)
{
    CUdpResponder responder(Silent());
    // Far longer than the 100 ms before the cancel, so the time-out cannot be what wakes the
    // receive.
    ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", 10000));
    OpenTo(responder);
    // With no request running there is nothing to cancel, and the operator says so.
    EXPECT_EQ(VL_E_OPERATOR_IDLE, m_pOperator->Cancel());
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(41), 0, nullptr));
    // The pause gives the main thread time to get into its receive before the cancel comes.
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(VL_OK, m_pOperator->Cancel());
    });
    const Poco::Timestamp start;
    int64_t nId = 0;
    EXPECT_EQ(VL_E_REQUEST_CANCELLED, Receive(nId));
    // A thread must be joined before its object is destroyed, and this one uses the fixture.
    canceller.join();
    // The cancel ended it, not the time-out.
    EXPECT_LT(start.elapsed() / 1000, 10000);
    // The workers' own cancel notices do not linger once the waiting receive has reported it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId));
}

TEST_F(PacketOperatorTest, CancelWithoutAWaiterLeavesTheCancelledNotice)
{
    CUdpResponder responder(Silent());
    ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", 10000));
    OpenTo(responder);
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(42), 0, nullptr));
    // Makes sure the request has really gone out, so the cancel meets one that is waiting for its
    // reply.
    ASSERT_TRUE(responder.WaitForRequests(1, kEventLimitMs));
    ASSERT_EQ(VL_OK, m_pOperator->Cancel());
    // The operator is idle until the workers' notice of the cancel comes in and is left for the
    // next receive; asking while idle takes nothing.
    int64_t nId = 0;
    uint32_t nResult = VL_E_OPERATOR_IDLE;
    const Poco::Timestamp waited;
    while ((nResult = Receive(nId, kEventLimitMs)) == VL_E_OPERATOR_IDLE && waited.elapsed() / 1000 < kEventLimitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(VL_E_REQUEST_CANCELLED, nResult);
    EXPECT_EQ(-1, nId);
    // The notice is handed out once; after that the operator is plainly idle.
    EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId));
}

TEST_F(PacketOperatorTest, ShortReceiveTimeOutLeavesTheRequestRunning)
{
    // The reply is held back until the short receive has timed out.
    std::promise<void> letReplyGo;
    // The handler captures this by value, and a shared future can be copied where a plain one
    // cannot.
    std::shared_future<void> replyMayGo = letReplyGo.get_future().share();
    CUdpResponder responder(RepliesById([replyMayGo](uint32_t nId, const std::string&) {
        replyMayGo.wait();
        return std::vector<SResponderReply>{{EchoBytes(kEchoReplyKind, nId), 0, 0}};
    }));
    ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", kEventLimitMs));
    OpenTo(responder);
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(51), 0, nullptr));
    int64_t nId = 0;
    // The 20 ms limit belongs to this call alone. The code is the same as for a request that timed
    // out, but the request itself goes on.
    EXPECT_EQ(VL_E_TIMEOUT, Receive(nId, 20));
    // Busy shows that the first request is still running after the short receive gave up.
    EXPECT_EQ(VL_E_OPERATOR_BUSY, m_pOperator->SendPacket(Request(52), 0, nullptr));
    // Releases the handler, which has been blocking the reply until now.
    letReplyGo.set_value();
    EXPECT_EQ(VL_OK, Receive(nId, kEventLimitMs));
    EXPECT_EQ(51, nId);
}

TEST_F(PacketOperatorTest, OperatorStateErrors)
{
    CUdpResponder responder(Silent());
    IVLPacketOperator* pOperator = nullptr;
    // An address without a port is refused, and no operator is handed out.
    EXPECT_EQ(VL_E_INVALID_ARG, CreatePacketOperator("UDP:127.0.0.1", pOperator, true, ""));
    EXPECT_EQ(nullptr, pOperator);

    // Used directly, not through CreatePacketOperator, so that the state before Open can be tested
    // too.
    CVLPacketOperator op;
    IVLPacket* pReply = nullptr;
    EXPECT_EQ(VL_E_OPERATOR_NOT_OPEN, op.RecvPacket(pReply, 0));
    EXPECT_EQ(VL_E_OPERATOR_NOT_OPEN, op.Cancel());
    EXPECT_EQ(VL_E_OPERATOR_NOT_OPEN, op.Close());
    EXPECT_EQ(VL_E_OPERATOR_NOT_OPEN, op.SendPacket(Request(61), 0, nullptr));
    ASSERT_EQ(VL_OK, op.Open("UDP:" + responder.Address(), true, "127.0.0.1"));
    EXPECT_EQ(VL_E_OPERATOR_OPEN, op.Open("UDP:" + responder.Address(), true, "127.0.0.1"));
    // Once open, the answer changes from not open to idle, since no request has been sent.
    EXPECT_EQ(VL_E_OPERATOR_IDLE, op.RecvPacket(pReply, 0));
    // A null packet is refused without starting a request, which is why the next send succeeds.
    EXPECT_EQ(VL_E_INVALID_ARG, op.SendPacket(nullptr, 0, nullptr));
    ASSERT_EQ(VL_OK, op.SendPacket(Request(62), 0, nullptr));
    EXPECT_EQ(VL_E_OPERATOR_BUSY, op.SendPacket(Request(63), 0, nullptr));
    // Closing a running operator ends its request.
    EXPECT_EQ(VL_OK, op.Close());
    // After Close the operator is back in the state it had before Open, not merely idle.
    EXPECT_EQ(VL_E_OPERATOR_NOT_OPEN, op.RecvPacket(pReply, 0));
}

TEST_F(PacketOperatorTest, CloseWakesAWaitingReceive)
{
    CUdpResponder responder(Silent());
    ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", 10000));
    auto* pOperator = new CVLPacketOperator;
    ASSERT_EQ(VL_OK, pOperator->Open("UDP:" + responder.Address(), true, "127.0.0.1"));
    ASSERT_EQ(VL_OK, pOperator->SendPacket(Request(65), 0, nullptr));
    std::thread closer([pOperator] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(VL_OK, pOperator->Close());
    });
    IVLPacket* pReply = nullptr;
    // Close reports to a waiting receive with the same code as Cancel.
    EXPECT_EQ(VL_E_REQUEST_CANCELLED, pOperator->RecvPacket(pReply, kVLWaitForever));
    // The receive may return while Close is still at work in the other thread, so the operator is
    // deleted only after the join.
    closer.join();
    delete pOperator;
}

TEST_F(PacketOperatorTest, CallbackHearsUnicastReplyAndBroadcastEnd)
{
    struct SRow
    {
        const char* szType;
        std::vector<int64_t> vecIds;  // what the callback hears, -1 for the closing notice
        std::vector<uint32_t> vecResults;
    };
    // A unicast request is over with its first reply, so nothing follows it. A broadcast ends by
    // its time-out, which the callback hears as a closing notice without a packet.
    const SRow rows[] = {
        {"UDP", {71}, {VL_OK}},
        {"LOOPMANY", {71, -1}, {VL_OK, VL_E_TIMEOUT}},
    };
    // Long enough for the broadcast's reply to come in on a loaded machine before the time-out.
    ASSERT_EQ(VL_OK, SetOption("LOOPMANY:TIMEOUT", 3000));
    for (const SRow& row : rows)
    {
        CUdpResponder responder(EchoReplies());
        OpenTo(responder, row.szType);
        CCallbackLog log;
        // The interval of -1 makes this an ordinary request, unlike the 250 passed in the
        // discovery test.
        ASSERT_EQ(VL_OK, m_pOperator->SendRecvPacketAsync(Request(71), &CCallbackLog::Callback, -1, &log, 0, nullptr));
        const std::vector<SHeard> vecHeard = log.WaitFor(row.vecIds.size(), kEventLimitMs);
        // Stops the test if entries are missing, as the code below indexes the rows by this count
        // and reads the first entry.
        ASSERT_EQ(row.vecIds.size(), vecHeard.size()) << row.szType;
        for (size_t i = 0; i < vecHeard.size(); ++i)
        {
            EXPECT_EQ(row.vecIds[i], vecHeard[i].nId) << row.szType << i;
            EXPECT_EQ(row.vecResults[i], vecHeard[i].nResult) << row.szType << i;
        }
        EXPECT_EQ(responder.Address(), vecHeard.front().strFrom) << row.szType;
        // The request is over: the operator is idle and takes a new one.
        ASSERT_EQ(VL_OK, m_pOperator->SendRecvPacketAsync(Request(72), &CCallbackLog::Callback, -1, &log, 0, nullptr))
            << row.szType;
        // Deleted while log and responder still exist, because request 72 may yet call back with
        // the address of log.
        EXPECT_EQ(VL_OK, DeletePacketOperator(m_pOperator));
        m_pOperator = nullptr;
    }
}

// DISCOVER_RETRY is 2, so a discovery sends three times: once at first and twice more. Each send
// gets one echo, which gives three entries in the log.
TEST_F(PacketOperatorTest, DiscoverySendsEveryIntervalAndListensUntilCancelled)
{
    CUdpResponder responder(EchoReplies());
    OpenTo(responder, "LOOPMANY");
    CCallbackLog log;
    // Taken before the request is made, so that the lower bounds on the send times below hold.
    const int64_t nAskedAtMs = responder.ElapsedMs();
    ASSERT_EQ(VL_OK, m_pOperator->SendRecvPacketAsync(Request(81), &CCallbackLog::Callback, 250, &log, 0, nullptr));
    const std::vector<SHeard> vecReplies = log.WaitFor(3, kEventLimitMs);
    ASSERT_EQ(3u, vecReplies.size());
    for (const SHeard& heard : vecReplies)
    {
        EXPECT_EQ(81, heard.nId);
        EXPECT_EQ(VL_OK, heard.nResult);
    }
    // No send is left, yet the discovery keeps listening.
    EXPECT_EQ(3u, log.WaitFor(4, 800).size());
    const std::vector<int64_t> vecTimes = responder.RequestTimesMs();
    ASSERT_EQ(3u, vecTimes.size());
    // The k-th send goes out no sooner than k intervals (less a 50 ms poll of the port each) after
    // the request; a datagram is heard no sooner than it was sent, and how late depends on the load.
    for (size_t i = 1; i < vecTimes.size(); ++i)
        EXPECT_GE(vecTimes[i] - nAskedAtMs, static_cast<int64_t>(i) * 200) << i;

    // Nothing else ends a discovery. Waiting for the closing notice also makes sure it has arrived
    // before log goes out of scope.
    ASSERT_EQ(VL_OK, m_pOperator->Cancel());
    const std::vector<SHeard> vecAll = log.WaitFor(4, kEventLimitMs);
    ASSERT_EQ(4u, vecAll.size());
    EXPECT_EQ(-1, vecAll.back().nId);
    EXPECT_EQ(VL_E_REQUEST_CANCELLED, vecAll.back().nResult);
}

// SetUp leaves DISCOVER_RETRY at 2, so repeated sends are due, and an interval of 0 would put no
// time between them.
TEST_F(PacketOperatorTest, ZeroIntervalWithDiscoveryRetriesIsRefused)
{
    CUdpResponder responder(EchoReplies());
    OpenTo(responder);
    CCallbackLog log;
    EXPECT_EQ(VL_E_INVALID_ARG,
              m_pOperator->SendRecvPacketAsync(Request(91), &CCallbackLog::Callback, 0, &log, 0, nullptr));
    // Gives a datagram sent in spite of the refusal time to reach the responder before the count
    // is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, responder.RequestCount());
    int64_t nId = 0;
    // The refused call must not leave a request behind.
    EXPECT_EQ(VL_E_OPERATOR_IDLE, Receive(nId));
}

TEST_F(PacketOperatorTest, EmptyEncodingEndsTheRequestWithNothingSent)
{
    CUdpResponder responder(EchoReplies());
    OpenTo(responder);
    // SendPacket still succeeds; that the packet encodes to nothing is reported only by the
    // receive.
    ASSERT_EQ(VL_OK, m_pOperator->SendPacket(Request(95, "", kEchoEmptyKind), 0, nullptr));
    int64_t nId = 0;
    // The limit of 2000 ms keeps a missing notice from blocking the test for good.
    EXPECT_EQ(VL_E_NOTHING_SENT, Receive(nId, 2000));
    EXPECT_EQ(0, responder.RequestCount());
}

} // namespace
