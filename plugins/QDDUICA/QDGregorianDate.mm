// QDDUICA - controls bundle
// QDGregorianDate: dates to and from six numbers through the Gregorian calendar.
#import "QDGregorianDate.h"

namespace
{

const NSUInteger kDateAndTimeUnits = NSYearCalendarUnit | NSMonthCalendarUnit | NSDayCalendarUnit | NSHourCalendarUnit |
                                     NSMinuteCalendarUnit | NSSecondCalendarUnit;

} // namespace

NSCalendar* QDGregorianCalendar()
{
    return [[[NSCalendar alloc] initWithCalendarIdentifier:NSGregorianCalendar] autorelease];
}

NSDate* QDDateFromFields(const SQDDateTimeFields& fields)
{
    if (!QDIsValidDateTime(fields))
        return nil;
    NSDateComponents* components = [[[NSDateComponents alloc] init] autorelease];
    [components setYear:fields.nYear];
    [components setMonth:fields.nMonth];
    [components setDay:fields.nDay];
    [components setHour:fields.nHour];
    [components setMinute:fields.nMinute];
    [components setSecond:fields.nSecond];
    return [QDGregorianCalendar() dateFromComponents:components];
}

bool QDFieldsFromDate(NSDate* date, SQDDateTimeFields& fields)
{
    if (date == nil)
        return false;
    NSDateComponents* components = [QDGregorianCalendar() components:kDateAndTimeUnits fromDate:date];
    if (components == nil)
        return false;
    fields.nYear = static_cast<int32_t>([components year]);
    fields.nMonth = static_cast<int32_t>([components month]);
    fields.nDay = static_cast<int32_t>([components day]);
    fields.nHour = static_cast<int32_t>([components hour]);
    fields.nMinute = static_cast<int32_t>([components minute]);
    fields.nSecond = static_cast<int32_t>([components second]);
    return true;
}
