// QDDUICA - controls bundle
// QDGregorianDate: dates to and from six numbers through the Gregorian calendar.
#pragma once

#import <Foundation/Foundation.h>

#include "QDDateTimeFields.h"

// A new Gregorian calendar in the default time zone (the system's).
NSCalendar* QDGregorianCalendar();
// The date of the fields in that calendar; nil when they form no date (QDIsValidDateTime): the
// calendar is not asked then, as GNUstep's never returns for some of them (year 0 or 1).
NSDate* QDDateFromFields(const SQDDateTimeFields& fields);
// The six numbers of a date in that calendar; false for nil.
bool QDFieldsFromDate(NSDate* date, SQDDateTimeFields& fields);
