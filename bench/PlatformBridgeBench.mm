// bench - benchmarks
// PlatformBridgeBench: the dialog framework's platform on GNUstep setting and reading the values of
// real edit controls of the controls bundle, as a pane's values are shown and read back: one pair is
// a SetValueString (the change notification posted to an observer on the default centre) and a
// GetValueString through the platform, on one of 40 edits made through CreatePlatformControl and
// without views (no window is shown yet). The values are the 5,127 subdivision names of ISO 3166-2
// (Debian's iso-codes, UTF-8, many non-ASCII). Beside it, the same pair sent to the controls
// themselves, without the platform: its lookup, pool, post and text conversions.
//
// Run it inside a private /tmp (GNUstep keeps its message ports there):
//   tools/private-tmp.sh build-release/bin/PlatformBridgeBench
#import <Foundation/Foundation.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DUIBasicPlatformMac.h"
#import "QDDUIControlMap.h"
#import "QDNotificationNames.h"

// Counts the change notifications, as a pane view controller observes them.
@interface QDBenchChangeCounter : NSObject
{
@public
    long m_nChanges;
}
@end

@implementation QDBenchChangeCounter
- (void)ControlChanged:(NSNotification*)notification
{
    if ([[notification userInfo] objectForKey:DUIControlKey] != nil)
        ++m_nChanges;
}
@end

namespace
{

typedef id<QDDUIPlatformControlIFProtocol> QDControl;

constexpr int kEdits = 40;

// The subdivision names of iso_3166-2.json, as UTF-8 texts.
std::vector<std::string> LoadNames()
{
    NSData* data = [NSData dataWithContentsOfFile:@"/usr/share/iso-codes/json/iso_3166-2.json"];
    if (data == nil)
        throw std::runtime_error("/usr/share/iso-codes/json/iso_3166-2.json is missing (package iso-codes)");
    NSArray* entries = [[NSJSONSerialization JSONObjectWithData:data options:0 error:NULL] objectForKey:@"3166-2"];
    std::vector<std::string> names;
    NSEnumerator* each = [entries objectEnumerator];
    for (NSDictionary* entry = [each nextObject]; entry != nil; entry = [each nextObject])
        names.push_back([[entry objectForKey:@"name"] UTF8String]);
    return names;
}

// The platform, its edits and the texts, made once.
struct SBridgeFixture
{
    CDUIBasicPlatformMac* pPlatform = nullptr;
    std::vector<DUI_PLATFORM_CONTROL> edits;
    std::vector<std::string> names;
    QDBenchChangeCounter* objCounter = nil;
};

SBridgeFixture& Fixture()
{
    static SBridgeFixture s_fixture;
    if (s_fixture.pPlatform != nullptr)
        return s_fixture;
    s_fixture.names = LoadNames();
    s_fixture.pPlatform = new CDUIBasicPlatformMac();
    for (int i = 0; i < kEdits; ++i)
    {
        const DUI_PLATFORM_CONTROL hEdit =
            s_fixture.pPlatform->CreatePlatformControl("Edit", 0, 0, 10, 10 + 30 * i, 200, 24, nullptr);
        if (hEdit == 0)
            throw std::runtime_error("no edit control: the controls bundle did not load from the plug-ins folder");
        s_fixture.edits.push_back(hEdit);
    }
    s_fixture.objCounter = [[QDBenchChangeCounter alloc] init];
    [[NSNotificationCenter defaultCenter] addObserver:s_fixture.objCounter selector:@selector(ControlChanged:)
                                                 name:QDDUIChangeNotification object:nil];
    return s_fixture;
}

void BM_PlatformSetAndGetValueString(benchmark::State& state)
{
    NSAutoreleasePool* outer = [[NSAutoreleasePool alloc] init];
    SBridgeFixture& fixture = Fixture();
    CDUIBasicPlatformMac& platform = *fixture.pPlatform;
    const long nChangesBefore = fixture.objCounter->m_nChanges;
    size_t n = 0;
    size_t nMatched = 0;
    CQDString value;
    for (auto _ : state)
    {
        const DUI_PLATFORM_CONTROL hEdit = fixture.edits[n % kEdits];
        const std::string& name = fixture.names[n % fixture.names.size()];
        platform.SetValueString("Edit", hEdit, name.c_str(), 0, 0);
        platform.GetValueString("Edit", hEdit, &value, 0, 0);
        nMatched += static_cast<size_t>(value.GetLength()) == name.size();
        ++n;
    }
    if (nMatched != n || fixture.objCounter->m_nChanges - nChangesBefore != static_cast<long>(n))
        state.SkipWithError("a value did not come back, or a change was not posted");
    state.SetItemsProcessed(static_cast<int64_t>(n));
    [outer release];
}

void BM_ControlsSetAndGetValueString(benchmark::State& state)
{
    NSAutoreleasePool* outer = [[NSAutoreleasePool alloc] init];
    SBridgeFixture& fixture = Fixture();
    std::vector<QDControl> controls;
    for (DUI_PLATFORM_CONTROL hEdit : fixture.edits)
        controls.push_back([fixture.pPlatform->GetControlMap()
            ControlForKey:[QDDUIControlMap KeyForHandle:reinterpret_cast<void*>(hEdit)]]);
    size_t n = 0;
    size_t nMatched = 0;
    for (auto _ : state)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        QDControl control = controls[n % kEdits];
        const std::string& name = fixture.names[n % fixture.names.size()];
        [control SetValueString:[NSString stringWithUTF8String:name.c_str()] row:0 column:0];
        nMatched += strlen([[control GetValueStringWithRow:0 column:0] UTF8String]) == name.size();
        ++n;
        [pool release];
    }
    if (nMatched != n)
        state.SkipWithError("a value did not come back");
    state.SetItemsProcessed(static_cast<int64_t>(n));
    [outer release];
}

} // namespace

BENCHMARK(BM_PlatformSetAndGetValueString);
BENCHMARK(BM_ControlsSetAndGetValueString);

BENCHMARK_MAIN();
