// QDDUICA - controls bundle
// QDLimitTextFieldCell: the cell of one octet field of the IPv4 address control.
#import "QDLimitTextFieldCell.h"

#include <algorithm>
#include <string>

#include "QDIPv4Fields.h"
#import "QDUTF16Text.h"

@implementation QDLimitTextFieldCell

- (id)initTextCell:(NSString*)text
{
    self = [super initTextCell:text];
    if (self == nil)
        return nil;
    m_nMaxLength = 0;
    m_objInputCharacterSet = nil;
    return self;
}

- (void)awakeFromNib
{
    m_nMaxLength = 0;
    [m_objInputCharacterSet autorelease];
    m_objInputCharacterSet = nil;
}

- (id)copyWithZone:(NSZone*)zone
{
    QDLimitTextFieldCell* copy = [super copyWithZone:zone];
    // The copy shares the set; it releases its own reference.
    [copy->m_objInputCharacterSet retain];
    return copy;
}

- (void)dealloc
{
    [m_objInputCharacterSet release];
    m_objInputCharacterSet = nil;
    [super dealloc];
}

- (void)SetMaxLength:(int)maxLength
{
    m_nMaxLength = maxLength;
}

- (void)SetInputCharacterSet:(NSCharacterSet*)characterSet
{
    [m_objInputCharacterSet autorelease];
    m_objInputCharacterSet = [characterSet retain];
}

- (BOOL)textView:(NSTextView*)textView shouldChangeTextInRange:(NSRange)range replacementString:(NSString*)replacement
{
    // A change of attributes alone leaves the text as it is.
    if (replacement == nil)
        return YES;
    SQDIPv4FieldLimits limits;
    limits.nMaxLength = static_cast<size_t>(std::max(m_nMaxLength, 0));
    NSCharacterSet* characterSet = m_objInputCharacterSet;
    if (characterSet != nil)
        limits.fnAccepts = [characterSet](char16_t c) { return [characterSet characterIsMember:c] != NO; };
    const SQDIPv4FieldEditResult result =
        QDIPv4FieldEdit(QDUTF16Text([textView string]), range.location, range.length, QDUTF16Text(replacement), limits);
    if (result.szFieldText != nullptr)
    {
        [textView setString:QDNSStringFromUTF16(result.szFieldText)];
        [textView setSelectedRange:NSMakeRange([[textView string] length], 0)];
    }
    return result.bAccepted ? YES : NO;
}

- (void)drawInteriorWithFrame:(NSRect)cellFrame inView:(NSView*)controlView
{
    if (![self isEnabled] && [[self textColor] isEqual:[NSColor whiteColor]])
        return;
    [super drawInteriorWithFrame:cellFrame inView:controlView];
}

@end
