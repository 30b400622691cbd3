// QDDUICA - controls bundle
// QDDUIListView: lists with column headers, sortable or not.
#import "QDDUIListView.h"

#include "QDDUIModelLock.h"

namespace
{

NSString* const kMultiSelectListView = @"MultiSelectListView";
NSString* const kSortableListView = @"SortableListView";
NSString* const kMultiSelectSortableListView = @"MultiSelectSortableListView";

} // namespace

@implementation QDDUIListView

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:@"ListView", kMultiSelectListView, kSortableListView, kMultiSelectSortableListView, nil];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bHasHeaderView = YES;
    m_bMultiSelectable = [m_objControlType isEqualToString:kMultiSelectListView] ||
                         [m_objControlType isEqualToString:kMultiSelectSortableListView];
    m_bSortable = [m_objControlType isEqualToString:kSortableListView] ||
                  [m_objControlType isEqualToString:kMultiSelectSortableListView];
}

@end
