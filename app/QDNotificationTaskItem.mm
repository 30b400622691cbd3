// QDApp - window side
// QDNotificationTaskItem: one notification waiting in a notification task's queue.
#import "QDNotificationTaskItem.h"

@implementation QDNotificationTaskItem

- (id)InitRequestName:(NSString*)name object:(id)sender userInfo:(NSDictionary*)info
{
    self = [super init];
    if (self != nil)
    {
        m_objRequestName = [name retain];
        m_objSender = [sender retain];
        m_objRequestInfo = [info retain];
    }
    return self;
}

- (void)dealloc
{
    [m_objRequestName release];
    [m_objSender release];
    [m_objRequestInfo release];
    [super dealloc];
}

- (NSString*)GetRequestName
{
    return m_objRequestName;
}

- (void)PostNotification
{
    [[NSNotificationCenter defaultCenter] postNotificationName:m_objRequestName object:m_objSender
                                                      userInfo:m_objRequestInfo];
}

@end
