// config tests
// RecordingWindowTest: the test window that the manager's and the dialog logics' tests stand on:
// a dialog shown through the window-less platform blocks until it is ended, and every posted
// callback is dispatched on a thread of its own.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>
#include <thread>

#include "QDCallbackInfo.h"
#include "support/RecordingWindow.h"
#include "support/TestCfgManager.h"
#include "TestPlatform.h"

namespace
{
// Checks the recording window with a platform behind it, with scripted answers instead, and as the
// dispatcher of posted callbacks. For the callbacks, NoteThread adds its thread id to the vector
// behind g_pThreads under g_Mutex. The pointer has to be set before the first post and may be
// cleared only after the callback threads are joined.
std::vector<std::thread::id>* g_pThreads = nullptr;
std::mutex g_Mutex;
void NoteThread(int, void*, CQDCallbackInfo*)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_pThreads->push_back(std::this_thread::get_id());
}
} // namespace

TEST(RecordingWindow, ShowDialogRunsTheStepsAroundThePlatformsDialogAndBlocksUntilItEnds)
{
    CTestPlatform platform;
    CRecordingWindow window;
    DUI_PLATFORM_CONTROL hCreated = 0;
    std::thread ender;
    window.SetDialogPlatform(
        &platform, [&](CQDCfgDUIDialogLogicsBase*, DUI_PLATFORM_CONTROL hDialog) { hCreated = hDialog; },
        [&](CQDCfgDUIDialogLogicsBase*) {
            // ShowDialog blocks the test's thread, so another one has to end the dialog. It waits
            // up to 5000 for the dialog to open, and its 1 becomes the result of ShowDialog.
            ender = std::thread([&] { platform.EndDialog(platform.WaitForOpenDialog(5000), 1); });
        });
    EXPECT_EQ(window.ShowDialog(nullptr), 1);
    ender.join();
    EXPECT_NE(hCreated, 0);
    EXPECT_EQ(window.GetCallTexts(),
              (std::vector<std::string>{"ShowDialog()", "DialogCreated()", "DialogActive()", "DialogEnded(1)"}));
}

TEST(RecordingWindow, WithoutAPlatformDialogsAndQuestionsTakeTheScriptedAnswers)
{
    CRecordingWindow window;
    window.QueueDialogResult(0);
    window.QueueQuestionAnswer(true);
    EXPECT_EQ(window.ShowDialog(nullptr), 0);
    // The one queued result is used up, so the default -1 comes back. Questions likewise fall back
    // to false, and the three-state question, with nothing queued, gives 2.
    EXPECT_EQ(window.ShowDialog(nullptr), -1);
    EXPECT_TRUE(window.ShowQuestionMessage("T", "Q"));
    EXPECT_FALSE(window.ShowQuestionMessage("T", "Q"));
    EXPECT_EQ(window.Show3StateQuestionMessage("T", "Q"), 2);
}

TEST(RecordingWindow, EveryPostedCallbackIsDispatchedOnANewThread)
{
    std::vector<std::thread::id> threads;
    g_pThreads = &threads;
    CTestCfgManager manager;
    CRecordingWindow window;
    manager.SetMainWindow(&window);
    window.SetManager(&manager);
    for (int i = 0; i < 5; ++i)
    {
        auto* pRecord = new CQDCallbackInfo();
        pRecord->SetType(QD_CALLBACK_FUNCTION);
        pRecord->SetFunction(&NoteThread, i, nullptr);
        manager.OnCallback(pRecord);
    }
    // After the join no callback writes to the vector any more, so it is read below without the
    // mutex.
    window.JoinCallbackThreads();
    EXPECT_EQ(window.GetCallbackThreadCount(), 5);
    ASSERT_EQ(threads.size(), 5u);
    // The ids are compared with the posting thread but not with each other, because an id may be
    // reused once its thread has ended.
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "a dispatch ran on the posting thread";
    manager.Terminate();
    g_pThreads = nullptr;
}
