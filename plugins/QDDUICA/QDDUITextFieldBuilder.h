// QDDUICA - controls bundle
// QDDUITextFieldBuilder: the text fields of the edit, no-display edit and password controls.
#pragma once

#import "QDDUIPlatformControl.h"

// How one kind of text field is built.
struct SQDDUITextFieldKind
{
    // NSTextField or a subclass of it.
    Class objViewClass;
    // The text turns white while the field is disabled (it vanishes on the field's white ground).
    BOOL bWhiteWhenDisabled;
    // The enabled flag, target, action and end-editing setting come after the cell's scrolling,
    // selection and alignment (the password field's order).
    BOOL bEnableLast;
};

// The view of a text control, when the control's class builds its type: a field of the model frame,
// alignment, enabled flag and text value, square-bezelled, scrolling and selectable. The fields of
// actionable controls are editable and send the action to the control, also when editing ends.
void QDDUIBuildTextFieldView(QDDUIPlatformControl* control, const SQDDUITextFieldKind& kind, SEL action);
