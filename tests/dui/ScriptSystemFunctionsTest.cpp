// QDDUI tests
// ScriptSystemFunctionsTest: platform facts, Sleep and its stop, GUIDs and OpenURL of dialog scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <set>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIScriptSystemFunctions.h"
#include "Poco/UUID.h"
#include "QDThread.h"
#include "DUIIOData.h"
#include "DUIEventThread.h"
#include "DUIPane.h"
#include "support/ScriptFunctionFixture.h"
#include "support/ScriptFunctionTestSupport.h"

namespace
{
using TClock = std::chrono::steady_clock;

// The defaults given to the conversions are the opposite of what is expected: ToBool(true) must
// still give false and ToULong(1) must still give 0. A value that could not be converted would
// return its default and fail the test.
TEST(ScriptSystemFunctionsTest, PlatformFactsAreThoseOfTheMacVariantWithoutCOMPorts)
{
    const SScriptCall windows = CallScriptFunction(DUIScriptIsWindows, {});
    EXPECT_EQ(windows.value.GetType(), QD_VT_BOOL);
    EXPECT_FALSE(windows.value.ToBool(true));
    const SScriptCall mac = CallScriptFunction(DUIScriptIsMacintosh, {});
    EXPECT_EQ(mac.value.GetType(), QD_VT_BOOL);
    EXPECT_TRUE(mac.value.ToBool(false));
    for (TDUIScriptFunctionHandler function : {DUIScriptGetUsableCOMPortInfo, DUIScriptGetDefaultCOMPort})
    {
        const SScriptCall call = CallScriptFunction(function, {});
        EXPECT_EQ(call.value.GetType(), QD_VT_ULONG);
        EXPECT_EQ(call.value.ToULong(1), 0U);
    }
}

TEST(ScriptSystemFunctionsTest, CountsAreCheckedFirst)
{
    // Sleep and OpenURL take exactly one argument and the other functions take none. RefusedCounts
    // gets 1 here, so the expected lists reach up to a count of 2.
    const struct
    {
        const char* szName;
        TDUIScriptFunctionHandler pFunction;
        std::vector<int> refused;
    } cases[] = {
        {"IsWindows", DUIScriptIsWindows, {1, 2}},
        {"IsMacintosh", DUIScriptIsMacintosh, {1, 2}},
        {"GetUsableCOMPortInfo", DUIScriptGetUsableCOMPortInfo, {1, 2}},
        {"GetDefaultCOMPort", DUIScriptGetDefaultCOMPort, {1, 2}},
        {"Sleep", DUIScriptSleepFunction, {0, 2}},
        {"CreateGUID", DUIScriptCreateGUID, {1, 2}},
        {"OpenURL", DUIScriptOpenURL, {0, 2}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(RefusedCounts(row.pFunction, 1), row.refused);
    }
}

TEST(ScriptSystemFunctionsTest, SleepWaitsTheTimeAndLeavesNoResult)
{
    const SScriptCall none = CallScriptFunction(DUIScriptSleepFunction, {ScriptULong(0)});
    EXPECT_EQ(none.nError, 0);
    EXPECT_TRUE(none.value.IsEmpty());

    // The steady clock cannot be set back during the wait. Only the lower bound is checked,
    // because a busy machine may wake the thread late.
    const TClock::time_point start = TClock::now();
    const SScriptCall call = CallScriptFunction(DUIScriptSleepFunction, {DUINumber(1500)});
    EXPECT_GE(TClock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(call.nError, 0);
    EXPECT_TRUE(call.value.IsEmpty());
}

// A thread whose body runs one script Sleep of the given argument.
class CSleepingThread : public CQDThread
{
public:
    // The two flags bracket the script call in Run: m_bStarted is set just before the Sleep and
    // m_bReturned just after it. They are atomic because the test reads them from another thread
    // while Run is working.
    explicit CSleepingThread(CQDVariant argument) : m_Argument(argument) {}
    void Run(void*) override
    {
        m_bStarted = true;
        CallScriptFunction(DUIScriptSleepFunction, {m_Argument});
        m_bReturned = true;
    }
    CQDVariant m_Argument;
    std::atomic<bool> m_bStarted {false};
    std::atomic<bool> m_bReturned {false};
};

TEST(ScriptSystemFunctionsTest, StoppingTheRunningThreadEndsASleep)
{
    // 60 s, and a negative time that reads as about 49 days: both end when the thread is stopped.
    for (const CQDVariant& argument : {ScriptULong(60000), DUINumber(-1)})
    {
        CSleepingThread thread(argument);
        thread.Start(nullptr);
        // m_bStarted is set before the script call, so seeing it does not prove that the sleep has
        // begun. The extra 100 ms below gives the thread time to get into it; otherwise Stop could
        // come before there is a sleep to end.
        while (!thread.m_bStarted)
            CQDThread::Sleep(5);
        CQDThread::Sleep(100);
        const TClock::time_point start = TClock::now();
        thread.Stop();
        EXPECT_LT(TClock::now() - start, std::chrono::seconds(5));
        // True only if the script Sleep came back and Run went on to its last statement, and that
        // must have happened by the time Stop returned.
        EXPECT_TRUE(thread.m_bReturned);
    }
}

TEST(ScriptSystemFunctionsTest, GUIDsHaveTheBracedLowerCaseFormAndDiffer)
{
    // The form has 8 + 4 + 4 + 4 + 12 = 32 hex digits and 4 hyphens, which makes 36 characters;
    // the two braces bring it to the 38 checked below.
    const std::regex form("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const SScriptCall call = CallScriptFunction(DUIScriptCreateGUID, {});
        ASSERT_EQ(call.value.GetType(), QD_VT_STRING);
        const std::string text = call.value.ToString("").GetBuffer();
        ASSERT_EQ(text.size(), 38U);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        // Poco reads it as a random (version 4) UUID.
        Poco::UUID uuid;
        // Leaves out the opening brace at position 0 and takes the 36 characters before the
        // closing one.
        ASSERT_TRUE(uuid.tryParse(text.substr(1, 36))) << text;
        EXPECT_EQ(uuid.version(), Poco::UUID::UUID_RANDOM) << text;
        // insert reports false in second when the text is already in the set, so a repeated GUID
        // among the 64 fails here.
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

// Two panes, so that a control can be named with and without its pane. No test here attaches a
// control to Later, which makes it the example of a node that exists in the layout but has nothing
// to load a file into.
const SScriptSetTexts kLayoutSet {"", "",
                                  "<UILayout><Pane name='Main'><UICtrl name='License'/><UICtrl name='Later'/></Pane>"
                                  "<Pane name='Other'><UICtrl name='Notes'/></Pane></UILayout>"};

TEST(ScriptSetLocalizedFileTest, TheFirstArgumentNamesTheControlThatLoadsTheFile)
{
    // The fixture is declared before the forms that receive pointers to its manager and panes, so
    // it is destroyed after them. Keep this order in new tests.
    CScriptFunctionFixture fixture(kLayoutSet);
    fixture.Attach("Main", "License", "license");
    fixture.Attach("Other", "Notes", "notes");
    CDUIScriptExtend form(&fixture.m_Manager, nullptr, fixture.Pane("Main"));
    // The target comes from the first argument and not from the prefix of the call, so "Any."
    // changes nothing. A plain "License" is looked up in the form's own pane Main, while
    // "Other.Notes" names its pane and reaches a control outside it.
    EXPECT_EQ(fixture.Call(form, "Any.SetLocalizedFile", {DUIText("License"), DUIText("help/License.txt")}).nError, 0);
    EXPECT_EQ(fixture.Call(form, "SetLocalizedFile", {DUIText("Other.Notes"), DUIText("Notes.txt")}).nError, 0);
    EXPECT_EQ(fixture.TakeLog(), (std::vector<std::string> {"license.LoadText help/License.txt 0 0",
                                                            "notes.LoadText Notes.txt 0 0"}));
}

TEST(ScriptSetLocalizedFileTest, NamesOutsideTheLanguageFoldersAreNotLoaded)
{
    CScriptFunctionFixture fixture(kLayoutSet);
    fixture.Attach("Main", "License", "license");
    CDUIScriptExtend form(&fixture.m_Manager, nullptr, fixture.Pane("Main"));
    // The names cover an absolute path, a climb from the start and a climb after a valid folder:
    // "help/../../x.txt" goes down one level and up two, ending one above the starting folder.
    // Refusal gives neither an error nor a result, so the empty log at the end is what shows that
    // no load took place.
    for (const char* szName : {"/etc/passwd", "../../secret.txt", "help/../../x.txt", ""})
    {
        const SScriptCall call = fixture.Call(form, "SetLocalizedFile", {DUIText("License"), DUIText(szName)});
        EXPECT_EQ(call.nError, 0) << szName;
        EXPECT_TRUE(call.value.IsEmpty()) << szName;
    }
    EXPECT_TRUE(fixture.TakeLog().empty());
}

TEST(ScriptSetLocalizedFileTest, MissingTargetsAndCounts)
{
    CScriptFunctionFixture fixture(kLayoutSet);
    CDUIScriptExtend form(&fixture.m_Manager, nullptr, fixture.Pane("Main"));
    // The cast picks the constructor for an IO data item. The form made this way has no pane, so a
    // plain control name that works in the other form has nowhere to be looked up.
    CDUIScriptExtend check(&fixture.m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr));
    // A node whose control is not created yet: nothing happens.
    EXPECT_EQ(fixture.Call(form, "SetLocalizedFile", {DUIText("Later"), DUIText("a.txt")}).nError, 0);
    // Two arguments with a target that cannot be found give the null object error, and one or
    // three arguments give the count error. The pForm column lets the same name "License" be tried
    // on the form without a pane.
    const struct
    {
        const char* szName;
        CDUIScriptExtend* pForm;
        std::vector<CQDVariant> args;
        int nError;
    } cases[] = {
        {"no such pane", &form, {DUIText("Nowhere.License"), DUIText("a.txt")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"no such control", &form, {DUIText("Main.Nothing"), DUIText("a.txt")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"no own pane", &check, {DUIText("License"), DUIText("a.txt")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"one argument", &form, {DUIText("License")}, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"three arguments", &form, {DUIText("License"), DUIText("a"), DUIText("b")}, QD_SCRIPT_PARAMS_COUNT_ERROR},
    };
    for (const auto& row : cases)
        EXPECT_EQ(fixture.Call(*row.pForm, "SetLocalizedFile", row.args).nError, row.nError) << row.szName;
}

TEST(ScriptSleepOnTheEventThreadTest, TerminatingTheEventThreadEndsASleepingScript)
{
    // Works on a copy, so the shared constant stays as it is for the other tests; only the layout
    // and the action script are replaced.
    SScriptSetTexts texts = kLayoutSet;
    texts.strLayout = "<UILayout><Pane name='Main'><UICtrl name='Waiter'><UIActionInfo><UIAction event='Click' name='OnClick'/></UIActionInfo>"
                      "</UICtrl></Pane></UILayout>";
    texts.strUIActions = "bool OnClick() { Sleep(60000); return true; }\n";
    CScriptFunctionFixture fixture(texts);
    CDUIPane* pPane = fixture.Pane("Main");
    CDUIEventThread* pThread = (new CDUIEventThread())->AddRef();
    pThread->Start(&fixture.m_Manager);
    pThread->PostDUIEvent(pPane, "Initialize", nullptr, 0);
    pThread->PostDUIEvent(fixture.Node("Main", "Waiter"), "Click", nullptr, 0);
    // The click is being handled (the script sleeps) once the thread stops being idle for a while.
    EXPECT_FALSE(pThread->WaitEventLeave(300));
    const TClock::time_point start = TClock::now();
    CDUIEventThread::TerminateAndRelease(pThread);
    // The script asks for 60 s, so ending within 5 s is possible only if the sleep was cut short.
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(5));
}

TEST(ScriptSystemRegistrationTest, OpenURLIsKnownOnlyInTheDialogAndEventForms)
{
    // Four ways to build a script form: with a pane and a node, with a null pane, with a null IO
    // data item, and with a value to work on. The error code tells whether a form knows a name: a
    // count error means the function was found, a no-function error means it was not. Calling
    // OpenURL without arguments therefore tests this without opening an address.
    CScriptFunctionFixture fixture(kLayoutSet);
    CDUIScriptExtend dialog(&fixture.m_Manager, nullptr, fixture.Pane("Main"), fixture.Node("Main", "License"));
    CDUIScriptExtend event(&fixture.m_Manager, nullptr, static_cast<CDUIPane*>(nullptr));
    CDUIScriptExtend check(&fixture.m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr));
    CQDVariant value;
    CDUIScriptExtend withValue(&fixture.m_Manager, nullptr, uintptr_t(0), &value);
    // No argument: the count check answers wherever the name is known.
    EXPECT_EQ(fixture.Call(dialog, "OpenURL", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(fixture.Call(event, "OpenURL", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(fixture.Call(check, "OpenURL", {}).nError, QD_SCRIPT_NO_FUNCTION_ERROR);
    EXPECT_EQ(fixture.Call(withValue, "OpenURL", {}).nError, QD_SCRIPT_NO_FUNCTION_ERROR);
    // Unlike OpenURL, these functions must be known in all four forms.
    for (CDUIScriptExtend* pForm : {&dialog, &event, &check, &withValue})
    {
        EXPECT_TRUE(fixture.Call(*pForm, "IsMacintosh", {}).value.ToBool(false));
        EXPECT_EQ(fixture.Call(*pForm, "Sleep", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    }
}

// A stand-in xdg-open on PATH that records its argument count and its first argument.
class ScriptOpenURLTest : public ::testing::Test
{
protected:
    // The folder bin comes first in PATH, so the xdg-open written there is found before an
    // installed one; /usr/bin and /bin stay for ordinary commands. Both variables are built from
    // m_Temp, which is why m_Temp must stay declared ahead of them: members are initialised in the
    // order of their declaration.
    ScriptOpenURLTest()
        : m_Path("PATH", (m_Temp.Join("bin") + ":/usr/bin:/bin").c_str()),
          m_Log("QD_TEST_OPEN_LOG", m_Temp.Join("open.log").c_str())
    {
        mkdir(m_Temp.Join("bin").c_str(), 0755);
        // The first printf starts the log afresh with the argument count and a line break, and the
        // second appends the first argument without one. A single argument u is thus logged as
        // "1\nu". The exit status is 0 unless QD_TEST_OPEN_STATUS gives another.
        WriteFileText(m_Temp.Join("bin/xdg-open"),
                      "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$QD_TEST_OPEN_LOG\"\nprintf '%s' \"$1\" >> "
                      "\"$QD_TEST_OPEN_LOG\"\nexit ${QD_TEST_OPEN_STATUS:-0}\n");
        // Without the execute permission the script could not be run as a command.
        chmod(m_Temp.Join("bin/xdg-open").c_str(), 0755);
        WriteFileText(m_Temp.Join("help.html"), "<html></html>");
    }
    // What the stand-in received, empty when it did not run.
    std::string Received()
    {
        const std::string text = ReadFileText(m_Temp.Join("open.log"));
        // Removes the log once it is read, so that a later call in the same test cannot be
        // credited with an earlier run.
        remove(m_Temp.Join("open.log").c_str());
        return text;
    }

    CScopedTempFolder m_Temp;
    CScopedEnv m_Path;
    CScopedEnv m_Log;
};

TEST_F(ScriptOpenURLTest, WebAddressesReachTheOpenerAsOneArgument)
{
    // The second address has an upper-case scheme and characters that a shell would act on: &, ;
    // and ${IFS}. A count of 1 and unchanged text show that the address was passed on whole,
    // neither split nor expanded.
    for (const char* szURL : {"http://192.168.0.10/", "HTTPS://printer.example/setup?user=a&x=1;touch${IFS}x"})
    {
        SCOPED_TRACE(szURL);
        const SScriptCall call = CallScriptFunction(DUIScriptOpenURL, {DUIText(szURL)});
        EXPECT_EQ(call.nError, 0);
        EXPECT_TRUE(call.value.IsEmpty());
        EXPECT_EQ(Received(), std::string("1\n") + szURL);
    }
}

TEST_F(ScriptOpenURLTest, OtherSchemesAreRefusedSilently)
{
    const std::string help = "file://" + m_Temp.Join("help.html");
    for (const std::string& url : {help, std::string("javascript:alert(1)"), std::string("ftp://host/"),
                                   std::string("http://"), std::string("x-custom://open"), std::string("")})
    {
        SCOPED_TRACE(url);
        const SScriptCall call = CallScriptFunction(DUIScriptOpenURL, {DUIText(url.c_str())});
        EXPECT_EQ(call.nError, 0);
        EXPECT_TRUE(call.value.IsEmpty());
        // The call reports no error whether or not the opener runs, so the log is the only
        // evidence of a refusal.
        EXPECT_EQ(Received(), "");
    }
}

TEST_F(ScriptOpenURLTest, AFailingOpenerIsNotReported)
{
    CScopedEnv status("QD_TEST_OPEN_STATUS", "3");
    const SScriptCall call = CallScriptFunction(DUIScriptOpenURL, {DUIText("http://127.0.0.1/?secret=1")});
    EXPECT_EQ(call.nError, 0);
    EXPECT_TRUE(call.value.IsEmpty());
    // The log shows that the opener did run and got the address. Its exit status 3 still leaves
    // the script with error 0 and no result.
    EXPECT_EQ(Received(), "1\nhttp://127.0.0.1/?secret=1");
}
} // namespace
