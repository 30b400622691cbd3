// Tests of TQDObjectPool: objects made and deleted in any order keep their contents, slots are
// used again, a failing constructor gives its slot back, Reset and deleting all objects at once
// make the next objects rise in address again, and threads may make and delete objects at the
// same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TQDObjectPool.h"

namespace
{
// An object that counts the living ones and may refuse to be made.
struct CItem
{
    explicit CItem(int n) : nValue(n), strText(std::to_string(n) + " with a text long enough for a block")
    {
        if (n < 0)
            throw std::runtime_error("refused");
        ++nLiving;
    }
    ~CItem() { --nLiving; }
    int nValue;
    std::string strText;
    static std::atomic<int> nLiving;
};
std::atomic<int> CItem::nLiving{0};

using TPool = TQDObjectPool<CItem, 4>;

// Objects with the values 0 to nCount - 1, made one after the other.
std::vector<CItem*> MakeItems(TPool& pool, int nCount)
{
    std::vector<CItem*> items;
    for (int i = 0; i < nCount; ++i)
        items.push_back(pool.New(i));
    return items;
}

bool Rising(const std::vector<CItem*>& items)
{
    return std::is_sorted(items.begin(), items.end(), std::less<CItem*>());
}

TEST(ObjectPoolTest, ObjectsKeepTheirContentsAndSlotsAreUsedAgain)
{
    TPool pool;
    std::vector<CItem*> items = MakeItems(pool, 10);  // three blocks of four
    EXPECT_EQ(10u, pool.GetLiveCount());
    EXPECT_EQ(10, CItem::nLiving);
    EXPECT_EQ(10u, std::set<CItem*>(items.begin(), items.end()).size());
    // Within a block the objects follow each other.
    EXPECT_EQ(items[0] + 1, items[1]);
    EXPECT_EQ(items[2] + 1, items[3]);
    // Every other one goes; the others keep their contents; new ones take the freed slots.
    std::set<CItem*> freed;
    for (int i = 0; i < 10; i += 2)
    {
        freed.insert(items[i]);
        pool.Delete(items[i]);
    }
    pool.Delete(nullptr);
    for (int i = 1; i < 10; i += 2)
    {
        EXPECT_EQ(i, items[i]->nValue);
        EXPECT_EQ(std::to_string(i) + " with a text long enough for a block", items[i]->strText);
    }
    for (int i = 0; i < 10; i += 2)
    {
        items[i] = pool.New(100 + i);
        EXPECT_EQ(1u, freed.count(items[i]));
    }
    EXPECT_EQ(10u, pool.GetLiveCount());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i % 2 == 0 ? 100 + i : i, items[i]->nValue);
    for (CItem* item : items)
        pool.Delete(item);
    EXPECT_EQ(0u, pool.GetLiveCount());
    EXPECT_EQ(0, CItem::nLiving);
}

TEST(ObjectPoolTest, AFailingConstructorGivesItsSlotBack)
{
    TPool pool;
    CItem* first = pool.New(1);
    EXPECT_THROW(pool.New(-1), std::runtime_error);
    EXPECT_EQ(1u, pool.GetLiveCount());
    CItem* second = pool.New(2);
    EXPECT_EQ(first + 1, second);
    pool.Delete(first);
    pool.Delete(second);
    EXPECT_EQ(0, CItem::nLiving);
}

TEST(ObjectPoolTest, ResetMakesTheNextObjectsRiseAgainOnlyWhenAllAreGone)
{
    TPool pool;
    std::vector<CItem*> items = MakeItems(pool, 8);
    const std::vector<CItem*> first(items);
    // Deleted first to last, the slots would come back last first.
    for (CItem* item : items)
        pool.Delete(item);
    pool.Reset();
    items = MakeItems(pool, 8);
    // The same blocks in the same order as when they were made.
    EXPECT_EQ(first, items);
    // With an object alive Reset changes nothing: the freed slot comes next.
    pool.Delete(items[5]);
    pool.Reset();
    EXPECT_EQ(items[5], pool.New(5));
    for (CItem* item : items)
        pool.Delete(item);
    EXPECT_EQ(0, CItem::nLiving);
    EXPECT_TRUE(Rising(std::vector<CItem*>(first.begin(), first.begin() + 4)));
}

// Deleting all objects at once leaves the slots as Reset does; deleting some leaves the others
// whole and gives the slots back for the next objects.
TEST(ObjectPoolTest, DeleteEachOfAllResetsTheSlotsAndOfSomeGivesThemBack)
{
    TPool pool;
    std::vector<CItem*> items = MakeItems(pool, 10);
    const std::vector<CItem*> first(items);
    // Given in an order unlike the slots', with a null among them.
    std::vector<CItem*> some = {items[7], nullptr, items[2], items[5]};
    pool.DeleteEach(some);
    EXPECT_EQ(7u, pool.GetLiveCount());
    EXPECT_EQ(7, CItem::nLiving);
    for (int i : {0, 1, 3, 4, 6, 8, 9})
        EXPECT_EQ(std::to_string(i) + " with a text long enough for a block", items[static_cast<size_t>(i)]->strText);
    std::set<CItem*> again;
    for (int i = 0; i < 3; ++i)
        again.insert(pool.New(100 + i));
    EXPECT_EQ(again, (std::set<CItem*>{items[2], items[5], items[7]}));
    for (CItem* item : again)
        items[static_cast<size_t>(std::find(first.begin(), first.end(), item) - first.begin())] = item;

    pool.DeleteEach(items);
    EXPECT_EQ(0u, pool.GetLiveCount());
    EXPECT_EQ(0, CItem::nLiving);
    items = MakeItems(pool, 10);
    EXPECT_EQ(first, items);
    pool.DeleteEach(items);
    pool.DeleteEach(std::vector<CItem*>());
    EXPECT_EQ(0u, pool.GetLiveCount());
}

// Held slots stay out of New's reach until they are given back, then come out first, in the
// order single Deletes at that point would have left them; the objects end at once.
TEST(ObjectPoolTest, HeldSlotsComeBackTogetherAsSingleDeletesLeaveThem)
{
    TPool pool;
    TPool single;
    std::vector<CItem*> items = MakeItems(pool, 6);
    std::vector<CItem*> singles = MakeItems(single, 6);
    TPool::CHeld held;
    for (size_t i : {4u, 1u, 2u})
        pool.Hold(held, items[i]);
    pool.Hold(held, nullptr);
    EXPECT_EQ(3 + 6, CItem::nLiving);
    EXPECT_EQ(6u, pool.GetLiveCount());
    CItem* pOther = pool.New(10);
    EXPECT_EQ(0u, (std::set<CItem*>{items[1], items[2], items[4]}).count(pOther));
    pool.Delete(pOther);
    CItem* pSingleOther = single.New(10);
    single.Delete(pSingleOther);

    pool.GiveBack(held);
    pool.GiveBack(held);
    for (size_t i : {4u, 1u, 2u})
        single.Delete(singles[i]);
    EXPECT_EQ(3u, pool.GetLiveCount());
    for (size_t i : {2u, 1u, 4u})
    {
        EXPECT_EQ(items[i], pool.New(static_cast<int>(i)));
        EXPECT_EQ(singles[i], single.New(static_cast<int>(i)));
    }
    EXPECT_EQ(pOther, pool.New(10));
    EXPECT_EQ(pSingleOther, single.New(10));
    pool.Delete(pOther);
    single.Delete(pSingleOther);
    pool.DeleteEach(items);
    single.DeleteEach(singles);
    EXPECT_EQ(0u, pool.GetLiveCount());
    EXPECT_EQ(0, CItem::nLiving);
}

using TThreadPool = TQDObjectPool<CItem, 16>;

// Runs work(pool, t) on four threads t at once over one pool; each returns the objects it found
// spoilt. None may be, and no object may outlive the threads.
void RunFourThreads(const std::function<int(TThreadPool&, int)>& work)
{
    TThreadPool pool;
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { failures[static_cast<size_t>(t)] = work(pool, t); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_EQ(0u, pool.GetLiveCount());
    EXPECT_EQ(0, CItem::nLiving);
}

TEST(ObjectPoolTest, ThreadsMakeAndDeleteObjectsTogether)
{
    RunFourThreads([](TThreadPool& pool, int t) {
        int nFailures = 0;
        std::vector<CItem*> held;
        for (int round = 0; round < 2000; ++round)
        {
            held.push_back(pool.New(t * 100000 + round));
            if (round % 3 == 2)
            {
                // Check and give back all but the last.
                for (size_t i = 0; i + 1 < held.size(); ++i)
                {
                    if (held[i]->nValue / 100000 != t)
                        ++nFailures;
                    pool.Delete(held[i]);
                }
                held.erase(held.begin(), held.end() - 1);
            }
        }
        for (CItem* item : held)
            pool.Delete(item);
        return nFailures;
    });
}

// Batches given back at once by some threads while others make and delete single objects: no
// object is lost or given out twice.
TEST(ObjectPoolTest, ThreadsDeleteBatchesBesideSingleObjects)
{
    RunFourThreads([](TThreadPool& pool, int t) {
        int nFailures = 0;
        for (int round = 0; round < 1000; ++round)
        {
            std::vector<CItem*> held;
            for (int i = 0; i < 3; ++i)
                held.push_back(pool.New(t * 100000 + round));
            for (CItem* item : held)
                nFailures += item->nValue == t * 100000 + round ? 0 : 1;
            if (t % 2 == 0)
                pool.DeleteEach(held);
            else
                for (CItem* item : held)
                    pool.Delete(item);
        }
        return nFailures;
    });
}

} // namespace
