// QDDUICA - controls bundle
// QDDUIDropDown: editable drop-down lists.
#pragma once

#import "QDDUIListControl.h"

// QDDUIDropDown: the type "DropDown", a combo box whose text may be typed freely or chosen from
// its items (the column-0 texts of the rows). Its value is the control's text value (column 0),
// committed when editing ends or an item is chosen (Changed when it differs); the row of a chosen
// item becomes the selection, a typed text that is no item leaves none. It reports no
// SelectChanged. Focusable.
@interface QDDUIDropDown : QDDUIListControl
@end

@interface QDDUIDropDown (QDDUIDropDownAction)
- (void)ActComboBox:(id)sender;
@end
