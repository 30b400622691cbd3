// cmapi tests
// TargetListTest: the target list's entries: a target listed twice leaves by its first entry,
// an unlisted one changes nothing, and the order of the others holds through removals in any
// order (the list indexes its entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "QDTarget.h"
#include "QDTargetList.h"

namespace
{
std::vector<CQDTarget*> Entries(CQDTargetList& list)
{
    std::vector<CQDTarget*> entries;
    for (CQDTargetIterator it = list.Begin(); !it.IsEnd(); it.Next())
        entries.push_back(it.Get());
    return entries;
}
} // namespace

TEST(TargetList, RemoveTakesTheFirstEntryOfATarget)
{
    CQDTargetList list;
    CQDTarget a, b, c, unlisted;
    for (CQDTarget* p : {&a, &b, &a, &c})
        list.Add(p);
    list.Remove(&a, false);
    EXPECT_EQ(Entries(list), (std::vector<CQDTarget*>{&b, &a, &c}));
    list.Remove(&unlisted, false);
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove(&a, false);
    list.Remove(&a, false);
    EXPECT_EQ(Entries(list), (std::vector<CQDTarget*>{&b, &c}));
    list.Add(&a);
    EXPECT_EQ(Entries(list), (std::vector<CQDTarget*>{&b, &c, &a}));
    list.Remove(&b, false);
    list.Remove(&c, false);
    list.Remove(&a, false);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(TargetList, RemovalsInAnyOrderKeepTheOthersInOrder)
{
    CQDTargetList list;
    std::vector<std::unique_ptr<CQDTarget>> targets;
    for (int i = 0; i < 2000; ++i)
        list.Add(targets.emplace_back(new CQDTarget).get());
    std::vector<CQDTarget*> kept;
    std::vector<CQDTarget*> removed;
    std::mt19937 random(42);
    for (auto& target : targets)
        (random() % 2 == 0 ? kept : removed).push_back(target.get());
    std::shuffle(removed.begin(), removed.end(), random);
    for (CQDTarget* p : removed)
        list.Remove(p, false);
    EXPECT_EQ(Entries(list), kept);
}
