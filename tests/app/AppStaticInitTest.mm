// Window side: the start-up objects and the application's folders.
#include <gtest/gtest.h>

#include <string>

#include "DUIBasicFactory.h"
#import "QDAppPaths.h"
#import "QDAppStaticInit.h"
#include "QDDefaultCharsetConverter.h"
#include "QDOperateLog.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"

namespace
{

TEST(AppStaticInitTest, MakesTheObjectsOnceAndASecondCallChangesNothing)
{
    QDAppStaticInit();
    CQDOperateLog* log = &CQDOperateLog::GetInstance();
    CDUIBasicFactory* factory = CDUIBasicFactory::GetInstance();
    CQDDefaultCharsetConverter* converter = &CQDDefaultCharsetConverter::GetInstance();
    QDAppStaticInit();
    EXPECT_EQ(&CQDOperateLog::GetInstance(), log);
    EXPECT_EQ(CDUIBasicFactory::GetInstance(), factory);
    EXPECT_EQ(&CQDDefaultCharsetConverter::GetInstance(), converter);
    // The core library's behaviours are registered, once.
    for (const char* behaviour : {"QDPC", "KavroSLP", "SNMPv1", "KSNMPv1s", "TFTP"})
        EXPECT_TRUE(vlq::CProtocolBehaviorFactory::GetInstance().IsRegistered(behaviour)) << behaviour;
}

TEST(AppPathsTest, AreTheFoldersBesideTheProgramsFolder)
{
    // The test programs lie in <build>/bin as the application's program lies in <root>/bin.
    const std::string root = QD_TEST_BINARY_DIR;
    EXPECT_EQ(std::string(GetAppResourcesFolder().GetBuffer()), root + "/Resources");
    EXPECT_EQ(std::string(GetAppPluginsFolder().GetBuffer()), root + "/plugins");
    EXPECT_EQ(std::string(GetAppLibraryFolder().GetBuffer()), root + "/lib");
}

} // namespace
