// QDApp - window side
// QDNotificationTask: a thread of its own that posts queued notifications one after another.
#import "QDNotificationTask.h"

#include "QDException.h"
#import "QDNotificationTaskItem.h"

// The name of the stop item; it is never posted.
static NSString* const kStopTaskRequest = @"_StopTaskRequest";

@interface QDNotificationTask (QDNotificationTaskPrivate)
- (BOOL)Setup;
- (void)StartTask:(id)argument;
@end

@implementation QDNotificationTask

- (id)init
{
    self = [super init];
    if (self != nil && ![self Setup])
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    [m_objTaskLock release];
    [m_objTaskList release];
    [super dealloc];
}

- (void)PostRequestName:(NSString*)name object:(id)sender userInfo:(NSDictionary*)info
{
    QDNotificationTaskItem* item = [[QDNotificationTaskItem alloc] InitRequestName:name object:sender userInfo:info];
    [m_objTaskLock lock];
    [m_objTaskList addObject:item];
    [m_objTaskLock signal];
    [m_objTaskLock unlock];
    [item release];
}

- (void)Stop
{
    [self PostRequestName:kStopTaskRequest object:nil userInfo:nil];
}

@end

@implementation QDNotificationTask (QDNotificationTaskPrivate)

- (BOOL)Setup
{
    m_objTaskList = [[NSMutableArray alloc] init];
    m_objTaskLock = [[NSCondition alloc] init];
    if (m_objTaskList == nil || m_objTaskLock == nil)
    {
        [m_objTaskList release];
        [m_objTaskLock release];
        m_objTaskList = nil;
        m_objTaskLock = nil;
        return NO;
    }
    // The thread retains the task until it ends.
    [NSThread detachNewThreadSelector:@selector(StartTask:) toTarget:self withObject:nil];
    return YES;
}

- (void)StartTask:(id)argument
{
    // What the queue held, taken in one step under the lock: the queue and this array change
    // places. Taking the items one by one would move every later item forward each time.
    NSMutableArray* taken = [[NSMutableArray alloc] init];
    BOOL bStop = NO;
    while (!bStop)
    {
        [m_objTaskLock lock];
        while ([m_objTaskList count] == 0)
            [m_objTaskLock wait];
        NSMutableArray* queued = m_objTaskList;
        m_objTaskList = taken;
        taken = queued;
        [m_objTaskLock unlock];
        const NSUInteger count = [taken count];
        for (NSUInteger i = 0; i < count && !bStop; ++i)
        {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            QDNotificationTaskItem* item = [taken objectAtIndex:i];
            bStop = [[item GetRequestName] isEqualToString:kStopTaskRequest];
            if (!bStop)
            {
                QD_SILENT_BEGIN
                    [item PostNotification];
                QD_SILENT_END
            }
            [pool release];
        }
        // What came after the stop item is never posted.
        [taken removeAllObjects];
    }
    [taken release];
}

@end
