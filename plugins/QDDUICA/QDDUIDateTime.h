// QDDUICA - controls bundle
// QDDUIDateTime: date and time controls.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIDateTime: the types "Date" (year, month, day), "Time" (hours, minutes, seconds),
// "TimeWithoutSec" (hours, minutes) and "DateTime" (both), a QDDatePicker over six numbers kept as
// a Gregorian date and time of the default time zone. Every action of the picker stores its date
// (a year before 1970 as 1970) and is reported as LostFocus; the control reports no Changed.
@interface QDDUIDateTime : QDDUIPlatformControl
{
    // All 0 from the allocation.
    int32_t m_nYear;
    int32_t m_nMonth;
    int32_t m_nDay;
    int32_t m_nHour;
    int32_t m_nMinute;
    int32_t m_nSecond;
}
@end

@interface QDDUIDateTime (QDDUIDateTimeAction)
- (void)ActDatePicker:(id)sender;
@end
