// A program that links only the module library: its registration entry makes the engine create
// the library's drivers under their module names, however often it is called.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "QDCMApi.h"
#include "QDMDBSUSB.h"
#include "QDMDExecFunc.h"
#include "QDMDProbe.h"
#include "QDMDQDPC.h"
#include "QDMDRebootPolling.h"
#include "QDMDSLP.h"
#include "QDMDSock.h"
#include "QDMDSNMP.h"
#include "QDModuleController.h"
#include "QDRegisterBuiltInModules.h"

// Four threads enter the registration at once, a fifth call repeats it, and then one engine object
// loads its module libraries and hands out drivers by name. The dynamic casts prove that the
// object behind a name has the expected class and is not merely present. No definition documents
// are supplied, so the initialized flags show that those drivers come up with nothing to read.
TEST(ModuleRegistrationTest, EngineCreatesTheBuiltInDrivers)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { QDRegisterBuiltInModules(); });
    for (std::thread& thread : threads)
        thread.join();
    // This call runs after the four threads have been joined, so it meets a registration that is
    // already complete.
    QDRegisterBuiltInModules();

    CQDCMApi api;
    CQDCMApi::InitializeModuleLibraries(api);
    CQDModule* module = api.GetController()->GetModule("QDMDQDPC");
    // The fatal form stops the test here, because the next lines dereference the pointer.
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, dynamic_cast<CQDMDQDPC*>(module));
    EXPECT_EQ("QDMDQDPC", std::string(module->GetName().GetBuffer()));
    EXPECT_TRUE(module->IsInitialized()) << "no \"QDPC\" document is no error";
    EXPECT_EQ(0, module->GetPacketCount("Probe"));
    CQDModule* sock = api.GetController()->GetModule("QDMDSock");
    EXPECT_NE(nullptr, dynamic_cast<CQDMDSock*>(sock));
    CQDModule* snmp = api.GetController()->GetModule("QDMDSNMP");
    EXPECT_NE(nullptr, dynamic_cast<CQDMDSNMP*>(snmp));
    EXPECT_TRUE(snmp != nullptr && snmp->IsInitialized()) << "no \"SNMP\" document is no error";
    CQDModule* slp = api.GetController()->GetModule("QDMDSLP");
    EXPECT_NE(nullptr, dynamic_cast<CQDMDSLP*>(slp));
    EXPECT_TRUE(slp != nullptr && slp->IsInitialized()) << "no \"SLP\" document is no error";
    EXPECT_NE(nullptr, dynamic_cast<CQDMDBSUSB*>(api.GetController()->GetModule("QDMDBSUSB")));
    EXPECT_NE(nullptr, dynamic_cast<CQDMDExecFunc*>(api.GetController()->GetModule("QDMDExecFunc")));
    EXPECT_NE(nullptr, dynamic_cast<CQDMDProbe*>(api.GetController()->GetModule("QDMDProbe")));
    EXPECT_NE(nullptr, dynamic_cast<CQDMDRebootPolling*>(api.GetController()->GetModule("QDMDRebootPolling")));
    // The modules are ended only after the last driver pointer has been used.
    api.GetController()->TerminateModules();
}
