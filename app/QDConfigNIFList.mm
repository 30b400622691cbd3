// QDApp - window side
// QDConfigNIFList: the device table model behind the main window's device list.
#import "QDConfigNIFList.h"

#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDLockableObject.h"
#include "QDNIFInfoIF.h"
#include "QDNIFListColumnList.h"
#import "QDNotificationNames.h"
#import "QDStringBridge.h"

namespace
{
// The row key that finds a record's row again, and the data name it holds.
NSString* const kMACKey = @"MACAddress";
const char* const kMACDataName = "MACAddress";
// The transient mark of the selected row during a sort.
NSString* const kIsSelection = @"IsSelection";
// Where ResetColumnSettings: keeps the user's columns.
const char* const kColumnListOption = "Options/ColumnList";
// The state icons, by state 0 to 7.
const char* const kStateIcons[] = {"qdres021.dat", "qdres022.dat", "qdres023.dat", "qdres024.dat",
                                   "qdres025.dat", "qdres026.dat", "qdres027.dat", "qdres028.dat"};
constexpr int kStateCount = 8;

void Post(NSString* name) { [[NSNotificationCenter defaultCenter] postNotificationName:name object:nil]; }

NSString* RecordText(IQDNIFInfoIF* pNIFInfo, const char* szDataName)
{
    return ToNSString(pNIFInfo->GetValueString(szDataName, false));
}

IQDNIFInfoIF* RowRecord(NSDictionary* row)
{
    NSValue* value = [row objectForKey:NIFInfoObject];
    return value != nil ? static_cast<IQDNIFInfoIF*>([value pointerValue]) : nullptr;
}
} // namespace

// The state a sort compares with: the model and the direction.
@interface QDConfigNIFListSortContext : NSObject
{
@public
    QDConfigNIFList* m_objList;
    CQDConfigManagerMac* m_pManager;
    int m_nColumn;
    bool m_bAscending;
}
@end

@implementation QDConfigNIFListSortContext
@end

namespace
{
// The row comparison of a sort: the manager's comparison of the two records in the sorted
// displayed column; rows without a record are equal.
NSInteger CompareRowsInContext(id left, id right, void* context)
{
    auto* sort = (QDConfigNIFListSortContext*)context;
    IQDNIFInfoIF* pLeft = RowRecord(left);
    IQDNIFInfoIF* pRight = RowRecord(right);
    if (sort->m_pManager == nullptr || pLeft == nullptr || pRight == nullptr)
        return NSOrderedSame;
    try
    {
        const int nOrder = sort->m_pManager->CompareNIFListItems(pLeft, pRight, sort->m_nColumn, sort->m_bAscending);
        return nOrder > 0 ? NSOrderedDescending : (nOrder < 0 ? NSOrderedAscending : NSOrderedSame);
    }
    catch (EQDException* pException)
    {
        if (pException != nullptr)
            pException->Delete();
    }
    catch (...)
    {
    }
    return NSOrderedSame;
}
// The lock's Lock or Unlock; NO when it failed or threw (an EQDException released).
BOOL CallContentsLock(CQDLockableObject* pLock, bool (CQDLockableObject::*operation)())
{
    try
    {
        return pLock != nullptr && (pLock->*operation)() ? YES : NO;
    }
    catch (EQDException* pException)
    {
        if (pException != nullptr)
            pException->Delete();
    }
    catch (...)
    {
    }
    return NO;
}

// Runs the body under the model's contents lock, released also when the body throws; nothing when
// the lock cannot be taken.
template <class TBody>
void UnderContentsLock(QDConfigNIFList* list, TBody body)
{
    if (![list LockContents])
        return;
    try
    {
        body();
    }
    catch (...)
    {
        [list UnlockContents];
        throw;
    }
    [list UnlockContents];
}
} // namespace

@implementation QDConfigNIFList

- (id)InitWithConfigHandle:(QDConfigHandle*)handle
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objConfigHandle = [handle retain];
    m_objSortIdentifier = nil;
    m_nSelectionIndex = kQDNIFListNoSelection;
    m_nSelectionFilterID = kQDNIFListNoSelection;
    m_bProbeStatusFlag = false;
    if (![self Setup])
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objConfigHandle release];
    [m_objContents release];
    [m_objIconImages release];
    [m_objColumnList release];
    [m_objFilterList release];
    [m_objSortIdentifier release];
    [m_objRowsByMAC release];
    delete m_pLockableContentsObject;
    [super dealloc];
}

- (BOOL)HasSelection
{
    return m_nSelectionIndex != kQDNIFListNoSelection;
}

- (int)GetSelectionIndex
{
    return m_nSelectionIndex;
}

- (NSMutableArray*)GetContents
{
    return m_objContents;
}

- (NSMutableArray*)GetColumnList
{
    return m_objColumnList;
}

- (NSMutableArray*)GetFilterList
{
    return m_objFilterList;
}

- (int)GetSelectionFilterID
{
    return m_nSelectionFilterID;
}

- (QDConfigHandle*)GetConfigHandle
{
    return m_objConfigHandle;
}

- (bool)GetProbeStatusFlag
{
    return m_bProbeStatusFlag;
}

- (void)SetProbeStatusFlag:(bool)flag
{
    m_bProbeStatusFlag = flag;
}

- (NSString*)GetSortIdentifier
{
    return m_objSortIdentifier;
}

- (int)Total
{
    return static_cast<int>([m_objContents count]);
}

- (BOOL)IsEmpty
{
    return [m_objContents count] == 0;
}

- (IQDNIFInfoIF*)GetSelectedNIFInfo
{
    if (![self LockContents])
        return nullptr;
    IQDNIFInfoIF* pNIFInfo = nullptr;
    if (m_nSelectionIndex >= 0 && m_nSelectionIndex < [self Total])
        pNIFInfo = RowRecord([m_objContents objectAtIndex:m_nSelectionIndex]);
    [self UnlockContents];
    return pNIFInfo;
}

// ---- rows

// The record's icon into the row, when there is one for its state.
- (void)StoreIconOf:(IQDNIFInfoIF*)nifInfo inRow:(NSMutableDictionary*)row
{
    NSImage* icon = [m_objIconImages objectForKey:[NSNumber numberWithInt:nifInfo->GetState()]];
    if (icon != nil)
        [row setObject:icon forKey:NIFStateIcon];
}

// The record's row (under the lock), or nil.
- (NSMutableDictionary*)RowOf:(IQDNIFInfoIF*)nifInfo
{
    return [m_objRowsByMAC objectForKey:RecordText(nifInfo, kMACDataName)];
}

- (void)InsertAtIndex:(int)index nifInfo:(IQDNIFInfoIF*)nifInfo
{
    if (nifInfo == nullptr)
        return;
    // The body reaches the instance's state through locals (a lambda here must not name ivars).
    NSMutableArray* contents = m_objContents;
    NSMutableDictionary* rowsByMAC = m_objRowsByMAC;
    int& selection = m_nSelectionIndex;
    CQDConfigManagerMac* pManager = [m_objConfigHandle GetConfigManager];
    UnderContentsLock(self, [&] {
        NSString* mac = RecordText(nifInfo, kMACDataName);
        NSMutableDictionary* row = [rowsByMAC objectForKey:mac];
        const bool bNew = row == nil;
        if (bNew)
            row = [NSMutableDictionary dictionary];
        [row setObject:[NSValue valueWithPointer:nifInfo] forKey:NIFInfoObject];
        // The row is found again by this text, whether or not a defined column shows it.
        [row setObject:mac forKey:kMACKey];
        CQDNIFListColumnList* pColumns = pManager != nullptr ? pManager->GetAllNIFListColumns() : nullptr;
        if (pColumns != nullptr)
            for (CQDNIFListColumnIterator it = pColumns->Begin(); !it.IsEnd(); it.Next())
            {
                const CQDString& name = it.Get()->GetDataName();
                [row setObject:RecordText(nifInfo, name.GetBuffer()) forKey:ToNSString(name)];
            }
        [self StoreIconOf:nifInfo inRow:row];
        if (bNew && [mac length] > 0)
        {
            const int count = [self Total];
            [row setObject:[NSNumber numberWithInt:count + 1] forKey:NIFListItemID];
            if (index >= 0 && index < count)
            {
                [contents insertObject:row atIndex:index];
                // The selected device keeps its row.
                if (selection != kQDNIFListNoSelection && index <= selection)
                    ++selection;
            }
            else
                [contents addObject:row];
            [rowsByMAC setObject:row forKey:mac];
        }
    });
}

- (void)RefreshNIFInfo:(IQDNIFInfoIF*)nifInfo
{
    if (nifInfo == nullptr)
        return;
    NSMutableArray* columns = m_objColumnList;
    UnderContentsLock(self, [&] {
        NSMutableDictionary* row = [self RowOf:nifInfo];
        if (row != nil)
        {
            [row setObject:[NSValue valueWithPointer:nifInfo] forKey:NIFInfoObject];
            NSEnumerator* walk = [columns objectEnumerator];
            NSDictionary* column = nil;
            while ((column = [walk nextObject]) != nil)
            {
                NSString* name = [column objectForKey:PropertyName];
                if (name != nil)
                    [row setObject:RecordText(nifInfo, [name UTF8String]) forKey:name];
            }
            [self StoreIconOf:nifInfo inRow:row];
        }
    });
}

- (void)RemoveNIFInfo:(IQDNIFInfoIF*)nifInfo
{
    if (nifInfo == nullptr)
        return;
    NSMutableArray* contents = m_objContents;
    NSMutableDictionary* rowsByMAC = m_objRowsByMAC;
    int& selection = m_nSelectionIndex;
    UnderContentsLock(self, [&] {
        NSString* mac = RecordText(nifInfo, kMACDataName);
        const int index = [self FindNIFIndexWithMACAddress:mac];
        if (index != kQDNIFListNoSelection)
        {
            [contents removeObjectAtIndex:index];
            [rowsByMAC removeObjectForKey:mac];
            if (index == selection)
                selection = kQDNIFListNoSelection;
            else if (selection != kQDNIFListNoSelection && index < selection)
                --selection;
        }
    });
}

- (void)SetNIFIcon:(int)state nifInfo:(IQDNIFInfoIF*)nifInfo
{
    (void)state;
    if (nifInfo == nullptr)
        return;
    UnderContentsLock(self, [&] {
        NSMutableDictionary* row = [self RowOf:nifInfo];
        if (row != nil)
        {
            [row setObject:[NSValue valueWithPointer:nifInfo] forKey:NIFInfoObject];
            [self StoreIconOf:nifInfo inRow:row];
        }
    });
}

- (void)ClearNIFList
{
    if (![self LockContents])
        return;
    [m_objContents removeAllObjects];
    [m_objRowsByMAC removeAllObjects];
    m_nSelectionIndex = kQDNIFListNoSelection;
    [self UnlockContents];
}

- (int)FindNIFIndexWithMACAddress:(NSString*)macAddress
{
    NSMutableDictionary* row = macAddress != nil ? [m_objRowsByMAC objectForKey:macAddress] : nil;
    if (row == nil)
        return kQDNIFListNoSelection;
    const NSUInteger index = [m_objContents indexOfObjectIdenticalTo:row];
    return index == NSNotFound ? kQDNIFListNoSelection : static_cast<int>(index);
}

- (void)SetSelectionAtIndex:(int)index
{
    if (![self LockContents])
        return;
    m_nSelectionIndex = index >= 0 && index < [self Total] ? index : kQDNIFListNoSelection;
    [self UnlockContents];
}

- (void)SortNIFListWithIdentifier:(NSString*)identifier isAscend:(bool)ascending
{
    if ([self LockContents])
    {
        const bool bSelected = m_nSelectionIndex >= 0 && m_nSelectionIndex < [self Total];
        if (bSelected)
            [[m_objContents objectAtIndex:m_nSelectionIndex] setObject:[NSNumber numberWithBool:YES] forKey:kIsSelection];
        [identifier retain];
        [m_objSortIdentifier release];
        m_objSortIdentifier = identifier;

        QDConfigNIFListSortContext* sort = [[QDConfigNIFListSortContext alloc] init];
        sort->m_objList = self;
        sort->m_pManager = [m_objConfigHandle GetConfigManager];
        sort->m_bAscending = ascending;
        sort->m_nColumn = 0;
        const int columns = static_cast<int>([m_objColumnList count]);
        while (sort->m_nColumn < columns &&
               ![[[m_objColumnList objectAtIndex:sort->m_nColumn] objectForKey:PropertyName] isEqualToString:identifier])
            ++sort->m_nColumn;
        [m_objContents sortUsingFunction:CompareRowsInContext context:sort];
        [sort release];

        if (bSelected)
        {
            const NSUInteger count = [m_objContents count];
            for (NSUInteger i = 0; i < count; ++i)
            {
                NSMutableDictionary* row = [m_objContents objectAtIndex:i];
                if ([row objectForKey:kIsSelection] == nil)
                    continue;
                [row removeObjectForKey:kIsSelection];
                m_nSelectionIndex = static_cast<int>(i);
                break;
            }
        }
        [self UnlockContents];
    }
    [self RefreshList];
}

- (void)RefreshList
{
    Post(QDNIFListUpdatedNotification);
}

// ---- columns

- (void)AddColumn:(CQDNIFListColumn*)column
{
    if (column == nullptr)
        return;
    NSMutableDictionary* entry = [NSMutableDictionary dictionary];
    [entry setObject:ToNSString(column->GetDataName()) forKey:PropertyName];
    [entry setObject:ToNSString(column->GetCaption()) forKey:Caption];
    [entry setObject:[NSNumber numberWithInt:column->GetWidth()] forKey:Width];
    [entry setObject:[NSNumber numberWithInt:column->IsFix() ? 1 : 0] forKey:FixedFlag];
    [m_objColumnList addObject:entry];
}

- (void)ClearColumnList
{
    [m_objColumnList removeAllObjects];
}

- (void)ResetColumnSettings:(NSArray*)columns
{
    [m_objColumnList setArray:columns];
    CQDConfigManagerMac* pManager = [m_objConfigHandle GetConfigManager];
    if (pManager == nullptr)
        return;
    CQDNIFListColumnList list;
    CQDNIFListColumnList* pShown = pManager->GetNIFListColumns();
    NSEnumerator* walk = [columns objectEnumerator];
    NSDictionary* entry = nil;
    while ((entry = [walk nextObject]) != nil)
    {
        NSString* name = [entry objectForKey:PropertyName];
        if (name == nil)
            continue;
        CQDNIFListColumn* pColumn = list.AddNew([name UTF8String]);
        if (pColumn == nullptr)
            continue;
        CQDNIFListColumn* pDefinition = pShown != nullptr ? pShown->Find([name UTF8String]) : nullptr;
        if (pDefinition != nullptr)
            *pColumn = *pDefinition;
        NSNumber* width = [entry objectForKey:Width];
        if (width != nil)
            pColumn->SetWidth([width intValue]);
    }
    if (pShown != nullptr)
        *pShown = list;
    CQDConfigOptions* pOptions = pManager->GetOptions();
    if (pOptions != nullptr)
        pOptions->SetColumnList(kColumnListOption, &list);
}

// ---- filters

- (NSMutableDictionary*)FilterEntry:(NSString*)name filterID:(int)filterID
{
    return [NSMutableDictionary dictionaryWithObjectsAndKeys:(name != nil ? name : @""), FilterName,
                                                             [NSNumber numberWithInt:filterID], FilterID, nil];
}

// The index of the first entry with the id, or NSNotFound.
- (NSUInteger)FilterIndexOf:(int)filterID
{
    const NSUInteger count = [m_objFilterList count];
    for (NSUInteger i = 0; i < count; ++i)
        if ([[[m_objFilterList objectAtIndex:i] objectForKey:FilterID] intValue] == filterID)
            return i;
    return NSNotFound;
}

- (void)AddFilter:(NSString*)name filterID:(int)filterID
{
    [m_objFilterList addObject:[self FilterEntry:name filterID:filterID]];
    Post(QDNIFListFilterUpdatedNotification);
}

- (void)InsertFilter:(NSString*)name filterID:(int)filterID atInsertFilterID:(int)insertFilterID
{
    const NSUInteger index = [self FilterIndexOf:insertFilterID];
    if (index == NSNotFound)
        return;
    [m_objFilterList insertObject:[self FilterEntry:name filterID:filterID] atIndex:index];
    Post(QDNIFListFilterUpdatedNotification);
}

- (void)DeleteFilterAtFilterID:(int)filterID
{
    const NSUInteger index = [self FilterIndexOf:filterID];
    if (index == NSNotFound)
        return;
    [m_objFilterList removeObjectAtIndex:index];
    if (filterID == m_nSelectionFilterID)
        m_nSelectionFilterID = kQDNIFListNoSelection;
    Post(QDNIFListFilterUpdatedNotification);
}

- (void)DeleteAllFilter
{
    [m_objFilterList removeAllObjects];
    m_nSelectionFilterID = kQDNIFListNoSelection;
    Post(QDNIFListFilterUpdatedNotification);
}

- (void)SelectFilterAtFilterID:(int)filterID
{
    m_nSelectionFilterID = filterID;
    Post(QDNIFListFilterUpdatedNotification);
}

@end

@implementation QDConfigNIFList (QDConfigNIFListLocking)

- (BOOL)LockContents
{
    return CallContentsLock(m_pLockableContentsObject, &CQDLockableObject::Lock);
}

- (BOOL)UnlockContents
{
    return CallContentsLock(m_pLockableContentsObject, &CQDLockableObject::Unlock);
}

@end

@implementation QDConfigNIFList (QDConfigNIFListInitialization)

- (BOOL)Setup
{
    m_objContents = nil;
    m_objColumnList = nil;
    m_objFilterList = nil;
    m_objIconImages = nil;
    m_objRowsByMAC = nil;
    m_pLockableContentsObject = nullptr;
    m_nSelectionIndex = kQDNIFListNoSelection;
    m_nSelectionFilterID = kQDNIFListNoSelection;
    try
    {
        m_pLockableContentsObject = new CQDLockableObject();
    }
    catch (...)
    {
        return NO;
    }
    m_objContents = [[NSMutableArray alloc] init];
    m_objColumnList = [[NSMutableArray alloc] init];
    m_objFilterList = [[NSMutableArray alloc] init];
    m_objRowsByMAC = [[NSMutableDictionary alloc] init];
    if (m_objContents == nil || m_objColumnList == nil || m_objFilterList == nil || m_objRowsByMAC == nil ||
        ![self SetupIconImages])
    {
        delete m_pLockableContentsObject;
        m_pLockableContentsObject = nullptr;
        return NO;
    }
    return YES;
}

- (BOOL)SetupIconImages
{
    [m_objIconImages release];
    m_objIconImages = [[NSMutableDictionary alloc] init];
    if (m_objIconImages == nil)
        return NO;
    int stored = 0;
    for (int state = 0; state < kStateCount; ++state)
    {
        NSImage* icon = [m_objConfigHandle GetImageResourceWithName:kStateIcons[state]];
        NSNumber* key = [NSNumber numberWithInt:state];
        if (icon != nil && key != nil)
        {
            [m_objIconImages setObject:icon forKey:key];
            ++stored;
        }
    }
    return stored == kStateCount ? YES : NO;
}

@end
