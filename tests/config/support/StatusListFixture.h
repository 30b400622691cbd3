// config tests - support
// StatusListFixture: the configuration operations over one device of the loopback simulator, with
// the status list and the password change running for real, their dialogs shown on the
// window-less platform, and protected access for the tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DUIEventThread.h"
#include "DUIControlIF.h"
#include "DUINode.h"
#include "DUIIODataIF.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "DialogLogicsFixture.h"
#include "NIFSimulatorFixture.h"
#include "QDConfigManager.h"
#include "QDDeviceInfo.h"

// The configuration operations with access to the device operation's state.
class CStatusListManager : public CQDConfigManager
{
public:
    using CQDConfigManager::SettingRecord;
    CQDDeviceInfo* SettingEntry() { return m_pSettingDeviceInfo; }
    bool Claim(CQDCfgNIFInfo* pRecord) { return ClaimSettingNIFInfo(pRecord); }
    CQDCfgDUIDialogLogics& StateLogics() { return m_ShowStateLogics; }
    CQDCfgDUIDialogLogics& StatusListLogics() { return m_DeviceStatusListLogics; }
    CQDCfgDUIDialogLogics& ModifyPasswordLogics() { return m_ModifyPasswordLogics; }
    using CQDConfigManager::OnGetStatusListInfo;
    using CQDConfigManager::OnGetStatusListInfoException;
};

class CStatusListFixture : public CNIFSimulatorFixture
{
protected:
    static constexpr int kWaitMs = 20000;

    CStatusListFixture() : m_pConfig(std::make_unique<CStatusListManager>())
    {
        m_Window.SetManager(m_pConfig.get());
        m_Window.SetDialogPlatform(
            &m_Platform,
            [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
                BuildDialogOnPlatform(m_Platform, pLogics, hDialog, true);
            },
            [this](CQDCfgDUIDialogLogicsBase* pLogics) {
                pLogics->OnActive();
                std::lock_guard<std::mutex> lock(m_ActiveMutex);
                ++m_Activations[pLogics];
                m_ActiveChanged.notify_all();
            });
    }
    CQDCfgManagerBase* StartedManager() override { return m_pConfig.get(); }
    void SetUp() override
    {
        CNIFSimulatorFixture::SetUp();
        m_pConfig->StartThread();
    }
    void TearDown() override
    {
        m_SelectedRow.SetNIFInfo(nullptr);
        // Whatever a test left open is closed as at shut-down.
        m_pConfig->CloseAll();
        if (m_Operation.joinable())
            m_Operation.join();
        m_Window.JoinCallbackThreads();
        CNIFSimulatorFixture::TearDown();
    }

    // The device-list row of the record selected in the main window.
    void Select(CQDCfgNIFInfo* pRecord)
    {
        m_SelectedRow.SetNIFInfo(pRecord);
        m_Window.SetSelectedNIFInfo(&m_SelectedRow);
    }
    // The record of the simulated device, selected in the main window.
    CQDCfgNIFInfo* SelectRecord()
    {
        CQDCfgNIFInfo* pRecord = Record();
        Select(pRecord);
        return pRecord;
    }
    // Starts the status list on a thread of its own, as the main window's task does.
    void StartStatusList()
    {
        m_Operation = std::thread([this] { m_pConfig->StartDeviceStatusList(); });
    }
    void JoinOperation()
    {
        if (m_Operation.joinable())
            m_Operation.join();
    }
    // Waits until the dialog of the logic is showing (or, with bShowing false, no longer is).
    static bool WaitShowing(CQDCfgDUIDialogLogics& logics, bool bShowing = true, int nTimeoutMs = kWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (logics.IsShowing() != bShowing)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // How often the dialog of the logic has become active.
    int Activations(CQDCfgDUIDialogLogics& logics)
    {
        std::lock_guard<std::mutex> lock(m_ActiveMutex);
        return m_Activations[&logics];
    }
    // Waits until the dialog of the logic has become active for the nth time and no control event
    // of its opening runs.
    bool WaitOpen(CQDCfgDUIDialogLogics& logics, int nTimes)
    {
        {
            std::unique_lock<std::mutex> lock(m_ActiveMutex);
            if (!m_ActiveChanged.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                          [&] { return m_Activations[&logics] >= nTimes; }))
                return false;
        }
        CDUIEventThread* pThread = nullptr;
        if (logics.GetPane() != nullptr)
            pThread = logics.GetPane()->GetEventThread();
        else if (logics.GetRootPaneGroup() != nullptr)
            pThread = logics.GetRootPaneGroup()->GetEventThread();
        return pThread == nullptr || pThread->WaitEventLeave(kWaitMs);
    }
    // Waits until no device operation holds a record.
    bool WaitIdle(int nTimeoutMs = kWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (m_pConfig->SettingRecord() != nullptr)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Types the text into the control of the node on the dialog's shown pane, as the user does.
    void Type(CQDCfgDUIDialogLogics& logics, const char* szNode, const char* szText)
    {
        CDUIPane* pPane = logics.GetNowPane() != nullptr ? logics.GetNowPane() : logics.GetPane();
        CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
        ASSERT_TRUE(pNode != nullptr && pNode->GetControl() != nullptr) << szNode;
        m_Platform.SetValueString("Password", pNode->GetControl()->GetPlatformControl(), szText, 0, 0);
    }

    std::unique_ptr<CStatusListManager> m_pConfig;
    CQDDeviceInfo m_SelectedRow{nullptr, "02:00:00:61:00:01"};
    std::thread m_Operation;
    std::mutex m_ActiveMutex;
    std::condition_variable m_ActiveChanged;
    std::map<CQDCfgDUIDialogLogicsBase*, int> m_Activations;
};
