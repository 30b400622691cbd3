// QDApp - window side
// QDDUIControlMap: the platform controls of the dialogs by their handles, for any thread.
#pragma once

#import <Foundation/Foundation.h>

#import "QDDUIControlProtocols.h"

// QDDUIControlMap: the platform bridge's map from a control's key (an NSValue holding the control's
// handle, its own address, as a pointer) to the platform control, which the map retains. The dialog
// framework's threads add and remove controls while the main thread reads them to build the
// windows: every access takes the map's lock, and the keys are handed out as a copy, so that a
// control removed meanwhile only makes ControlForKey: answer nil. The controls are kept by the
// handles themselves, so that the bridge finds one by its handle without making a key.
@interface QDDUIControlMap : NSObject
{
    // Handle -> control (retained).
    NSMapTable* m_objContents;
    NSLock* m_objLockableContents;
}

// The key of the control of the handle.
+ (NSValue*)KeyForHandle:(const void*)handle;

// The map, empty; nil when its lock or dictionary cannot be made.
- (id)init;
// Stores the control under the key; a control stored there before is released. Nothing for a nil
// key or control.
- (void)SetControl:(id<QDDUIPlatformControlIFProtocol>)control forKey:(NSValue*)key;
// The control stored under the key, retained and autoreleased (it stays valid for the caller when
// another thread removes it); nil when there is none.
- (id<QDDUIPlatformControlIFProtocol>)ControlForKey:(NSValue*)key;
// The same by the handle.
- (id<QDDUIPlatformControlIFProtocol>)ControlForHandle:(const void*)handle;
// Removes the entry of the key; the map releases its control.
- (void)RemoveControlForKey:(NSValue*)key;
// An enumerator over the keys the map holds now (a copy taken under the lock; additions and
// removals made afterwards do not disturb it).
- (NSEnumerator*)GetKeyEnumerator;

@end

@interface QDDUIControlMap (QDDUIControlMapInitialization)
// Makes the lock and the dictionary; NO, with neither kept, when one of them cannot be made.
- (BOOL)Setup;
@end
