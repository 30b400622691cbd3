// QDApp - window side
// QDDUIControlEventIF: what happens in a platform control or dialog, carried to the dialog framework.
#pragma once

#import <Foundation/Foundation.h>

#import "QDDUIControlProtocols.h"

class IDUICtrlEventIF;

// QDDUIControlEventIF: the event object of one platform control or platform dialog, over the
// framework's IDUICtrlEventIF of that control or dialog (not owned: the framework destroys the
// platform control before it deletes its own control). Each method calls the framework with the
// address of the object it is about, the handle the platform bridge gave out for it, and for user
// actions the framework's event name ("Changed", "SelectChanged", "Click", "DoubleClick",
// "LostFocus", "Sorted"). It runs on its caller's thread (the main thread for user actions and the
// first activation) and holds no state but the pointer. With a null pointer every method does
// nothing. Nothing the framework throws leaves a method: these are called from the window system's
// actions and from the platform bridge, where no exception may pass.
@interface QDDUIControlEventIF : NSObject <QDDUIControlEventIFProtocol>
{
    IDUICtrlEventIF* m_pEventIF;
}

// The event object of the framework's interface (null: one that ignores every event).
- (id)InitWithEventIF:(IDUICtrlEventIF*)pEventIF;

@end
