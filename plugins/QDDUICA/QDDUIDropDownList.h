// QDDUICA - controls bundle
// QDDUIDropDownList: drop-down lists that only offer their items.
#pragma once

#import "QDDUIListControl.h"

// QDDUIDropDownList: the type "DropDownList", a pop-up button whose items are the column-0 texts
// of the rows, one item per row also where texts repeat; each item's tag is its row. Every value is
// a cell (row 1, column 0 is the second item's text). Each choice, also of the item already shown,
// makes its row the selection and reports SelectChanged. Not focusable.
@interface QDDUIDropDownList : QDDUIListControl
@end

@interface QDDUIDropDownList (QDDUIDropDownListAction)
- (void)ActPopUpButton:(id)sender;
@end
