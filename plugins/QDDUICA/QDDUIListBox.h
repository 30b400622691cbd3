// QDDUICA - controls bundle
// QDDUIListBox: lists without column headers.
#pragma once

#import "QDDUITableControl.h"

// QDDUIListBox: the types "ListBox" (one row selected at a time) and "MultiSelectListBox" (several):
// tables without header, a vertical scroller always shown, never sorted.
@interface QDDUIListBox : QDDUITableControl
@end
