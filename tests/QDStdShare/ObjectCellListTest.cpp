// Tests of TQDObjectCellList: it keeps the order and the iterators of a std::list<T*> through any
// mix of insertions and removals, with its cells reused.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "TQDObjectCellList.h"

namespace
{
struct SItem
{
    int nValue;
};

template <class TList>
std::vector<int> Values(const TList& list)
{
    std::vector<int> out;
    for (const SItem* p : list)
        out.push_back(p->nValue);
    return out;
}

template <class TList>
std::vector<int> ValuesBackwards(const TList& list)
{
    std::vector<int> out;
    for (auto it = list.end(); it != list.begin();)
        out.push_back((*--it)->nValue);
    return out;
}
} // namespace

// A long random run of every operation on both lists, with iterators held across the changes the
// way the collections' walkers hold them: the same elements in the same order, and every held
// iterator on the same element, at every step.
TEST(ObjectCellListTest, FollowsAStdListThroughEveryOperation)
{
    std::vector<SItem> items(64);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].nValue = static_cast<int>(i);
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };

    TQDObjectCellList<SItem> cells;
    std::list<SItem*> model;
    // Held iterators at the same place in both lists; one whose cell goes is dropped.
    std::vector<std::pair<TQDObjectCellList<SItem>::iterator, std::list<SItem*>::iterator>> held;
    auto at = [&](size_t index) {
        auto c = cells.begin();
        auto m = model.begin();
        std::advance(c, static_cast<std::ptrdiff_t>(index));
        std::advance(m, static_cast<std::ptrdiff_t>(index));
        return std::make_pair(c, m);
    };
    auto forget = [&](SItem* gone) {
        for (auto it = held.begin(); it != held.end();)
            it = it->second != model.end() && *it->second == gone ? held.erase(it) : std::next(it);
    };

    for (int step = 0; step < 4000; ++step)
    {
        SItem* item = &items[pick(items.size())];
        const size_t n = model.size();
        switch (pick(n == 0 ? 2 : 9))
        {
        case 0:
            cells.push_back(item);
            model.push_back(item);
            break;
        case 1:
        {
            auto [c, m] = at(pick(n + 1));
            EXPECT_EQ(*cells.insert(c, item), *model.insert(m, item));
            break;
        }
        case 2:
        {
            auto [c, m] = at(pick(n));
            forget(*m);
            auto nextCell = cells.erase(c);
            auto nextModel = model.erase(m);
            EXPECT_EQ(nextCell == cells.end(), nextModel == model.end());
            if (nextModel != model.end())
            {
                EXPECT_EQ(*nextCell, *nextModel);
            }
            break;
        }
        case 3:
            forget(model.front());
            cells.pop_front();
            model.pop_front();
            break;
        case 4:
            forget(model.back());
            cells.pop_back();
            model.pop_back();
            break;
        case 5:
        {
            SItem* gone = *at(pick(n)).second;
            forget(gone);
            cells.remove(gone);
            model.remove(gone);
            break;
        }
        case 6:
            held.push_back(at(pick(n + 1)));
            break;
        case 7:
            // Held iterators step on; one at the end stays there.
            for (auto& [c, m] : held)
            {
                if (m != model.end())
                {
                    ++c;
                    ++m;
                }
            }
            break;
        default:
            if (pick(50) == 0)
            {
                cells.clear();
                model.clear();
                held.clear();
            }
            break;
        }
        ASSERT_EQ(cells.size(), model.size()) << step;
        ASSERT_EQ(cells.empty(), model.empty());
        ASSERT_EQ(Values(cells), Values(model)) << step;
        ASSERT_EQ(ValuesBackwards(cells), ValuesBackwards(model)) << step;
        for (const auto& [c, m] : held)
        {
            ASSERT_EQ(c == cells.end(), m == model.end()) << step;
            if (m != model.end())
            {
                ASSERT_EQ(*c, *m) << step;
            }
        }
    }
}

TEST(ObjectCellListTest, EndAndBeginOfAnEmptyList)
{
    TQDObjectCellList<SItem> cells;
    SItem a {1};
    SItem b {2};
    EXPECT_TRUE(cells.begin() == cells.end());
    // An end iterator taken while empty stays the end; the first element is at begin.
    auto end = cells.end();
    TQDObjectCellList<SItem>::const_iterator constEnd = cells.cend();
    cells.push_back(&a);
    EXPECT_TRUE(end == cells.end());
    EXPECT_TRUE(constEnd == cells.cend());
    EXPECT_EQ(*cells.begin(), &a);
    // Emptied and filled again, it starts over.
    cells.pop_back();
    EXPECT_TRUE(cells.begin() == cells.end());
    cells.push_back(&b);
    cells.push_back(&a);
    EXPECT_EQ(Values(cells), (std::vector<int> {2, 1}));
    EXPECT_EQ(cells.front(), &b);
    EXPECT_EQ(cells.back(), &a);
}
