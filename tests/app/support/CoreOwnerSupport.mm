// Window tests
// CoreOwnerSupport: the core owner over the built resources, test records and a notification counter.
#import "CoreOwnerSupport.h"

#import "QDConfigHandle.h"
#include <atomic>

#include "QDVariant.h"

CFakeNIFInfo::CFakeNIFInfo(const std::string& strMAC, const std::string& strName, int nState) : m_nState(nState)
{
    m_Values["MACAddress"] = strMAC;
    m_Values["General_DeviceName"] = strName;
}

bool CFakeNIFInfo::GetValue(const char* szName, CQDVariant& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(szName != nullptr ? szName : "");
    if (it == m_Values.end())
        return false;
    value.SetString(CQDString(it->second.c_str()));
    return true;
}

CQDString CFakeNIFInfo::GetValueString(const char* szName, bool bFlag)
{
    (void)bFlag;
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(szName != nullptr ? szName : "");
    return CQDString(it == m_Values.end() ? "" : it->second.c_str());
}

void CFakeNIFInfo::Set(const std::string& strName, const std::string& strValue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[strName] = strValue;
}

QDConfigHandle* NewTestConfigHandle() { return [[QDConfigHandle alloc] init]; }

@implementation QDNotificationCounter

- (id)initWithNames:(NSArray*)names
{
    self = [super init];
    m_objCondition = [[NSCondition alloc] init];
    m_objNames = [[NSMutableArray alloc] init];
    m_objThreads = [[NSMutableArray alloc] init];
    m_objInfos = [[NSMutableArray alloc] init];
    NSEnumerator* walk = [names objectEnumerator];
    NSString* name = nil;
    while ((name = [walk nextObject]) != nil)
        [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(Record:) name:name object:nil];
    return self;
}

- (void)dealloc
{
    [self Stop];
    [m_objCondition release];
    [m_objNames release];
    [m_objThreads release];
    [m_objInfos release];
    [super dealloc];
}

- (void)Stop
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
}

- (void)Record:(NSNotification*)notification
{
    [m_objCondition lock];
    [m_objNames addObject:[notification name]];
    // A number of the thread's own: the addresses of ended threads are used again.
    static std::atomic<int> s_nNextThread{0};
    static thread_local int t_nThread = 0;
    if (t_nThread == 0)
        t_nThread = ++s_nNextThread;
    [m_objThreads addObject:[NSNumber numberWithInt:t_nThread]];
    [m_objInfos addObject:([notification userInfo] != nil ? [notification userInfo] : [NSDictionary dictionary])];
    [m_objCondition broadcast];
    [m_objCondition unlock];
}

- (void)Clear
{
    [m_objCondition lock];
    [m_objNames removeAllObjects];
    [m_objThreads removeAllObjects];
    [m_objInfos removeAllObjects];
    [m_objCondition unlock];
}

- (int)CountOfLocked:(NSString*)name
{
    int count = 0;
    for (NSUInteger i = 0; i < [m_objNames count]; ++i)
        if ([[m_objNames objectAtIndex:i] isEqualToString:name])
            ++count;
    return count;
}

- (int)CountOf:(NSString*)name
{
    [m_objCondition lock];
    const int count = [self CountOfLocked:name];
    [m_objCondition unlock];
    return count;
}

- (std::vector<std::string>)Names
{
    std::vector<std::string> names;
    [m_objCondition lock];
    for (NSUInteger i = 0; i < [m_objNames count]; ++i)
        names.push_back([[m_objNames objectAtIndex:i] UTF8String]);
    [m_objCondition unlock];
    return names;
}

- (NSDictionary*)LastInfoOf:(NSString*)name
{
    NSDictionary* info = nil;
    [m_objCondition lock];
    for (NSUInteger i = 0; i < [m_objNames count]; ++i)
        if ([[m_objNames objectAtIndex:i] isEqualToString:name])
            info = [m_objInfos objectAtIndex:i];
    [[info retain] autorelease];
    [m_objCondition unlock];
    return info;
}

- (int)ThreadCountOf:(NSString*)name
{
    NSMutableSet* threads = [NSMutableSet set];
    [m_objCondition lock];
    for (NSUInteger i = 0; i < [m_objNames count]; ++i)
        if ([[m_objNames objectAtIndex:i] isEqualToString:name])
            [threads addObject:[m_objThreads objectAtIndex:i]];
    [m_objCondition unlock];
    return static_cast<int>([threads count]);
}

- (BOOL)WaitFor:(NSString*)name count:(int)nCount seconds:(double)seconds
{
    NSDate* end = [NSDate dateWithTimeIntervalSinceNow:seconds];
    [m_objCondition lock];
    BOOL reached = YES;
    while ([self CountOfLocked:name] < nCount)
        if (![m_objCondition waitUntilDate:end])
        {
            reached = [self CountOfLocked:name] >= nCount;
            break;
        }
    [m_objCondition unlock];
    return reached;
}

@end
