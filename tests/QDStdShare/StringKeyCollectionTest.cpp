// Tests of TQDStringKeyCollectionBase / TQDStringKeyCollection: names, the merge copy, removal
// while walking, and the collection's own lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TQDStringKeyCollection.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Counted from several threads in the lock test.
std::atomic<int> g_nLive {0};

// Every usable constructor adds one to g_nLive and the destructor takes one away, so a leak or a
// double delete shows as a changed count. With the copy constructor deleted, an element can be
// duplicated only by creating another and assigning to it.
struct CNamed
{
    CNamed() { ++g_nLive; }
    // A null name becomes the empty string, because building a std::string from a null pointer is
    // undefined.
    CNamed(const char* name, int value) : strName(name != nullptr ? name : ""), nValue(value) { ++g_nLive; }
    CNamed(const CNamed&) = delete;
    ~CNamed() { --g_nLive; }
    // Copies the value only: an element keeps the name it was made for.
    CNamed& operator=(const CNamed& other)
    {
        nValue = other.nValue;
        return *this;
    }
    std::string strName;
    int nValue = 0;
};

// The two lists a collection can keep its elements in: a std::list, or an array of cells.
class CNamedListIterator : public TQDObjectListIterator<CNamed>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CNamedListConstIterator : public TQDObjectListConstIterator<CNamed>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

class CNamedCellIterator : public TQDObjectCellIterator<CNamed>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CNamedCellConstIterator : public TQDObjectCellConstIterator<CNamed>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};

template <class TIterator, class TConstIterator>
class TNamedCollection : public TQDStringKeyCollection<CNamed, TIterator, TConstIterator>
{
    using Base = TQDStringKeyCollection<CNamed, TIterator, TConstIterator>;

public:
    TNamedCollection() = default;
    // RemoveAll has to run here, while DeleteObject still dispatches to this class and m_Deleted
    // still exists. By the time a base destructor runs, both are gone.
    ~TNamedCollection() override { this->RemoveAll(); }
    TNamedCollection& operator=(const TNamedCollection& other)
    {
        // Only the base part is assigned. m_Deleted and m_bFailCreate stay the target's own, so a
        // test can read which of the target's elements an assignment deleted.
        Base::operator=(other);
        return *this;
    }
    void DeleteObject(CNamed* item) override
    {
        if (item == nullptr)
            return;
        // The value is recorded before the delete, while the element can still be read. The vector
        // therefore lists values in deletion order.
        m_Deleted.push_back(item->nValue);
        delete item;
    }
    // The name "fail" (or every name while m_bFailCreate) makes nothing.
    CNamed* CreateObject(const char* name) override
    {
        // Returning null stands for a failed creation. The tests expect the collection to turn it
        // into EQDMemoryAllocException.
        if (m_bFailCreate || std::string(name != nullptr ? name : "") == "fail")
            return nullptr;
        // The value starts at 0, so a clone that shows its source's value must have been assigned
        // to after creation.
        return new CNamed(name, 0);
    }

    bool m_bFailCreate = false;
    std::vector<int> m_Deleted;
};

using CNamedListCollection = TNamedCollection<CNamedListIterator, CNamedListConstIterator>;
using CNamedCellCollection = TNamedCollection<CNamedCellIterator, CNamedCellConstIterator>;
using CollectionTypes = ::testing::Types<CNamedListCollection, CNamedCellCollection>;

// Walks the collection with its own iterator and gives one "name=value" text for each element. The
// name is read from the element, not from the collection's look-up, so an element that Find no
// longer reaches is still listed.
template <class TCollection>
std::vector<std::string> Order(TCollection& c)
{
    std::vector<std::string> out;
    for (auto it = c.Begin(); !it.IsEnd(); it.Next())
        out.push_back(it.Get()->strName + "=" + std::to_string(it.Get()->nValue));
    return out;
}

// Ownership of the new element passes to the collection, which later frees it through
// DeleteObject. The element is built before Add is entered, so a thread that waits in Add has
// already raised g_nLive; that is why the counter is atomic.
template <class TCollection>
CNamed* AddValue(TCollection& c, const char* name, int value)
{
    return c.Add(name, new CNamed(name, value));
}

template <class TCollection>
class StringKeyCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { m_nLiveBefore = g_nLive; }
    // The collections are locals of the test body, so their destructors have run by now and the
    // count must be back at the value SetUp stored.
    void TearDown() override { EXPECT_EQ(g_nLive, m_nLiveBefore) << "elements leaked or deleted twice"; }
    int m_nLiveBefore = 0;
};
TYPED_TEST_SUITE(StringKeyCollectionTest, CollectionTypes);

TYPED_TEST(StringKeyCollectionTest, BadIndexesRaiseInvalidParam)
{
    for (int count : {0, 2})
    {
        // With count 0 the indexes are -1, 0 and 5; with count 2 they are -1, 2 and 7. The middle
        // one is the first index past the end.
        for (int index : {-1, count, count + 5})
        {
            TypeParam c;
            for (int i = 0; i < count; ++i)
                c.AddNew(nullptr);
            TQDExceptionHolder ex = CatchFamily([&] { c.GetAt(index); });
            ASSERT_TRUE(ex) << count << "/" << index;
            EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException");
            EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDStd");
            EXPECT_STREQ(ex->GetFile().GetBuffer(), "TQDStringKeyCollection");
            EXPECT_NE(ThrownName([&] { c.GetNodeAt(index); }), "");
        }
    }
    TypeParam c;
    AddValue(c, "a", 1);
    AddValue(c, "b", 2);
    EXPECT_EQ(c.GetAt(1)->nValue, 2);
}

// The second Add takes over the name: Find gives q, while p keeps its place at index 0 but can no
// longer be found. Remove("x") then deletes q alone, and the name does not fall back to p.
TYPED_TEST(StringKeyCollectionTest, AddUnderAUsedNameKeepsBothElements)
{
    TypeParam c;
    CNamed* p = AddValue(c, "x", 1);
    CNamed* q = AddValue(c, "x", 2);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.Find("x"), q);
    EXPECT_EQ(c.GetAt(0), p);
    c.Remove("x");
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(c.Find("x"), nullptr);
    EXPECT_EQ(c.GetAt(0), p);
    AddValue(c, "y", 3);
    c.RemoveAll();
    // Value 2 went with Remove("x"); RemoveAll then deleted the rest in list order, 1 and 3.
    EXPECT_EQ(c.m_Deleted, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.Find("y"), nullptr);
}

struct SAddNewCase
{
    const char* szName;
    std::vector<const char*> present;
    const char* szArgument;
    const char* szStoredAs;   // null: AddNew throws EQDInvalidParamException
};

class StringKeyAddNew : public ::testing::TestWithParam<SAddNewCase>
{
};

// Fills a collection with the names in c.present, calls AddNew once and checks either the refusal
// or the stored name. It is a template so that one table of cases serves both kinds of collection.
template <class TCollection>
void ExpectAddNew(const SAddNewCase& c)
{
    TCollection collection;
    for (const char* name : c.present)
        AddValue(collection, name, 1);
    const int count = collection.GetCount();
    if (c.szStoredAs == nullptr)
    {
        EXPECT_EQ(ThrownName([&] { collection.AddNew(c.szArgument); }), "EQDInvalidParamException");
        // A refused name must leave the collection as it was, with no half-added element.
        EXPECT_EQ(collection.GetCount(), count);
        return;
    }
    CNamed* added = collection.AddNew(c.szArgument);
    // On failure ASSERT_NE leaves only this helper, so the calling test still goes on to the other
    // collection type.
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->strName, c.szStoredAs);
    EXPECT_EQ(collection.Find(c.szStoredAs), added);
    EXPECT_EQ(collection.GetCount(), count + 1);
}

TEST_P(StringKeyAddNew, NamesTheNewElement)
{
    ExpectAddNew<CNamedListCollection>(GetParam());
    ExpectAddNew<CNamedCellCollection>(GetParam());
}

// An empty or null argument is replaced by the element count as text: "0" in an empty collection,
// "3" after three elements. In the last case three elements are present and one is already named
// "3", so the generated name collides and AddNew refuses it like a given one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringKeyAddNew,
    ::testing::Values(SAddNewCase{"NewName", {"a"}, "b", "b"}, SAddNewCase{"PresentName", {"a", "b"}, "b", nullptr},
                      SAddNewCase{"OtherCaseIsNew", {"Image"}, "image", "image"},
                      SAddNewCase{"EmptyOnEmpty", {}, "", "0"},
                      SAddNewCase{"NullAfterThree", {"a", "b", "c"}, nullptr, "3"},
                      SAddNewCase{"EmptyWhenCountTaken", {"3", "b", "c"}, "", nullptr}),
    [](const ::testing::TestParamInfo<SAddNewCase>& info) { return std::string(info.param.szName); });

// CreateObject returns null for "fail", and neither an element nor a findable name may remain
// after the exception. Cloning from a null source is a different error with its own exception
// name.
TYPED_TEST(StringKeyCollectionTest, CreateFailuresAddNothing)
{
    TypeParam c;
    TQDExceptionHolder ex = CatchFamily([&] { c.AddNew("fail"); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDMemoryAllocException");
    EXPECT_STREQ(ex->GetFile().GetBuffer(), "TQDStringKeyCollection");
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.Find("fail"), nullptr);
    EXPECT_EQ(ThrownName([&] { c.CloneObject("a", nullptr); }), "EQDNullObjectException");
}

TYPED_TEST(StringKeyCollectionTest, FindIsCaseSensitiveAndNullIsTheEmptyName)
{
    TypeParam c;
    CNamed* image = AddValue(c, "Image", 1);
    CNamed* unnamed = AddValue(c, nullptr, 2);
    EXPECT_EQ(c.Find("Image"), image);
    EXPECT_EQ(c.Find("image"), nullptr);
    EXPECT_EQ(c.Find("IMAGE"), nullptr);
    EXPECT_EQ(c.Find(""), unnamed);
    EXPECT_EQ(c.Find(nullptr), unnamed);
    // Removing a name that is not present is silently ignored: no exception, no deletion. "image"
    // differs from the stored "Image" only in case and counts as not present.
    c.Remove("missing");
    c.Remove("image");
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_TRUE(c.m_Deleted.empty());
}

// RemoveByIterator leaves the iterator on the element after the removed one, so the loop calls
// Next only when it keeps an element. Calling both would skip one: after removing 1 the iterator
// already stands on 2.
TYPED_TEST(StringKeyCollectionTest, RemoveByIteratorAdvancesAndDropsTheName)
{
    TypeParam c;
    for (int i = 0; i < 5; ++i)
        AddValue(c, std::to_string(i).c_str(), i);
    auto it = c.Begin();
    while (!it.IsEnd())
    {
        if (it.Get()->nValue % 2 == 1)
            c.RemoveByIterator(it);
        else
            it.Next();
    }
    EXPECT_EQ(Order(c), (std::vector<std::string>{"0=0", "2=2", "4=4"}));
    EXPECT_EQ(c.Find("1"), nullptr);
    EXPECT_EQ(c.Find("3"), nullptr);
    EXPECT_EQ(c.m_Deleted, (std::vector<int>{1, 3}));
    // The iterator is at the end here, and removing through it does nothing.
    c.RemoveByIterator(it);
    EXPECT_EQ(c.GetCount(), 3);

    TypeParam other;
    AddValue(other, "z", 9);
    // An iterator that belongs to another collection is refused, and the element it stands on
    // stays where it is.
    auto foreign = other.Begin();
    EXPECT_EQ(ThrownName([&] { c.RemoveByIterator(foreign); }), "EQDInvalidParamException");
    EXPECT_EQ(other.GetCount(), 1);
}

// A name the target already has gets the new value in its existing element, so pointers to it stay
// valid. A name it lacks gets a new element at the end. The target therefore reads A, B although
// the source holds B, A.
TYPED_TEST(StringKeyCollectionTest, CopyFromMergesByName)
{
    TypeParam target;
    CNamed* ownA = AddValue(target, "A", 1);
    TypeParam source;
    CNamed* sourceB = AddValue(source, "B", 20);
    AddValue(source, "A", 10);

    target.CopyFrom(source);
    EXPECT_EQ(Order(target), (std::vector<std::string>{"A=10", "B=20"}));
    EXPECT_EQ(target.Find("A"), ownA);
    EXPECT_NE(target.Find("B"), sourceB);
    EXPECT_EQ(target.Find("B")->strName, "B");
    EXPECT_EQ(Order(source), (std::vector<std::string>{"B=20", "A=10"}));
}

TYPED_TEST(StringKeyCollectionTest, AssignmentCopiesInTheOthersOrder)
{
    TypeParam target;
    AddValue(target, "A", 1);
    AddValue(target, "Z", 2);
    TypeParam source;
    AddValue(source, "C", 30);
    AddValue(source, "A", 10);
    AddValue(source, "B", 20);
    target = source;
    EXPECT_EQ(Order(target), (std::vector<std::string>{"C=30", "A=10", "B=20"}));
    // The target's old elements are deleted, 1 and then 2. "A" is not reused as it is in CopyFrom.
    EXPECT_EQ(target.m_Deleted, (std::vector<int>{1, 2}));

    // The same collection reached through a reference. Assignment replaces the contents, so
    // emptying the target first would destroy the source; a self-copy has to leave everything in
    // place.
    TypeParam& alias = target;
    target = alias;
    target.Assign(alias);
    target.CopyFrom(alias);
    EXPECT_EQ(Order(target), (std::vector<std::string>{"C=30", "A=10", "B=20"}));

    TypeParam empty;
    target.Assign(empty);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(target.Find("A"), nullptr);
}

TYPED_TEST(StringKeyCollectionTest, AFailedCloneAppendsNothing)
{
    TypeParam target;
    AddValue(target, "A", 1);
    TypeParam source;
    AddValue(source, "A", 10);
    AddValue(source, "B", 20);
    AddValue(source, "fail", 30);
    // The source is walked in order: "A" is overwritten, "B" is cloned, and "fail" throws.
    // TearDown's count also shows that the clone of "B" was deleted and not merely left out.
    EXPECT_EQ(ThrownName([&] { target.CopyFrom(source); }), "EQDMemoryAllocException");
    // "A" was overwritten before "fail" was reached; the clone made for "B" is gone again.
    EXPECT_EQ(Order(target), (std::vector<std::string>{"A=10"}));
}

TYPED_TEST(StringKeyCollectionTest, ChangingOperationsAndLookUpsWaitForTheLockHolder)
{
    TypeParam c;
    AddValue(c, "a", 1);
    // The lock is taken before either thread starts, so neither can finish its call ahead of the
    // holder.
    ASSERT_TRUE(c.Lock());
    std::atomic<bool> added{false};
    std::atomic<bool> found{false};
    std::thread writer([&] {
        AddValue(c, "b", 2);
        added = true;
    });
    std::thread reader([&] { found = c.Find("a") != nullptr; });
    // Nothing marks the other threads as waiting: a while without either finishing is the most a
    // test can see, and a holder that let them through would show here.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added);
    EXPECT_FALSE(found);
    // The holder's own calls go through: the lock is recursive.
    AddValue(c, "c", 3);
    EXPECT_NE(c.Find("c"), nullptr);
    // Copied while the writer is still held back, so the copy has "a" and "c" but not "b". That is
    // why it ends with 2 elements and c with 3.
    TypeParam copy;
    copy = c;
    // The unlock must come before the joins: both threads wait for this lock, and joining first
    // would never return.
    ASSERT_TRUE(c.Unlock());
    writer.join();
    reader.join();
    EXPECT_TRUE(added);
    EXPECT_TRUE(found);
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_EQ(copy.GetCount(), 2);
}

// Threads adding the same names at once: each name is added by one of them, the others are
// refused, and nothing is left over.
TYPED_TEST(StringKeyCollectionTest, ThreadsAddingOneNameAddItOnce)
{
    constexpr int kThreads = 6;
    constexpr int kNames = 300;
    TypeParam c;
    // A start gate: each thread counts itself in and yields until all six are running, so that
    // they compete for the same names instead of working one after another.
    std::atomic<int> nReady{0};
    // Each thread writes only to its own row, so plain ints need no lock. The main thread reads
    // them after the joins.
    std::vector<std::vector<int>> added(kThreads, std::vector<int>(kNames, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++nReady;
            while (nReady < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kNames; ++i)
            {
                const std::string name = "n" + std::to_string(i);
                // ThrownName gives an empty text when nothing was thrown. On a refusal the
                // assignment never happens and the entry stays 0.
                const std::string thrown =
                    ThrownName([&] { added[t][i] = c.AddNew(name.c_str()) != nullptr ? 1 : 0; });
                EXPECT_TRUE(thrown.empty() || thrown == "EQDInvalidParamException") << thrown;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        // Adding the entries of all threads for one name must give 1: 0 would mean that every
        // thread was refused, 2 or more that the name was accepted twice.
        int nAdders = 0;
        for (int t = 0; t < kThreads; ++t)
            nAdders += added[t][i];
        EXPECT_EQ(nAdders, 1) << "n" << i;
        const CNamed* element = c.Find(("n" + std::to_string(i)).c_str());
        ASSERT_NE(element, nullptr) << i;
        EXPECT_EQ(element->strName, "n" + std::to_string(i));
    }
    EXPECT_EQ(c.GetCount(), kNames);
}

// Look-ups while another thread adds (and the index grows): every name added before the look-up
// began is found with its element.
TYPED_TEST(StringKeyCollectionTest, FindWhileAnotherThreadAdds)
{
    constexpr int kNames = 2000;
    TypeParam c;
    std::atomic<int> nAdded{0};
    std::thread writer([&] {
        for (int i = 0; i < kNames; ++i)
        {
            AddValue(c, ("k" + std::to_string(i)).c_str(), i);
            // Published only after the Add has returned, so a reader that sees n may rely on k0 to
            // k(n-1) being present.
            nAdded = i + 1;
        }
    });
    std::atomic<int> nWrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            // The test on round gives each reader at least one full pass, even when the writer has
            // finished before the reader starts.
            for (int round = 0; nAdded < kNames || round == 0; ++round)
            {
                // A snapshot taken before the look-ups; names added later in the pass are not
                // expected.
                const int nKnown = nAdded;
                // Readers start at 0, 1 and 2 and step by 7, so they look up different names: 0,
                // 7, 14 beside 1, 8, 15. Nothing is removed meanwhile, so the found elements can
                // be read.
                for (int i = r; i < nKnown; i += 7)
                {
                    const CNamed* element = c.Find(("k" + std::to_string(i)).c_str());
                    if (element == nullptr || element->nValue != i)
                        ++nWrong;
                }
            }
        });
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(c.GetCount(), kNames);
}
} // namespace

// Small and large collections (a large one also hashes its names) find, re-point, remove and copy alike.
TYPED_TEST(StringKeyCollectionTest, LargeCollectionsFindAsSmallOnes)
{
    for (int count : {3, 23, 24, 25, 200})
    {
        SCOPED_TRACE(count);
        TypeParam c;
        std::vector<CNamed*> added;
        for (int i = 0; i < count; ++i)
            added.push_back(AddValue(c, ("n" + std::to_string(i)).c_str(), i));
        // The null name is stored as the empty one, and this element stands at index count, after
        // all the named ones.
        CNamed* unnamed = AddValue(c, nullptr, -1);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(c.Find(("n" + std::to_string(i)).c_str()), added[i]) << i;
        EXPECT_EQ(c.Find(""), unnamed);
        EXPECT_EQ(c.Find(nullptr), unnamed);
        // Near misses of stored names: a bare prefix, another case, a trailing space and an extra
        // digit. A look-up that compared only part of a name would find one of them.
        for (const char* missing : {"n", "N0", "n0 ", "n00", "x"})
            EXPECT_EQ(c.Find(missing), nullptr) << missing;

        // A name added again stands for the new element; removing it drops both.
        CNamed* again = AddValue(c, "n1", 100);
        EXPECT_EQ(c.Find("n1"), again);
        c.Remove("n1");
        EXPECT_EQ(c.Find("n1"), nullptr);
        // The first element of the name stays in the list without a name.
        EXPECT_EQ(c.GetCount(), count + 1);
        EXPECT_EQ(c.GetAt(1), added[1]);
        EXPECT_EQ(c.Find("n0"), added[0]);

        auto it = c.Begin();
        c.RemoveByIterator(it);
        EXPECT_EQ(c.Find("n0"), nullptr);
        EXPECT_EQ(c.Find("n2"), added[2]);

        TypeParam copy;
        // For count 3 the collection has held 4 elements, then 5 with the second "n1", 4 after
        // Remove and 3 after RemoveByIterator; the copy has 2.
        copy = c;
        // The unnamed element is not copied.
        EXPECT_EQ(copy.GetCount(), c.GetCount() - 1);
        EXPECT_EQ(copy.Find("n2")->nValue, 2);
        EXPECT_EQ(copy.Find("n0"), nullptr);
        EXPECT_NE(copy.Find("n2"), c.Find("n2"));

        c.RemoveAll();
        EXPECT_EQ(c.Find("n2"), nullptr);
        EXPECT_EQ(c.Find(""), nullptr);
        // A cleared collection must take names again, and the look-up must give the new element,
        // not a pointer to the deleted one.
        CNamed* fresh = AddValue(c, "n2", 7);
        EXPECT_EQ(c.Find("n2"), fresh);
    }
}
