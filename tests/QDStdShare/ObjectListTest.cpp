// Tests of TQDObjectListBase / TQDObjectList and their iterators, through small concrete lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TQDObjectList.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Exercises the object lists through two concrete classes: CItemList, which owns and deep-copies
// its elements, and CSharedItemList, which copies pointers and deletes only if told that it owns
// them. g_nLive counts the living CItem objects, and the ObjectListTest fixture compares it before
// and after each of its tests to find leaks and double deletions. CItemList deletes through
// DeleteObject, which records the values in order, so a test can also check what went and when. An
// element added to an owning list belongs to that list from then on.
int g_nLive = 0;

struct CItem
{
    explicit CItem(int value = 0) : nValue(value) { ++g_nLive; }
    CItem(const CItem& other) : nValue(other.nValue) { ++g_nLive; }
    ~CItem() { --g_nLive; }
    // A source value of -1 makes the copy fail.
    CItem& operator=(const CItem& other)
    {
        // CreateObject takes no source, so an element is copied by creating one and then assigning
        // to it. This throw therefore strikes when the new element already exists.
        if (other.nValue == -1)
            throw 1;
        nValue = other.nValue;
        return *this;
    }
    int nValue;
};

class CItemIterator : public TQDObjectListIterator<CItem>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CItemConstIterator : public TQDObjectListConstIterator<CItem>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// A deep list that records what it deletes.
class CItemList : public TQDObjectList<CItem, CItemIterator, CItemConstIterator>
{
public:
    CItemList() = default;
    // The list is emptied here because a base destructor could no longer reach this class's
    // DeleteObject or m_Deleted.
    ~CItemList() override { RemoveAll(); }
    // The list's contents only; the bookkeeping below stays this list's own.
    CItemList& operator=(const CItemList& other)
    {
        Assign(other);
        return *this;
    }
    void DeleteObject(CItem* item) override
    {
        // Lists may hold null cells, so null must not be followed for its value; it is not
        // recorded either.
        if (item == nullptr)
            return;
        m_Deleted.push_back(item->nValue);
        delete item;
    }
    // A null result plays a failed allocation, which the list reports as EQDMemoryAllocException.
    CItem* CreateObject() override { return m_bFailCreate ? nullptr : new CItem(); }

    bool m_bFailCreate = false;
    std::vector<int> m_Deleted;
};

// A list of the base alone: it shares pointers, and deletes only when it owns its entries.
class CSharedItemList : public TQDObjectListBase<CItem, CItemIterator, CItemConstIterator>
{
public:
    explicit CSharedItemList(bool owns) : m_bOwns(owns) {}
    ~CSharedItemList() override { RemoveAll(); }
    CSharedItemList& operator=(const CSharedItemList& other)
    {
        Assign(other);
        return *this;
    }
    void DeleteObject(CItem* item) override
    {
        if (m_bOwns)
            delete item;
    }

    // Assignment copies only the entries and not this flag, so a view assigned from an owner stays
    // a view.
    bool m_bOwns;
};

// A null cell appears as -100, so it shows up in a comparison instead of being followed.
std::vector<int> Values(CItemList& list)
{
    std::vector<int> values;
    for (CItemIterator it = list.Begin(); !it.IsEnd(); it.Next())
        values.push_back(it.Get() != nullptr ? it.Get()->nValue : -100);
    return values;
}

void Fill(CItemList& list, std::initializer_list<int> values)
{
    for (int v : values)
        list.Add(new CItem(v));
}

class ObjectListTest : public ::testing::Test
{
protected:
    // The starting count is remembered instead of assumed to be zero, so a leak in one test is not
    // blamed on the next.
    void SetUp() override { m_nLiveBefore = g_nLive; }
    void TearDown() override { EXPECT_EQ(g_nLive, m_nLiveBefore) << "elements leaked or deleted twice"; }
    int m_nLiveBefore = 0;
};

struct SIndexCase
{
    const char* szName;
    std::function<void(CItemList&)> fnCall;
};

TEST_F(ObjectListTest, BadIndexesRaiseInvalidParam)
{
    const std::vector<std::pair<int, int>> countsAndIndexes = {{3, -1}, {3, 3}, {3, 100}, {0, 0}};
    for (const auto& [count, index] : countsAndIndexes)
    {
        // C++17 does not let a lambda capture a structured binding, so the lambdas capture this
        // plain copy.
        const int i = index;
        // With count 0 and index 0 both swap rows call Swap(0, 0), which must fail too: equal
        // indexes do not excuse an index out of range.
        const SIndexCase cases[] = {
            {"GetAt", [i](CItemList& l) { l.GetAt(i); }},
            {"operator[]", [i](CItemList& l) { l[i]; }},
            {"RemoveAt", [i](CItemList& l) { l.RemoveAt(i); }},
            {"GetNodeAt", [i](CItemList& l) { l.GetNodeAt(i); }},
            {"SwapFirst", [i](CItemList& l) { l.Swap(i, 0); }},
            {"SwapSecond", [i](CItemList& l) { l.Swap(0, i); }},
        };
        for (const SIndexCase& c : cases)
        {
            CItemList list;
            for (int v = 0; v < count; ++v)
                list.Add(new CItem(v));
            TQDExceptionHolder ex = CatchFamily([&] { c.fnCall(list); });
            ASSERT_TRUE(ex) << c.szName << " count " << count << " index " << index;
            EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException") << c.szName;
            EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDStd");
            EXPECT_STREQ(ex->GetFile().GetBuffer(), "TQDObjectList");
            EXPECT_EQ(list.GetCount(), count) << c.szName;
            EXPECT_TRUE(list.m_Deleted.empty()) << c.szName;
        }
    }
}

struct SInsertCase
{
    const char* szName;
    int nIndex;
    std::vector<int> expected;
};

class ObjectListInsert : public ::testing::TestWithParam<SInsertCase>
{
};

TEST_P(ObjectListInsert, ClampsTheIndex)
{
    // An index below 0 acts as 0 and one above the count acts as the count, so -3 puts the 9 first
    // and 99 puts it last. Index 3 is valid here, though GetAt refuses it for three elements.
    const SInsertCase& c = GetParam();
    CItemList list;
    Fill(list, {1, 2, 3});
    CItem* item = new CItem(9);
    EXPECT_EQ(list.InsertAt(c.nIndex, item), item);
    EXPECT_EQ(Values(list), c.expected);

    CItem* fresh = list.InsertNewAt(c.nIndex);
    EXPECT_EQ(fresh->nValue, 0);
    EXPECT_EQ(list.GetCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectListInsert,
    ::testing::Values(SInsertCase{"Negative", -3, {9, 1, 2, 3}}, SInsertCase{"First", 0, {9, 1, 2, 3}},
                      SInsertCase{"Middle", 1, {1, 9, 2, 3}}, SInsertCase{"Last", 2, {1, 2, 9, 3}},
                      SInsertCase{"Count", 3, {1, 2, 3, 9}}, SInsertCase{"Beyond", 99, {1, 2, 3, 9}}),
    [](const ::testing::TestParamInfo<SInsertCase>& info) { return std::string(info.param.szName); });

TEST_F(ObjectListTest, IndexOfFindsTheFirstCellAndNeverNull)
{
    CItemList list;
    CItem* a = list.Add(new CItem(1));
    list.Add(nullptr);
    CItem* b = list.Add(new CItem(2));
    // Cell 1 is null, yet a search for null gives -1. The null cell still takes up a position, so
    // b is found at 2.
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.IndexOf(a), 0);
    EXPECT_EQ(list.IndexOf(b), 2);
    CItem other(5);
    EXPECT_EQ(list.IndexOf(&other), -1);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list[2], b);
}

TEST_F(ObjectListTest, SwapExchangesOrNothing)
{
    CItemList list;
    Fill(list, {1, 2, 3});
    list.Swap(1, 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    list.Swap(0, 2);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 2, 1}));
    EXPECT_NE(ThrownName([&] { list.Swap(0, 3); }), "");
    EXPECT_EQ(Values(list), (std::vector<int>{3, 2, 1}));
}

TEST_F(ObjectListTest, RemoveAtDeletesOnceAndDropsEveryCellOfTheElement)
{
    CItemList list;
    CItem* twice = new CItem(7);
    list.Add(twice);
    list.Add(new CItem(8));
    list.Add(twice);
    // Cells 0 and 2 hold the same pointer. Removing cell 2 must also drop cell 0, which would
    // otherwise point to a deleted element, and 7 is recorded once.
    list.RemoveAt(2);
    EXPECT_EQ(Values(list), (std::vector<int>{8}));
    EXPECT_EQ(list.m_Deleted, (std::vector<int>{7}));
}

TEST_F(ObjectListTest, RemoveAllDeletesFirstToLast)
{
    CItemList list;
    Fill(list, {4, 5, 6});
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_Deleted, (std::vector<int>{4, 5, 6}));
}

TEST_F(ObjectListTest, IteratorsOverEmptyAndMissingLists)
{
    CItemList list;
    CItemIterator it = list.Begin();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(it.Get(), nullptr);
    it.Next();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(it.GetObject(), nullptr);
    // An iterator without a list behaves like one that has reached its end.
    CItemIterator none;
    EXPECT_TRUE(none.IsEnd());
    EXPECT_EQ(none.Get(), nullptr);
    const CItemList& constList = list;
    EXPECT_TRUE(constList.BeginConst().IsEnd());
}

TEST_F(ObjectListTest, RemoveThroughTheIteratorAdvancesIt)
{
    CItemList list;
    Fill(list, {1, 2, 3, 4, 5});
    CItemIterator it = list.Begin();
    while (!it.IsEnd())
    {
        // Remove moves the iterator to the following element, so Next is called only when nothing
        // was removed; doing both would skip the 3 after removing the 2.
        if (it.Get()->nValue % 2 == 0)
            list.Remove(it);
        else
            it.Next();
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.m_Deleted, (std::vector<int>{2, 4}));
    // The iterator is at its end here, and removing there changes nothing.
    list.Remove(it);
    EXPECT_EQ(list.GetCount(), 3);

    CItemList other;
    Fill(other, {9});
    CItemIterator foreign = other.Begin();
    EXPECT_EQ(ThrownName([&] { list.Remove(foreign); }), "EQDInvalidParamException");
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ObjectListTest, IteratorPositionsCanBeSavedAndRestored)
{
    CItemList list;
    Fill(list, {1, 2, 3});
    CItemIterator it = list.Begin();
    it.Next();
    auto saved = it.GetPosition();
    it.Next();
    EXPECT_EQ(it.Get()->nValue, 3);
    it.SetPosition(saved);
    EXPECT_EQ(it.Get()->nValue, 2);
    // A position follows its element and not an index: the iterator stays on 2, although that
    // element moves from index 1 to index 2.
    list.InsertAt(0, new CItem(0));
    EXPECT_EQ(it.Get()->nValue, 2);
}

TEST_F(ObjectListTest, CopiesAreDeepAndSelfAssignmentKeepsTheElements)
{
    CItemList source;
    Fill(source, {1, 2, 3});
    CItemList copy;
    Fill(copy, {9});
    copy = source;
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy.m_Deleted, (std::vector<int>{9}));
    EXPECT_NE(copy.GetAt(0), source.GetAt(0));
    copy.GetAt(0)->nValue = 10;
    EXPECT_EQ(source.GetAt(0)->nValue, 1);

    CItemList& alias = copy;
    // A list that emptied itself before copying would lose its elements here, since source and
    // target are the same.
    copy = alias;
    copy.Assign(alias);
    EXPECT_EQ(Values(copy), (std::vector<int>{10, 2, 3}));

    // CopyFrom appends. Given the list itself, it copies the three elements present at the start
    // and does not chase its own growing end.
    copy.CopyFrom(alias);
    EXPECT_EQ(Values(copy), (std::vector<int>{10, 2, 3, 10, 2, 3}));

    CItemList empty;
    copy.Assign(empty);
    EXPECT_EQ(copy.GetCount(), 0);
    // Seven deletions are the 9 replaced by the first assignment and the six elements dropped just
    // now, so the self-assignments deleted nothing.
    EXPECT_EQ(copy.m_Deleted.size(), 7u);
}

TEST_F(ObjectListTest, CreateFailuresAddNothing)
{
    CItemList list;
    Fill(list, {1});
    list.m_bFailCreate = true;
    const std::function<void()> calls[] = {[&] { list.AddNew(); }, [&] { list.InsertNewAt(0); },
                                           [&] { list.CloneObject(list.GetAt(0)); }};
    for (const auto& call : calls)
    {
        TQDExceptionHolder ex = CatchFamily(call);
        ASSERT_TRUE(ex);
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDMemoryAllocException");
        EXPECT_STREQ(ex->GetFile().GetBuffer(), "TQDObjectList");
        EXPECT_EQ(list.GetCount(), 1);
    }
    // Creation works again, so the errors below come from the null source, whether passed to
    // CloneObject directly or met in a cell by Assign.
    list.m_bFailCreate = false;
    EXPECT_EQ(ThrownName([&] { list.CloneObject(nullptr); }), "EQDNullObjectException");
    CItemList withNull;
    withNull.Add(nullptr);
    EXPECT_EQ(ThrownName([&] { list.Assign(withNull); }), "EQDNullObjectException");
}

TEST_F(ObjectListTest, AFailingElementCopyLeavesNoElementBehind)
{
    CItemList source;
    Fill(source, {1, -1, 3});
    CItemList copy;
    // The 1 is copied, then the assignment from -1 throws and the 3 is never reached. The
    // fixture's count shows that the half-made second element was released.
    EXPECT_ANY_THROW(copy.Assign(source));
    EXPECT_EQ(Values(copy), (std::vector<int>{1}));
}

TEST_F(ObjectListTest, BaseListsShareTheirElements)
{
    CSharedItemList owner(true);
    owner.Add(new CItem(1));
    owner.Add(new CItem(2));
    {
        CSharedItemList view(false);
        // The view drops its pointers without deleting when the scope ends; if it owned them, both
        // elements would be deleted twice.
        view = owner;
        EXPECT_EQ(view.GetCount(), 2);
        EXPECT_EQ(view.GetAt(0), owner.GetAt(0));
    }
    CSharedItemList& alias = owner;
    // An owner that deleted its entries before copying them from itself would be left with
    // pointers to dead elements.
    owner = alias;
    EXPECT_EQ(owner.GetCount(), 2);
    EXPECT_EQ(owner.GetAt(1)->nValue, 2);
}
} // namespace
