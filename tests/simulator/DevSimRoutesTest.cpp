// simulator tests
// The search routes of the shipped definitions against simulated devices on the test's block:
// the unicast list, the IP range (twenty devices), the subnet listener and SNMP each report every
// device once, merged by MAC address.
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
        std::string strMAC = engine.Device(i).MAC();
        strMAC.erase(std::remove(strMAC.begin(), strMAC.end(), ':'), strMAC.end());
        std::transform(strMAC.begin(), strMAC.end(), strMAC.begin(), ::toupper);
        vec.push_back(strMAC);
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

}  // namespace
