// plugins tests
// RunUnderUmockdev: umockdev-run names its testbed to the program it runs.
#include "support/UmockdevRun.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int RunUnderUmockdev(int argc, char** argv)
{
    if (std::getenv("UMOCKDEV_DIR") == nullptr)
    {
        std::puts("not run under umockdev-run (package umockdev): skipped");
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
