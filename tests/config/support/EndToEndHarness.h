// config tests - support
// EndToEndHarness: CEndToEndHarness, the configuration core owned as the shell owns it (options,
// CM wrapper, the real configuration operations, the window-less dialog platform and a recording
// main window with a selection), over the real lower layers and three simulated devices of the
// test's own loopback block, found by the IP-range search of a seeded options file.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDDeviceInfo.h"
#include "RequestsFixture.h"

class CEndToEndHarness : public CRequestsFixture
{
protected:
    // The three devices, in the order of their addresses.
    static constexpr int kDeviceA = 0;
    static constexpr int kDeviceB = 1;
    static constexpr int kDeviceC = 2;
    static constexpr int kDevices = 3;
    // The fast time-out profile of the seeded options file: every exchange waits this long, once.
    static constexpr int kFastTimeoutMs = 1000;

    CEndToEndHarness();
    ~CEndToEndHarness() override;

    // The options file of the fast profile: the IP range over the three devices, the fast
    // time-outs without retries, and the operation log on.
    std::string FastProfile() const;
    // The three devices and the manager over the root (the built one when empty) with the thread
    // running, dialogs shown on the window-less platform.
    void StartCore(const std::string& root = std::string());
    // A new search; waits until the three devices are listed, then ends the search and keeps the
    // rows in the order of their addresses. False when they are not all listed in time.
    bool SearchThree();
    // CloseAll then Terminate, the window's callback threads joined and the simulator stopped.
    void StopCore();

    // Runs a user operation on a thread of its own, as the shell's notification task does; the
    // previous one is joined first.
    void RunAsUser(std::function<void()> fnOperation);
    // Waits for the last user operation to return; false when it still runs after the watchdog.
    bool JoinUser();
    // Waits until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);
    // Selects the device's row in the main window.
    void Select(int nDevice);
    // Waits until the dialog has opened nTimes in all and is showing; false after the watchdog.
    bool WaitOpened(CQDCfgDUIDialogLogics& logics, int nTimes);
    int Openings(CQDCfgDUIDialogLogics& logics);
    // Types the password into the password dialog once it has opened nOpening times in all and
    // its OK is enabled, and presses OK.
    bool TypePassword(const std::string& strPassword, int nOpening);
    // Cancels the open settings dialog once the events of its opening were handled (the question
    // answered yes).
    void CancelSettings();
    // Waits until no device operation runs and no dialog of one shows, and the user thread has returned.
    bool WaitIdle();
    // The message boxes of a kind ("ShowErrorMessageBox" ...), as "message|title".
    std::vector<std::string> Boxes(const std::string& strKind);
    CQDCfgDUIDialogLogics& State() { return *m_pRequests->GetShowStateLogics(); }
    CQDCfgDUIDialogLogics& Password() { return *m_pRequests->GetInputPasswordLogics(); }
    CQDCfgDUIDialogLogics& Settings() { return *m_pRequests->GetDeviceSettingLogics(); }
    CQDCfgDUIDialogLogics& SendProgress() { return *m_pRequests->GetSendProgressLogics(); }
    // The value of a setting item of the open settings dialog changed as the user does it.
    void ChangeSetting(const char* szItem, const std::string& strValue);
    // Runs a script in the open settings dialog, as one of its buttons would.
    void RunDialogScript(const std::string& strSource, const char* szFunction);
    // Presses OK of the open settings dialog once the events of its opening were handled, and
    // answers yes to the question whether to send.
    void SendSettings();
    // Waits until the send-progress dialog has opened nOpening times in all and shows its outcome
    // with its button enabled; its caption.
    std::string WaitSendOutcome(int nOpening);
    // The message the send-progress dialog shows.
    std::string SendProgressMessage();
    // Presses the send-progress dialog's button and waits until the reboot polling of the device's
    // record that this starts has ended; false when it did not end in time.
    bool CloseSendProgressAndPoll(int nDevice);

    CDevSimDevice& Device(int nIndex) { return m_pSimulator->Device(static_cast<size_t>(nIndex)); }
    // The texts a row shows in the default columns.
    std::vector<std::string> RowTexts(CQDDeviceInfo* pRow);
    // The threads of the process before the core starts (a sanitizer's own helper thread, which
    // the first thread made starts, included).
    static int ThreadsBefore();
    // Waits until the process has nCount threads again; its thread count then.
    int WaitThreadCount(int nCount);

    // Times the phases of a scenario and prints them with the total at the end.
    class CPhaseClock
    {
    public:
        void Begin(const std::string& strPhase);
        void End();
        ~CPhaseClock();

    private:
        std::string m_strPhase;
        std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point m_PhaseStart;
        std::vector<std::pair<std::string, double>> m_Phases;
    };

    std::vector<CQDDeviceInfo*> m_Rows;

private:
    std::thread m_User;
    std::atomic<bool> m_bUserReturned{true};
    std::mutex m_OpeningsMutex;
    std::map<const CQDCfgDUIDialogLogicsBase*, int> m_Openings;
};
