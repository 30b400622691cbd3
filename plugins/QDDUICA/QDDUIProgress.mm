// QDDUICA - controls bundle
// QDDUIProgress: progress bars.
#import "QDDUIProgress.h"

#include "QDDUIModelLock.h"

namespace
{

constexpr int32_t kInitialMax = 100;

} // namespace

@interface QDDUIProgress (QDDUIProgressRange)
- (void)GetMin:(int32_t&)min max:(int32_t&)max;
@end

@implementation QDDUIProgress

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"Progress"];
}

- (id)InitWithControlType:(NSString*)type
                   parent:(id)parent
                    align:(uint32_t)align
                        x:(int32_t)x
                        y:(int32_t)y
                    width:(int32_t)width
                   height:(int32_t)height
                  eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
{
    self = [super InitWithControlType:type parent:parent align:align x:x y:y width:width height:height eventIF:eventIF];
    if (self == nil)
        return nil;
    m_nMin = 0;
    m_nMax = kInitialMax;
    return self;
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    NSProgressIndicator* indicator = [[[NSProgressIndicator alloc] initWithFrame:[self GetFrame]] autorelease];
    if (indicator == nil)
        return;
    int32_t min = 0;
    int32_t max = 0;
    [self GetMin:min max:max];
    [indicator setStyle:NSProgressIndicatorBarStyle];
    [indicator setIndeterminate:NO];
    [indicator setMinValue:min];
    [indicator setMaxValue:max];
    NSString* text = [self StoredValue];
    if (text != nil)
        [indicator setDoubleValue:[text doubleValue]];
    [self KeepBuiltView:indicator];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[NSProgressIndicator class]])
        return;
    NSProgressIndicator* indicator = (NSProgressIndicator*)view;
    int32_t min = 0;
    int32_t max = 0;
    [self GetMin:min max:max];
    if ([indicator minValue] != min)
        [indicator setMinValue:min];
    if ([indicator maxValue] != max)
        [indicator setMaxValue:max];
    [indicator setDoubleValue:[self GetValueLongWithRow:0 column:0]];
}

- (void)SetRangeWithMin:(int32_t)min max:(int32_t)max row:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    m_nMin = min;
    m_nMax = max;
}

@end

@implementation QDDUIProgress (QDDUIProgressRange)

- (void)GetMin:(int32_t&)min max:(int32_t&)max
{
    CQDDUIModelLock guard(m_objModelLock);
    min = m_nMin;
    max = m_nMax;
}

@end
