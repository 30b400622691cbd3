// Window side: running work on the main thread, and catching Objective-C exceptions.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#import "QDCatchObjCException.h"
#include "QDException.h"
#import "QDPerformOnMainThread.h"
#import "support/WindowTestSupport.h"

namespace
{

// The body on a worker while the main thread runs its loop in the mode. The application on the test
// display gives each mode its event source, as in the running program.
void OnWorkerWhileMainRuns(const std::function<void()>& body, NSString* mode = NSDefaultRunLoopMode)
{
    StartTestApplication();
    ASSERT_TRUE(RunOnWorkerWhileMainRuns(body, mode));
}

TEST(PerformOnMainThreadTest, RunsAtOnceOnTheMainThread)
{
    bool bRan = false;
    QDPerformOnMainThread([&] { bRan = true; });
    EXPECT_TRUE(bRan);
}

TEST(PerformOnMainThreadTest, AWorkerWaitsUntilTheMainThreadHasRunIt)
{
    for (NSString* mode : {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode})
    {
        std::atomic<bool> bOnMain{false};
        std::atomic<bool> bFinished{false};
        bool bSeenFinished = false;
        OnWorkerWhileMainRuns(
            [&] {
                QDPerformOnMainThread([&] {
                    bOnMain = [NSThread isMainThread];
                    bFinished = true;
                });
                bSeenFinished = bFinished;
            },
            mode);
        EXPECT_TRUE(bOnMain) << [mode UTF8String];
        EXPECT_TRUE(bSeenFinished) << [mode UTF8String];
    }
}

TEST(PerformOnMainThreadTest, WhatTheFunctionThrowsReachesTheCaller)
{
    bool bFamily = false;
    bool bStd = false;
    NSString* objcName = nil;
    OnWorkerWhileMainRuns([&] {
        try
        {
            QDPerformOnMainThread([] { QD_THROW(EQDInvalidParamException, "test", "MainThreadTest"); });
        }
        catch (EQDException* pException)
        {
            bFamily = pException->GetName().Compare("EQDInvalidParamException") == 0;
            pException->Delete();
        }
        try
        {
            QDPerformOnMainThread([] { throw std::runtime_error("on the main thread"); });
        }
        catch (const std::runtime_error& error)
        {
            bStd = std::string(error.what()) == "on the main thread";
        }
        NSException* exception = QDCatchObjCException([] {
            QDPerformOnMainThread([] { [NSException raise:NSRangeException format:@"out of range"]; });
        });
        objcName = [[exception name] retain];
    });
    EXPECT_TRUE(bFamily);
    EXPECT_TRUE(bStd);
    EXPECT_TRUE([objcName isEqualToString:NSRangeException]);
    [objcName release];
}

TEST(CatchObjCExceptionTest, AnswersTheRaisedExceptionOrNilAndLetsCppExceptionsPass)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    int calls = 0;
    EXPECT_EQ(QDCatchObjCException([&] { ++calls; }), nil);
    EXPECT_EQ(calls, 1);

    NSException* exception = QDCatchObjCException(
        [] { [NSException raise:NSInvalidArgumentException format:@"bad %@", @"value"]; });
    ASSERT_NE(exception, nil);
    EXPECT_TRUE([[exception name] isEqualToString:NSInvalidArgumentException]);
    EXPECT_TRUE([[exception reason] isEqualToString:@"bad value"]);

    EXPECT_THROW(QDCatchObjCException([] { throw std::runtime_error("C++"); }), std::runtime_error);
    [pool release];
}

} // namespace
