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
    m_objContents = NULL;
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
    if (m_objContents != NULL)
        NSFreeMapTable(m_objContents);
    m_objContents = NULL;
    [m_objLockableContents release];
    m_objLockableContents = nil;
    [super dealloc];
}

- (void)SetControl:(id<QDDUIPlatformControlIFProtocol>)control forKey:(NSValue*)key
{
    if (control == nil || key == nil)
        return;
    const void* handle = [key pointerValue];
    // A control replaced here is let go after the lock is given back: its release may free it.
    [m_objLockableContents lock];
    id previous = [static_cast<id>(NSMapGet(m_objContents, handle)) retain];
    NSMapInsert(m_objContents, handle, control);
    [m_objLockableContents unlock];
    [previous release];
}

- (id<QDDUIPlatformControlIFProtocol>)ControlForKey:(NSValue*)key
{
    return key != nil ? [self ControlForHandle:[key pointerValue]] : nil;
}

- (id<QDDUIPlatformControlIFProtocol>)ControlForHandle:(const void*)handle
{
    [m_objLockableContents lock];
    id control = [static_cast<id>(NSMapGet(m_objContents, handle)) retain];
    [m_objLockableContents unlock];
    return [control autorelease];
}

- (void)RemoveControlForKey:(NSValue*)key
{
    if (key == nil)
        return;
    const void* handle = [key pointerValue];
    [m_objLockableContents lock];
    id previous = [static_cast<id>(NSMapGet(m_objContents, handle)) retain];
    NSMapRemove(m_objContents, handle);
    [m_objLockableContents unlock];
    [previous release];
}

- (NSEnumerator*)GetKeyEnumerator
{
    NSMutableArray* keys = [NSMutableArray array];
    [m_objLockableContents lock];
    NSMapEnumerator each = NSEnumerateMapTable(m_objContents);
    void* handle = NULL;
    void* control = NULL;
    while (NSNextMapEnumeratorPair(&each, &handle, &control))
        [keys addObject:[QDDUIControlMap KeyForHandle:handle]];
    NSEndMapTableEnumeration(&each);
    [m_objLockableContents unlock];
    return [keys objectEnumerator];
}

@end

@implementation QDDUIControlMap (QDDUIControlMapInitialization)

- (BOOL)Setup
{
    m_objLockableContents = [[NSLock alloc] init];
    m_objContents = NSCreateMapTable(NSNonOwnedPointerMapKeyCallBacks, NSObjectMapValueCallBacks, 0);
    if (m_objLockableContents != nil && m_objContents != NULL)
        return YES;
    [m_objLockableContents release];
    m_objLockableContents = nil;
    if (m_objContents != NULL)
        NSFreeMapTable(m_objContents);
    m_objContents = NULL;
    return NO;
}

@end
