// QDApp - window side
// QDSheetLayer: sheets that do not block, over windows of the application.
#pragma once

#import <AppKit/AppKit.h>

// QDSheetLayer: GNUstep's beginSheet:modalForWindow:... (and its alert and panel sheets) runs a
// modal loop and returns only when the sheet has ended, so the window side shows its sheets through
// this layer instead. A sheet is shown at once and the call returns: the sheet window is placed
// centred at the top of its parent's content and ordered front as the key window; a QDDUIBlockView
// over the parent's content swallows clicks, scrolls and keys meant for the parent, and while the
// sheet shows, the parent handing the key window on to it (a click into the parent makes the sheet
// key again). Sheets nest: a sheet begun on a window that has one already goes onto the topmost
// sheet of that window. The parent's NSWindowWillBeginSheetNotification and
// NSWindowDidEndSheetNotification are posted (the parent as object), once per sheet. Ending a sheet
// takes its block view away, ends the sheets on it first (NSRunAbortedResponse) and sends the
// delegate the did-end selector; the sheet window is not ordered out (the delegate does that, as in
// Cocoa). Read AttachedSheetOfWindow: in place of -[NSWindow attachedSheet]. Main thread only.
@interface QDSheetLayer : NSObject

// Shows the sheet over the parent (over the parent's topmost sheet when it has one) and returns.
// The delegate (not retained) gets the did-end selector, of the form
// - (void)sheetDidEnd:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo,
// when the sheet ends; a nil delegate or a null selector gets nothing. Nothing happens for a nil
// sheet or parent, a sheet that is shown already, or a sheet begun on itself.
+ (void)BeginSheet:(NSWindow*)sheet
    modalForWindow:(NSWindow*)parent
     modalDelegate:(id)delegate
    didEndSelector:(SEL)didEndSelector
       contextInfo:(void*)contextInfo;
// Ends the sheet with the return code; nothing for a window that is no sheet of the layer.
+ (void)EndSheet:(NSWindow*)sheet returnCode:(NSInteger)returnCode;
// EndSheet:returnCode: with NSRunStoppedResponse, as -[NSApplication endSheet:].
+ (void)EndSheet:(NSWindow*)sheet;
// The sheet shown on the window (directly on it, not on one of its sheets); nil without one.
+ (NSWindow*)AttachedSheetOfWindow:(NSWindow*)window;
// The window the sheet is shown on; nil for a window that is no sheet of the layer.
+ (NSWindow*)ParentWindowOfSheet:(NSWindow*)sheet;

@end
