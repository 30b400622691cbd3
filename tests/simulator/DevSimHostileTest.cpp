// simulator tests
// A hostile host on the test's block attacks a search of simulated devices over the QDPC unicast
// list, the QDPC and SNMP subnet routes and SLP: it answers each probe with an empty datagram and
// forged error replies, then floods every route's socket with empty, forged and random datagrams
// from its own port and from another. Every device is found, every route probes to the end and
// none ends with a failure.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "support/DevSimHostileHost.h"

namespace
{

TEST(DevSimHostileTest, StrayDatagramsNeverEndASearch)
{
    const SDevSimFloodResult result = DevSimFloodSearch(5, 20000, 1, 60000);
    std::cout << "flood " << result.dFloodMs << " ms, search " << result.dSearchMs << " ms, stop " << result.dStopMs
              << " ms, error replies reported " << result.nErrorResults << ", kernel drops " << result.nKernelDrops << "\n";
    EXPECT_EQ(result.nFound, result.nDevices);
    EXPECT_EQ(result.nOthersFound, 0u);
    EXPECT_EQ(result.nRoutes, 4u);
    EXPECT_EQ(result.nRoutesProbingToTheEnd, result.nRoutes);
    EXPECT_EQ(result.vecRouteFailures, std::vector<std::string>());
    EXPECT_EQ(result.nSent, 20000u);
    EXPECT_EQ(result.nStalled, 0u) << "a route stopped reading";
}

} // namespace
