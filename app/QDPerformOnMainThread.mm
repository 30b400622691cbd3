// QDApp - window side
// QDPerformOnMainThread: runs view work on the main thread while the calling thread waits.
#import "QDPerformOnMainThread.h"

#import <AppKit/AppKit.h>

#include <exception>

#import "QDCatchObjCException.h"

namespace
{

// One function handed to the main thread, and what it raised there.
struct SMainThreadCall
{
    const std::function<void()>* pFunction;
    std::exception_ptr error;
    NSException* objException;
};

} // namespace

// QDMainThreadCall: carries a call to the main thread (Objective-C fields hold no C++ objects).
@interface QDMainThreadCall : NSObject
{
@public
    SMainThreadCall* m_pCall;
}
- (void)Run;
@end

@implementation QDMainThreadCall

- (void)Run
{
    try
    {
        m_pCall->objException = [QDCatchObjCException(*m_pCall->pFunction) retain];
    }
    catch (...)
    {
        m_pCall->error = std::current_exception();
    }
}

@end

void QDPerformOnMainThread(const std::function<void()>& function)
{
    if ([NSThread isMainThread])
    {
        function();
        return;
    }
    SMainThreadCall call{&function, std::exception_ptr(), nil};
    QDMainThreadCall* carrier = [[QDMainThreadCall alloc] init];
    carrier->m_pCall = &call;
    // Also while a modal panel or a mouse drag runs the main loop.
    NSArray* modes = [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSModalPanelRunLoopMode,
                                               NSEventTrackingRunLoopMode, nil];
    [carrier performSelectorOnMainThread:@selector(Run) withObject:nil waitUntilDone:YES modes:modes];
    [carrier release];
    if (call.error)
        std::rethrow_exception(call.error);
    if (call.objException != nil)
        [[call.objException autorelease] raise];
}
