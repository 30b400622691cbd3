// QDApp - window side
// QDDUIGroupBox: the platform control of the dialog framework's containers.
#pragma once

#import <AppKit/AppKit.h>

#include <cstdint>

#import "QDDUIControlProtocols.h"

// QDDUIGroupBox: a pane ("Panel_Pane"), a control group ("Panel_CtrlGroup") or the decoration of a
// control group ("GroupBox"). Its model is the type, the parent, the frame, the enabled and visible
// flags and the caption; the list, value, state, date and focus operations of the control protocol
// answer as a control without them. A control group's view is a borderless, untitled box whose
// content view is a QDDUIView; a "GroupBox" child gives that box a line border, 3-point margins and
// its caption as the title at the top, and has no view of its own; a pane's view is a grey label.
// The model is set from any thread under the control's own lock; views are built and updated on the
// main thread.
@interface QDDUIGroupBox : NSObject <QDDUIPlatformControlIFProtocol>
{
    NSString* m_objControlType;
    id m_objParentControl;
    int32_t m_nX;
    int32_t m_nY;
    int32_t m_nWidth;
    int32_t m_nHeight;
    BOOL m_bEnabled;
    BOOL m_bVisibled;
    NSString* m_objStringValue;
    NSView* m_objView;
}
@end
