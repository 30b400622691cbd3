// QDApp - window side
// QDNotificationTask: a thread of its own that posts queued notifications one after another.
#pragma once

#import <Foundation/Foundation.h>

// QDNotificationTask: posting a request through a task is how the window side moves work off the
// main thread: the observers of a queued notification run on the task's thread, in queue order,
// each item only after every observer of the one before has returned. The thread sleeps on a
// condition while the queue is empty and is woken by each post; it holds the task alive until it
// reaches the stop item that Stop queues, so a task released with items still queued posts them
// all first. The thread takes everything queued at once and posts it item by item, each with an
// autorelease pool of its own. An exception that leaves an observer ends there; the task goes on
// with the next item.
@interface QDNotificationTask : NSObject
{
    // Guards the queue; its condition wakes the thread.
    NSCondition* m_objTaskLock;
    // QDNotificationTaskItem objects, first in first out.
    NSMutableArray* m_objTaskList;
}

// The task with its thread running, or nil when its lock or queue cannot be made.
- (id)init;
// Queues the notification and returns at once.
- (void)PostRequestName:(NSString*)name object:(id)sender userInfo:(NSDictionary*)info;
// Queues the stop item: what was queued before it is still posted, nothing queued after it; the
// thread ends there.
- (void)Stop;

@end
