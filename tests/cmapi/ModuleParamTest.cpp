// cmapi tests
// ModuleParamTest: parameters and request context of a module request.
#include <gtest/gtest.h>

#include <string>

#include "QDModuleParam.h"
#include "QDModuleParamCollection.h"
#include "support/CMApiTestSupport.h"

namespace
{
// Checks the parameter collection of a module request on its own, without a running controller or
// a real instance. It covers how parameters are named, found and created, what an assignment
// between two collections carries over, and how a name with a dot is matched. Text turns the
// library's strings into std::string by pointer and length, so that a comparison sees the whole
// text.
std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }
}  // namespace

TEST(ModuleParamCollection, AddNewAndFindOrCreate)
{
    CQDModuleParamCollection params;
    CQDModuleParam* first = params.FindOrCreate("packetListName", true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEmpty());
    EXPECT_EQ(params.FindOrCreate("packetListName", true), first);
    EXPECT_EQ(params.FindOrCreate("absent", false), nullptr);
    params.AddNew("b");
    params.AddNew("c");
    // An empty name is replaced by the number of parameters already there: packetListName, b and c
    // make three, so the new one is called 3.
    EXPECT_EQ(Text(params.AddNew("")->GetName()), "3");
    EXPECT_EQ(ThrownName([&] { params.AddNew("b"); }), "EQDInvalidParamException");
    // The refused second b has added nothing.
    EXPECT_EQ(params.GetCount(), 4);
}

TEST(ModuleParamCollection, AssignmentCopiesParametersAndContextOnly)
{
    CQDModuleParamCollection b;
    b.AddNew("timeout")->SetInt(3000);
    // Leaves one parameter unmodified and the other modified, so that the copy can be checked for
    // carrying both states.
    b.Find("timeout")->ResetModify();
    b.AddNew("QDMDSNMP.retry")->SetInt(2);
    // These addresses belong to no real objects; the collection and its assignment may store and
    // compare them but must not follow them.
    b.SetController(reinterpret_cast<CQDModuleController*>(0x10));
    b.SetTarget(reinterpret_cast<CQDTarget*>(0x20));
    b.SetTargetList(reinterpret_cast<CQDTargetList*>(0x30));
    b.SetContext(reinterpret_cast<CQDModuleInstance*>(0x40));
    b.SetOwner(reinterpret_cast<CQDModuleInstance*>(0x50));
    b.SetFunctionListener(reinterpret_cast<IQDFunctionListener*>(0x60));
    b.SetProgressListener(reinterpret_cast<IQDProgressListener*>(0x70));
    b.SetUserValue(-7);
    b.SetInstancePath("Probe");
    b.SetPacketListName("List");
    b.SetMethod("Request");
    b.SetTemplateName("T");
    b.GetResult()->SetInt(9);

    CQDModuleParamCollection a;
    // Assignment replaces the receiver's parameters rather than merging, so this one has to be
    // gone afterwards.
    a.AddNew("old");
    a.GetResult()->SetInt(1);
    a = b;
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.Find("old"), nullptr);
    ASSERT_NE(a.Find("timeout"), nullptr);
    // The parameters are copied into objects of the receiver's own, and their order is kept as
    // well.
    EXPECT_NE(a.Find("timeout"), b.Find("timeout"));
    EXPECT_EQ(a.Find("timeout")->ToInt(0), 3000);
    EXPECT_FALSE(a.Find("timeout")->IsModify());
    EXPECT_TRUE(a.Find("QDMDSNMP.retry")->IsModify());
    EXPECT_EQ(Text(a.GetAt(1)->GetName()), "QDMDSNMP.retry");
    EXPECT_EQ(a.GetController(), b.GetController());
    EXPECT_EQ(a.GetTarget(), b.GetTarget());
    EXPECT_EQ(a.GetTargetList(), b.GetTargetList());
    EXPECT_EQ(a.GetContext(), b.GetContext());
    EXPECT_EQ(a.GetFunctionListener(), b.GetFunctionListener());
    EXPECT_EQ(a.GetProgressListener(), b.GetProgressListener());
    EXPECT_EQ(a.GetUserValue(), -7);
    EXPECT_EQ(Text(a.GetInstancePath()), "Probe");
    EXPECT_EQ(Text(a.GetPacketListName()), "List");
    EXPECT_EQ(Text(a.GetMethod()), "Request");
    EXPECT_EQ(Text(a.GetTemplateName()), "T");
    // Owner and result stay the receiver's own.
    EXPECT_EQ(a.GetOwner(), nullptr);
    EXPECT_EQ(a.GetResult()->ToInt(0), 1);
}

// With no instance path or controller set, a dotted name is matched only as a whole; the part
// after the dot does not find it.
TEST(ModuleParamCollection, FreeStandingFindsPlainNamesOnly)
{
    CQDModuleParamCollection params;
    params.AddNew("Probe.timeout")->SetInt(1);
    EXPECT_EQ(params.Find("timeout"), nullptr);
    EXPECT_NE(params.Find("Probe.timeout"), nullptr);
}
