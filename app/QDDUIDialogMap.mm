// QDApp - window side
// QDDUIDialogMap: the platform dialogs being shown, by their handles, for any thread.
#import "QDDUIDialogMap.h"

@implementation QDDUIDialogMap

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objContents = [[NSMutableDictionary alloc] init];
    m_objLockableContents = [[NSLock alloc] init];
    if (m_objContents == nil || m_objLockableContents == nil)
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    [m_objContents release];
    m_objContents = nil;
    [m_objLockableContents release];
    m_objLockableContents = nil;
    [super dealloc];
}

- (void)SetDialog:(id)dialog forKey:(NSValue*)key
{
    if (dialog == nil || key == nil)
        return;
    // A dialog replaced here is let go after the lock is given back: its release may free it.
    [m_objLockableContents lock];
    id previous = [[m_objContents objectForKey:key] retain];
    [m_objContents setObject:dialog forKey:key];
    [m_objLockableContents unlock];
    [previous release];
}

- (id)DialogForKey:(NSValue*)key
{
    if (key == nil)
        return nil;
    [m_objLockableContents lock];
    id dialog = [[m_objContents objectForKey:key] retain];
    [m_objLockableContents unlock];
    return [dialog autorelease];
}

- (id)TakeDialogForKey:(NSValue*)key
{
    if (key == nil)
        return nil;
    [m_objLockableContents lock];
    id dialog = [[m_objContents objectForKey:key] retain];
    [m_objContents removeObjectForKey:key];
    [m_objLockableContents unlock];
    return [dialog autorelease];
}

@end
