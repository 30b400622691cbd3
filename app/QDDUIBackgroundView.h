// QDApp - window side
// QDDUIBackgroundView: the background of a dialog window.
#pragma once

#import "QDBackgroundView.h"

// QDDUIBackgroundView: a dialog window's background, filled with the standard control colour. It
// paints exactly as the main window's QDBackgroundView (colour, one-point border with its flag,
// image over the colour; nothing and transparent without colour and image), as a class of its own
// for the dialogs. Main thread only.
@interface QDDUIBackgroundView : QDBackgroundView
@end
