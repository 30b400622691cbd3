// QDDUICA - controls bundle
// QDDUIProgress: progress bars.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIProgress: the type "Progress", a determinate bar showing the text value, read as a number,
// within a range (0 to 100 until SetRangeWithMin:max:row:column: changes it). It reports nothing.
// At build the bar takes the text's whole number (12.5 shows as 12.5), at each update its leading
// integer (12).
@interface QDDUIProgress : QDDUIPlatformControl
{
    int32_t m_nMin;
    int32_t m_nMax;
}
@end
