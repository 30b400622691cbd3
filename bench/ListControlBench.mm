// bench - benchmarks
// ListControlBench: a sortable, multi-select list view of the controls bundle, built in a window
// on a private Xvfb display, holding the 5,127 subdivisions of ISO 3166-2 (Debian's iso-codes) in
// four columns (code, name, type, parent). One run restores the file's order and a selection of
// 100 rows, then sorts by a column the way a header click does: the rows sorted in the model, the
// table reloaded and the 100 rows found and selected again. Beside it, the rows alone sorted with
// the same comparison, without the table or the selection.
//
// Run it inside a private /tmp (GNUstep keeps its message ports there):
//   tools/private-tmp.sh build-release/bin/ListControlBench
#import <AppKit/AppKit.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

#import "QDDUIControlProtocols.h"
#import "WindowTestSupport.h"

namespace
{

constexpr int kSelectedRows = 100;

// The columns of a subdivision, as the iso-codes file names them.
const char* const kFields[] = {"code", "name", "type", "parent"};

// The rows of iso_3166-2.json, each an array of the four texts (the empty text for a missing one).
NSArray* LoadSubdivisions()
{
    NSData* data = [NSData dataWithContentsOfFile:@"/usr/share/iso-codes/json/iso_3166-2.json"];
    if (data == nil)
        throw std::runtime_error("/usr/share/iso-codes/json/iso_3166-2.json is missing (package iso-codes)");
    NSDictionary* document = [NSJSONSerialization JSONObjectWithData:data options:0 error:NULL];
    NSArray* entries = [document objectForKey:@"3166-2"];
    NSMutableArray* rows = [NSMutableArray arrayWithCapacity:[entries count]];
    NSEnumerator* each = [entries objectEnumerator];
    for (NSDictionary* entry = [each nextObject]; entry != nil; entry = [each nextObject])
    {
        NSMutableArray* row = [NSMutableArray arrayWithCapacity:4];
        for (const char* field : kFields)
        {
            NSString* text = [entry objectForKey:[NSString stringWithUTF8String:field]];
            [row addObject:text != nil ? text : @""];
        }
        [rows addObject:row];
    }
    return rows;
}

// The window, the list view and the rows in their file order, made once.
struct SListFixture
{
    NSWindow* objWindow = nil;
    id<QDDUIPlatformControlIFProtocol> objList = nil;
    NSArray* objFileOrder = nil;
};

SListFixture& Fixture()
{
    static SListFixture s_fixture;
    if (s_fixture.objList != nil)
        return s_fixture;
    StartTestApplication();
    NSBundle* bundle = [NSBundle bundleWithPath:@QD_BENCH_BINARY_DIR "/plugins/QDDUICA.bundle"];
    id<QDDUIControlClassesProtocol> classes = [[[[bundle principalClass] alloc] init] autorelease];
    if (classes == nil)
        throw std::runtime_error("the controls bundle did not load from " QD_BENCH_BINARY_DIR "/plugins");
    Class listClass = Nil;
    NSEnumerator* each = [[classes GetControlContents] objectEnumerator];
    for (Class candidate = [each nextObject]; candidate != Nil && listClass == Nil; candidate = [each nextObject])
    {
        if ([candidate IsSupportedType:@"MultiSelectSortableListView"])
            listClass = candidate;
    }
    id<QDDUIPlatformControlIFProtocol> list = [[listClass alloc] InitWithControlType:@"MultiSelectSortableListView" parent:nil
                                                                                align:4 x:10 y:10 width:580 height:380 eventIF:nil];
    [list Setup];
    for (const char* field : kFields)
        [list AddColumnWithCaption:[NSString stringWithUTF8String:field] width:120];
    s_fixture.objFileOrder = [LoadSubdivisions() retain];
    [[list GetRowList] setArray:s_fixture.objFileOrder];
    [list BuildView];
    s_fixture.objWindow = MakeTestWindow(NSMakeRect(50, 50, 600, 400));
    [[s_fixture.objWindow contentView] addSubview:[list GetView]];
    [list UpdateUISettings];
    [s_fixture.objWindow display];
    s_fixture.objList = list;
    return s_fixture;
}

// The rows back in their file order with 100 of them, spread over the list, selected.
void RestoreOrderAndSelection(SListFixture& fixture)
{
    id<QDDUIPlatformControlIFProtocol> list = fixture.objList;
    [[list GetRowList] setArray:fixture.objFileOrder];
    [list ClearSelected];
    const int32_t step = [list GetCount] / kSelectedRows;
    for (int32_t n = 0; n < kSelectedRows; ++n)
        [list SelectItemAtIndex:n * step];
}

void BM_SortListViewAndReselect(benchmark::State& state)
{
    NSAutoreleasePool* outer = [[NSAutoreleasePool alloc] init];
    SListFixture& fixture = Fixture();
    const auto column = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        RestoreOrderAndSelection(fixture);
        state.ResumeTiming();
        [fixture.objList SortWithColumn:column isAscend:YES];
        state.PauseTiming();
        if ([fixture.objList GetSelectedCount] != kSelectedRows)
            state.SkipWithError("the selection was not restored");
        [pool release];
        state.ResumeTiming();
    }
    state.SetLabel(kFields[column]);
    state.counters["rows"] = static_cast<double>([fixture.objList GetCount]);
    [outer release];
}

void BM_SortRowsOnly(benchmark::State& state)
{
    NSAutoreleasePool* outer = [[NSAutoreleasePool alloc] init];
    SListFixture& fixture = Fixture();
    auto sorter = reinterpret_cast<NSComparisonResult (*)(id, id, void*)>(dlsym(RTLD_DEFAULT, "ListingValuesAscendingSorter"));
    NSString* identifier = [NSString stringWithFormat:@"%d", static_cast<int>(state.range(0))];
    for (auto _ : state)
    {
        state.PauseTiming();
        NSMutableArray* rows = [fixture.objFileOrder mutableCopy];
        state.ResumeTiming();
        [rows sortUsingFunction:sorter context:identifier];
        state.PauseTiming();
        [rows release];
        state.ResumeTiming();
    }
    state.SetLabel(kFields[state.range(0)]);
    [outer release];
}

} // namespace

BENCHMARK(BM_SortListViewAndReselect)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRowsOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
