// QDScript fuzz target
// fuzz_script_run: arbitrary text compiled and every function run with bounded steps and value
// sizes: a run ends or raises EQDScriptException, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDScriptException.h"
#include "QDScriptExtendIF.h"
#include "QDScriptInterpreter.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "QDVariantObjectIF.h"

namespace
{
// Without this bound a compiled endless loop would keep the target from returning.
const uint64_t kSteps = 20000;
const int kValueBytes = 4096;

// Holds one variant that scripts read and write through the interface. What one run stores stays
// there for the next run on the same provider.
class CFuzzObject : public IQDVariantObjectIF
{
public:
    int GetType() override { return m_Value.GetType(); }
    void SetValue(const CQDVariant& value) override { m_Value.SetValue(value); }
    void GetValue(CQDVariant& out) override { out = m_Value; }
    CQDVariant m_Value;
};

// Every dotted name is an object; "Echo" gives back its first argument, "Throw" a script error.
class CFuzzProvider : public IQDScriptExtendIF
{
public:
    CFuzzProvider() : IQDScriptExtendIF(&CFuzzProvider::Any)
    {
        // Starts as the integer 1, so a script that reads an object before writing it gets a
        // number.
        m_Object.m_Value.SetInt(1);
        // With no arguments the return value is left unset, since GetAt(0) is reached only when
        // the count is above 0.
        AddFunction("Echo", [](IQDScriptExtendIF*, const CQDString&, CQDScriptParams& args, void*) {
            if (args.GetCount() > 0)
                args.SetReturnValue(*args.GetAt(0));
        });
        // Thrown as a heap pointer, so whoever catches it must call Delete; the run loop below
        // does.
        AddFunction("Throw", [](IQDScriptExtendIF*, const CQDString&, CQDScriptParams&, void*) {
            throw new EQDScriptException("Fuzz", "Fuzz", __LINE__, QD_SCRIPT_NULL_OBJECT_ERROR, nullptr, 0);
        });
    }
    CQDString GetDebugText() override { return CQDString(); }

private:
    // Static because the base constructor takes a plain function. The downcast holds as only
    // CFuzzProvider hands this function out. All non-empty names share one m_Object, so a value
    // written through one name is read back through another; an empty name gives null.
    static IQDVariantObjectIF* Any(IQDScriptExtendIF* provider, const CQDString& object, const CQDString&)
    {
        return object.GetLength() > 0 ? &static_cast<CFuzzProvider*>(provider)->m_Object : nullptr;
    }
    CFuzzObject m_Object;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(data, static_cast<int>(size), QD_CHARSET_UTF8);
    CQDScriptCollection scripts;
    CQDScriptCompiler compiler;
    try
    {
        compiler.Compile("Fuzz", &stream, &scripts);
    }
    catch (EQDScriptCompileException* ex)
    {
        // A compile error does not end the input: the scripts already in the collection are still
        // run below.
        ex->Delete();
    }
    // Both limits are static settings of the interpreter and must be in place before the first
    // Run.
    CQDScriptInterpreter::SetStepLimit(kSteps);
    CQDScriptInterpreter::SetValueSizeLimit(kValueBytes);
    CFuzzProvider provider;
    for (CQDScriptIterator it = scripts.Begin(); !it.IsEnd(); it.Next())
    {
        const CQDScript* script = it.Get();
        CQDScriptParams args;
        // As many arguments as parameters (and one set with one too many).
        for (int withExtra = 0; withExtra < 2; ++withExtra)
        {
            // The list is reused, so the previous pass is dropped first. A function with 2
            // parameters gets 1, 2 and then 1, 2, 3.
            args.RemoveAll();
            for (int i = 0; i < script->GetParamCount() + withExtra; ++i)
                args.AddNew()->SetLong(i + 1);
            try
            {
                script->Run(&args, &scripts, &provider, nullptr);
            }
            catch (EQDScriptException* ex)
            {
                // A script error is an accepted end of a run, so this handler stands before the
                // general one, which aborts.
                ex->Delete();
            }
            catch (EQDException* ex)
            {
                ex->Delete();
                std::abort();
            }
        }
    }
    return 0;
}
