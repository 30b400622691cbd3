// bench - benchmarks
// NotificationTaskBench: notifications through the window side's notification tasks: 10,000 items
// through one task, and 1,000 tasks of one item each (as the core's callbacks make them), beside
// the same 10,000 notifications posted directly on the calling thread.
#import <Foundation/Foundation.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#import "QDNotificationTask.h"

namespace
{

NSString* const kBenchNotification = @"QDNotificationTaskBenchNotification";

// Counts the notifications that reach it and wakes a waiter at a target count.
struct SDeliveries
{
    std::mutex mutex;
    std::condition_variable reached;
    long nCount = 0;
    long nTarget = 0;

    void Reset(long target)
    {
        std::lock_guard<std::mutex> hold(mutex);
        nCount = 0;
        nTarget = target;
    }
    void WaitForTarget()
    {
        std::unique_lock<std::mutex> hold(mutex);
        reached.wait(hold, [this] { return nCount >= nTarget; });
    }
};

SDeliveries& Deliveries()
{
    static SDeliveries s_deliveries;
    return s_deliveries;
}

} // namespace

@interface QDBenchObserver : NSObject
- (void)Observe:(NSNotification*)notification;
@end

@implementation QDBenchObserver
- (void)Observe:(NSNotification*)notification
{
    SDeliveries& deliveries = Deliveries();
    std::lock_guard<std::mutex> hold(deliveries.mutex);
    if (++deliveries.nCount >= deliveries.nTarget)
        deliveries.reached.notify_all();
}
@end

namespace
{

// An observer of the benchmark's notification for the scope.
class CObserving
{
public:
    CObserving() : m_objObserver([[QDBenchObserver alloc] init])
    {
        [[NSNotificationCenter defaultCenter] addObserver:m_objObserver selector:@selector(Observe:)
                                                     name:kBenchNotification object:nil];
    }
    ~CObserving()
    {
        [[NSNotificationCenter defaultCenter] removeObserver:m_objObserver];
        [m_objObserver release];
    }
    CObserving(const CObserving&) = delete;
    CObserving& operator=(const CObserving&) = delete;

private:
    QDBenchObserver* m_objObserver;
};

constexpr long kItems = 10000;
constexpr long kTasks = 1000;

// One task, started, fed 10,000 items and stopped; the time runs until the last is posted.
void BM_ItemsThroughOneTask(benchmark::State& state)
{
    CObserving observing;
    for (auto _ : state)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        Deliveries().Reset(kItems);
        QDNotificationTask* task = [[QDNotificationTask alloc] init];
        for (long i = 0; i < kItems; ++i)
            [task PostRequestName:kBenchNotification object:nil userInfo:nil];
        [task Stop];
        [task release];
        Deliveries().WaitForTarget();
        [pool release];
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemsThroughOneTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 tasks of one item and a stop item each, released at once.
void BM_OneItemTasks(benchmark::State& state)
{
    CObserving observing;
    for (auto _ : state)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        Deliveries().Reset(kTasks);
        for (long i = 0; i < kTasks; ++i)
        {
            QDNotificationTask* task = [[QDNotificationTask alloc] init];
            [task PostRequestName:kBenchNotification object:nil userInfo:nil];
            [task Stop];
            [task release];
        }
        Deliveries().WaitForTarget();
        [pool release];
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_OneItemTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 10,000 notifications posted on the calling thread: the centre's own share.
void BM_DirectPosts(benchmark::State& state)
{
    CObserving observing;
    for (auto _ : state)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        Deliveries().Reset(kItems);
        for (long i = 0; i < kItems; ++i)
            [[NSNotificationCenter defaultCenter] postNotificationName:kBenchNotification object:nil userInfo:nil];
        [pool release];
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DirectPosts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    [pool release];
    return 0;
}
