// QDDUICA - controls bundle
// QDDUIPlatformControl: the base of every control of the bundle.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIControlProtocols.h"

// QDDUIPlatformControl: the model of one dialog framework control (type, parent, alignment, frame,
// flags, check state, tag, text value) and the Cocoa view built from it. It answers the whole
// control protocol with the behaviour every control inherits: texts and states stored, Changed and
// Click reported when a value changes through the setters (on the caller's thread, only once the
// control has a view and when it is actionable), the view placed, hidden and refreshed by
// UpdateUISettings. Builds no view of its own and accepts no type.
//
// The model is guarded by the control's recursive lock (CQDDUIModelLock): the framework's threads
// set it while the main thread builds and updates the view. Getters answer retained and
// autoreleased objects. SetFocus and IsFocus run on the main thread, the caller waiting.
@interface QDDUIPlatformControl : NSObject <QDDUIPlatformControlIFProtocol>
{
    NSString* m_objControlType;
    id m_objParentControl;
    uint32_t m_eAlign;
    int32_t m_nX;
    int32_t m_nY;
    int32_t m_nWidth;
    int32_t m_nHeight;
    id<QDDUIControlEventIFProtocol> m_objControlEventIF;
    BOOL m_bEnabled;
    BOOL m_bVisibled;
    BOOL m_bFocusable;
    BOOL m_bActionable;
    BOOL m_bSelectable;
    int32_t m_eState;
    int32_t m_nTag;
    NSString* m_objStringValue;
    NSView* m_objView;
    NSRecursiveLock* m_objModelLock;
}
@end

// QDDUIPlatformControlSetting: the text value without test or event, for the controls themselves.
@interface QDDUIPlatformControl (QDDUIPlatformControlSetting)
// Stores the text (nil stores the empty string); reports nothing.
- (void)SetValue:(NSString*)value row:(int32_t)row column:(int32_t)column;
// The stored text, the empty string when there is none; never nil.
- (NSString*)GetValueWithRow:(int32_t)row column:(int32_t)column;
@end

// QDDUIPlatformControlBuilding: what the bundle's controls share when they build views and handle
// their actions.
@interface QDDUIPlatformControl (QDDUIPlatformControlBuilding)
// The type names the class builds (exact, case-sensitive); none for the base. IsSupportedType:
// answers from this list.
+ (NSArray*)SupportedTypeNames;
// Whether the control's type is one the class builds.
- (BOOL)BuildsOwnType;
// The text value as stored: nil when none was ever set.
- (NSString*)StoredValue;
- (BOOL)IsActionable;
// Whether the sender of an action is the control's own view.
- (BOOL)IsOwnView:(id)sender;
// The button of a button or check box control, when the class builds the control's type: of the
// model frame, the button type and enabled flag, with the control as target of the action and the
// text value as title; autoreleased, not yet kept. Nil for another type.
- (NSButton*)BuildButtonOfType:(NSButtonType)buttonType action:(SEL)action;
// The last step of every BuildView: the view hidden as the model says, and kept as the control's view.
- (void)KeepBuiltView:(NSView*)view;
// The event interface when a change just made (under the model lock) is to be reported: the control
// has a view, it is actionable and has an event interface; else nil. The event is sent after the
// lock is given back.
- (id<QDDUIControlEventIFProtocol>)EventIFToReportChange:(BOOL)bChanged;
// The action of a text field: its current text through SetValueString:row:column: (0, 0), when the
// sender is the control's view.
- (void)CommitStringValueOfSender:(id)sender;
// View work from any thread: the message with its argument sent on the main thread, the caller
// waiting (at once on the main thread), also while a modal panel or a mouse drag runs the main
// thread's loop. Never called with the model lock held, which the main thread may be waiting for.
- (void)PerformOnMainThread:(SEL)selector withObject:(id)argument;
@end
