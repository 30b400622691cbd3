// cmapi tests
// SubnetInfoTest: directed-broadcast addresses and copies of subnet lists.
#include <gtest/gtest.h>

#include <string>

#include "QDCMApi.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"

namespace
{
// Checks how a subnet entry turns address and mask into a broadcast address, and who owns the
// entries of a subnet list. The address cases run from a table; the list tests change a copy and
// look at the source, and compare the list pointers of the API object with those of its
// controller.
std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }
}  // namespace

TEST(SubnetInfo, MaskedAddress)
{
    const struct
    {
        const char* name;
        const char* address;
        const char* mask;
        const char* masked;
    } rows[] = {
        {"class C", "192.168.10.0", "255.255.255.0", "192.168.10.255"},
        {"class B", "10.1.0.0", "255.255.0.0", "10.1.255.255"},
        {"host mask", "192.168.10.5", "255.255.255.255", "192.168.10.5"},
        {"empty mask bits", "192.168.10.5", "0.0.0.0", "255.255.255.255"},
        {"mask not dotted", "192.168.10.5", "24", "192.168.10.5"},
        {"empty mask", "10.0.0.1", "", "10.0.0.1"},
        {"address out of range", "300.1.1.1", "255.255.255.0", "0.0.0.0"},
        {"address a name", "printer.example", "255.255.255.0", "0.0.0.0"},
        {"both empty", "", "", "0.0.0.0"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDSubnetInfo info;
        info.SetAddress(row.address);
        info.SetMask(row.mask);
        EXPECT_EQ(Text(info.GetMaskedAddress()), row.masked);
        // Computing the broadcast address must not alter the stored text, not even an invalid one
        // such as 300.1.1.1.
        EXPECT_EQ(Text(info.GetAddress()), row.address);
    }
}

TEST(SubnetInfo, NewEntryAndNullTexts)
{
    CQDSubnetInfo info;
    EXPECT_EQ(info.GetAddress().GetLength(), 0);
    EXPECT_EQ(info.GetMask().GetLength(), 0);
    info.SetAddress("1.2.3.4");
    // Null clears the earlier text instead of leaving it in place.
    info.SetAddress(nullptr);
    EXPECT_EQ(info.GetAddress().GetLength(), 0);
}

TEST(SubnetInfoList, AssignmentIsDeep)
{
    CQDSubnetInfoList source;
    for (const char* address : {"10.0.0.0", "10.1.0.0"})
    {
        CQDSubnetInfo* info = source.AddNew();
        info->SetAddress(address);
        info->SetMask("255.255.0.0");
    }
    CQDSubnetInfoList target;
    // This entry must be gone after the assignment, so a count of 2 and not 3 is expected.
    target.AddNew()->SetAddress("old");
    target = source;
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(Text(target.GetAt(0)->GetAddress()), "10.0.0.0");
    EXPECT_EQ(Text(target.GetAt(1)->GetAddress()), "10.1.0.0");
    // If the lists shared their entries, this change would show in the source.
    target.GetAt(0)->SetAddress("changed");
    EXPECT_EQ(Text(source.GetAt(0)->GetAddress()), "10.0.0.0");
    target.DeleteObject(nullptr);
}

TEST(SubnetInfoList, FacadeListsAreTheControllers)
{
    CQDCMApi api;
    EXPECT_EQ(api.GetSubnetInfoList(), api.GetController()->GetSubnetInfoList());
    EXPECT_EQ(api.GetToAddrInfoList(), api.GetController()->GetToAddrInfoList());
    EXPECT_NE(api.GetSubnetInfoList(), api.GetToAddrInfoList());
}
