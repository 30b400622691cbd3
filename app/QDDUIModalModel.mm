// QDApp - window side
// QDDUIModalModel: the hand-off between a worker thread that waits for the user and the main thread
// that shows him a dialog, an alert or a panel.
#import "QDDUIModalModel.h"

#include <new>

#include "QDModalLatch.h"

@implementation QDDUIModalModel

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_pModalLatch = new (std::nothrow) CQDModalLatch();
    if (m_pModalLatch == nullptr)
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    delete m_pModalLatch;
    [super dealloc];
}

- (BOOL)ArmModal
{
    return m_pModalLatch->Arm() ? YES : NO;
}

- (void)OnBegin
{
    m_pModalLatch->Wait();
}

- (void)OnEndWithReturn:(int)nReturn
{
    m_pModalLatch->End(nReturn);
}

- (BOOL)IsModal
{
    return m_pModalLatch->IsArmed() ? YES : NO;
}

- (int)GetReturn
{
    return m_pModalLatch->GetResult();
}

@end
