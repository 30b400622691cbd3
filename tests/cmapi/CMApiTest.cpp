// cmapi tests
// CMApiTest: the facade, its configuration and API objects.
#include <gtest/gtest.h>

#include "QDApiObject.h"
#include "QDCMApi.h"
#include "QDCMApiConfig.h"
#include "QDProperty.h"
#include "support/CMApiTestSupport.h"

namespace
{
// Count the calls of each factory, so a test can tell which configuration a property came from.
// They are shared globals, so a test sets them to 0 before it counts.
int g_nFirstFactory = 0;
int g_nSecondFactory = 0;

CQDProperty* NewFirst(CQDCMApi* api, CQDProperty* parent)
{
    ++g_nFirstFactory;
    return new CQDProperty(api, parent);
}
CQDProperty* NewSecond(CQDCMApi* api, CQDProperty* parent)
{
    ++g_nSecondFactory;
    return new CQDProperty(api, parent);
}
}  // namespace

TEST(ApiObject, ControllerAndCopy)
{
    CQDApiObject lonely;
    EXPECT_EQ(lonely.GetController(), nullptr);
    CQDCMApi api;
    CQDApiObject member(&api);
    EXPECT_EQ(member.GetController(), api.GetController());
    lonely.CopyApi(member);
    EXPECT_EQ(lonely.GetApi(), &api);
}

// The first configuration is destroyed before the second Initialize, so the object must keep what
// it needs of it rather than a pointer into the caller's scope.
TEST(CMApi, SecondInitializeKeepsTheFirstConfiguration)
{
    g_nFirstFactory = g_nSecondFactory = 0;
    CQDCMApi api;
    {
        CQDCMApiConfig config;
        config.SetPropertyFunctions(NewFirst, nullptr);
        api.Initialize(&config, nullptr);
    }
    CQDCMApiConfig second;
    second.SetPropertyFunctions(NewSecond, nullptr);
    api.Initialize(&second, nullptr);
    EXPECT_TRUE(api.GetController()->IsInitialized());
    EXPECT_EQ(api.GetController()->GetApi(), &api);
    // One property is made, so the first factory stands at 1 and the second, offered too late,
    // stays at 0.
    api.NewProperty(nullptr)->Release();
    EXPECT_EQ(g_nFirstFactory, 1);
    EXPECT_EQ(g_nSecondFactory, 0);
    api.Terminate();
    EXPECT_FALSE(api.GetController()->IsInitialized());
}

TEST(CMApi, ConfigurationAccessors)
{
    CQDCMApiConfig config;
    config.SetFileListName("qdres201.dat");
    // A null path must read back as an empty string.
    config.SetDefineFilePath(nullptr);
    char data[4] = {};
    config.SetDefineData(data, 4);
    EXPECT_STREQ(config.GetFileListName().GetBuffer(), "qdres201.dat");
    EXPECT_EQ(config.GetDefineFilePath().GetLength(), 0);
    // Compared by address: the configuration hands back the caller's own buffer, which therefore
    // has to outlive its use.
    EXPECT_EQ(config.GetDefineData(), data);
    EXPECT_EQ(config.GetDefineDataSize(), 4);
    config.SetTargetFunctions(nullptr, nullptr);
    EXPECT_EQ(config.GetNewTargetFunc(), nullptr);
}

TEST(CMApi, UnlockWithoutLockRaises)
{
    CQDCMApi api;
    EXPECT_TRUE(api.Lock());
    EXPECT_TRUE(api.Unlock());
    // The one Lock is already undone, so this second Unlock has nothing to release.
    EXPECT_EQ(ThrownName([&] { api.Unlock(); }), "EQDUnlockException");
}
