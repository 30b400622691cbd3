// Tests of TQDStringIndex: finds, re-points and erases agree with an ordered map at every step,
// across growth (and room made ahead) and with names that share all but their last bytes.
#include <gtest/gtest.h>

#include <map>
#include <unordered_map>
#include <string>
#include <thread>
#include <vector>

#include "TQDStringIndex.h"

namespace
{
// Names that end alike and differ only in a tail byte, an empty one, one with a zero byte inside,
// and longer ones crossing the 8-byte steps of the hash and the 15 bytes held without a block.
std::vector<std::string> Names()
{
    std::vector<std::string> names{"", std::string("a\0b", 3), std::string("a\0c", 3)};
    for (int i = 0; i < 300; ++i)
        names.push_back("Item" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        names.push_back(std::string(static_cast<size_t>(i), 'x') + static_cast<char>('A' + i % 26));
    // Names of one length that differ in a single byte, at every position of the words compared.
    for (size_t n = 1; n <= 17; ++n)
        for (size_t at = 0; at < n; ++at)
        {
            std::string name(n, 'm');
            name[at] = 'n';
            names.push_back(name);
        }
    return names;
}

void ExpectSame(const TQDStringIndex<int>& index, const std::map<std::string, int>& model,
                const std::vector<std::string>& names)
{
    ASSERT_EQ(index.GetCount(), model.size());
    for (const std::string& name : names)
    {
        const int* found = index.Find(name);
        auto expected = model.find(name);
        if (expected == model.end())
            ASSERT_EQ(found, nullptr) << name;
        else
        {
            ASSERT_NE(found, nullptr) << name;
            ASSERT_EQ(*found, expected->second) << name;
        }
    }
    std::map<std::string, int> listed;
    for (const auto& entry : index.GetEntries())
        listed[entry.strName] = entry.value;
    EXPECT_EQ(listed, model);
}

TEST(StringIndexTest, AgreesWithAnOrderedMapThroughInsertsAndErases)
{
    const std::vector<std::string> names = Names();
    TQDStringIndex<int> index;
    std::map<std::string, int> model;
    ExpectSame(index, model, names);
    EXPECT_FALSE(index.Erase("Item0"));

    // Insert every name; a second insert finds the name and keeps its value. Room made on the way
    // moves the names already held.
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i == 100)
            index.Reserve(names.size() * 3);
        auto inserted = index.Insert(names[i]);
        ASSERT_TRUE(inserted.second) << names[i];
        *inserted.first = static_cast<int>(i);
        model[names[i]] = static_cast<int>(i);
        auto again = index.Insert(names[i]);
        ASSERT_FALSE(again.second);
        ASSERT_EQ(*again.first, static_cast<int>(i));
    }
    ExpectSame(index, model, names);

    // Erase every third name from the back, then every other one from the front: each erase
    // shifts the names probed behind it and moves the last entry into the gap.
    for (size_t i = names.size(); i-- > 0;)
    {
        if (i % 3 != 0)
            continue;
        ASSERT_TRUE(index.Erase(names[i])) << names[i];
        ASSERT_FALSE(index.Erase(names[i])) << names[i];
        model.erase(names[i]);
    }
    ExpectSame(index, model, names);
    for (size_t i = 0; i < names.size(); i += 2)
    {
        EXPECT_EQ(index.Erase(names[i]), model.erase(names[i]) == 1) << names[i];
    }
    ExpectSame(index, model, names);

    // Erased names come back; held ones are re-pointed.
    for (size_t i = 0; i < names.size(); i += 5)
    {
        *index.Insert(names[i]).first = -static_cast<int>(i);
        model[names[i]] = -static_cast<int>(i);
    }
    ExpectSame(index, model, names);

    index.Clear();
    model.clear();
    ExpectSame(index, model, names);
    *index.Insert("Item7").first = 7;
    model["Item7"] = 7;
    ExpectSame(index, model, names);
}
// Two names whose hashes agree in the bits a slot keeps are still told apart by their bytes.
TEST(StringIndexTest, NamesWithTheSameSlotHashStayApart)
{
    std::unordered_map<uint32_t, std::string> seen;
    std::string first;
    std::string second;
    for (int i = 0; second.empty(); ++i)
    {
        const std::string name = "k" + std::to_string(i);
        const auto inserted = seen.emplace(static_cast<uint32_t>(TQDStringIndex<int>::Hash(name)), name);
        if (!inserted.second)
        {
            first = inserted.first->second;
            second = name;
        }
    }
    TQDStringIndex<int> index;
    *index.Insert(first).first = 1;
    EXPECT_EQ(index.Find(second), nullptr);
    auto inserted = index.Insert(second);
    ASSERT_TRUE(inserted.second);
    *inserted.first = 2;
    EXPECT_EQ(*index.Find(first), 1);
    EXPECT_EQ(*index.Find(second), 2);
    EXPECT_TRUE(index.Erase(first));
    EXPECT_EQ(index.Find(first), nullptr);
    EXPECT_EQ(*index.Find(second), 2);
}
// A lookup tries the entry after the one found last before the table: the entry in that place
// changes when an erase moves the last entry into it, and a copy or a cleared index holds others.
TEST(StringIndexTest, TheEntryTriedFirstIsCheckedAgainstTheName)
{
    TQDStringIndex<int> index;
    for (int i = 0; i < 5; ++i)
        *index.Insert("n" + std::to_string(i)).first = i;
    // Two lookups in order: n2's place is tried next.
    ASSERT_EQ(*index.Find("n0"), 0);
    ASSERT_EQ(*index.Find("n1"), 1);
    ASSERT_TRUE(index.Erase("n2")); // n4 moves into its place
    EXPECT_EQ(*index.Find("n4"), 4);
    EXPECT_EQ(*index.Find("n0"), 0);
    EXPECT_EQ(*index.Find("n1"), 1);
    EXPECT_EQ(index.Find("n2"), nullptr);
    EXPECT_EQ(*index.Find("n3"), 3);
    EXPECT_EQ(index.Find("n5"), nullptr);

    const TQDStringIndex<int> copy = index;
    for (const char* szName : {"n0", "n1", "n3", "n4"})
        EXPECT_EQ(*copy.Find(szName), *index.Find(szName)) << szName;

    index.Clear();
    EXPECT_EQ(index.Find("n4"), nullptr);
    *index.Insert("n3").first = 30;
    EXPECT_EQ(*index.Find("n3"), 30);
    EXPECT_EQ(*copy.Find("n3"), 3);
}

// Lookups alone may run on several threads at once (the thread sanitizer reports it otherwise).
TEST(StringIndexTest, ConcurrentLookupsFindEveryName)
{
    const std::vector<std::string> names = Names();
    TQDStringIndex<int> index;
    for (size_t i = 0; i < names.size(); ++i)
        *index.Insert(names[i]).first = static_cast<int>(i);
    std::vector<int> misses(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < misses.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (size_t i = 0; i < names.size(); ++i)
                {
                    const int* found = index.Find(names[(i + t) % names.size()]);
                    misses[t] += found == nullptr || *found != static_cast<int>((i + t) % names.size()) ? 1 : 0;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(misses, std::vector<int>(misses.size(), 0));
}
} // namespace
