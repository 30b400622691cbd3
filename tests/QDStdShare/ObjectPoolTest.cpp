// Tests of TQDObjectPool: objects made and deleted in any order keep their contents, slots are
// used again, a failing constructor gives its slot back, and threads may make and delete objects
// at the same time.
#include <gtest/gtest.h>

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

} // namespace
