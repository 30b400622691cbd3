// QDApp - window side
// QDDUIControlMap: the platform controls of the dialogs by their handles, for any thread.
#import "QDDUIControlMap.h"

@implementation QDDUIControlMap

+ (NSValue*)KeyForHandle:(const void*)handle
{
    return [NSValue valueWithPointer:handle];
}

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objContents = nil;
    m_objLockableContents = nil;
    if (![self Setup])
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

- (void)SetControl:(id<QDDUIPlatformControlIFProtocol>)control forKey:(NSValue*)key
{
    if (control == nil || key == nil)
        return;
    // A control replaced here is let go after the lock is given back: its release may free it.
    [m_objLockableContents lock];
    id previous = [[m_objContents objectForKey:key] retain];
    [m_objContents setObject:control forKey:key];
    [m_objLockableContents unlock];
    [previous release];
}

- (id<QDDUIPlatformControlIFProtocol>)ControlForKey:(NSValue*)key
{
    if (key == nil)
        return nil;
    [m_objLockableContents lock];
    id control = [[m_objContents objectForKey:key] retain];
    [m_objLockableContents unlock];
    return [control autorelease];
}

- (void)RemoveControlForKey:(NSValue*)key
{
    if (key == nil)
        return;
    [m_objLockableContents lock];
    id previous = [[m_objContents objectForKey:key] retain];
    [m_objContents removeObjectForKey:key];
    [m_objLockableContents unlock];
    [previous release];
}

- (NSEnumerator*)GetKeyEnumerator
{
    [m_objLockableContents lock];
    NSArray* keys = [m_objContents allKeys];
    [m_objLockableContents unlock];
    return [keys objectEnumerator];
}

@end

@implementation QDDUIControlMap (QDDUIControlMapInitialization)

- (BOOL)Setup
{
    m_objLockableContents = [[NSLock alloc] init];
    m_objContents = [[NSMutableDictionary alloc] init];
    if (m_objLockableContents != nil && m_objContents != nil)
        return YES;
    [m_objLockableContents release];
    m_objLockableContents = nil;
    [m_objContents release];
    m_objContents = nil;
    return NO;
}

@end
