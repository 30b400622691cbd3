// QDScript tests
// QDScriptCollectionTest: the script collection, the argument list and the frame stack.
#include <gtest/gtest.h>

#include <string>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptParams.h"
#include "QDScriptParamsStack.h"
#include "support/ScriptTestSupport.h"

namespace
{
// Checks the containers around a script: the collection that owns compiled scripts by name, the
// argument list with its return value and context, and the stack of argument lists. The tests
// mainly pin ownership, that is, which copies stand on their own and which pointers stay valid.
// Errors arrive as thrown pointers, which the catcher has to release with Delete.
TEST(ScriptCollectionTest, AddNewNamesEmptyNamesByCount)
{
    CQDScriptCollection scripts;
    CQDScript* first = scripts.AddNew("");
    CQDScript* second = scripts.AddNew(nullptr);
    EXPECT_EQ(scripts.Find("0"), first);
    EXPECT_EQ(scripts.Find("1"), second);
    try
    {
        // The second script was named "0" by the count at that time, so this name is taken and has
        // to be refused without adding anything.
        scripts.AddNew("0");
        FAIL() << "no error";
    }
    catch (EQDException* ex)
    {
        EXPECT_EQ(ex->GetName(), "EQDInvalidParamException");
        ex->Delete();
    }
    EXPECT_EQ(scripts.GetCount(), 2);
}

TEST(ScriptCollectionTest, CopyHoldsItsOwnImagesAndTheName)
{
    CQDScriptCollection source;
    CompileText(source, "int f() { return 1; }\nint g() { return 2; }");
    source.SetName("Definitions");
    CQDScriptCollection copy;
    copy.Copy(source);
    EXPECT_EQ(copy.GetName(), "Definitions");
    ASSERT_EQ(copy.GetCount(), 2);
    const CQDScript* f = copy.Find("f");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->GetData(), source.Find("f")->GetData());
    // Emptying the source before reading the copy shows that the copy does not lean on the
    // source's images.
    source.RemoveAll();
    EXPECT_EQ(Disassemble(*f), "96 1, 14");
    EXPECT_EQ(Disassemble(*copy.Find("g")), "96 2, 14");
    EXPECT_EQ(copy.GetAt(0), f);   // the source's order

    // operator= copies the scripts only.
    CQDScriptCollection other;
    other.SetName("Other");
    other = copy;
    EXPECT_EQ(other.GetName(), "Other");
    EXPECT_EQ(other.GetCount(), 2);
}

TEST(ScriptParamsTest, AssignmentCopiesArgumentsAndResultNotContext)
{
    CQDScriptParams source;
    source.AddNew()->SetInt(7);
    source.AddNew()->SetString(CQDString("x"));
    CQDVariant result;
    result.SetInt(42);
    source.SetReturnValue(result);
    source.SetContext(5);

    CQDScriptParams target;
    target.SetContext(9);
    target.AddNew()->SetInt(1);
    // The single argument of the target is replaced, not added to, and its context stays 9
    // although the source has 5.
    target = source;
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetAt(0)->ToInt(0), 7);
    EXPECT_NE(target.GetAt(0), source.GetAt(0));
    EXPECT_EQ(target.GetAt(1)->ToString(""), "x");
    EXPECT_EQ(target.GetReturnValue().ToInt(0), 42);
    EXPECT_EQ(target.GetContext(), 9);
}

TEST(ScriptParamsTest, ClearedReturnValueIsEmptyAndUnmodified)
{
    CQDScriptParams params;
    EXPECT_EQ(params.GetReturnValue().GetType(), 0);
    EXPECT_EQ(params.GetContext(), 0);
    CQDVariant value;
    value.SetString(CQDString("text"));
    params.SetReturnValue(value);
    params.ClearReturnValue();
    EXPECT_EQ(params.GetReturnValue().GetType(), 0);
    // Setting a text and clearing it again must leave no trace in the modify flag.
    EXPECT_FALSE(params.GetReturnValue().IsModify());
}

TEST(ScriptParamsStackTest, PushGetTopPop)
{
    CQDScriptParamsStack stack;
    EXPECT_EQ(stack.GetTop(), nullptr);
    // Popping an empty stack does nothing, and the stack still works afterwards.
    stack.Pop();
    stack.Push();
    CQDScriptParams* outer = stack.GetTop();
    ASSERT_NE(outer, nullptr);
    outer->AddNew()->SetInt(1);
    stack.Push();
    EXPECT_NE(stack.GetTop(), outer);
    EXPECT_EQ(stack.GetTop()->GetCount(), 0);
    stack.Pop();
    // The outer list is the same object as before, so a pointer to it survives the push and pop of
    // an inner one.
    EXPECT_EQ(stack.GetTop(), outer);
    stack.Push();   // left for the destructor to delete
}
}  // namespace
