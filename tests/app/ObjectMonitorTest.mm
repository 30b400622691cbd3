// Window side: an object's monitor held for a scope, left also when an exception leaves the scope.
#import <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "QDObjectMonitor.h"

namespace
{

// Whether another thread can enter the object's monitor now (it waits for it at most a few seconds;
// a monitor that was never left keeps it waiting).
bool OtherThreadEnters(id object)
{
    std::mutex mutex;
    std::condition_variable entered;
    bool bEntered = false;
    std::thread other([&] {
        CQDObjectMonitor monitor(object);
        std::lock_guard<std::mutex> hold(mutex);
        bEntered = true;
        entered.notify_all();
    });
    bool bResult = false;
    {
        std::unique_lock<std::mutex> hold(mutex);
        bResult = entered.wait_for(hold, std::chrono::seconds(10), [&] { return bEntered; });
    }
    if (!bResult)
    {
        // Let the other thread through so that it can be joined.
        objc_sync_exit(object);
    }
    other.join();
    return bResult;
}

TEST(ObjectMonitorTest, AnExceptionLeavingTheScopeLeavesTheMonitor)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSObject* object = [[[NSObject alloc] init] autorelease];
    EXPECT_THROW(
        {
            CQDObjectMonitor outer(object);
            CQDObjectMonitor inner(object);
            throw std::runtime_error("from inside the monitor");
        },
        std::runtime_error);
    EXPECT_TRUE(OtherThreadEnters(object));
    {
        CQDObjectMonitor held(object);
        CQDObjectMonitor again(object);
    }
    EXPECT_TRUE(OtherThreadEnters(object));
    // Nil holds nothing.
    CQDObjectMonitor none(nil);
    [pool release];
}

} // namespace
