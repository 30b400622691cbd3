// QDDUICA - controls bundle
// QDDatePicker: the date picker of the date and time controls.
#import "QDDatePicker.h"

#include <vector>

#include "QDDateTimeFields.h"
#import "QDGregorianDate.h"

namespace
{

constexpr CGFloat kStepperWidth = 13;
constexpr CGFloat kStepperGap = 2;
constexpr CGFloat kTextInset = 4;
constexpr CGFloat kArrowHalfWidth = 3;
constexpr CGFloat kArrowHeight = 3;

// One element as the picker shows it: what it is, the separator before it and its place in the text.
struct SShownElement
{
    EQDDateTimeElement eElement;
    NSString* objSeparator;
    CGFloat fSeparatorWidth;
    NSRect rect;
};

std::vector<EQDDateTimeElement> ElementsOf(NSDatePickerElementFlags flags)
{
    std::vector<EQDDateTimeElement> elements;
    if ((flags & NSYearMonthDatePickerElementFlag) == NSYearMonthDatePickerElementFlag)
    {
        elements.push_back(EQDDateTimeElement::Year);
        elements.push_back(EQDDateTimeElement::Month);
        if ((flags & NSYearMonthDayDatePickerElementFlag) == NSYearMonthDayDatePickerElementFlag)
            elements.push_back(EQDDateTimeElement::Day);
    }
    if ((flags & NSHourMinuteDatePickerElementFlag) == NSHourMinuteDatePickerElementFlag)
    {
        elements.push_back(EQDDateTimeElement::Hour);
        elements.push_back(EQDDateTimeElement::Minute);
        if ((flags & NSHourMinuteSecondDatePickerElementFlag) == NSHourMinuteSecondDatePickerElementFlag)
            elements.push_back(EQDDateTimeElement::Second);
    }
    return elements;
}

bool IsTimeElement(EQDDateTimeElement element)
{
    return element == EQDDateTimeElement::Hour || element == EQDDateTimeElement::Minute ||
           element == EQDDateTimeElement::Second;
}

NSString* SeparatorBefore(EQDDateTimeElement element, bool bFirst, bool bAfterDate)
{
    if (bFirst)
        return @"";
    if (!IsTimeElement(element))
        return @"-";
    return element == EQDDateTimeElement::Hour && bAfterDate ? @" " : @":";
}

// A small triangle in the middle of a stepper half, its tip towards +y (direction 1) or -y (-1) of
// the view.
void DrawArrow(NSRect half, CGFloat direction, NSColor* colour)
{
    const CGFloat midX = NSMidX(half);
    const CGFloat midY = NSMidY(half);
    const CGFloat tip = direction * kArrowHeight / 2;
    NSBezierPath* path = [NSBezierPath bezierPath];
    [path moveToPoint:NSMakePoint(midX - kArrowHalfWidth, midY - tip)];
    [path lineToPoint:NSMakePoint(midX + kArrowHalfWidth, midY - tip)];
    [path lineToPoint:NSMakePoint(midX, midY + tip)];
    [path closePath];
    [colour set];
    [path fill];
}

} // namespace

@interface QDDatePicker (QDDatePickerEditing)
- (std::vector<SShownElement>)ShownElements;
- (NSString*)TextOfElement:(EQDDateTimeElement)element fields:(const SQDDateTimeFields&)fields selected:(BOOL)bSelected;
- (NSDictionary*)TextAttributes;
- (NSRect)StepperRect;
- (SQDDateTimeFields)CurrentFields;
// The selected element, when there is one, and the fields it is edited in: the date's, or the
// present moment's for a picker without date.
- (BOOL)GetSelectedElement:(EQDDateTimeElement&)element fields:(SQDDateTimeFields&)fields;
- (void)ApplyFields:(const SQDDateTimeFields&)fields;
- (void)SelectElement:(NSInteger)index;
- (void)StepSelectedElementBy:(int32_t)delta;
- (void)TypeDigit:(unichar)digit;
- (void)TakeTypedDigits;
@end

@implementation QDDatePicker

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self == nil)
        return nil;
    m_nSelectedElement = 0;
    m_objTypedDigits = [[NSMutableString alloc] init];
    // As in Cocoa, a new picker shows the present moment.
    if ([self dateValue] == nil)
        [self setDateValue:[NSDate date]];
    return self;
}

- (void)dealloc
{
    [m_objTypedDigits release];
    m_objTypedDigits = nil;
    [super dealloc];
}

- (BOOL)acceptsFirstResponder
{
    return [self isEnabled];
}

- (BOOL)becomeFirstResponder
{
    [self setNeedsDisplay:YES];
    return YES;
}

- (BOOL)resignFirstResponder
{
    [self TakeTypedDigits];
    [self setNeedsDisplay:YES];
    return YES;
}

- (void)setDatePickerElements:(NSDatePickerElementFlags)flags
{
    [super setDatePickerElements:flags];
    [m_objTypedDigits setString:@""];
    m_nSelectedElement = 0;
    [self setNeedsDisplay:YES];
}

- (void)setDateValue:(NSDate*)date
{
    [super setDateValue:date];
    [self setNeedsDisplay:YES];
}

- (NSString*)DisplayedText
{
    NSMutableString* text = [NSMutableString string];
    if ([self dateValue] == nil)
        return text;
    const std::vector<SShownElement> shown = [self ShownElements];
    const SQDDateTimeFields fields = [self CurrentFields];
    for (size_t i = 0; i < shown.size(); ++i)
    {
        [text appendString:shown[i].objSeparator];
        [text appendString:[self TextOfElement:shown[i].eElement fields:fields
                                      selected:static_cast<NSInteger>(i) == m_nSelectedElement]];
    }
    return text;
}

- (void)drawRect:(NSRect)rect
{
    const NSRect bounds = [self bounds];
    const NSRect stepper = [self StepperRect];
    NSRect field = bounds;
    field.size.width = NSMinX(stepper) - kStepperGap - NSMinX(bounds);
    if ([self drawsBackground])
    {
        NSColor* background = [self backgroundColor];
        [(background != nil ? background : [NSColor textBackgroundColor]) set];
        NSRectFill(field);
    }
    if ([self isBezeled])
        NSDrawWhiteBezel(field, rect);
    const BOOL bEnabled = [self isEnabled];
    const BOOL bFocused = bEnabled && [[self window] firstResponder] == self;
    if ([self dateValue] != nil)
    {
        const SQDDateTimeFields fields = [self CurrentFields];
        NSMutableDictionary* attributes = [NSMutableDictionary dictionaryWithDictionary:[self TextAttributes]];
        NSColor* textColour = [self textColor];
        if (!bEnabled || textColour == nil)
            textColour = bEnabled ? [NSColor controlTextColor] : [NSColor disabledControlTextColor];
        [attributes setObject:textColour forKey:NSForegroundColorAttributeName];
        const std::vector<SShownElement> shown = [self ShownElements];
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const BOOL bSelected = static_cast<NSInteger>(i) == m_nSelectedElement;
            NSString* text = [self TextOfElement:shown[i].eElement fields:fields selected:bSelected];
            [shown[i].objSeparator drawAtPoint:NSMakePoint(NSMinX(shown[i].rect) - shown[i].fSeparatorWidth, NSMinY(shown[i].rect))
                                withAttributes:attributes];
            if (bSelected && bFocused)
            {
                [[NSColor selectedTextBackgroundColor] set];
                NSRectFill(shown[i].rect);
            }
            [text drawAtPoint:shown[i].rect.origin withAttributes:attributes];
        }
    }
    // The half that steps up is the one on top, whichever way the view counts y.
    NSColor* arrowColour = bEnabled ? [NSColor controlTextColor] : [NSColor disabledControlTextColor];
    const CGFloat upwards = [self isFlipped] ? -1 : 1;
    NSRect lowY;
    NSRect highY;
    NSDivideRect(stepper, &lowY, &highY, NSHeight(stepper) / 2, NSMinYEdge);
    NSDrawButton(lowY, rect);
    DrawArrow(lowY, -upwards, arrowColour);
    NSDrawButton(highY, rect);
    DrawArrow(highY, upwards, arrowColour);
}

- (void)mouseDown:(NSEvent*)event
{
    if (![self isEnabled])
        return;
    if ([[self window] firstResponder] != self)
        [[self window] makeFirstResponder:self];
    const NSPoint point = [self convertPoint:[event locationInWindow] fromView:nil];
    const NSRect stepper = [self StepperRect];
    if (NSPointInRect(point, stepper))
    {
        const bool bHighY = point.y >= NSMidY(stepper);
        const bool bOnTop = bHighY != static_cast<bool>([self isFlipped]);
        [self StepSelectedElementBy:bOnTop ? 1 : -1];
        return;
    }
    // The element under the point, or the nearest one to its left.
    const std::vector<SShownElement> shown = [self ShownElements];
    NSInteger chosen = 0;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (point.x >= NSMinX(shown[i].rect) - shown[i].fSeparatorWidth)
            chosen = static_cast<NSInteger>(i);
    }
    [self SelectElement:chosen];
}

- (void)keyDown:(NSEvent*)event
{
    NSString* characters = [event characters];
    if (![self isEnabled] || [characters length] != 1)
    {
        [super keyDown:event];
        return;
    }
    const unichar key = [characters characterAtIndex:0];
    switch (key)
    {
    case NSUpArrowFunctionKey:
        [self StepSelectedElementBy:1];
        return;
    case NSDownArrowFunctionKey:
        [self StepSelectedElementBy:-1];
        return;
    case NSLeftArrowFunctionKey:
        [self SelectElement:m_nSelectedElement - 1];
        return;
    case NSRightArrowFunctionKey:
        [self SelectElement:m_nSelectedElement + 1];
        return;
    case NSDeleteCharacter:
    case NSBackspaceCharacter:
        if ([m_objTypedDigits length] > 0)
        {
            [m_objTypedDigits deleteCharactersInRange:NSMakeRange([m_objTypedDigits length] - 1, 1)];
            [self setNeedsDisplay:YES];
        }
        return;
    default:
        break;
    }
    if (key >= '0' && key <= '9')
    {
        [self TypeDigit:key];
        return;
    }
    [self TakeTypedDigits];
    [super keyDown:event];
}

@end

@implementation QDDatePicker (QDDatePickerEditing)

- (std::vector<SShownElement>)ShownElements
{
    std::vector<SShownElement> shown;
    NSDictionary* attributes = [self TextAttributes];
    const NSRect bounds = [self bounds];
    // Every element as wide as its widest digits, so that the text stays put while it changes.
    const CGFloat digitWidth = [@"0" sizeWithAttributes:attributes].width;
    const CGFloat height = [@"0" sizeWithAttributes:attributes].height;
    CGFloat x = NSMinX(bounds) + kTextInset;
    const CGFloat y = NSMidY(bounds) - height / 2;
    bool bAfterDate = false;
    for (EQDDateTimeElement element : ElementsOf([self datePickerElements]))
    {
        NSString* separator = SeparatorBefore(element, shown.empty(), bAfterDate);
        const CGFloat separatorWidth = [separator sizeWithAttributes:attributes].width;
        x += separatorWidth;
        const CGFloat width = digitWidth * QDDateTimeElementWidth(element);
        shown.push_back(SShownElement{element, separator, separatorWidth, NSMakeRect(x, y, width, height)});
        x += width;
        bAfterDate = !IsTimeElement(element);
    }
    return shown;
}

- (NSString*)TextOfElement:(EQDDateTimeElement)element fields:(const SQDDateTimeFields&)fields selected:(BOOL)bSelected
{
    if (bSelected && [m_objTypedDigits length] > 0)
        return [[m_objTypedDigits copy] autorelease];
    const int width = QDDateTimeElementWidth(element);
    return [NSString stringWithFormat:@"%0*d", width, QDDateTimeElementValue(fields, element)];
}

- (NSDictionary*)TextAttributes
{
    NSFont* font = [self font];
    if (font == nil)
        font = [NSFont controlContentFontOfSize:0];
    return [NSDictionary dictionaryWithObject:font forKey:NSFontAttributeName];
}

- (NSRect)StepperRect
{
    const NSRect bounds = [self bounds];
    return NSMakeRect(NSMaxX(bounds) - kStepperWidth, NSMinY(bounds), kStepperWidth, NSHeight(bounds));
}

- (SQDDateTimeFields)CurrentFields
{
    SQDDateTimeFields fields;
    QDFieldsFromDate([self dateValue], fields);
    return fields;
}

- (BOOL)GetSelectedElement:(EQDDateTimeElement&)element fields:(SQDDateTimeFields&)fields
{
    const std::vector<EQDDateTimeElement> elements = ElementsOf([self datePickerElements]);
    if (m_nSelectedElement < 0 || m_nSelectedElement >= static_cast<NSInteger>(elements.size()))
        return NO;
    element = elements[static_cast<size_t>(m_nSelectedElement)];
    NSDate* date = [self dateValue];
    return QDFieldsFromDate(date != nil ? date : [NSDate date], fields) ? YES : NO;
}

- (void)ApplyFields:(const SQDDateTimeFields&)fields
{
    NSDate* date = QDDateFromFields(fields);
    if (date == nil || [date isEqualToDate:[self dateValue]])
        return;
    [self setDateValue:date];
    [self sendAction:[self action] to:[self target]];
}

- (void)SelectElement:(NSInteger)index
{
    [self TakeTypedDigits];
    const NSInteger count = static_cast<NSInteger>(ElementsOf([self datePickerElements]).size());
    if (index < 0 || index >= count)
        return;
    m_nSelectedElement = index;
    [self setNeedsDisplay:YES];
}

- (void)StepSelectedElementBy:(int32_t)delta
{
    [self TakeTypedDigits];
    EQDDateTimeElement element = EQDDateTimeElement::Year;
    SQDDateTimeFields fields;
    if (![self GetSelectedElement:element fields:fields])
        return;
    QDStepDateTimeElement(fields, element, delta);
    [self ApplyFields:fields];
}

- (void)TypeDigit:(unichar)digit
{
    EQDDateTimeElement element = EQDDateTimeElement::Year;
    SQDDateTimeFields fields;
    if (![self GetSelectedElement:element fields:fields])
        return;
    [m_objTypedDigits appendString:[NSString stringWithCharacters:&digit length:1]];
    [self setNeedsDisplay:YES];
    if (static_cast<int>([m_objTypedDigits length]) >= QDDateTimeElementWidth(element))
        [self TakeTypedDigits];
}

- (void)TakeTypedDigits
{
    if ([m_objTypedDigits length] == 0)
        return;
    const int32_t value = [m_objTypedDigits intValue];
    [m_objTypedDigits setString:@""];
    [self setNeedsDisplay:YES];
    EQDDateTimeElement element = EQDDateTimeElement::Year;
    SQDDateTimeFields fields;
    // A value outside the element's range is dropped.
    if ([self GetSelectedElement:element fields:fields] && QDSetDateTimeElement(fields, element, value))
        [self ApplyFields:fields];
}

@end
