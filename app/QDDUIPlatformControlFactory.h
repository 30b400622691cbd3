// QDApp - window side
// QDDUIPlatformControlFactory: makes the platform control of a dialog framework control type.
#pragma once

#import <Foundation/Foundation.h>

#include <cstdint>

#import "QDDUIControlProtocols.h"

// QDDUIPlatformControlFactory: the control classes of the controls bundle QDDUICA (the
// application's plug-ins folder, QDAppPaths.h), in the bundle's order, followed by the application's
// own QDDUIGroupBox for the containers. A control is made by the first class that accepts its type
// name. One factory serves the process: the first SharedPlatformControlFactory, from any thread,
// makes it and loads the bundle; every other caller waits for it and gets the same factory. The
// class list does not change after Setup, so controls can be made on any thread.
@interface QDDUIPlatformControlFactory : NSObject
{
    NSBundle* m_objControlsBundle;
    NSMutableArray* m_objControlClasses;
}

// The process's factory, set up on the first call; never released.
+ (QDDUIPlatformControlFactory*)SharedPlatformControlFactory;

// A factory with no classes and no bundle.
- (id)init;
// A new control of the type (autoreleased) with the parent (nil, a platform control or a platform
// dialog), the Cocoa text alignment, the frame in its parent and the event object, sent Setup; nil
// when no class accepts the type.
- (id<QDDUIPlatformControlIFProtocol>)MakeControlWithControlType:(NSString*)type
                                                           parent:(id)parent
                                                            align:(uint32_t)align
                                                                x:(int32_t)x
                                                                y:(int32_t)y
                                                            width:(int32_t)width
                                                           height:(int32_t)height
                                                          eventIF:(id<QDDUIControlEventIFProtocol>)eventIF;
// The control classes, in the order in which they are asked.
- (NSArray*)GetControlClasses;

@end

@interface QDDUIPlatformControlFactory (QDDUIPlatformControlFactoryInitialization)
// Loads the controls bundle from the plug-ins folder and lists its classes, then QDDUIGroupBox;
// YES, also when the bundle is missing (only QDDUIGroupBox then).
- (BOOL)Setup;
// The same with the bundle at the path.
- (BOOL)SetupWithBundlePath:(NSString*)path;
@end
