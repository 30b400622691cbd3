// simulator tests
// The search routes of the shipped definitions against simulated devices on the test's block:
// the unicast list, the IP range (twenty devices), the subnet listener, SNMP and SLP each report
// every device once, merged by MAC address.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/DevSimTestSupport.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"

namespace
{

// The MAC texts as the search's targets hold them, sorted. Every route gives the text QDPC's
// binary field reads as, twelve upper-case hexadecimal digits, so a device's row reads the same
// whichever route found it first.
std::vector<std::string> Sorted(std::vector<std::string> vec)
{
    std::sort(vec.begin(), vec.end());
    return vec;
}

std::vector<std::string> MACs(CDevSimEngine& engine)
{
    std::vector<std::string> vec;
    for (size_t i = 0; i < engine.Simulator().Count(); ++i)
    {
        std::string str = engine.Device(i).MAC();
        str.erase(std::remove(str.begin(), str.end(), ':'), str.end());
        std::transform(str.begin(), str.end(), str.begin(), ::toupper);
        vec.push_back(str);
    }
    return Sorted(vec);
}

void AddToAddresses(CDevSimEngine& engine, int nFirst, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        engine.Api().GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((DevSimBlockPrefix() + std::to_string(nFirst + i)).c_str());
}

const std::string kThree = "<Device first=\"" + DevSimBlockPrefix() + "1\" count=\"3\" mac=\"02:00:00:38:00:01\"/>";

TEST(DevSimRoutesTest, UnicastListFindsEveryDeviceOnce)
{
    CDevSimEngine engine(kThree, {"Probe.QDPC_for_UDP_Unicast"});
    AddToAddresses(engine, 1, 3);
    EXPECT_EQ(MACs(engine), Sorted(engine.Search("Probe", 2500)));
    EXPECT_GE(engine.Device(0).RequestCount("QDPC 00/0000 P"), 1);
}

TEST(DevSimRoutesTest, IPRangeOfTwentyDevicesFindsEachOnce)
{
    CDevSimEngine engine("<Device first=\"" + DevSimBlockPrefix() + "10\" count=\"20\" mac=\"02:00:00:38:01:00\"/>",
                         {"Probe.QDPC_for_UDP_Unicast"});
    AddToAddresses(engine, 1, 40);
    const std::vector<std::string> found = engine.Search("Probe", 3000);
    EXPECT_EQ(20u, found.size());
    EXPECT_EQ(MACs(engine), Sorted(found));
}

TEST(DevSimRoutesTest, SubnetListenerAnswersFromEachDevice)
{
    CDevSimEngine engine(kThree, {"Probe.QDPC_for_UDP_Subnet"});
    EXPECT_EQ(MACs(engine), Sorted(engine.Search("Probe", 2500)));
}

TEST(DevSimRoutesTest, SNMPRouteOverTheSubnetListener)
{
    CDevSimEngine engine(kThree, {"Probe.SNMP_for_UDP_Subnet"});
    EXPECT_EQ(MACs(engine), Sorted(engine.Search("Probe", 2500)));
}

// The SLP subnet route with its limited broadcast moved onto the block's listener by an
// instance constant: the subnet items of the tag list hold the block, so every device answers.
TEST(DevSimRoutesTest, SLPSubnetRouteOverTheListener)
{
    CDevSimEngine engine(kThree, {"Probe.SLP_for_Subnet"});
    engine.Api().SetUserConst("toAddress", (DevSimBlockPrefix() + "255").c_str(), nullptr, "Probe.SLP_for_Subnet.UDP");
    EXPECT_EQ(MACs(engine), Sorted(engine.Search("Probe", 2500)));
    EXPECT_GE(engine.Device(2).RequestCount("SLP"), 1);
}

// A device whose SLP replies carry an error code is not reported by SLP; the others are.
TEST(DevSimRoutesTest, SLPErrorReplyReportsNoDevice)
{
    CDevSimEngine engine("<Device address=\"" + DevSimBlockPrefix() + "1\" mac=\"02:00:00:38:00:01\"/>"
                         "<Device address=\"" + DevSimBlockPrefix() + "2\" mac=\"02:00:00:38:00:02\" slpError=\"3\"/>",
                         {"Probe.SLP_for_Subnet"});
    engine.Api().SetUserConst("toAddress", (DevSimBlockPrefix() + "255").c_str(), nullptr, "Probe.SLP_for_Subnet.UDP");
    EXPECT_EQ(std::vector<std::string>{"020000380001"}, Sorted(engine.Search("Probe", 2500)));
    EXPECT_GE(engine.Device(1).RequestCount("SLP"), 1);
}

// A device found by SNMP alone is read over QDPC in its own cipher: the SNMP answer carries the
// QDPC version and cipher, so a Mode0 device's list information reads back plain.
TEST(DevSimRoutesTest, AMode0DeviceFoundBySNMPIsReadInItsCipher)
{
    CDevSimEngine engine("<Device address=\"" + DevSimBlockPrefix() + "1\" mac=\"02:00:00:38:00:01\" name=\"mode0.quindara.invalid\" "
                         "encryption=\"mode0\"/>",
                         {"Probe.SNMP_for_UDP_Subnet"});
    CDevSimListener listener;
    std::string strRead = "not found";
    engine.SearchUntil("Probe", 2500, [](int nCount) { return nCount >= 1; }, listener, nullptr, [&](CQDTarget* pTarget) {
        EXPECT_EQ("1", engine.Value(pTarget, "EncryptionMode"));
        EXPECT_EQ("1", engine.Value(pTarget, "EncryptionType"));
        EXPECT_EQ(engine.Device(0).GetValue("QDPCVersion"), engine.Value(pTarget, "QDPCVersion"));
        strRead = engine.Command(pTarget, "IOData_QDPC_Unicast", "GetListInfo_Unicast");
        EXPECT_EQ("mode0.quindara.invalid", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    });
    EXPECT_EQ("", strRead);
}

}  // namespace
