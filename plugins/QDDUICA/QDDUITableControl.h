// QDDUICA - controls bundle
// QDDUITableControl: the list model shown in a table, with sorting by column.
#pragma once

#import "QDDUIListControl.h"

// QDDUITableControl: the rows of the list model in a cell-based table inside a scroll view, one
// table column per model column (identifiers "0", "1" ...), one table row per model row. It is
// the table's data source and delegate: the table's selection becomes the model's (SelectChanged),
// a double click on a row reports DoubleClick, and a sortable table sorts its rows when a column
// header is clicked (ascending first, then toggling; Sorted), the header showing the direction.
// Columns grow to fit their texts when the view is built. A disabled table lets no row be selected
// and draws its texts in the disabled colour. Every value is a cell. Not focusable.
//
// The model comes from the framework's threads under the control's lock; whatever touches the table
// (new columns, sorting's reload, reselection and scrolling, clearing the indicators, letting go of
// the table) runs on the main thread, the caller waiting. The base of QDDUIListBox and
// QDDUIListView; accepts no type itself.
@interface QDDUITableControl : QDDUIListControl
{
    BOOL m_bSortable;
    BOOL m_bMultiSelectable;
    BOOL m_bHasHeaderView;
    // The table of the view (retained), nil without view.
    NSTableView* m_objTableView;
}
@end

// QDDUIPlatformControlTable: the table's data source, delegate and double action.
@interface QDDUITableControl (QDDUIPlatformControlTable)
- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView;
- (id)tableView:(NSTableView*)tableView objectValueForTableColumn:(NSTableColumn*)tableColumn row:(NSInteger)row;
- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row;
- (void)tableViewSelectionDidChange:(NSNotification*)notification;
- (void)tableView:(NSTableView*)tableView didClickTableColumn:(NSTableColumn*)tableColumn;
- (void)ActDoubleClick:(id)sender;
@end

// QDDUITableControlSorting: sorting the rows by the column of an identifier.
@interface QDDUITableControl (QDDUITableControlSorting)
// Nothing unless sortable. With a view and at least two rows: the rows sorted by the column (the
// plain, case-sensitive text order), the table reloaded, and the rows that were selected selected
// again where they now stand (rows of equal texts all at the first of them). Then Sorted, also
// with fewer rows or no view. From any thread.
- (void)SortListWithIdentifier:(NSString*)identifier isAscend:(BOOL)bAscend;
@end

// The sort order of two rows (arrays of texts) by the column whose identifier is the context (an
// NSString of the column's decimal index): the plain comparison of the two texts there, reversed
// for descending. The same (0) when a row or the context is nil, a row is no array, the rows differ
// in length, the context names no column of theirs or an entry is nil.
extern "C" NSComparisonResult ListingValuesSorter(id rowA, id rowB, void* context, BOOL bAscending);
extern "C" NSComparisonResult ListingValuesAscendingSorter(id rowA, id rowB, void* context);
extern "C" NSComparisonResult ListingValuesDescendingSorter(id rowA, id rowB, void* context);
