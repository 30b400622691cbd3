// QDApp - window side
// QDDUIPaneViewController: the view tree of one pane of a dialog.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIControlProtocols.h"

@class QDDUIControlMap;
@class QDDUIView;

// QDDUIPaneViewController: builds the Cocoa views of one pane from the platform control map: each
// control of the pane builds its view, the views nest as the controls do, and the pane is laid out
// (QDDUIView sizeToFit) 600 points wide, or as wide as its controls reach when built sizeable. When
// the dialog framework changes a control from a worker thread (QDDUIChangeNotification), the
// control's view is brought up to date on the main thread. A pane with a "DefaultButton" gives its
// push buttons up to the window's own buttons. The view map (control key -> view) is guarded by a
// monitor on the controller, held by every method that reads or changes it; everything that touches
// views runs on the main thread.
@interface QDDUIPaneViewController : NSObject
{
    // The pane's root view ("DUIPaneView").
    QDDUIView* m_ibContentView;
    QDDUIControlMap* m_objControlMap;
    // The pane's key -> the content view; each control of the pane that has a view -> its view.
    NSMutableDictionary* m_objViewMap;
    NSValue* m_objRootPaneControlKey;
    // A build of the pane's views is pending.
    BOOL m_bBuildFlag;
}

// The controller of the map with its content view ("DUIPaneView", of which it is the owner); nil
// when the view cannot be made.
- (id)InitWithControlMap:(QDDUIControlMap*)controlMap;
// The content view becomes 600 points wide; the controller observes QDDUIChangeNotification.
- (void)awakeFromNib;

// Builds the views of the pane's controls and lays the pane out; sizeable: the pane widens to the
// controls that reach beyond its width.
- (void)BuildWithPaneControlKey:(NSValue*)paneKey sizeable:(BOOL)bSizeable;
// Builds the views of the parent's children, recursively, into the parent's view; nothing for nil.
- (void)BuildChildControlsWithParentControlKey:(NSValue*)parentKey;
// The button controls ("Button", "DefaultButton", "CancelButton") of the pane and those without a
// view, in the map's order (autoreleased).
- (NSArray*)GetButtons;
// Any thread: the control of the notification's DUIControlKey, when this pane shows it, is brought up
// to date on the main thread (without waiting).
- (void)DUIChanged:(NSNotification*)notification;
// Pushes the control's model into its view (nothing for nil).
- (void)UpdateUISettingsWithControl:(id<QDDUIPlatformControlIFProtocol>)control;
// The pane is about to be shown (a pending build is done first) or hidden.
- (void)PrepareVisible;
- (void)PrepareInvisible;
// The dialog is closing: the controls' views let go of their targets and actions.
- (void)CleanupWhenClosed;

- (QDDUIView*)GetContentView;
- (QDDUIControlMap*)GetControlMap;
- (NSMutableDictionary*)GetViewMap;

@end
