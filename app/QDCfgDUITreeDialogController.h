// QDApp - window side
// QDCfgDUITreeDialogController: the window controller of a settings window with an outline of panes.
#pragma once

#import <AppKit/AppKit.h>

#import "QDCfgDUIDialogController.h"

// QDCfgDUITreeDialogController: the window "CfgDUITreeDialog": an outline of the dialog's groups and
// panes (pane properties of QDCfgDUIDialog; its one column "PaneName" shows their captions) beside
// the selected pane. It is the outline's data source and delegate. Groups cannot be selected and the
// group that holds the pane shown cannot be collapsed. A new selection asks, 0.05 s later, for a
// switch to its pane on the notification task; when the logic refuses (the shown pane's values fail
// their check) the selection moves back to the pane still shown, without a second request. The
// caption column is as wide as the widest caption plus 36 points per level and never narrows.
// Main thread, but for the switch requests of the base.
@interface QDCfgDUITreeDialogController : QDCfgDUIDialogController
{
    NSBox* m_ibContentBox;
    NSScrollView* m_ibScrollView;
    NSOutlineView* m_ibOutlineView;
    // The entry whose pane was last confirmed as shown; an entry of the outline (not retained).
    NSDictionary* m_objSelectionProperty;
    // The outline's entries; retained.
    NSArray* m_objRootPaneGroup;
    // Whether the next selection change asks for a switch.
    BOOL m_bActionable;
}

// The base's, then the controller is the outline's delegate.
- (void)awakeFromNib;
// The panes built, the outline loaded, expanded and its column fitted, and the first leaf selected
// (its switch follows the selection).
- (void)BuildWithRootPaneGroup:(NSArray*)rootPaneGroup controlMap:(QDDUIControlMap*)controlMap;

// ---- outline data source
- (NSInteger)outlineView:(NSOutlineView*)outlineView numberOfChildrenOfItem:(id)item;
- (id)outlineView:(NSOutlineView*)outlineView child:(NSInteger)index ofItem:(id)item;
- (BOOL)outlineView:(NSOutlineView*)outlineView isItemExpandable:(id)item;
- (id)outlineView:(NSOutlineView*)outlineView objectValueForTableColumn:(NSTableColumn*)tableColumn byItem:(id)item;
// ---- outline delegate
- (BOOL)outlineView:(NSOutlineView*)outlineView shouldSelectItem:(id)item;
// NO while the selected row holds a group; GNUstep asks the table form.
- (BOOL)selectionShouldChangeInOutlineView:(NSOutlineView*)outlineView;
- (BOOL)selectionShouldChangeInTableView:(NSTableView*)tableView;
- (BOOL)outlineView:(NSOutlineView*)outlineView shouldCollapseItem:(id)item;
- (void)outlineViewSelectionDidChange:(NSNotification*)notification;

// The selection's switch request (unless a refused switch is being undone).
- (void)PaneSelectionChangedForTimer:(NSTimer*)timer;
// Whether the child is the parent (a leaf) or lies under one of the parent's children.
- (BOOL)HasChild:(NSDictionary*)child parent:(NSDictionary*)parent;
// The first entry without children, down the first children from the entry; nil for nil.
- (NSDictionary*)FindFirstChildWithPaneGroupProperty:(NSDictionary*)property;
// The caption column widened for the entry and its children at their levels (the entry's is level).
- (void)AdjustColumnSizeWithPaneGroupProperty:(NSDictionary*)property level:(int)level;
// The base's, then the selection follows the pane shown: a refused switch moves it back.
- (void)SwitchPaneCompletedWithInfo:(NSDictionary*)info;
// The base's clean-up, then the outline lets go of its data source and delegate.
- (void)CleanupWhenClosed;

- (NSOutlineView*)GetOutlineView;
- (NSDictionary*)GetSelectionProperty;

@end
