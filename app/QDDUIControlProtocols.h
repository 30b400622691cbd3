// QDApp - window side
// QDDUIControlProtocols: what the controls bundle and the application know of each other.
//
// The controls bundle (plugins/QDDUICA) implements these protocols and the application calls them:
// the bundle's principal class lists its control classes, every platform control (the bundle's and
// the application's own group box) answers the control protocol, and controls report what the user
// did to an event object of the application. Integers are 32 bits; rows and columns address a cell
// of a control with several (single-value controls ignore them).
#pragma once

#import <Foundation/Foundation.h>

#include <cstdint>

@class NSView;

// QDDUIControlEventIFProtocol: where a platform control reports its events; the application's
// adapter turns them into the dialog framework's events. The first argument is the control (for the
// two dialog methods, the dialog). Sent on the thread on which the change happened.
@protocol QDDUIControlEventIFProtocol <NSObject>
// The dialog is being initialised.
- (void)OnInitDialog:(id)dialog;
// The dialog became active for the first time.
- (void)OnFirstActive:(id)dialog;
// The control's value changed ("Changed").
- (void)OnDUIChangedEvent:(id)control;
// The control's selection changed ("SelectChanged").
- (void)OnDUISelectChangedEvent:(id)control;
// The control was clicked or its check state changed ("Click").
- (void)OnDUIClickedEvent:(id)control;
// A row was double-clicked ("DoubleClick").
- (void)OnDUIDoubleClickedEvent:(id)control;
// The control's value was committed ("LostFocus").
- (void)OnDUILostFocusEvent:(id)control;
// The rows were sorted ("Sorted").
- (void)OnDUISortedEvent:(id)control;
// A generic event with its identifier and an untyped parameter.
- (void)OnDUIControlEvent:(id)control eventID:(int32_t)eventID param:(void*)param;
@end

// QDDUIPlatformControlIFProtocol: one control of a dialog, its model and at most one Cocoa view built
// from it. The model is set from any thread; BuildView, UpdateUISettings (which pushes the model into
// the view) and the Prepare... methods run on the main thread.
@protocol QDDUIPlatformControlIFProtocol <NSObject>
// YES when the class builds controls of the type (exact, case-sensitive names).
+ (BOOL)IsSupportedType:(NSString*)type;
// The designated initialiser; align is a Cocoa text alignment (0 left, 1 right, 2 centre, 4 natural).
- (id)InitWithControlType:(NSString*)type
                   parent:(id)parent
                    align:(uint32_t)align
                        x:(int32_t)x
                        y:(int32_t)y
                    width:(int32_t)width
                   height:(int32_t)height
                  eventIF:(id<QDDUIControlEventIFProtocol>)eventIF;
// Called once right after the initialiser: sets the behaviour flags from the type.
- (void)Setup;
- (id)GetParentHandle;
// The parent when it is a platform control, else nil.
- (id)GetParentPlatformControlHandle;
- (id)GetPlatformControlHandle;
- (NSString*)GetControlType;
- (id<QDDUIControlEventIFProtocol>)GetControlEventIF;
- (uint32_t)GetAlignment;
// The columns and rows of a list control, else nil.
- (NSMutableArray*)GetColumnList;
- (NSMutableArray*)GetRowList;
// The model frame in the parent view.
- (NSRect)GetFrame;
- (int32_t)GetTag;
- (void)SetTag:(int32_t)tag;
// (Re)creates the view from the model; the view is not placed into any superview.
- (void)BuildView;
- (NSView*)GetView;
// Replaces the view; the one held so far leaves its superview.
- (void)SetView:(NSView*)view;
- (BOOL)HasView;
// Lets go of the view, which stays in its superview.
- (void)CleanView;
// Registers a child control (the radio buttons of a set).
- (void)AddSubControl:(id)control;
- (NSArray*)GetSubControls;
// Pushes the model into the view, and places or removes the view as it is shown or hidden.
- (void)UpdateUISettings;
// The control's pane is about to be hidden, or shown.
- (void)PrepareInvisible;
- (void)PrepareVisible;
// Sets the model frame; the view follows at its next BuildView.
- (void)MoveControlX:(int32_t)x y:(int32_t)y width:(int32_t)width height:(int32_t)height;
- (void)SetCaption:(NSString*)caption row:(int32_t)row column:(int32_t)column;
- (void)SetPrefix:(NSString*)prefix row:(int32_t)row column:(int32_t)column;
- (void)SetSuffix:(NSString*)suffix row:(int32_t)row column:(int32_t)column;
// The bytes of an image file.
- (void)SetImage:(NSData*)image row:(int32_t)row column:(int32_t)column;
- (void)SetValueString:(NSString*)value row:(int32_t)row column:(int32_t)column;
// Never nil.
- (NSString*)GetValueStringWithRow:(int32_t)row column:(int32_t)column;
- (void)SetValueLong:(int32_t)value row:(int32_t)row column:(int32_t)column;
- (int32_t)GetValueLongWithRow:(int32_t)row column:(int32_t)column;
- (void)SetYear:(int32_t)year
          month:(int32_t)month
            day:(int32_t)day
           hour:(int32_t)hour
         minute:(int32_t)minute
         second:(int32_t)second
            row:(int32_t)row
         column:(int32_t)column;
// Writes each output that is not null; a control without a date leaves them as they are.
- (void)GetYear:(int32_t*)year
          month:(int32_t*)month
            day:(int32_t*)day
           hour:(int32_t*)hour
         minute:(int32_t*)minute
         second:(int32_t*)second
            row:(int32_t)row
         column:(int32_t)column;
// The check state: 0 off, 1 on, -1 mixed.
- (void)SetState:(int32_t)state row:(int32_t)row column:(int32_t)column;
- (int32_t)GetStateWithRow:(int32_t)row column:(int32_t)column;
- (void)SetEnabled:(BOOL)bEnabled row:(int32_t)row column:(int32_t)column;
- (BOOL)IsEnabledWithRow:(int32_t)row column:(int32_t)column;
- (void)SetVisible:(BOOL)bVisible row:(int32_t)row column:(int32_t)column;
- (BOOL)IsVisibleWithRow:(int32_t)row column:(int32_t)column;
// Moves keyboard focus to the control; whether it has it. From any thread.
- (BOOL)SetFocus;
- (BOOL)IsFocus;
- (void)ClearEnumListWithRow:(int32_t)row column:(int32_t)column;
- (void)SetRangeWithMin:(int32_t)min max:(int32_t)max row:(int32_t)row column:(int32_t)column;
- (void)SetDropDownHeightWithCount:(int32_t)count row:(int32_t)row column:(int32_t)column;
// The size of the model frame.
- (NSSize)GetSizeWithRow:(int32_t)row column:(int32_t)column;
- (void)AddColumnWithCaption:(NSString*)caption width:(int32_t)width;
- (void)SortWithColumn:(int32_t)column isAscend:(BOOL)bAscend;
- (void)InsertString:(NSString*)string atIndex:(int32_t)index;
- (void)RemoveAt:(int32_t)index;
- (void)AddItemString:(NSString*)string;
- (void)RemoveAll;
- (int32_t)GetCount;
- (void)SelectItemAtIndex:(int32_t)index;
- (void)UpSelected;
- (void)DownSelected;
- (void)ClearSelected;
// The row index of the n-th selected row, -1 when there is none.
- (int32_t)GetSelectedIndex:(int32_t)n;
- (int32_t)GetSelectedCount;
@end

// QDDUIControlClassesProtocol: the principal class of the controls bundle.
@protocol QDDUIControlClassesProtocol <NSObject>
// The control classes, in the order in which the application asks them for a type.
- (NSArray*)GetControlContents;
@end
