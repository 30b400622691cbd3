// Tests of the unicast search list and the My Devices group infos: keys, copies and ownership.
#include <gtest/gtest.h>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDUnicastInfoList.h"

namespace
{
CQDUnicastInfo* AddEntry(CQDUnicastInfoList& list, const char* address, const char* group)
{
    CQDUnicastInfo* entry = list.AddNew(address);
    entry->SetAddress(address);
    entry->SetGroupID(group);
    return entry;
}

TEST(UnicastInfoListTest, LookupIsByTheExactAddressText)
{
    CQDUnicastInfoList list;
    AddEntry(list, "192.0.2.10", "{0a1b2c3d-0000-0000-0000-000000000001}");
    AddEntry(list, "192.0.2.11", "");
    ASSERT_NE(list.Find("192.0.2.10"), nullptr);
    EXPECT_EQ(list.Find("192.0.2.10")->GetGroupID(), "{0a1b2c3d-0000-0000-0000-000000000001}");
    EXPECT_EQ(list.Find("192.000.002.010"), nullptr);
    EXPECT_EQ(list.Find("192.0.2.10 "), nullptr);
    EXPECT_EQ(ThrownName([&] { list.AddNew("192.0.2.11"); }), "EQDInvalidParamException");
}

TEST(UnicastInfoListTest, TheFillerSetsTheAddressAndCopiesAreDeep)
{
    CQDUnicastInfoList list;
    CQDUnicastInfo* bare = list.AddNew("192.0.2.20");
    EXPECT_EQ(bare->GetAddress(), "");
    EXPECT_FALSE(bare->GetFlag());
    bare->SetAddress("192.0.2.20");
    bare->SetFlag(true);

    CQDUnicastInfoList copy;
    AddEntry(copy, "198.51.100.1", "");
    copy = list;
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.Find("198.51.100.1"), nullptr);
    CQDUnicastInfo* copied = copy.Find("192.0.2.20");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, bare);
    EXPECT_EQ(copied->GetAddress(), "192.0.2.20");
    EXPECT_TRUE(copied->GetFlag());
}

TEST(MyDeviceGroupInfoListTest, CopiesAreDeepAndInOrder)
{
    CQDMyDeviceGroupInfoList list;
    list.AddNew()->SetName("Office");
    list.GetAt(0)->SetID("{00000000-0000-0000-0000-000000000001}");
    list.Add(new CQDMyDeviceGroupInfo("{00000000-0000-0000-0000-000000000002}", "Lab"));
    CQDMyDeviceGroupInfoList copy;
    copy = list;
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetAt(0), list.GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->GetName(), "Office");
    EXPECT_EQ(copy.GetAt(1)->GetID(), "{00000000-0000-0000-0000-000000000002}");
    EXPECT_EQ(copy.GetAt(1)->GetName(), "Lab");
    EXPECT_EQ(CQDMyDeviceGroupInfo().GetName(), "");
}
} // namespace
