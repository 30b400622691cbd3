// CoreModule tests
// CCoreContext: option defaults, initialisation with the definitions and port hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeBehavior.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/CoreContext.h"
#include "VLSDK/VLResultCode.h"

namespace
{

using vlq::CCoreContext;

const char* const kDefinitions = "<PacketFormat><FakeA><Command name=\"Hello\"/></FakeA></PacketFormat>";

bool CanCreate(const std::string& strName)
{
    vlq::CPacket* pPacket = nullptr;
    const bool bCreated = vlq::CPacketFormatRegistry::GetInstance().Create(strName, pPacket) == vlq::VL_OK;
    delete pPacket;
    return bCreated;
}

// One program, one context: the cases run in order on the same object.
TEST(CoreContext, DefaultsInitializeAndTerminate)
{
    vlqtest::RegisterFake("FakeA", "FakeA");
    CCoreContext& context = CCoreContext::GetInstance();

    // Fresh context: no retries, and the interval of -1 microsecond reads as 0 ms.
    EXPECT_FALSE(context.IsInitialized());
    EXPECT_EQ(context.GetRetry(), 0);
    EXPECT_EQ(context.GetDiscoverRetry(), 0);
    EXPECT_EQ(context.GetDiscoverRetryIntervalUs(), -1);
    EXPECT_EQ(context.GetDiscoverRetryIntervalMs(), 0);

    // A failing port type leaves it uninitialised, with the definitions loaded.
    std::vector<std::string> vecSteps;
    EXPECT_EQ(context.Initialize(kDefinitions, [&]() {
        vecSteps.push_back("ports");
        return vlq::VL_E_PORT_TYPE_INIT;
    }),
              vlq::VL_E_PORT_TYPE_INIT);
    EXPECT_FALSE(context.IsInitialized());
    EXPECT_TRUE(CanCreate("FakeA.Hello"));
    vlq::CPacketFormatRegistry::GetInstance().Unload();

    // Malformed definitions fail before any port type is touched.
    EXPECT_EQ(context.Initialize("<Other/>", [&]() {
        vecSteps.push_back("ports again");
        return vlq::VL_OK;
    }),
              vlq::VL_E_DEFINITION);
    EXPECT_EQ(vecSteps, std::vector<std::string>{"ports"});

    context.SetRetry(7);
    context.SetDiscoverRetry(9);
    context.SetDiscoverRetryIntervalMs(500);
    ASSERT_EQ(context.Initialize(kDefinitions, nullptr), vlq::VL_OK);
    EXPECT_TRUE(context.IsInitialized());
    EXPECT_EQ(context.GetRetry(), 0);
    EXPECT_EQ(context.GetDiscoverRetry(), 2);
    EXPECT_EQ(context.GetDiscoverRetryIntervalMs(), 500);
    EXPECT_EQ(context.Initialize(kDefinitions, nullptr), vlq::VL_E_ALREADY_INITIALIZED);

    // Large intervals are held without overflow.
    context.SetDiscoverRetryIntervalMs(3000000);
    EXPECT_EQ(context.GetDiscoverRetryIntervalUs(), 3000000000LL);
    EXPECT_EQ(context.GetDiscoverRetryIntervalMs(), 3000000);

    vecSteps.clear();
    context.Terminate([&]() { vecSteps.push_back(CanCreate("FakeA.Hello") ? "callbacks, loaded" : "callbacks"); },
                      [&]() { vecSteps.push_back(CanCreate("FakeA.Hello") ? "ports, loaded" : "ports"); });
    EXPECT_EQ(vecSteps, (std::vector<std::string>{"callbacks, loaded", "ports"}));
    EXPECT_FALSE(context.IsInitialized());
    context.Terminate([&]() { vecSteps.push_back("again"); }, nullptr);
    EXPECT_EQ(vecSteps.size(), 2u);

    // Empty definitions load nothing; Initialize may follow Terminate.
    ASSERT_EQ(context.Initialize("", nullptr), vlq::VL_OK);
    EXPECT_FALSE(CanCreate("FakeA.Hello"));
    context.Terminate(nullptr, nullptr);
}

} // namespace
