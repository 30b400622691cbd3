// QDDUICA - controls bundle
// QDDateTimeFields: a date and time as six numbers, and the rules by which the date picker edits
// them, in plain C++.
#include "QDDateTimeFields.h"

#include <algorithm>

namespace
{

// Century years are leap years only when divisible by 400: 2000 and 2024 have a 29 February, 1900
// does not.
bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to lie in 1 to 12, since it indexes the table directly; month 0
// would read before its start.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

struct SRange
{
    int32_t nLow;
    int32_t nHigh;
};

// The element's range in fields whose year and month are valid.
SRange RangeOf(const SQDDateTimeFields& fields, EQDDateTimeElement element)
{
    switch (element)
    {
    case EQDDateTimeElement::Year:
        return SRange{kQDLowestYear, kQDHighestYear};
    case EQDDateTimeElement::Month:
        return SRange{1, 12};
    case EQDDateTimeElement::Day:
        return SRange{1, DaysInMonth(fields.nYear, fields.nMonth)};
    case EQDDateTimeElement::Hour:
        return SRange{0, 23};
    case EQDDateTimeElement::Minute:
    case EQDDateTimeElement::Second:
        // Minute and second leave the switch for the shared 0 to 59 range below.
        break;
    }
    return SRange{0, 59};
}

// The field of the element, of constant fields or not.
template <typename TFields>
auto& ElementOf(TFields& fields, EQDDateTimeElement element)
{
    // The return type follows the constness of the fields, so this one switch serves both reading
    // a value and assigning to it.
    switch (element)
    {
    case EQDDateTimeElement::Year:
        return fields.nYear;
    case EQDDateTimeElement::Month:
        return fields.nMonth;
    case EQDDateTimeElement::Day:
        return fields.nDay;
    case EQDDateTimeElement::Hour:
        return fields.nHour;
    case EQDDateTimeElement::Minute:
        return fields.nMinute;
    case EQDDateTimeElement::Second:
        break;
    }
    return fields.nSecond;
}

bool IsWithin(int32_t value, SRange range)
{
    return value >= range.nLow && value <= range.nHigh;
}

} // namespace

bool QDIsValidDateTime(const SQDDateTimeFields& fields)
{
    // Year and month come first because RangeOf needs both to find the length of the month for the
    // day's range.
    if (!IsWithin(fields.nYear, SRange{kQDLowestYear, kQDHighestYear}) || !IsWithin(fields.nMonth, SRange{1, 12}))
        return false;
    for (EQDDateTimeElement element : {EQDDateTimeElement::Day, EQDDateTimeElement::Hour, EQDDateTimeElement::Minute,
                                       EQDDateTimeElement::Second})
    {
        if (!IsWithin(QDDateTimeElementValue(fields, element), RangeOf(fields, element)))
            return false;
    }
    return true;
}

int QDDateTimeElementWidth(EQDDateTimeElement element)
{
    return element == EQDDateTimeElement::Year ? 4 : 2;
}

int32_t QDDateTimeElementValue(const SQDDateTimeFields& fields, EQDDateTimeElement element)
{
    return ElementOf(fields, element);
}

bool QDSetDateTimeElement(SQDDateTimeFields& fields, EQDDateTimeElement element, int32_t value)
{
    // The day's range comes from the month now in the fields, so day 31 is refused while the month
    // is April.
    if (!QDIsValidDateTime(fields) || !IsWithin(value, RangeOf(fields, element)))
        return false;
    ElementOf(fields, element) = value;
    // A new year or month can shorten the month under the day: 2024-02-29 set to year 2023 becomes
    // 2023-02-28.
    fields.nDay = std::min(fields.nDay, DaysInMonth(fields.nYear, fields.nMonth));
    return true;
}

void QDStepDateTimeElement(SQDDateTimeFields& fields, EQDDateTimeElement element, int32_t delta)
{
    if (!QDIsValidDateTime(fields))
        return;
    const SRange range = RangeOf(fields, element);
    const int64_t value = ElementOf(fields, element);
    // The sum is taken in 64 bits, so even an extreme delta cannot overflow before it is brought
    // back into range.
    int64_t stepped = value + delta;
    if (element == EQDDateTimeElement::Year)
    {
        stepped = std::clamp<int64_t>(stepped, range.nLow, range.nHigh);
    }
    else
    {
        const int64_t span = int64_t{range.nHigh} - range.nLow + 1;
        // C++ remainders keep the sign of the dividend, hence the added span and second remainder.
        // January stepped by -1: (1 - 1 - 1) % 12 = -1, plus 12 is 11, and 1 + 11 gives December.
        stepped = range.nLow + ((stepped - range.nLow) % span + span) % span;
    }
    // Going through the setter also holds the day within its month: 31 March stepped one month on
    // becomes 30 April.
    QDSetDateTimeElement(fields, element, static_cast<int32_t>(stepped));
}
