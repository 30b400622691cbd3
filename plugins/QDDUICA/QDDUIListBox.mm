// QDDUICA - controls bundle
// QDDUIListBox: lists without column headers.
#import "QDDUIListBox.h"

#include "QDDUIModelLock.h"

@implementation QDDUIListBox

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:@"ListBox", @"MultiSelectListBox", nil];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bHasHeaderView = NO;
    m_bMultiSelectable = [m_objControlType isEqualToString:@"MultiSelectListBox"];
    m_bSortable = NO;
}

@end
