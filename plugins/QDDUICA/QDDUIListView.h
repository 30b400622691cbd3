// QDDUICA - controls bundle
// QDDUIListView: lists with column headers, sortable or not.
#pragma once

#import "QDDUITableControl.h"

// QDDUIListView: tables with column headers: "ListView" and "MultiSelectListView" (several rows
// selected at a time), and their sortable kinds "SortableListView" and
// "MultiSelectSortableListView", whose rows are sorted by a click on a column header.
@interface QDDUIListView : QDDUITableControl
@end
