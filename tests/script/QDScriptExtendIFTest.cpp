// QDScript tests
// QDScriptExtendIFTest: providers' name binding, chaining, and what scripts do through them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDScriptException.h"
#include "QDScriptExtendIF.h"
#include "QDScriptParams.h"
#include "QDVariantObjectIF.h"
#include "support/ScriptRunSupport.h"

namespace
{
// A value that lives in the provider.
class CStoredValue : public IQDVariantObjectIF
{
public:
    // The variant itself decides what an assignment does: SetValue hands the new value to the
    // variant's own SetValue, which keeps the kind held, while GetValue copies value and kind out.
    int GetType() override { return m_Value.GetType(); }
    void SetValue(const CQDVariant& value) override { m_Value.SetValue(value); }
    void GetValue(CQDVariant& out) override { out = m_Value; }

    CQDVariant m_Value;
};

// Records every factory and handler call as "who(object|member)".
class CTestProvider : public IQDScriptExtendIF
{
public:
    // The chained provider is passed as a plain pointer to a local in the tests, so it stays the
    // caller's and has to outlive this provider. Declare it first, as the chaining tests do.
    explicit CTestProvider(const char* tag, TQDScriptObjectFactory fallback = nullptr, IQDScriptExtendIF* chained = nullptr)
        : IQDScriptExtendIF(fallback, chained), m_strTag(tag)
    {
        // Handlers and factories are static functions that get their provider as the first
        // argument. Names bind exactly, including upper and lower case.
        AddObject("Properties", &CTestProvider::Property);
        AddObject("Missing", &CTestProvider::MissingObject);
        AddFunction("Reset", &CTestProvider::Reset);
        AddFunction("Out", &CTestProvider::Out);
        AddFunction("Fail", &CTestProvider::Fail);
        AddFunction("Broken", &CTestProvider::Broken);
        AddFunction("Context", &CTestProvider::Context);
    }
    CQDString GetDebugText() override { return CQDString(m_strTag.c_str()); }

    // The cast is not checked. It holds because a factory or handler is given the provider it was
    // registered on, also when the call arrived through a chain.
    static CTestProvider* Self(IQDScriptExtendIF* provider) { return static_cast<CTestProvider*>(provider); }

    static IQDVariantObjectIF* Property(IQDScriptExtendIF* provider, const CQDString& object, const CQDString& member)
    {
        CTestProvider* self = Self(provider);
        self->m_vecCalls.push_back(self->m_strTag + ".object(" + object.GetBuffer() + "|" + member.GetBuffer() + ")");
        // Looking up a member creates it when missing, so this object has every member a script
        // asks for. A std::map keeps its elements in place when others are added, so an address
        // handed out earlier stays good.
        return &self->m_mapValues[member.GetBuffer()];
    }
    static IQDVariantObjectIF* MissingObject(IQDScriptExtendIF*, const CQDString&, const CQDString&)
    {
        throw new EQDScriptException("Test", "Test", __LINE__, QD_SCRIPT_NULL_OBJECT_ERROR, nullptr, 0);
    }
    static IQDVariantObjectIF* Fallback(IQDScriptExtendIF* provider, const CQDString& object, const CQDString& member)
    {
        CTestProvider* self = Self(provider);
        self->m_vecCalls.push_back(self->m_strTag + ".fallback(" + object.GetBuffer() + "|" + member.GetBuffer() + ")");
        // Null means "not found" and must not be confused with an empty value. A name without a
        // dot arrives with an empty object, so "Known" is the member.
        return member == "Known" ? &self->m_mapValues["Known"] : nullptr;
    }
    static void Reset(IQDScriptExtendIF* provider, const CQDString& object, CQDScriptParams& args, void* user)
    {
        CTestProvider* self = Self(provider);
        self->m_vecCalls.push_back(self->m_strTag + ".Reset(" + object.GetBuffer() + ")");
        self->m_pLastUser = user;
        CQDVariant result;
        // The result is the number of arguments, so a script's return value proves that they
        // arrived: Reset(1, 2, 3) gives 3.
        result.SetInt(args.GetCount());
        args.SetReturnValue(result);
    }
    // Writes 42 into its argument, which is the caller's variable.
    static void Out(IQDScriptExtendIF*, const CQDString&, CQDScriptParams& args, void*)
    {
        // The argument count is checked before GetAt(0) is used, since the provider passes on
        // whatever number of arguments the script wrote.
        if (args.GetCount() != 1)
            throw new EQDScriptException("Test", "Test", __LINE__, QD_SCRIPT_PARAMS_COUNT_ERROR, nullptr, 0);
        CQDVariant value;
        value.SetInt(42);
        args.GetAt(0)->SetValue(value);
    }
    static void Fail(IQDScriptExtendIF*, const CQDString&, CQDScriptParams&, void*)
    {
        throw new EQDScriptException("Test", "Test", __LINE__, QD_SCRIPT_NULL_OBJECT_ERROR, "elsewhere", 0);
    }
    static void Broken(IQDScriptExtendIF*, const CQDString&, CQDScriptParams&, void*)
    {
        // This exception is not a script exception. It shows that a run turns it into one with the
        // code for unexpected errors, so callers have one class to catch.
        QD_THROW(EQDInvalidParamException, "Test", "Test");
    }
    static void Context(IQDScriptExtendIF*, const CQDString&, CQDScriptParams& args, void*)
    {
        CQDVariant result;
        // Returns the context number as a plain int, which lets a test compare it with ContextOf
        // of the provider it expects.
        result.SetInt(args.GetContext());
        args.SetReturnValue(result);
    }

    std::string m_strTag;
    std::vector<std::string> m_vecCalls;
    std::map<std::string, CStoredValue> m_mapValues;
    // Set by Reset and by no other handler, so a test must call Reset before it looks here.
    void* m_pLastUser = nullptr;
};

// A provider that answers only one function and one object of its own.
class CFrontProvider : public IQDScriptExtendIF
{
public:
    CFrontProvider()
    {
        // Lambdas without captures convert to the plain function pointers that registration takes.
        // They cannot hold on to this, so the provider has to come in as an argument.
        AddObject("Properties", [](IQDScriptExtendIF* p, const CQDString&, const CQDString&) -> IQDVariantObjectIF* {
            return &static_cast<CFrontProvider*>(p)->m_Front;
        });
        AddFunction("Reset", [](IQDScriptExtendIF*, const CQDString&, CQDScriptParams& args, void*) {
            args.SetReturnValue(TextValue("front"));
        });
    }
    CQDString GetDebugText() override { return CQDString("front"); }
    CStoredValue m_Front;
};

// The factory for "Properties" gets everything after the first dot as one member, further dots
// included. "X.Y.Z" has an unregistered object and "Plain" has no dot; without a fallback both
// give null and no factory is called, hence the single record.
TEST(ExtendIFTest, ObjectNameSplitsAtTheFirstDot)
{
    CTestProvider provider("p");
    EXPECT_NE(provider.GetObject("Properties.QDPC.00_0019.EnableSNMPv1v2"), nullptr);
    EXPECT_EQ(provider.GetObject("X.Y.Z"), nullptr);
    EXPECT_EQ(provider.GetObject("Plain"), nullptr);
    EXPECT_EQ(provider.m_vecCalls, (std::vector<std::string>{"p.object(Properties|QDPC.00_0019.EnableSNMPv1v2)"}));
}

// The fallback gets the same split as a registered factory: "X.Y.Z" becomes X and Y.Z. Its null
// answer is passed on as null.
TEST(ExtendIFTest, FallbackAnswersUnknownObjects)
{
    CTestProvider provider("p", &CTestProvider::Fallback);
    EXPECT_NE(provider.GetObject("Known"), nullptr);
    EXPECT_EQ(provider.GetObject("X.Y.Z"), nullptr);
    EXPECT_EQ(provider.m_vecCalls, (std::vector<std::string>{"p.fallback(|Known)", "p.fallback(X|Y.Z)"}));
}

// Functions split the other way round from objects: "A.B.Reset" is function Reset on object A.B. A
// plain "Reset" has an empty object.
TEST(ExtendIFTest, FunctionNameSplitsAtTheLastDot)
{
    CTestProvider provider("p");
    CQDScriptParams args;
    EXPECT_TRUE(provider.CallFunction("A.B.Reset", args, 0, nullptr));
    EXPECT_TRUE(provider.CallFunction("Reset", args, 0, nullptr));
    EXPECT_EQ(provider.m_vecCalls, (std::vector<std::string>{"p.Reset(A.B)", "p.Reset()"}));
}

TEST(ExtendIFTest, UnknownFunctionAnswersFalseWithAnEmptyResult)
{
    CTestProvider provider("p");
    CQDScriptParams args;
    // The old result is put there on purpose: a failed call has to clear it, or the caller could
    // take 3 for the answer.
    args.GetReturnValue().SetInt(3);
    EXPECT_FALSE(provider.CallFunction("A.Nothing", args, 0, nullptr));
    EXPECT_TRUE(args.GetReturnValue().IsEmpty());
    // Names are exact.
    EXPECT_FALSE(provider.CallFunction("reset", args, 0, nullptr));
}

TEST(ExtendIFTest, ChainedProviderIsAskedFirst)
{
    CFrontProvider front;
    CTestProvider provider("p", nullptr, &front);
    CQDScriptParams args;
    ASSERT_TRUE(provider.CallFunction("Reset", args, 0, nullptr));
    EXPECT_EQ(Describe(args.GetReturnValue()), "str:front");
    // The address is compared, not the value, so the object is certain to come from front. The
    // empty call record shows that the outer provider's own Reset and Properties were not tried.
    EXPECT_EQ(provider.GetObject("Properties.X"), &front.m_Front);
    EXPECT_TRUE(provider.m_vecCalls.empty());
}

TEST(ExtendIFTest, ChainedHandlerSeesTheForwardingProviderAsContext)
{
    CTestProvider back("back");
    CTestProvider provider("p", nullptr, &back);
    CQDScriptParams args;
    ASSERT_TRUE(provider.CallFunction("Context", args, 0, nullptr));
    EXPECT_EQ(args.GetReturnValue().ToInt(0), IQDScriptExtendIF::ContextOf(&provider));
    EXPECT_NE(IQDScriptExtendIF::ContextOf(&provider), 0);
    // The same args object is used again for a direct call. The context must be back at 0, so a
    // forwarded call must not leave its context behind in args.
    CTestProvider alone("alone");
    ASSERT_TRUE(alone.CallFunction("Context", args, 0, nullptr));
    EXPECT_EQ(args.GetReturnValue().ToInt(0), 0);
}

// ---- scripts through a provider ------------------------------------------------------------------

TEST(ExtendIFTest, ScriptReadsAndWritesProviderObjects)
{
    CTestProvider provider("p");
    provider.m_mapValues["Count"].m_Value.SetInt(4);
    // An assignment converts to the kind the object holds.
    provider.m_mapValues["Name"].m_Value.SetString(CQDString(""));
    CScriptRunner runner("int f() { Properties.Name = \"dev\" + Properties.Count; return Properties.Count + 1; }");
    // "dev" + 4 gives "dev4" and Count + 1 gives 5. Reading Count leaves it at 4.
    EXPECT_EQ(Describe(runner.Call("f", {}, &provider)), "6:5");
    EXPECT_EQ(Describe(provider.m_mapValues["Name"].m_Value), "str:dev4");
}

TEST(ExtendIFTest, ScriptCallsHandlersWithItsUserPointer)
{
    CTestProvider provider("p");
    int user = 0;
    CScriptRunner runner("int f() { return Device.Reset(1, 2, 3); }");
    EXPECT_EQ(Describe(runner.Call("f", {}, &provider, &user)), "6:3");
    EXPECT_EQ(provider.m_vecCalls, (std::vector<std::string>{"p.Reset(Device)"}));
    // The run passes the caller's own pointer through unchanged, so a handler can reach state that
    // belongs to whoever started the script.
    EXPECT_EQ(provider.m_pLastUser, &user);
}

// A provider handler can change the variable it was given, unlike a compiled function, whose
// parameters are its own. The 1 assigned first makes certain that the 42 came from Out.
TEST(ExtendIFTest, HandlerWritesIntoTheCallersVariable)
{
    CTestProvider provider("p");
    CScriptRunner runner("int f() { int v; v = 1; Out(v); return v; }");
    EXPECT_EQ(Describe(runner.Call("f", {}, &provider)), "6:42");
}

TEST(ExtendIFTest, CompiledFunctionsComeBeforeTheProvider)
{
    CTestProvider provider("p");
    // Both the script and the provider have a Reset. The compiled one wins, so adding a function
    // to a script can hide a provider function of the same name.
    CScriptRunner runner("string Reset() { return \"script\"; } string f() { return Reset(); }");
    EXPECT_EQ(Describe(runner.Call("f", {}, &provider)), "str:script");
    EXPECT_TRUE(provider.m_vecCalls.empty());
}

struct ProviderErrorCase
{
    const char* pszName;
    // Written without its semicolon, which the test adds. It may use the int x declared before it
    // and must stay on one line, as the expected line is fixed.
    const char* pszStatement;
    int nCode;
};

class ProviderErrorTest : public ::testing::TestWithParam<ProviderErrorCase>
{
};

// Errors inside the provider reach Run's caller with this script's name and the line of the use.
TEST_P(ProviderErrorTest, CarriesTheScriptsNameAndLine)
{
    CTestProvider provider("p");
    CScriptRunner runner(std::string("void f()\n{\n int x;\n\n ") + GetParam().pszStatement + ";\n}");
    const ScriptRunError error = runner.Error("f", {}, &provider);
    EXPECT_EQ(error.nCode, GetParam().nCode) << error.strMessage;
    EXPECT_EQ(error.nLine, 5);
    EXPECT_EQ(error.strScript, "S");
}

// The last two cases differ in kind: an object nobody knows counts as an unknown variable, a
// function nobody knows as an unknown function.
const ProviderErrorCase kProviderErrors[] = {
    {"HandlerThrowsAScriptError", "Fail()", QD_SCRIPT_NULL_OBJECT_ERROR},
    {"HandlerChecksItsArguments", "Out(1, 2)", QD_SCRIPT_PARAMS_COUNT_ERROR},
    {"HandlerThrowsAnotherError", "Broken()", QD_SCRIPT_UNEXPECTED_ERROR},
    {"FactoryThrowsAScriptError", "x = Missing.Value", QD_SCRIPT_NULL_OBJECT_ERROR},
    {"UnregisteredObjectWithoutFallback", "x = Nothing.Here", QD_SCRIPT_NO_VARIABLE_ERROR},
    {"UnknownFunction", "Nothing.Here()", QD_SCRIPT_NO_FUNCTION_ERROR},
};

// The generator turns pszName into part of the test's name, so names must be unique within the
// table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Script, ProviderErrorTest, ::testing::ValuesIn(kProviderErrors),
                         [](const ::testing::TestParamInfo<ProviderErrorCase>& info) { return info.param.pszName; });

TEST(ExtendIFTest, NestedScriptErrorKeepsItsOwnLine)
{
    CTestProvider provider("p");
    CScriptRunner runner("void g()\n{\n Fail();\n}\nvoid f()\n{\n g();\n}");
    const ScriptRunError error = runner.Error("f", {}, &provider);
    EXPECT_EQ(error.nCode, QD_SCRIPT_NULL_OBJECT_ERROR);
    EXPECT_EQ(error.nLine, 3);
}
}  // namespace
