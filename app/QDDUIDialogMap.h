// QDApp - window side
// QDDUIDialogMap: the platform dialogs being shown, by their handles, for any thread.
#pragma once

#import <Foundation/Foundation.h>

// QDDUIDialogMap: the platform bridge's map from a dialog's key (an NSValue holding the dialog's
// handle, its own address, as a pointer) to the platform dialog, which the map retains while it is
// shown. A dialog is registered on the thread that shows it and taken out on the thread that ends
// it, while other threads look up the parents of message boxes, so every access holds the map's own
// lock; a dialog handed out is retained and autoreleased, and stays valid for the caller when
// another thread takes it out meanwhile.
@interface QDDUIDialogMap : NSObject
{
    NSMutableDictionary* m_objContents;
    NSLock* m_objLockableContents;
}

// The map, empty; nil when its lock or dictionary cannot be made.
- (id)init;
// Stores the dialog under the key (replacing, and releasing, one stored there before). Nothing for
// a nil key or dialog.
- (void)SetDialog:(id)dialog forKey:(NSValue*)key;
// The dialog stored under the key; nil when there is none.
- (id)DialogForKey:(NSValue*)key;
// Removes the entry of the key and hands out its dialog; nil when there was none. Of two threads
// taking the same key, one gets the dialog.
- (id)TakeDialogForKey:(NSValue*)key;

@end
