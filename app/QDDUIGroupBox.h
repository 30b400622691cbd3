// QDApp - window side
// QDDUIGroupBox: the platform control of the dialog framework's containers.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIPlainControl.h"

// QDDUIGroupBox: a pane ("Panel_Pane"), a control group ("Panel_CtrlGroup") or the decoration of a
// control group ("GroupBox"). Its model is that of a plain control with the caption as its text; the
// list, value, state, date and focus operations of the control protocol answer as a control without
// them. A control group's view is a borderless, untitled box whose content view is a QDDUIView; a
// "GroupBox" child gives that box a line border, 3-point margins and its caption as the title at
// the top, and has no view of its own; a pane's view is a grey label. The model is set from any
// thread under the control's own lock; views are built and updated on the main thread.
@interface QDDUIGroupBox : QDDUIPlainControl
@end
