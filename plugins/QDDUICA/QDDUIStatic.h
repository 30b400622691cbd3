// QDDUICA - controls bundle
// QDDUIStatic: labels.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIStatic: the types "Static", "Static_Prefix", "Static_Suffix", "Static_Caption" (the caption,
// prefix and suffix labels the framework places around other controls) and "MultiLineStatic" (in a
// font one point smaller): borderless, neither editable nor selectable, drawn in the disabled text
// colour while disabled.
@interface QDDUIStatic : QDDUIPlatformControl
@end
