// QDDUICA - controls bundle
// QDDUIDateTime: date and time controls.
#import "QDDUIDateTime.h"

#include <utility>

#include "QDDUIModelLock.h"
#import "QDDatePicker.h"
#include "QDDateTimeFields.h"
#import "QDGregorianDate.h"

namespace
{

// The earliest year the model keeps: the picker's earlier years are stored as this one.
constexpr int32_t kEarliestStoredYear = 1970;

struct SPickerType
{
    NSString* objType;
    NSDatePickerElementFlags eElements;
};

const SPickerType kPickerTypes[] = {
    {@"Date", NSYearMonthDayDatePickerElementFlag},
    {@"Time", NSHourMinuteSecondDatePickerElementFlag},
    {@"TimeWithoutSec", NSHourMinuteDatePickerElementFlag},
    {@"DateTime", NSYearMonthDayDatePickerElementFlag | NSHourMinuteSecondDatePickerElementFlag},
};

} // namespace

@interface QDDUIDateTime (QDDUIDateTimeModel)
// The date of the six numbers; nil when they form none.
- (NSDate*)ModelDate;
@end

@implementation QDDUIDateTime

+ (NSArray*)SupportedTypeNames
{
    NSMutableArray* names = [NSMutableArray array];
    for (const SPickerType& type : kPickerTypes)
        [names addObject:type.objType];
    return names;
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bActionable = YES;
    m_bFocusable = NO;
}

- (void)BuildView
{
    [super BuildView];
    NSString* type = [self GetControlType];
    const SPickerType* pickerType = nullptr;
    for (const SPickerType& candidate : kPickerTypes)
    {
        if ([type isEqualToString:candidate.objType])
            pickerType = &candidate;
    }
    if (pickerType == nullptr)
        return;
    QDDatePicker* picker = [[[QDDatePicker alloc] initWithFrame:[self GetFrame]] autorelease];
    if (picker == nil)
        return;
    [picker setBezeled:YES];
    [picker setDrawsBackground:YES];
    [picker setDatePickerStyle:NSTextFieldAndStepperDatePickerStyle];
    [picker setEnabled:[self IsEnabledWithRow:0 column:0]];
    [picker setTarget:self];
    [picker setAction:@selector(ActDatePicker:)];
    [picker setDatePickerElements:pickerType->eElements];
    NSDate* date = [self ModelDate];
    if (date != nil)
        [picker setDateValue:date];
    [self KeepBuiltView:picker];
}

- (void)UpdateUISettings
{
    NSView* view = [self GetView];
    // The common update hands the picker the text value, which takes its date away.
    NSDate* shown = nil;
    if ([view isKindOfClass:[NSDatePicker class]])
        shown = [[[(NSDatePicker*)view dateValue] retain] autorelease];
    [super UpdateUISettings];
    if (![view isKindOfClass:[NSDatePicker class]])
        return;
    NSDate* date = [self ModelDate];
    // Numbers that form no date leave the picker's date as it was.
    [(NSDatePicker*)view setDateValue:date != nil ? date : shown];
}

- (void)SetYear:(int32_t)year
          month:(int32_t)month
            day:(int32_t)day
           hour:(int32_t)hour
         minute:(int32_t)minute
         second:(int32_t)second
            row:(int32_t)row
         column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
}

- (void)GetYear:(int32_t*)year
          month:(int32_t*)month
            day:(int32_t*)day
           hour:(int32_t*)hour
         minute:(int32_t*)minute
         second:(int32_t*)second
            row:(int32_t)row
         column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    const std::pair<int32_t*, int32_t> outputs[] = {{year, m_nYear},     {month, m_nMonth},   {day, m_nDay},
                                                    {hour, m_nHour},     {minute, m_nMinute}, {second, m_nSecond}};
    for (const auto& output : outputs)
    {
        if (output.first != nullptr)
            *output.first = output.second;
    }
}

@end

@implementation QDDUIDateTime (QDDUIDateTimeAction)

- (void)ActDatePicker:(id)sender
{
    if (![self IsOwnView:sender] || ![self IsActionable])
        return;
    SQDDateTimeFields fields;
    if (QDFieldsFromDate([(NSDatePicker*)sender dateValue], fields))
    {
        CQDDUIModelLock guard(m_objModelLock);
        m_nYear = fields.nYear < kEarliestStoredYear ? kEarliestStoredYear : fields.nYear;
        m_nMonth = fields.nMonth;
        m_nDay = fields.nDay;
        m_nHour = fields.nHour;
        m_nMinute = fields.nMinute;
        m_nSecond = fields.nSecond;
    }
    [[self GetControlEventIF] OnDUILostFocusEvent:self];
}

@end

@implementation QDDUIDateTime (QDDUIDateTimeModel)

- (NSDate*)ModelDate
{
    SQDDateTimeFields fields;
    {
        CQDDUIModelLock guard(m_objModelLock);
        fields.nYear = m_nYear;
        fields.nMonth = m_nMonth;
        fields.nDay = m_nDay;
        fields.nHour = m_nHour;
        fields.nMinute = m_nMinute;
        fields.nSecond = m_nSecond;
    }
    return QDDateFromFields(fields);
}

@end
