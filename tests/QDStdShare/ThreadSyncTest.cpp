// QDStdShare - base library tests
// CQDThreadSync, CQDThreadLock and CQDLockableObject: recursion, holder scope, lock errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "QDCompiler.h"
#include "QDException.h"
#include "QDLockableObject.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

namespace
{
// Whether another thread can take the sync while this thread holds it `held` times. When it
// cannot, this thread lets go fully so the other can finish, then takes its holds back.
bool FreeForOtherThread(CQDThreadSync& sync, int held)
{
    // Atomic because the helper thread sets it while this thread polls it with no lock in common.
    std::atomic<bool> taken {false};
    std::thread other([&] {
        if (sync.Lock())
        {
            taken = true;
            sync.Unlock();
        }
    });
    // A busy sync can only be told by a timeout: up to 50 naps of 2 ms, so at least 100 ms pass
    // before the answer is "taken". A free sync ends the loop as soon as the helper reports.
    for (int i = 0; i < 50 && !taken; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Copied before the holds are given back, because from then on the helper gets in and sets the
    // flag.
    const bool result = taken;
    if (!result)
    {
        // `held` must be the exact number of holds. With one too few released, the helper stays
        // blocked in Lock and the join below never returns.
        for (int i = 0; i < held; ++i)
            sync.Unlock();
        // Joined before the holds are retaken; otherwise this thread could win the sync again and
        // wait for a helper that waits for it.
        other.join();
        for (int i = 0; i < held; ++i)
            sync.Lock();
        return false;
    }
    other.join();
    return true;
}

// ThreadSanitizer reports a deliberate unlock of a mutex the caller does not hold as an error, so
// the tests of that failure path run only in the other builds.
#if defined(QD_THREAD_SANITIZER)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself.
#define QD_SKIP_WRONG_UNLOCK_UNDER_TSAN()                                            \
    if (kUnderThreadSanitizer)                                                       \
    GTEST_SKIP() << "ThreadSanitizer treats the deliberate wrong unlock as an error"

// Hands out the inherited m_ThreadSync, since FreeForOtherThread probes a CQDThreadSync and not a
// lockable object.
class CTestLockable : public CQDLockableObject
{
public:
    CQDThreadSync& Sync() { return m_ThreadSync; }
};
} // namespace

TEST(ThreadSyncTest, RecursiveLockIsFreeOnlyAfterAsManyUnlocks)
{
    CQDThreadSync sync;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sync.Lock());
    EXPECT_FALSE(FreeForOtherThread(sync, 3));
    ASSERT_TRUE(sync.Unlock());
    ASSERT_TRUE(sync.Unlock());
    // The first probe put its three holds back, so the two unlocks leave exactly one, which is the
    // count passed here.
    EXPECT_FALSE(FreeForOtherThread(sync, 1));
    ASSERT_TRUE(sync.Unlock());
    EXPECT_TRUE(FreeForOtherThread(sync, 0));
}

TEST(ThreadSyncTest, UnlockWithoutHoldFails)
{
    QD_SKIP_WRONG_UNLOCK_UNDER_TSAN();
    CQDThreadSync sync;
    EXPECT_FALSE(sync.Unlock());
    ASSERT_TRUE(sync.Lock());
    bool otherUnlocked = true;
    // The join comes before the flag is read, so a plain bool is enough. The refused unlock must
    // also leave this thread's hold in place, which the last Unlock proves.
    std::thread([&] { otherUnlocked = sync.Unlock(); }).join();
    EXPECT_FALSE(otherUnlocked);
    EXPECT_TRUE(sync.Unlock());
}

TEST(ThreadLockTest, NullSyncDoesNothing)
{
    CQDThreadLock lock(nullptr);
    EXPECT_FALSE(lock.Lock());
    EXPECT_FALSE(lock.Unlock());
}

TEST(ThreadLockTest, DestructorReleasesTheHoldersLock)
{
    CQDThreadSync sync;
    {
        CQDThreadLock lock(&sync);
        ASSERT_TRUE(lock.Lock());
        EXPECT_FALSE(FreeForOtherThread(sync, 1));
    }
    EXPECT_TRUE(FreeForOtherThread(sync, 0));
}

// A holder whose Lock was never called (or failed) must not release a hold taken elsewhere.
TEST(ThreadLockTest, HolderWithoutLockLeavesOuterHoldAlone)
{
    CQDThreadSync sync;
    ASSERT_TRUE(sync.Lock());
    {
        CQDThreadLock lock(&sync);
    }
    EXPECT_TRUE(sync.Unlock()) << "the outer hold was released by the holder";
    EXPECT_TRUE(FreeForOtherThread(sync, 0));
}

TEST(ThreadLockTest, NestedHoldersOnOneSync)
{
    CQDThreadSync sync;
    {
        CQDThreadLock outer(&sync);
        ASSERT_TRUE(outer.Lock());
        {
            CQDThreadLock inner(&sync);
            ASSERT_TRUE(inner.Lock());
            // Locked twice through one holder, yet after the scope the sync must be back to
            // outer's single hold. A hold left over would hang the probe in its join, and one
            // released too many would make it report free.
            ASSERT_TRUE(inner.Lock());
        }
        EXPECT_FALSE(FreeForOtherThread(sync, 1));
    }
    EXPECT_TRUE(FreeForOtherThread(sync, 0));
}

TEST(ThreadLockTest, SerialisesCounterUpdates)
{
    CQDThreadSync sync;
    // Deliberately a plain int: only the lock orders the increments. A lost update or a failed
    // Lock shows as a total below 4 * 5000 = 20000.
    int counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                CQDThreadLock lock(&sync);
                if (lock.Lock())
                    ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(LockableObjectTest, LockIsRecursive)
{
    CTestLockable obj;
    EXPECT_TRUE(obj.Lock());
    EXPECT_TRUE(obj.Lock());
    EXPECT_TRUE(obj.Unlock());
    EXPECT_TRUE(obj.Unlock());
    EXPECT_TRUE(FreeForOtherThread(obj.Sync(), 0));
}

TEST(LockableObjectTest, UnlockWithoutHoldThrows)
{
    QD_SKIP_WRONG_UNLOCK_UNDER_TSAN();
    CTestLockable obj;
    try
    {
        obj.Unlock();
        FAIL() << "no exception";
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        EXPECT_STREQ(pEx->GetName().GetBuffer(), "EQDUnlockException");
        EXPECT_STREQ(pEx->GetModule().GetBuffer(), "QDStd");
        EXPECT_STREQ(pEx->GetFile().GetBuffer(), "QDLockableObject");
    }
}

TEST(LockableObjectTest, UnlockByOtherThreadThrows)
{
    QD_SKIP_WRONG_UNLOCK_UNDER_TSAN();
    CTestLockable obj;
    ASSERT_TRUE(obj.Lock());
    bool threw = false;
    // The catch has to sit inside the thread's function, as an exception that leaves a std::thread
    // ends the whole process.
    std::thread([&] {
        try
        {
            obj.Unlock();
        }
        catch (EQDException* pEx)
        {
            TQDExceptionHolder holder(pEx);
            threw = dynamic_cast<EQDUnlockException*>(pEx) != nullptr;
        }
    }).join();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(obj.Unlock());
}

TEST(LockableObjectTest, CopyGetsItsOwnUnlockedSync)
{
    CTestLockable a;
    ASSERT_TRUE(a.Lock());
    // Copied while a is held. If b took over the hold or shared the sync, the helper thread could
    // not lock it.
    CTestLockable b(a);
    EXPECT_TRUE(FreeForOtherThread(b.Sync(), 0));
    b = a;
    EXPECT_TRUE(FreeForOtherThread(b.Sync(), 0));
    EXPECT_TRUE(a.Unlock());
}
