// cmapi tests
// CallbackQueueTest: callback records, the controller's queue with its removal guards, merge
// conditions and target lists, including the threaded cases (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDCMApi.h"
#include "QDCallbackInfo.h"
#include "QDCallbackInfoList.h"
#include "QDCustomCallbackIF.h"
#include "QDFunctionListener.h"
#include "QDMargeConditionList.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDProgressListener.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "support/CMApiTestSupport.h"

namespace
{
// Records which receiver operation ran.
class CRecordingListener : public IQDFunctionListener, public IQDProgressListener
{
public:
    void OnProbe(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override { m_Calls.push_back("OnProbe"); }
    void OnFunctionEvent1(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override
    {
        m_Calls.push_back("OnFunctionEvent1");
    }
    void OnFunctionEnd(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override
    {
        m_Calls.push_back("OnFunctionEnd");
    }
    void OnFunctionEvent3(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override
    {
        m_Calls.push_back("OnFunctionEvent3");
    }
    void OnFunctionException(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override
    {
        m_Calls.push_back("OnFunctionException");
    }
    void OnProgress(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override { m_Calls.push_back("OnProgress"); }
    // Each operation appends its own name, so comparing the whole vector shows which receiver ran
    // and also that it ran once.
    std::vector<std::string> m_Calls;
};

// Written without a lock, so RecordArgument fits only tests that process callbacks on their own
// thread; a test clears the list before it counts on its content.
std::vector<int> g_Arguments;
void RecordArgument(int argument, void*, CQDCallbackInfo*) { g_Arguments.push_back(argument); }

// The exception is on the heap and its ownership passes to the record or post call it is given to;
// no test deletes it.
EQDException* NewException() { return new EQDUnexpectedException("QDCMApiTest", "CallbackQueueTest", 1); }

// Equal device numbers give equal addresses, so 1 gives "00:1B:00:00:00:1" in every call. A
// negative number leaves the MACAddress property out altogether, which is a different case from a
// property without a value.
CQDTarget* NewTargetWithMAC(CQDCMApi& api, int device)
{
    CQDTarget* target = api.NewTarget();
    if (device >= 0)
        target->GetRootProperty()->FindProperty("MACAddress", true)->SetString(
            CQDString(("00:1B:00:00:00:" + std::to_string(device)).c_str()));
    return target;
}

// Takes the place of function and listener execution: every record handed over is kept unexecuted
// for inspection, and belongs to this object until its destructor deletes it.
class CCollectingCallbackIF : public IQDCustomCallbackIF
{
public:
    ~CCollectingCallbackIF() override
    {
        for (CQDCallbackInfo* record : m_Records)
            delete record;
    }
    void OnCallback(CQDCallbackInfo* pRecord) override { m_Records.push_back(pRecord); }
    // Counts only; records already handed over stay in m_Records, so a test can still read what
    // was delivered before a removal.
    void RemoveCallbacks(CQDModuleInstance* instance, CQDTarget* target, void* param) override { ++m_nRemoveCalls; }
    std::vector<CQDCallbackInfo*> m_Records;
    int m_nRemoveCalls = 0;
};
}  // namespace

TEST(CallbackRecord, ExecuteRunsTheReceiverOfItsKind)
{
    // Types 7 and -1 lie outside the known kinds and must be ignored without a call. Type 6, the
    // plain function, has no listener and is covered after the loop.
    const struct
    {
        int type;
        const char* call;  // nullptr: nothing runs
    } rows[] = {
        {0, "OnProbe"}, {1, "OnFunctionEvent1"}, {2, "OnFunctionEnd"}, {3, "OnFunctionEvent3"},
        {4, "OnProgress"}, {5, "OnFunctionException"}, {7, nullptr}, {-1, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        CRecordingListener listener;
        CQDCallbackInfo record;
        record.SetType(row.type);
        // The same object is both listeners, so a record that picked the wrong interface would
        // still show up, under the wrong name.
        record.SetFunctionListener(&listener);
        record.SetProgressListener(&listener);
        if (row.type == 5)
            record.SetException(NewException());
        record.Execute();
        EXPECT_EQ(listener.m_Calls, row.call != nullptr ? std::vector<std::string>{row.call} : std::vector<std::string>{});
        // The same type without any listener set: Execute has to return quietly instead of calling
        // through null.
        CQDCallbackInfo lonely;
        lonely.SetType(row.type);
        lonely.Execute();
    }
    // A record on which nothing was set must also execute without effect. After that SetFunction
    // alone, with no SetType, is enough for Execute to call the function with its argument 5.
    CQDCallbackInfo function;
    function.Execute();
    g_Arguments.clear();
    function.SetFunction(RecordArgument, 5, nullptr);
    function.Execute();
    EXPECT_EQ(g_Arguments, std::vector<int>{5});
}

// An exception has one owner. If a copy carried the pointer as well, two records could release the
// same object, so copies keep the type and event name but get a null exception.
TEST(CallbackRecord, CopyLeavesTheExceptionWithItsSource)
{
    CQDCallbackInfo source;
    source.SetType(5);
    source.SetException(NewException());
    source.SetEventName("EVENT_DONE_ONE_PACKET");
    CQDCallbackInfo copy(source);
    EXPECT_EQ(copy.GetException(), nullptr);
    EXPECT_NE(source.GetException(), nullptr);
    EXPECT_EQ(copy.GetType(), 5);
    EXPECT_STREQ(copy.GetEventName().GetBuffer(), "EVENT_DONE_ONE_PACKET");
    CQDCallbackInfoList list;
    // PushBack takes over the new record; nothing here deletes it. The assignment below must give
    // the second list a record of its own, since both lists are destroyed at the end of the test.
    list.PushBack(new CQDCallbackInfo(source));
    CQDCallbackInfoList cloned;
    cloned = list;
    EXPECT_EQ(cloned.GetCount(), 1);
}

TEST(CallbackList, RemoveMatchingKeepsTheOrderOfTheRest)
{
    int a = 0;
    int b = 0;
    // The list may only compare these pointers, never follow them: no CQDTarget lies behind the
    // addresses. The address of b serves both as a target and as a parameter, which also shows
    // that the two fields are matched separately.
    CQDTarget* t1 = reinterpret_cast<CQDTarget*>(&a);
    CQDTarget* t2 = reinterpret_cast<CQDTarget*>(&b);
    CQDModuleInstance instance;
    CQDModuleInstance* i1 = &instance;
    const struct
    {
        const char* name;
        CQDModuleInstance* instance;
        CQDTarget* target;
        void* param;
        // The arguments of the records expected to remain, in their original order. For example,
        // removing by target t1 takes 0, 2 and 4 and leaves 1, 3, 5.
        std::vector<int> left;
    } rows[] = {
        {"by instance", i1, nullptr, nullptr, {1, 2, 4, 5}},
        {"by target", nullptr, t1, nullptr, {1, 3, 5}},
        {"by parameter", nullptr, nullptr, &b, {0, 2, 3, 4}},
        {"nothing given", nullptr, nullptr, nullptr, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDCallbackInfoList list;
        // 0: i1/t1, 1: t2, 2: t1, 3: i1/t2, 4: t1, 5: param b
        const std::vector<std::pair<CQDModuleInstance*, CQDTarget*>> owners = {
            {i1, t1}, {nullptr, t2}, {nullptr, t1}, {i1, t2}, {nullptr, t1}, {nullptr, nullptr}};
        for (int i = 0; i < 6; ++i)
        {
            CQDCallbackInfo* record = list.AddNew();
            record->SetModuleInstance(owners[i].first);
            record->SetTarget(owners[i].second);
            // The argument i identifies the record later. Records 1 and 5 both carry the parameter
            // &b, which is why removal by parameter leaves 0, 2, 3, 4.
            record->SetFunction(nullptr, i, i == 5 || i == 1 ? &b : nullptr);
        }
        // A null criterion selects nothing; it does not match records whose own field is null.
        // Record 5 has neither instance nor target, yet it survives the row in which nothing is
        // given.
        list.RemoveMatching(row.instance, row.target, row.param);
        std::vector<int> left;
        // PopFront gives up ownership of the record, so it is deleted here once its argument is
        // read; null marks the end of the list.
        while (CQDCallbackInfo* record = list.PopFront())
        {
            left.push_back(record->GetArgument());
            delete record;
        }
        EXPECT_EQ(left, row.left);
    }
    CQDCallbackInfoList empty;
    EXPECT_EQ(empty.PopFront(), nullptr);
}

TEST(CallbackQueue, OrderWaitsAndTokens)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    g_Arguments.clear();
    for (int i = 1; i <= 3; ++i)
        api.PostCommandCallback(nullptr, nullptr, RecordArgument, i, nullptr, nullptr);
    // Each call handles one record, so three calls are needed for the three posts, and they must
    // come out in the order posted.
    for (int i = 0; i < 3; ++i)
        api.ProcessCallback(100);
    EXPECT_EQ(g_Arguments, (std::vector<int>{1, 2, 3}));

    // Uses the steady clock, so a change of the system time during a wait cannot spoil the
    // measurement.
    auto elapsed = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // The queue is empty now, so the call has to wait out its 100 ms; the limit of 90 leaves some
    // slack for timer rounding.
    EXPECT_GE(elapsed([&] { api.ProcessCallback(100); }), 90);
    api.ProcessCallback(0);
    // Wait 0 takes one of two records and adds no token; the next waiting call takes the second
    // without sleeping out its time.
    g_Arguments.clear();
    api.PostCommandCallback(nullptr, nullptr, RecordArgument, 7, nullptr, nullptr);
    api.PostCommandCallback(nullptr, nullptr, RecordArgument, 8, nullptr, nullptr);
    api.ProcessCallback(0);
    // The second record is already queued, so the call should return at once. The limit of 4000 ms
    // tolerates a slow machine but still tells this apart from sleeping the full 5000 ms.
    EXPECT_LT(elapsed([&] { api.ProcessCallback(5000); }), 4000);
    EXPECT_EQ(g_Arguments, (std::vector<int>{7, 8}));
    api.Terminate();
}

// Removing by target and removing by parameter follow the same pattern: beginning drops what is
// queued and refuses new posts, ending lets posts through again. With a custom consumer in place,
// the records that got through can be read back from it.
TEST(CallbackQueue, RemovalGuards)
{
    CQDCMApi api;
    CCollectingCallbackIF consumer;
    api.Initialize(nullptr, &consumer);
    CQDModuleController* controller = api.GetController();
    CQDTarget* target = api.NewTarget();
    CQDTarget* other = api.NewTarget();
    int parameter = 0;

    // Both records are queued before the removal begins. The one for target must vanish from the
    // queue, while the one for other has to survive as "2o".
    controller->PostFunctionEnd(nullptr, nullptr, target);
    controller->PostFunctionEnd(nullptr, nullptr, other);
    controller->LockAndBeginRemove(nullptr, target, nullptr);
    EXPECT_EQ(consumer.m_nRemoveCalls, 1);
    // Refused posts release what they carry (LeakSanitizer checks).
    controller->PostProbe(nullptr, nullptr, target, true);
    controller->PostFunctionException(nullptr, nullptr, target, NewException());
    api.PostCommandCallback(nullptr, target, RecordArgument, 1, nullptr, NewException());
    // Reposting a finished record passes through the same guard as a new post. The record is given
    // away by the call even when it is refused, so it must not be touched or deleted afterwards.
    CQDCallbackInfo* ready = new CQDCallbackInfo;
    ready->SetTarget(target);
    api.RepostCallback(ready);
    controller->EndRemove(nullptr, target, nullptr);
    // The guard is lifted, so this post is accepted and appears as "1t".
    controller->PostFunctionEvent1(nullptr, nullptr, target);

    // The guard now goes by parameter: both the new post with argument 2 and the reposted record
    // with argument 3 carry &parameter and are refused, though neither has a target.
    api.BeginRemoveParameter(&parameter);
    api.PostCommandCallback(nullptr, nullptr, RecordArgument, 2, &parameter, NewException());
    CQDCallbackInfo* withParameter = new CQDCallbackInfo;
    withParameter->SetFunction(RecordArgument, 3, &parameter);
    api.RepostCallback(withParameter);
    api.EndRemoveParameter(&parameter);
    // The same parameter is accepted again after EndRemoveParameter; this is the record delivered
    // as "6".
    api.PostCommandCallback(nullptr, nullptr, RecordArgument, 4, &parameter, nullptr);

    for (int i = 0; i < 4; ++i)
        api.ProcessCallback(0);
    // Each record becomes its type followed by "o" or "t" for its target, or by nothing when it
    // has neither. Three are expected, so the fourth ProcessCallback above finds an empty queue
    // and would expose a surplus record.
    std::vector<std::string> delivered;
    for (CQDCallbackInfo* record : consumer.m_Records)
        delivered.push_back(std::to_string(record->GetType()) + (record->GetTarget() == other ? "o" : "") +
                            (record->GetTarget() == target ? "t" : ""));
    EXPECT_EQ(delivered, (std::vector<std::string>{"2o", "1t", "6"}));
    other->Destroy(false);
    target->Destroy(false);
    api.Terminate();
}

// Eight threads post while one consumes and one begins removals. The test demands that each
// thread's records arrive in order, that nothing arrives for a target after its removal has begun,
// and that targets which stay lose no record.
TEST(CallbackQueue, ProducersConsumerAndDestroyerLoseNothing)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    constexpr int kThreads = 8;
    constexpr int kPosts = 2000;
    constexpr int kTargets = 16;
    // Filled before the threads start and not changed until they have ended, so they all read it
    // without a lock.
    std::vector<CQDTarget*> targets;
    for (int i = 0; i < kTargets; ++i)
        targets.push_back(api.NewTarget());
    std::atomic<bool> removed[kTargets];
    for (auto& flag : removed)
        flag = false;

    // State shared by all callbacks, reached through the callback parameter because onRecord has
    // to be a plain function and cannot capture. m_Sync guards the maps and counters; the flags
    // behind m_pRemoved are atomic.
    struct SDelivery
    {
        std::mutex m_Sync;
        std::map<int, int> m_LastByThread;
        int m_nOutOfOrder = 0;
        int m_nAfterRemoval = 0;
        std::map<int, int> m_DeliveredByThreadLive;
        std::atomic<bool>* m_pRemoved;
        std::vector<CQDTarget*>* m_pTargets;
    } delivery;
    delivery.m_pRemoved = removed;
    delivery.m_pTargets = &targets;
    auto onRecord = [](int argument, void* parameter, CQDCallbackInfo* record) {
        SDelivery& d = *static_cast<SDelivery*>(parameter);
        // Undoes the coding of the posts: 300042 is thread 3, sequence 42. This holds as long as
        // kPosts does not exceed 100000.
        const int thread = argument / 100000;
        const int sequence = argument % 100000;
        int targetIndex = 0;
        // The search has no end check: it relies on every record naming a target of the vector,
        // and on targets not being destroyed before the last record is processed.
        while ((*d.m_pTargets)[targetIndex] != record->GetTarget())
            ++targetIndex;
        std::lock_guard<std::mutex> lock(d.m_Sync);
        // Sequences must rise but may have gaps, because posts to removed targets are refused: 42
        // after 40 is fine, 40 after 42 or a second 42 is counted.
        auto last = d.m_LastByThread.find(thread);
        if (last != d.m_LastByThread.end() && last->second >= sequence)
            ++d.m_nOutOfOrder;
        d.m_LastByThread[thread] = sequence;
        // The flag is set only after LockAndBeginRemove has returned. A callback that sees it set
        // therefore ran too late, and this includes one that was still running when the removal
        // call returned.
        if (d.m_pRemoved[targetIndex])
            ++d.m_nAfterRemoval;
        // Odd targets are never removed, so their deliveries can be counted exactly; how many
        // posts an even target gets through depends on timing.
        if (targetIndex % 2 == 1)
            ++d.m_DeliveredByThreadLive[thread];
    };

    std::atomic<int> postersDone{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // Walks the targets in turn, so each thread posts 2000 / 16 = 125 records to every
            // target.
            for (int i = 0; i < kPosts; ++i)
                api.PostCommandCallback(nullptr, targets[i % kTargets], onRecord, t * 100000 + i, &delivery, nullptr);
            ++postersDone;
        });
    // Even targets go away while the posts run; a removal's BeginRemove has returned when its flag is set.
    std::thread destroyer([&] {
        for (int i = 0; i < kTargets; i += 2)
        {
            // Spreads the eight removals over the posting instead of letting them all happen
            // before or after it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The matching EndRemove comes only in the clean-up at the end, so posts to this
            // target are refused for the rest of the run.
            api.GetController()->LockAndBeginRemove(nullptr, targets[i], nullptr);
            removed[i] = true;
        }
    });
    std::thread consumer([&] {
        // The short wait lets the loop look at postersDone again even when no record comes. It
        // ends when the posters are done, not when the queue is empty.
        while (postersDone < kThreads)
            api.ProcessCallback(10);
    });
    for (auto& poster : posters)
        poster.join();
    destroyer.join();
    // Records may still be queued at this point. Eight threads with 2000 posts each make at most
    // 16000 records, so that many calls without waiting are enough to empty the queue on this
    // thread.
    consumer.join();
    // Drain what is left.
    for (int i = 0; i < kThreads * kPosts; ++i)
        api.ProcessCallback(0);
    EXPECT_EQ(delivery.m_nOutOfOrder, 0);
    EXPECT_EQ(delivery.m_nAfterRemoval, 0);
    // Eight odd targets with 125 records each give 1000 per thread, which is kPosts / 2.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(delivery.m_DeliveredByThreadLive[t], kPosts / 2) << "thread " << t;
    for (int i = 0; i < kTargets; ++i)
    {
        // Only the even targets have a removal to end. Targets are destroyed after the queue has
        // been drained, because queued records still point to them.
        if (removed[i])
            api.GetController()->EndRemove(nullptr, targets[i], nullptr);
        targets[i]->Destroy(false);
    }
    api.Terminate();
}

// The first argument of MergeIfMatch is the source and the second the target that receives its
// properties. The pairs cover equal, different, missing and valueless properties.
TEST(MergeConditions, MatchRules)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    CQDMargeConditionList* conditions = api.GetMargeConditionList();
    CQDTarget* a = NewTargetWithMAC(api, 1);
    CQDTarget* same = NewTargetWithMAC(api, 1);
    CQDTarget* otherDevice = NewTargetWithMAC(api, 2);
    CQDTarget* without = NewTargetWithMAC(api, -1);
    CQDTarget* emptyValue = api.NewTarget();
    // Asking for the property with true creates it, here without a value, so that it exists but is
    // empty.
    emptyValue->GetRootProperty()->FindProperty("MACAddress", true);
    CQDTarget* emptyValue2 = api.NewTarget();
    emptyValue2->GetRootProperty()->FindProperty("MACAddress", true);
    // An empty list merges unconditionally.
    same->GetRootProperty()->FindProperty("Extra", true)->SetInt(1);
    EXPECT_TRUE(conditions->MergeIfMatch(same, without));
    EXPECT_NE(without->GetRootProperty()->FindProperty("Extra", false), nullptr);
    // Takes out whatever the unconditional merge brought in, so that this target again has no
    // MACAddress for the checks below.
    without->GetRootProperty()->RemoveAllChildren();

    conditions->AddNew()->SetPath("MACAddress");
    EXPECT_TRUE(conditions->MergeIfMatch(same, a));
    EXPECT_NE(a->GetRootProperty()->FindProperty("Extra", false), nullptr);
    // Addresses 2 and 1 differ. The next two checks leave the property out on the source side and
    // then on the receiving side; either is enough to prevent a match.
    EXPECT_FALSE(conditions->MergeIfMatch(otherDevice, a));
    EXPECT_FALSE(conditions->MergeIfMatch(without, a));
    EXPECT_FALSE(conditions->MergeIfMatch(a, without));
    // Two empty values are equal but identify no device, so they must not count as a match.
    EXPECT_FALSE(conditions->MergeIfMatch(emptyValue, emptyValue2));
    for (CQDTarget* target : {a, same, otherDevice, without, emptyValue, emptyValue2})
        target->Destroy(false);
    api.Terminate();
}

namespace
{
// Counts every target that goes through the configured delete function. The function replaces the
// deletion itself, so it has to delete the target as well as count it.
std::atomic<int> g_nDeletedTargets{0};
void DeleteCounted(CQDCMApi*, CQDTarget* target)
{
    ++g_nDeletedTargets;
    delete target;
}
}  // namespace

TEST(TargetList, MergeAddRemoveAndDestroy)
{
    CQDCMApi api;
    CQDCMApiConfig config;
    config.SetTargetFunctions(nullptr, DeleteCounted);
    api.Initialize(&config, nullptr);
    g_nDeletedTargets = 0;
    CQDTargetList* list = api.NewTargetList();

    // Without conditions every reply becomes a target, even the same device twice.
    for (int i = 0; i < 2; ++i)
    {
        CQDTarget* reply = NewTargetWithMAC(api, 1);
        // Starts with the opposite of the expected result, so the check below fails if MergeTarget
        // leaves the flag unwritten.
        bool merged = true;
        // The list makes a target of its own and returns that one. The reply stays with the
        // caller, who destroys it in either case, merged or not.
        CQDTarget* listed = list->MergeTarget(reply, &merged);
        EXPECT_FALSE(merged);
        EXPECT_NE(listed, reply);
        EXPECT_EQ(listed->GetTargetList(), list);
        reply->Destroy(false);
    }
    EXPECT_EQ(list->GetCount(), 2);
    // A null reply gives null and adds nothing, and the pointer for the merged flag may be null
    // too.
    EXPECT_EQ(list->MergeTarget(nullptr, nullptr), nullptr);

    // From here on targets with the same address match. The two already listed both have device 1
    // and are not joined by this afterwards.
    api.GetMargeConditionList()->AddNew()->SetPath("MACAddress");
    CQDTarget* reply = NewTargetWithMAC(api, 1);
    bool merged = false;
    CQDTarget* first = list->Begin().Get();
    // Both listed targets match the reply; the first in list order receives it.
    EXPECT_EQ(list->MergeTarget(reply, &merged), first);
    EXPECT_TRUE(merged);
    // A listed target never matches itself.
    EXPECT_NE(list->MergeTarget(first, &merged), first);
    // The flag is true because the other listed target has the same address: first was merged into
    // that one, and the count stays at 2.
    EXPECT_TRUE(merged);
    reply->Destroy(false);
    EXPECT_EQ(list->GetCount(), 2);

    // The replies destroyed above went through the counter too, so only the difference from here
    // is meaningful.
    const int before = g_nDeletedTargets;
    // With true the target is deleted as well as taken out, so first must not be used after this
    // line.
    list->Remove(first, true);
    EXPECT_EQ(g_nDeletedTargets, before + 1);
    EXPECT_EQ(list->GetCount(), 1);
    // DestroyTarget takes a target out of its list.
    CQDTarget* second = list->Begin().Get();
    second->Destroy(false);
    EXPECT_EQ(list->GetCount(), 0);
    // Add hands the target over to the list, which is why Release below deletes both of them and
    // raises the counter by exactly 2.
    list->Add(NewTargetWithMAC(api, 3));
    list->Add(NewTargetWithMAC(api, 4));
    const int beforeRelease = g_nDeletedTargets;
    list->Release();
    EXPECT_EQ(g_nDeletedTargets, beforeRelease + 2);
    api.Terminate();
}

// Looking for a match and adding a new target must be one step under concurrency. Otherwise two
// threads could both miss a device and list it twice, and the final count would exceed 50.
TEST(TargetList, ConcurrentMergesKeepOneTargetPerDevice)
{
    CQDCMApi api;
    api.Initialize(nullptr, nullptr);
    // The condition is in place before any thread starts; without it every reply would become a
    // target of its own.
    api.GetMargeConditionList()->AddNew()->SetPath("MACAddress");
    CQDTargetList* list = api.NewTargetList();
    constexpr int kThreads = 8;
    constexpr int kReplies = 10000;
    constexpr int kDevices = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 8, t + 16 and so on, so each of the 10000 replies is handled
            // once. Every device gets 200 replies, coming from four different threads.
            for (int i = t; i < kReplies; i += kThreads)
            {
                CQDTarget* reply = NewTargetWithMAC(api, i % kDevices);
                // A different value in each reply makes the merges write to the same listed target
                // from several threads, not just compare addresses.
                reply->GetRootProperty()->FindProperty("Reply", true)->SetInt(i);
                bool merged = false;
                list->MergeTarget(reply, &merged);
                reply->Destroy(false);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(list->GetCount(), kDevices);
    list->Release();
    api.Terminate();
}
