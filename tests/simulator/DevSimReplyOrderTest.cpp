// simulator tests
// How the simulator answers a request that reaches many devices: by default every device at once
// and in device order (the hardest burst); with "shuffleReplies" in a new random order for every
// request; with "replySpreadMs" each reply after a delay of its own. Both come from the device file
// and from the test control; the device file refuses values out of range.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QDException.h"
#include "support/DevSimTestSupport.h"

namespace
{

constexpr int kDevices = 40;

// The QDPC probe function (device type 0, function 0000, letter P) with no data.
const std::string kProbe("KAVROP\0\0\0\0\0\0\0\0", 14);

// A bare socket that sends the probe to the block's subnet listener and collects the senders of
// the replies in arrival order, until every device has answered (or a reply is five seconds late).
class CProbeClient
{
public:
    explicit CProbeClient(int nPort) : m_nFd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_Listener.sin_family = AF_INET;
        m_Listener.sin_port = htons(static_cast<uint16_t>(nPort));
        inet_pton(AF_INET, (DevSimBlockPrefix() + "255").c_str(), &m_Listener.sin_addr);
    }
    ~CProbeClient() { close(m_nFd); }
    CProbeClient(const CProbeClient&) = delete;
    CProbeClient& operator=(const CProbeClient&) = delete;

    std::vector<std::string> Probe(size_t nExpected)
    {
        Send();
        return Collect(nExpected);
    }
    void Send()
    {
        sendto(m_nFd, kProbe.data(), kProbe.size(), 0, reinterpret_cast<const sockaddr*>(&m_Listener), sizeof m_Listener);
    }
    std::vector<std::string> Collect(size_t nExpected)
    {
        std::vector<std::string> vecSenders;
        char aReply[2048];
        pollfd entry{m_nFd, POLLIN, 0};
        while (vecSenders.size() < nExpected && poll(&entry, 1, 5000) == 1)
        {
            sockaddr_in from{};
            socklen_t nLength = sizeof from;
            if (recvfrom(m_nFd, aReply, sizeof aReply, 0, reinterpret_cast<sockaddr*>(&from), &nLength) <= 0)
                continue;
            char aText[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, aText, sizeof aText);
            vecSenders.emplace_back(aText);
        }
        return vecSenders;
    }

private:
    int m_nFd;
    sockaddr_in m_Listener{};
};

std::string Devices() { return "<Device first=\"" + DevSimBlockPrefix() + "1\" count=\"40\" mac=\"02:00:00:38:50:01\"/>"; }

std::vector<std::string> DeviceOrder(CDevSimEngine& engine)
{
    std::vector<std::string> vecOrder;
    for (size_t i = 0; i < engine.Simulator().Count(); ++i)
        vecOrder.push_back(engine.Device(i).Address());
    return vecOrder;
}

std::vector<std::string> Sorted(std::vector<std::string> vec)
{
    std::sort(vec.begin(), vec.end());
    return vec;
}

TEST(DevSimReplyOrderTest, DeviceFileSettings)
{
    const struct
    {
        const char* m_szName;
        const char* m_szAttributes;
        bool m_bValid;
        int m_nSpreadMs;
        bool m_bShuffle;
    } rows[] = {
        {"both off by default", "", true, 0, false},
        {"both set", " replySpreadMs=\"250\" shuffleReplies=\"true\"", true, 250, true},
        {"shuffle as a number", " shuffleReplies=\"1\"", true, 0, true},
        {"negative spread", " replySpreadMs=\"-1\"", false, 0, false},
        {"spread that is no number", " replySpreadMs=\"soon\"", false, 0, false},
        {"spread beyond ten minutes", " replySpreadMs=\"600001\"", false, 0, false},
        {"shuffle that is no flag", " shuffleReplies=\"maybe\"", false, 0, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.m_szName);
        const std::string strText = std::string("<DeviceSimulator block=\"127.77.0.0/24\"") + row.m_szAttributes +
                                    "><Device address=\"127.77.0.1\"/></DeviceSimulator>";
        try
        {
            const SDevSimConfig config = CDevSimConfig::Parse(strText);
            EXPECT_TRUE(row.m_bValid);
            EXPECT_EQ(row.m_nSpreadMs, config.m_nReplySpreadMs);
            EXPECT_EQ(row.m_bShuffle, config.m_bShuffleReplies);
        }
        catch (EQDInvalidParamException* pEx)
        {
            pEx->Delete();
            EXPECT_FALSE(row.m_bValid);
        }
    }
}

TEST(DevSimReplyOrderTest, ByDefaultEveryDeviceAnswersAtOnceInDeviceOrder)
{
    CDevSimEngine engine(Devices(), {});
    CProbeClient client(engine.Simulator().Port(CDevSimulator::kQDPC));
    for (int nProbe = 0; nProbe < 2; ++nProbe)
        EXPECT_EQ(DeviceOrder(engine), client.Probe(kDevices)) << "probe " << nProbe;
    EXPECT_EQ(0u, engine.Simulator().PendingReplies());
}

TEST(DevSimReplyOrderTest, ShuffledRepliesComeInANewOrderForEachProbe)
{
    CDevSimEngine engine(Devices(), {});
    engine.Simulator().SetShuffleReplies(true);
    CProbeClient client(engine.Simulator().Port(CDevSimulator::kQDPC));
    const std::vector<std::string> vecFirst = client.Probe(kDevices);
    const std::vector<std::string> vecSecond = client.Probe(kDevices);
    // Every device once in each; the same order twice, or device order, has a chance of 1 in 40!.
    EXPECT_EQ(Sorted(DeviceOrder(engine)), Sorted(vecFirst));
    EXPECT_EQ(Sorted(DeviceOrder(engine)), Sorted(vecSecond));
    EXPECT_NE(vecFirst, vecSecond);
    EXPECT_NE(DeviceOrder(engine), vecFirst);
}

TEST(DevSimReplyOrderTest, SpreadRepliesEachComeAfterADelayOfTheirOwn)
{
    CDevSimEngine engine(Devices(), {});
    engine.Simulator().SetReplySpread(500);
    CProbeClient client(engine.Simulator().Port(CDevSimulator::kQDPC));
    client.Send();
    std::vector<std::string> vecArrived = client.Collect(1);
    ASSERT_EQ(1u, vecArrived.size());
    // The first reply is out while the others wait for their own times (all 39 others drawn
    // within the moment this check takes has no measurable chance).
    EXPECT_GT(engine.Simulator().PendingReplies(), 0u);
    const std::vector<std::string> vecRest = client.Collect(kDevices - 1);
    vecArrived.insert(vecArrived.end(), vecRest.begin(), vecRest.end());
    EXPECT_EQ(Sorted(DeviceOrder(engine)), Sorted(vecArrived));
    EXPECT_NE(DeviceOrder(engine), vecArrived);
    EXPECT_EQ(0u, engine.Simulator().PendingReplies());
}

}  // namespace
