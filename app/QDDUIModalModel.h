// QDApp - window side
// QDDUIModalModel: the hand-off between a worker thread that waits for the user and the main thread
// that shows him a dialog, an alert or a panel.
#pragma once

#import <Foundation/Foundation.h>

#ifdef __cplusplus
class CQDModalLatch;
#else
typedef struct CQDModalLatch CQDModalLatch;
#endif

// QDDUIModalModel: one waiting thread at a time, released with a result by the main thread (over a
// CQDModalLatch). A requester arms the model (ArmModal), has the main thread show the window, then
// waits in OnBegin; the main thread's OnEndWithReturn: wakes it. An end that comes before OnBegin
// (the window ended during the main-thread call) is kept and OnBegin returns at once. ArmModal is
// the IsModal test and the arming in one step, so of two requesters of one object only one waits.
@interface QDDUIModalModel : NSObject
{
    CQDModalLatch* m_pModalLatch;
}

// Idle: result 0, not modal. Nil when the latch cannot be made.
- (id)init;
// Arms the model for a new wait (result 0, modal); NO, changing nothing, when it is modal already.
- (BOOL)ArmModal;
// Waits until OnEndWithReturn: has ended the armed wait (at once when it already has), then the
// model is no longer modal. Without ArmModal before, arms it and waits for the next end. Never on
// the main thread while the main thread is to end the wait.
- (void)OnBegin;
// Ends the armed wait with the result, from any thread, without waiting; with none armed only
// stores the result.
- (void)OnEndWithReturn:(int)nReturn;
// Whether a wait is armed or under way (from ArmModal until the waiter has woken).
- (BOOL)IsModal;
// The result of the last end; 0 while an armed wait has not been ended.
- (int)GetReturn;

@end
