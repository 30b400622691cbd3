// QDApp - window side
// QDNotificationTaskItem: one notification waiting in a notification task's queue.
#pragma once

#import <Foundation/Foundation.h>

// QDNotificationTaskItem: the name, sender and user info of a notification that a task posts later
// on its own thread. All three are retained; a nil sender or user info stays nil.
@interface QDNotificationTaskItem : NSObject
{
    NSString* m_objRequestName;
    id m_objSender;
    NSDictionary* m_objRequestInfo;
}

- (id)InitRequestName:(NSString*)name object:(id)sender userInfo:(NSDictionary*)info;
- (NSString*)GetRequestName;
// Posts the notification on the default centre: its observers run on the calling thread.
- (void)PostNotification;

@end
