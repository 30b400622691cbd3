// QDApp - window side
// QDDUIDialogMap: the platform dialogs being shown, by their handles, for any thread.
#pragma once

#import <Foundation/Foundation.h>

@class QDDUIControlMap;

// QDDUIDialogMap: the platform bridge's map from a dialog's key (an NSValue holding the dialog's
// handle, its own address, as a pointer) to the platform dialog, which the map retains while it is
// shown. A dialog is registered on the thread that shows it and removed on the thread that ends
// it, while other threads look up the parents of message boxes: the map has a lock of its own
// (the control map's kind of locked dictionary), and a dialog looked up stays valid for the caller
// when another thread removes it meanwhile.
@interface QDDUIDialogMap : NSObject
{
    QDDUIControlMap* m_objContents;
}

// The map, empty; nil when its lock or dictionary cannot be made.
- (id)init;
// Stores the dialog under the key (replacing, and releasing, one stored there before). Nothing for
// a nil key or dialog.
- (void)SetDialog:(id)dialog forKey:(NSValue*)key;
// The dialog stored under the key, retained and autoreleased; nil when there is none.
- (id)DialogForKey:(NSValue*)key;
// Removes the entry of the key; the map releases its dialog.
- (void)RemoveDialogForKey:(NSValue*)key;
// An enumerator over the keys the map holds now (a copy taken under the lock).
- (NSEnumerator*)GetKeyEnumerator;

@end
