// QDDUICA - controls bundle
// QDDUIRadioButton: radio button groups.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIRadioButton: a group is one "RadioButtonSet" control, which owns a one-row radio matrix, and
// one "First_RadioButton" or "RadioButton" control per button, each occupying one cell of its set's
// matrix (the matrix is their view too). Cell tags run 0, 1, 2 ... from the left in either build
// order; a cell no button has taken holds -1. A button's state is 1 when it is the group's
// selected one; a click reports Click for each button whose state changed, in build order. The set
// must build its matrix before its buttons build theirs.
@interface QDDUIRadioButton : QDDUIPlatformControl
{
    // Of a set: its radio buttons, in the order in which they were built.
    NSMutableArray* m_objSubControls;
}
@end

@interface QDDUIRadioButton (QDDUIRadioButtonAction)
- (void)ActRadioButton:(id)sender;
@end
