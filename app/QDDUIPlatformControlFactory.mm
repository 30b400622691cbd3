// QDApp - window side
// QDDUIPlatformControlFactory: makes the platform control of a dialog framework control type.
#import "QDDUIPlatformControlFactory.h"

#include "QDAppPaths.h"
#import "QDDUIGroupBox.h"
#import "QDStringBridge.h"

namespace
{

QDDUIPlatformControlFactory* MakeSharedFactory()
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDDUIPlatformControlFactory* factory = [[QDDUIPlatformControlFactory alloc] init];
    [factory Setup];
    [pool release];
    return factory;
}

} // namespace

@implementation QDDUIPlatformControlFactory

+ (QDDUIPlatformControlFactory*)SharedPlatformControlFactory
{
    // Made once, however many threads ask first at the same time.
    static QDDUIPlatformControlFactory* const factory = MakeSharedFactory();
    return factory;
}

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objControlsBundle = nil;
    m_objControlClasses = [[NSMutableArray alloc] init];
    return self;
}

- (void)dealloc
{
    [m_objControlsBundle release];
    m_objControlsBundle = nil;
    [m_objControlClasses release];
    m_objControlClasses = nil;
    [super dealloc];
}

- (id<QDDUIPlatformControlIFProtocol>)MakeControlWithControlType:(NSString*)type
                                                           parent:(id)parent
                                                            align:(uint32_t)align
                                                                x:(int32_t)x
                                                                y:(int32_t)y
                                                            width:(int32_t)width
                                                           height:(int32_t)height
                                                          eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
{
    if (type == nil)
        return nil;
    NSEnumerator* classes = [m_objControlClasses objectEnumerator];
    for (Class controlClass = [classes nextObject]; controlClass != Nil; controlClass = [classes nextObject])
    {
        if (![controlClass IsSupportedType:type])
            continue;
        id<QDDUIPlatformControlIFProtocol> control = [[controlClass alloc] InitWithControlType:type parent:parent
                                                                                          align:align x:x y:y
                                                                                          width:width height:height
                                                                                        eventIF:eventIF];
        [control Setup];
        return [control autorelease];
    }
    return nil;
}

- (NSArray*)GetControlClasses
{
    return [NSArray arrayWithArray:m_objControlClasses];
}

@end

@implementation QDDUIPlatformControlFactory (QDDUIPlatformControlFactoryInitialization)

- (BOOL)Setup
{
    NSString* plugins = ToNSString(GetAppPluginsFolder());
    return [self SetupWithBundlePath:[plugins stringByAppendingPathComponent:@"QDDUICA.bundle"]];
}

- (BOOL)SetupWithBundlePath:(NSString*)path
{
    m_objControlsBundle = [[NSBundle bundleWithPath:path] retain];
    // The principal class loads the bundle's code.
    Class principal = [m_objControlsBundle principalClass];
    if (principal != Nil && [principal instancesRespondToSelector:@selector(GetControlContents)])
    {
        id<QDDUIControlClassesProtocol> contents = [[[principal alloc] init] autorelease];
        NSArray* classes = [contents GetControlContents];
        if (classes != nil)
            [m_objControlClasses addObjectsFromArray:classes];
    }
    [m_objControlClasses addObject:[QDDUIGroupBox class]];
    return YES;
}

@end
