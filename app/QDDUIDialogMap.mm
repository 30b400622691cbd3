// QDApp - window side
// QDDUIDialogMap: the platform dialogs being shown, by their handles, for any thread.
#import "QDDUIDialogMap.h"

#import "QDDUIControlMap.h"

@implementation QDDUIDialogMap

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objContents = [[QDDUIControlMap alloc] init];
    if (m_objContents == nil)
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
    [super dealloc];
}

- (void)SetDialog:(id)dialog forKey:(NSValue*)key
{
    [m_objContents SetControl:dialog forKey:key];
}

- (id)DialogForKey:(NSValue*)key
{
    return [m_objContents ControlForKey:key];
}

- (void)RemoveDialogForKey:(NSValue*)key
{
    [m_objContents RemoveControlForKey:key];
}

- (NSEnumerator*)GetKeyEnumerator
{
    return [m_objContents GetKeyEnumerator];
}

@end
