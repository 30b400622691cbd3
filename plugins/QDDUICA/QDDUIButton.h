// QDDUICA - controls bundle
// QDDUIButton: push buttons.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIButton: the types "DefaultButton" (answers the Return key), "CancelButton" (the Escape key)
// and "Button", as rounded push buttons that report each click as Click. The default button and
// the plain button first end the text editing of their window, so that a value being typed is
// stored and reported before the click; the cancel button leaves it.
@interface QDDUIButton : QDDUIPlatformControl
@end

@interface QDDUIButton (QDDUIButtonAction)
- (void)ActButton:(id)sender;
@end
