// QDDUICA - controls bundle
// QDDatePicker: the date picker of the date and time controls.
#pragma once

#import <AppKit/AppKit.h>

// QDDatePicker: an NSDatePicker in the text-field-and-stepper style that shows and edits the
// elements it is given (year-month-day, hours:minutes, :seconds) in the Gregorian calendar of the
// default time zone. A click or Left and Right pick an element; Up and Down or the stepper step it;
// digits typed into it are taken when the element is full or left. Each change of the date sends
// the action. GNUstep's own picker only prints the whole date in UTC and takes no input.
@interface QDDatePicker : NSDatePicker
{
    NSInteger m_nSelectedElement;
    NSMutableString* m_objTypedDigits;
}
// The text the picker shows, such as "2009-05-31 23:59:00"; empty without a date.
- (NSString*)DisplayedText;
@end
