// QDApp - window side
// QDConfigNIFList: the device table model behind the main window's device list.
#pragma once

#import <AppKit/AppKit.h>

class CQDLockableObject;
class CQDNIFListColumn;
class IQDNIFInfoIF;
@class QDConfigHandle;

// The "none" marker of the selected row and of the selected filter.
constexpr int kQDNIFListNoSelection = 2147483647;

// QDConfigNIFList: one row per network interface found (a dictionary of the texts of every defined
// column by data name, the state icon under "NIFStateIcon", the record under "NIFInfoObject" as an
// NSValue of its IQDNIFInfoIF*, neither retained nor owned, and "NIFListItemID"), the displayed
// columns, the filter entries of the filter pop-up with the selected filter, the selected row and
// the search status. The main frame changes it from the core's threads; the device list reads it on
// the main thread.
//
// Rows are found by their "MACAddress" text, through an index of the rows by that text: a record
// whose row exists updates it, one with an empty MAC never gets a row. The selection follows its device: a row inserted or removed above it
// moves the index with the row, and removing the selected row clears it. Row changes, the selection
// and the sort run under the contents lock (LockContents); readers that walk the rows off the main
// thread take it too.
@interface QDConfigNIFList : NSObject
{
    NSMutableArray* m_objContents;
    QDConfigHandle* m_objConfigHandle;
    NSMutableDictionary* m_objIconImages;
    NSMutableArray* m_objColumnList;
    NSMutableArray* m_objFilterList;
    int m_nSelectionIndex;
    int m_nSelectionFilterID;
    NSString* m_objSortIdentifier;
    bool m_bProbeStatusFlag;
    CQDLockableObject* m_pLockableContentsObject;
    // The rows by their "MACAddress" text (each row once; rows with an empty MAC are never added).
    NSMutableDictionary* m_objRowsByMAC;
}

// Retains the handle, loads the eight state icons through it; nil when a lock, a list or an icon
// cannot be made.
- (id)InitWithConfigHandle:(QDConfigHandle*)handle;

- (BOOL)HasSelection;
- (int)GetSelectionIndex;
- (NSMutableArray*)GetContents;
- (NSMutableArray*)GetColumnList;
- (NSMutableArray*)GetFilterList;
- (int)GetSelectionFilterID;
- (QDConfigHandle*)GetConfigHandle;
- (bool)GetProbeStatusFlag;
- (void)SetProbeStatusFlag:(bool)flag;
- (NSString*)GetSortIdentifier;
- (int)Total;
- (BOOL)IsEmpty;
// The record of the selected row, read under the contents lock; null without a selection.
- (IQDNIFInfoIF*)GetSelectedNIFInfo;

// ---- rows (the frame posts QDNIFListUpdatedNotification after each)
// Adds the record's row at the index (a negative index or one at or past the end appends), or
// updates the row that has its MAC text; a null record or an empty MAC adds nothing.
- (void)InsertAtIndex:(int)index nifInfo:(IQDNIFInfoIF*)nifInfo;
// The record's current texts of the displayed columns and its icon into its row, if it has one.
- (void)RefreshNIFInfo:(IQDNIFInfoIF*)nifInfo;
- (void)RemoveNIFInfo:(IQDNIFInfoIF*)nifInfo;
// The row's record and its icon from the record's current state; the state given is not used.
- (void)SetNIFIcon:(int)state nifInfo:(IQDNIFInfoIF*)nifInfo;
- (void)ClearNIFList;
// The index of the first row whose "MACAddress" is the text (exact), or the marker.
- (int)FindNIFIndexWithMACAddress:(NSString*)macAddress;
// An index below 0 or not below the row count clears the selection.
- (void)SetSelectionAtIndex:(int)index;
// Sorts the rows by the manager's comparison of the displayed column of that data name; the
// selected device stays selected. Posts QDNIFListUpdatedNotification.
- (void)SortNIFListWithIdentifier:(NSString*)identifier isAscend:(bool)ascending;
- (void)RefreshList;

// ---- columns
- (void)AddColumn:(CQDNIFListColumn*)column;
- (void)ClearColumnList;
// The view's new column order and widths: into this list, the manager's displayed columns and the
// user's options ("Options/ColumnList").
- (void)ResetColumnSettings:(NSArray*)columns;

// ---- filters (each posts QDNIFListFilterUpdatedNotification when it changed something)
- (void)AddFilter:(NSString*)name filterID:(int)filterID;
// Before the first entry with the position id; nothing when there is none.
- (void)InsertFilter:(NSString*)name filterID:(int)filterID atInsertFilterID:(int)insertFilterID;
// The first entry with the id; deleting the selected filter clears the selection.
- (void)DeleteFilterAtFilterID:(int)filterID;
- (void)DeleteAllFilter;
// Stores the id (whether or not an entry has it) and posts.
- (void)SelectFilterAtFilterID:(int)filterID;

@end

@interface QDConfigNIFList (QDConfigNIFListLocking)
// YES when the contents lock was taken (released again with UnlockContents).
- (BOOL)LockContents;
- (BOOL)UnlockContents;
@end

@interface QDConfigNIFList (QDConfigNIFListInitialization)
- (BOOL)Setup;
- (BOOL)SetupIconImages;
@end
