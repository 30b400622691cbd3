// QDScript tests
// QDScriptDebugTest: debug file infos, the debugging switch and the line hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDException.h"
#include "QDScrDbgFileInfo.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDScriptDebug.h"
#include "QDScriptException.h"
#include "QDScriptImage.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "support/ScriptTestSupport.h"

namespace
{
// The lines become std::string so that a whole source can be compared with one expected vector in
// a single check. The stored length goes along with each buffer, so a line is compared in full and
// not just up to a zero byte.
std::vector<std::string> LinesOf(CQDScrDbgFileInfo& info)
{
    std::vector<CQDString> lines;
    info.GetLines(lines);
    std::vector<std::string> out;
    for (const CQDString& line : lines)
        out.emplace_back(line.GetBuffer(), static_cast<size_t>(line.GetLength()));
    return out;
}

// Counts reads so that a test can prove a source was left untouched, which a null result alone
// would not show. The count goes up before the base class answers, so a read that yields nothing
// counts as well.
class CCountingStream : public CQDStringStream
{
public:
    int Read(void* buffer, int length) override
    {
        ++m_nReads;
        return CQDStringStream::Read(buffer, length);
    }
    int m_nReads = 0;
};

// Keeps what the debugging code hands out, for the tests to compare afterwards. The info and
// exception pointers are borrowed: nothing here deletes them, so use them for comparing and
// counting and not after their owner has gone.
class CRecordingListener : public IQDScriptDebugListener
{
public:
    // Answering false makes SetScriptDebugListener refuse the listener and answer false itself.
    bool Attach() override { return m_bAttachAnswer; }
    void Detach() override { ++m_nDetached; }
    void FileRegistered(CQDScrDbgFileInfo* info) override { m_vRegistered.push_back(info); }
    void LineReached(QDScriptDebugRecord* record) override
    {
        // The line is worked out during the call because LinesReported moves one record from
        // instruction to instruction. A stored record pointer would show the last position for
        // every entry.
        m_vLines.push_back(record->pScript->GetLine(record->pInstruction));
    }
    void ExceptionRaised(EQDException* ex) override { m_vExceptions.push_back(ex); }

    bool m_bAttachAnswer = true;
    int m_nDetached = 0;
    std::vector<CQDScrDbgFileInfo*> m_vRegistered;
    std::vector<int> m_vLines;
    std::vector<EQDException*> m_vExceptions;
};

// Leaves the process-wide debugging state as it found it.
class ScriptDebugTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Step mode has its own switch, so it is turned off apart from the listener. TearDown also
        // runs after a failed ASSERT, and m_Listener is still alive here, so a Detach made by
        // StopScriptDebug reaches a living object.
        SetScriptStepMode(false);
        StopScriptDebug();
    }
    CRecordingListener m_Listener;
};

// A "\r\n" pair is one break, a lone "\r" or "\n" is one each, and a break at the end leaves an
// empty last line. So "a\r\nb\rc\n" has three breaks and four lines, and an empty source still has
// one empty line.
TEST(ScrDbgFileInfoTest, LoadSourceSplitsLinesAndExpandsTabs)
{
    struct
    {
        const char* pszName;
        const char* pszSource;
        std::vector<std::string> vLines;
    } cases[] = {
        {"crlf_cr_lf", "a\r\nb\rc\n", {"a", "b", "c", ""}},
        {"tab_is_four_blanks", "\tx\ty", {"    x    y"}},
        {"byte_order_mark_skipped", "\xEF\xBB\xBFint f", {"int f"}},
        {"empty_source", "", {""}},
    };
    for (const auto& c : cases)
    {
        CQDStringStream stream;
        stream.SetString(c.pszSource);
        CQDScrDbgFileInfo info;
        info.LoadSource(&stream);
        EXPECT_EQ(LinesOf(info), c.vLines) << c.pszName;
    }
}

TEST(ScrDbgFileInfoTest, ErrorLineComesFromScriptExceptionsOnly)
{
    CQDScrDbgFileInfo info;
    EXPECT_FALSE(info.IsErrorLine(0));
    EQDScriptException run("QDScript", "QDScript", 1, 3004, "S", 12);
    info.SetError(&run);
    EXPECT_TRUE(info.IsErrorLine(12));
    EXPECT_FALSE(info.IsErrorLine(11));
    EXPECT_EQ(info.GetErrorText(), run.GetMessage());

    EQDScriptCompileException compile("QDScript", "QDScriptCompiler", 1, "S", 4, 2, 1013);
    info.SetError(&compile);
    EXPECT_TRUE(info.IsErrorLine(4));

    EQDInvalidParamException other("QDStd", "X", 99);
    info.SetError(&other);
    EXPECT_FALSE(info.IsErrorLine(99));
    EXPECT_TRUE(info.IsErrorLine(0));
}

TEST(ScrDbgFileInfoTest, Breakpoints)
{
    CQDScrDbgFileInfo info;
    info.SetBreakpoint(5, true);
    EXPECT_TRUE(info.IsBreakpoint(5));
    info.SetBreakpoint(5, false);
    EXPECT_FALSE(info.IsBreakpoint(5));
    // ToggleBreakpoint answers the new state: true when it has just set the breakpoint, false when
    // it has just removed it.
    EXPECT_TRUE(info.ToggleBreakpoint(7));
    EXPECT_TRUE(info.IsBreakpoint(7));
    EXPECT_FALSE(info.ToggleBreakpoint(7));
    EXPECT_FALSE(info.IsBreakpoint(7));

    CQDScrDbgFileInfo copy;
    info.SetName("S");
    info.SetBreakpoint(3, true);
    copy = info;
    EXPECT_EQ(copy.GetName(), "S");
    EXPECT_TRUE(copy.IsBreakpoint(3));
}

TEST_F(ScriptDebugTest, WithoutListenerNothingIsRegisteredOrRead)
{
    EXPECT_FALSE(IsScriptDebugEnabled());
    CCountingStream stream;
    stream.SetString("void f() { }");
    EXPECT_EQ(CQDScriptCompiler::RegisterDebugFileInfo("S", &stream), nullptr);
    // Registration gives up before it touches the stream, so compiling without a listener costs no
    // extra pass over the source.
    EXPECT_EQ(stream.m_nReads, 0);
    EXPECT_EQ(FindScriptDebugFileInfo("S"), nullptr);
    EQDInvalidParamException ex("QDStd", "X", 1);
    NotifyScriptException(&ex);
    // m_Listener exists in the fixture but was not attached, so the notification has no way to
    // reach it.
    EXPECT_TRUE(m_Listener.m_vExceptions.empty());
}

TEST_F(ScriptDebugTest, ListenerSeesCompiledSourcesAndDetaches)
{
    // A refused listener must leave no trace: the same object is accepted right afterwards, once
    // its answer is true.
    m_Listener.m_bAttachAnswer = false;
    EXPECT_FALSE(SetScriptDebugListener(&m_Listener));
    m_Listener.m_bAttachAnswer = true;
    EXPECT_TRUE(SetScriptDebugListener(&m_Listener));
    EXPECT_TRUE(IsScriptDebugEnabled());
    EXPECT_TRUE(CQDScriptCompiler::IsDebugInfoEnabled());

    // An open stream with a byte order mark: the compiler still reads it from the start.
    CQDStringStream stream;
    stream.SetString("\xEF\xBB\xBFint f() {\n\treturn 1;\n}");
    stream.Open(0);
    CQDScriptCollection scripts;
    CQDScriptCompiler compiler;
    compiler.Compile("Dialog.scr", &stream, &scripts);
    ASSERT_NE(scripts.Find("f"), nullptr);
    // Registration has read the whole source by now. Two instructions for "return 1;" show that
    // the compiler got the text again from its start and stumbled neither over the mark nor over
    // an exhausted stream.
    EXPECT_EQ(Disassemble(*scripts.Find("f")), "96 1, 14");

    CQDScrDbgFileInfo* info = FindScriptDebugFileInfo("Dialog.scr");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(m_Listener.m_vRegistered.size(), 1u);
    EXPECT_EQ(m_Listener.m_vRegistered[0], info);
    EXPECT_EQ(LinesOf(*info), (std::vector<std::string>{"int f() {", "    return 1;", "}"}));

    EQDInvalidParamException ex("QDStd", "X", 1);
    NotifyScriptException(&ex);
    ASSERT_EQ(m_Listener.m_vExceptions.size(), 1u);

    // After this call the name finds no info any more, so the local info pointer is not used
    // again. TearDown repeats the call with nothing attached, which has to be harmless.
    StopScriptDebug();
    EXPECT_EQ(m_Listener.m_nDetached, 1);
    EXPECT_FALSE(IsScriptDebugEnabled());
    EXPECT_EQ(FindScriptDebugFileInfo("Dialog.scr"), nullptr);
}

// Walks the instructions of a script the way a run does, calling the hook before each.
std::vector<int> LinesReported(const CQDScript& script, CQDScrDbgFileInfo* info, CRecordingListener& listener)
{
    listener.m_vLines.clear();
    // One record serves the whole walk, since the hook reports a line once by comparing with what
    // the record holds from the instruction before. A new record for each walk lets the same lines
    // be reported again.
    QDScriptDebugRecord record;
    record.pScript = &script;
    record.pFileInfo = info;
    // An instruction is one opcode byte plus its operands. With a wrong operand size the walk
    // would take operand bytes for opcodes.
    for (int at = 0; at < script.GetCodeSize(); at += 1 + QDScriptOperandSize(script.GetCode()[at]))
    {
        record.pInstruction = script.GetCode() + at;
        ScriptDebugLineHook(&record);
    }
    return listener.m_vLines;
}

TEST_F(ScriptDebugTest, LineHookReportsBreakpointLinesOnceAndEveryLineInStepMode)
{
    ASSERT_TRUE(SetScriptDebugListener(&m_Listener));
    CQDScriptCollection scripts;
    CompileText(scripts, "void f() {\n x = 1;\n y = 2;\n\n z = a + b * c;\n w = 4;\n}", "Hook.scr");
    const CQDScript* script = scripts.Find("f");
    ASSERT_NE(script, nullptr);
    CQDScrDbgFileInfo* info = FindScriptDebugFileInfo("Hook.scr");
    ASSERT_NE(info, nullptr);

    info->SetBreakpoint(5, true);
    EXPECT_EQ(LinesReported(*script, info, m_Listener), std::vector<int>{5});
    SetScriptStepMode(true);
    EXPECT_EQ(LinesReported(*script, info, m_Listener), (std::vector<int>{2, 3, 5, 6, 7}));
    // A record without a file info reports nothing.
    EXPECT_TRUE(LinesReported(*script, nullptr, m_Listener).empty());
}

TEST(ScriptDebugDumpTest, VariablesInNameOrder)
{
    EXPECT_EQ(DumpScriptVariables(nullptr), "");
    QDScriptVariableMap variables;
    variables[CQDString("b")].SetInt(2);
    variables[CQDString("a")].SetInt(1);
    // The expected text is built with Dump itself, so the test fixes the order, the "=" and the
    // line ends but not how a value is printed. The variables went in as b, then a.
    CQDString expected("a=");
    expected += variables[CQDString("a")].Dump();
    expected += "\nb=";
    expected += variables[CQDString("b")].Dump();
    expected += "\n";
    EXPECT_EQ(DumpScriptVariables(&variables), expected);
}
}  // namespace
