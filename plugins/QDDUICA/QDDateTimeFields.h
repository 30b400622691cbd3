// QDDUICA - controls bundle
// QDDateTimeFields: a date and time as six numbers, and the rules by which the date picker edits
// them, in plain C++.
#pragma once

#include <cstdint>

// A Gregorian date and time of day as the date and time controls keep it.
struct SQDDateTimeFields
{
    int32_t nYear = 0;
    int32_t nMonth = 0;
    int32_t nDay = 0;
    int32_t nHour = 0;
    int32_t nMinute = 0;
    int32_t nSecond = 0;

    bool operator==(const SQDDateTimeFields& other) const
    {
        return nYear == other.nYear && nMonth == other.nMonth && nDay == other.nDay && nHour == other.nHour &&
               nMinute == other.nMinute && nSecond == other.nSecond;
    }
};

// The elements of a date and time, in the order in which the picker shows them.
enum class EQDDateTimeElement
{
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second
};

// The years the controls handle: four digits.
constexpr int32_t kQDLowestYear = 1000;
constexpr int32_t kQDHighestYear = 9999;

// Whether the fields form a date and time: a year of four digits, a month 1 to 12, a day of that
// month, an hour 0 to 23, a minute and a second 0 to 59.
bool QDIsValidDateTime(const SQDDateTimeFields& fields);

// The number of digits the element shows: 4 for the year, 2 for the others.
int QDDateTimeElementWidth(EQDDateTimeElement element);
int32_t QDDateTimeElementValue(const SQDDateTimeFields& fields, EQDDateTimeElement element);

// Sets the element of valid fields to the value, the day then held within its month (31 January
// made February becomes the month's last day). False, the fields unchanged, when the value is
// outside the element's range or the fields were not valid.
bool QDSetDateTimeElement(SQDDateTimeFields& fields, EQDDateTimeElement element, int32_t value);

// Steps the element of valid fields by delta, as a stepper does: month, day, hour, minute and
// second wrap around within their ranges without carrying into the next element; the year stops
// at its lowest and highest. Invalid fields are left as they are.
void QDStepDateTimeElement(SQDDateTimeFields& fields, EQDDateTimeElement element, int32_t delta);
