// QDApp - window side
// QDDUIPlainControl: the application's platform controls that hold no value.
#pragma once

#import <AppKit/AppKit.h>

#include <cstdint>

#import "QDDUIControlProtocols.h"

// QDDUIPlainControl: the control protocol answered for a control without value, list, date or
// focus: its model is the type, the parent, the frame, the enabled and visible flags, a text and at
// most one view. The setters of values and entries do nothing and the getters answer as for none
// (the text, else the empty string; 0; -1 for the selected index; NO for the focus); it reports no
// events and keeps no event object. It accepts no type and builds no view: a subclass names its
// types and builds its view. The model is set from any thread under the object's own lock; views
// are built and updated on the main thread.
@interface QDDUIPlainControl : NSObject <QDDUIPlatformControlIFProtocol>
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
