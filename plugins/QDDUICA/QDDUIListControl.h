// QDDUICA - controls bundle
// QDDUIListControl: the list model of the drop-downs and tables.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIListControl: columns, rows of texts and the set of selected rows, with the control protocol's
// list operations; builds no view itself (the drop-downs and tables derive from it). A row is an
// array of texts with one entry per column that existed when it was made, at least one. Indices out
// of range are ignored, append (insertion) or clear the selection (selecting); the selection only
// ever names existing rows. Editable lists address every value by row and column; the others keep
// their column 0 (or a negative column) as the control's single text value.
//
// Every read and write runs under the control's model lock; the operations come from the
// framework's threads while the main thread builds and updates the view.
@interface QDDUIListControl : QDDUIPlatformControl
{
    // The columns: their captions here, table column objects in the tables.
    NSMutableArray* m_objColumnList;
    // The rows, each an NSMutableArray of NSString.
    NSMutableArray* m_objRowList;
    NSMutableIndexSet* m_objSelectionSet;
    BOOL m_bEditable;
}
@end

// QDDUIListControlSelection: what the drop-downs and tables share of the model.
@interface QDDUIListControl (QDDUIListControlSelection)
// The texts of the column of every row that has an entry there, in row order (autoreleased).
- (NSMutableArray*)MakeRowContentsWithColumn:(int32_t)column;
// The selection becomes exactly those of the indices that name rows (none for nil).
- (void)SelectRowIndexes:(NSIndexSet*)indexes;
// The selection becomes the one row, or none for an index out of range.
- (void)SelectOnlyItemAtIndex:(int32_t)index;
// A copy of the selection (autoreleased).
- (NSIndexSet*)SelectedRowIndexes;
// Every row removed and the selection cleared.
- (void)RemoveAllRows;
@end

// The text value of a non-editable list at column 0, a cell's text otherwise.
@interface QDDUIListControl (QDDUIPlatformControlSetting)
// Editable or column > 0: replaces the text of the cell when it exists (nil stores the empty
// string), else nothing. Otherwise the control's text value.
- (void)SetValue:(NSString*)value row:(int32_t)row column:(int32_t)column;
// Editable or column > 0: the cell's text, the empty string when there is no such cell. Otherwise
// the control's text value, the empty string when there is none.
- (NSString*)GetValueWithRow:(int32_t)row column:(int32_t)column;
@end
