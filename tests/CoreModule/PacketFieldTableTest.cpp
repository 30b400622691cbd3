// CoreModule tests
// CPacketFieldTable: order, look-up and removal past the first index size, with names that share
// their beginnings and ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VLProtocol/PacketFieldTable.h"

namespace
{

using vlq::CPacketFieldTable;

std::vector<std::string> Names(const CPacketFieldTable& table)
{
    std::vector<std::string> vecNames;
    for (const CPacketFieldTable::SEntry& entry : table.Entries())
        vecNames.push_back(entry.m_strName);
    return vecNames;
}

// Names alike at both ends, differing in the middle only (the index hashes the ends and the middle).
std::string NameOf(int i)
{
    return "1.3.6.1.4.1." + std::to_string(i) + ".1.2.3.4.5.6.7.8.9.0";
}

struct SCase
{
    const char* szLabel;
    int nFields;
};

class FieldTableSizes : public ::testing::TestWithParam<SCase>
{
};

TEST_P(FieldTableSizes, FindsEveryFieldInOrderAndAfterRemovals)
{
    const int nFields = GetParam().nFields;
    CPacketFieldTable table;
    std::vector<std::string> vecExpected;
    for (int i = 0; i < nFields; ++i)
    {
        ASSERT_TRUE(table.Add(NameOf(i), i, std::string(1, static_cast<char>(i)), "T" + std::to_string(i)));
        vecExpected.push_back(NameOf(i));
    }
    EXPECT_FALSE(table.Add(NameOf(nFields / 2), 0, "", ""));
    EXPECT_EQ(Names(table), vecExpected);
    for (int i = 0; i < nFields; ++i)
    {
        const vlq::CFieldData* pField = table.Find(NameOf(i));
        ASSERT_NE(pField, nullptr) << NameOf(i);
        EXPECT_EQ(pField->eType, i);
        EXPECT_EQ(pField->binValue, std::string(1, static_cast<char>(i)));
        EXPECT_EQ(pField->strFieldTypeName, "T" + std::to_string(i));
    }
    EXPECT_EQ(table.Find(NameOf(nFields)), nullptr);

    // Every third field removed: the rest keep their order and are still found, the removed ones
    // are not, and a removed name can be added again at the end.
    std::vector<std::string> vecKept;
    for (int i = 0; i < nFields; ++i)
        if (i % 3 == 0)
            EXPECT_TRUE(table.Erase(NameOf(i)));
        else
            vecKept.push_back(NameOf(i));
    EXPECT_FALSE(table.Erase(NameOf(0)));
    EXPECT_EQ(Names(table), vecKept);
    for (int i = 0; i < nFields; ++i)
        EXPECT_EQ(table.Find(NameOf(i)) != nullptr, i % 3 != 0) << NameOf(i);
    ASSERT_TRUE(table.Add(NameOf(0), 7, "again", ""));
    vecKept.push_back(NameOf(0));
    EXPECT_EQ(Names(table), vecKept);
    EXPECT_EQ(table.Find(NameOf(0))->binValue, "again");

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(NameOf(1)), nullptr);
    EXPECT_TRUE(table.Add(NameOf(1), 1, "", ""));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FieldTableSizes,
                         ::testing::Values(SCase{"One", 1}, SCase{"FirstIndex", 31}, SCase{"Grown", 33},
                                           SCase{"Walk", 1500}),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.szLabel); });

TEST(FieldTableNames, ShortEmptyAndEmbeddedZeroNamesAreDistinct)
{
    CPacketFieldTable table;
    const std::vector<std::string> vecNames = {"", "a", "ab", "abc", "abcd", "abcde", "abcdefg", "abcdefgh",
                                               std::string("a\0b", 3), std::string("a\0c", 3)};
    for (const std::string& strName : vecNames)
        ASSERT_TRUE(table.Add(strName, 0, strName, ""));
    for (const std::string& strName : vecNames)
    {
        ASSERT_NE(table.Find(strName), nullptr);
        EXPECT_EQ(table.Find(strName)->binValue, strName);
    }
    EXPECT_EQ(Names(table), vecNames);
}

} // namespace
