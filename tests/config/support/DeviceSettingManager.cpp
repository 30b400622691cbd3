// config tests - support
// DeviceSettingManager: the recording configuration operations and the journal platform.
#include "DeviceSettingManager.h"

#include "DialogLogicsFixture.h"

#include <string>

namespace
{
// Spells a bool the way the events carry it, so OnEndDeviceSetting(true) is recorded as exactly
// that text and can be matched as a whole string.
std::string Flag(bool b) { return b ? "true" : "false"; }
} // namespace

// ---- CDeviceSettingManager --------------------------------------------------------------------

std::vector<std::string> CDeviceSettingManager::GetEvents()
{
    // The copy is taken under the lock, so a test can walk the result while other threads go on
    // recording.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void CDeviceSettingManager::ClearEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
}

// Counts whole-string matches only: "request 1" does not count an event "request 12".
int CDeviceSettingManager::CountOf(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const std::string& event : m_Events)
        count += event == strEvent ? 1 : 0;
    return count;
}

void CDeviceSettingManager::Record(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(strEvent);
}

// Gives "" both for a name without a value and for a value whose text is empty. The text is copied
// into a std::string while the lock is held, so the result does not depend on the table
// afterwards.
std::string CDeviceSettingManager::Value(const char* szName)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(szName);
    return it == m_Values.end() ? std::string() : std::string(it->second.ToString("").GetBuffer());
}

CQDString CDeviceSettingManager::GetOperateLogPath() { return CQDString(m_strLogPath.c_str()); }

void CDeviceSettingManager::DispatchRequest(int nRequestCode)
{
    // Recorded before the base class runs, so "request 5" stands ahead of the events its steps
    // add. Record has released m_Mutex by then, which lets those steps call back into GetData or
    // SetData.
    Record("request " + std::to_string(nRequestCode));
    CQDConfigManager::DispatchRequest(nRequestCode);
}

void CDeviceSettingManager::GetData(const char* szName, CQDVariant& value, int* pStatus)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // AnswerDialogValue takes no lock itself; the table must stay locked around the call.
    AnswerDialogValue(m_Values, szName, value, pStatus);
}

void CDeviceSettingManager::SetData(const char* szName, const CQDVariant& value, int, bool)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A null name is stored under "", the same key AnswerDialogValue looks up for null. The write
    // leaves no event, and the last two arguments are ignored.
    m_Values[szName != nullptr ? szName : ""] = value;
}

CQDString CDeviceSettingManager::GetOptionText(const char* szName) { return CQDString(Value(szName).c_str()); }

void CDeviceSettingManager::ClearPasswordEntries()
{
    {
        // The inner block ends the lock before Record, which takes the same non-recursive mutex
        // and would otherwise deadlock. Erasing a name that has no value does nothing.
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const char* name : {"Password", "OldPassword", "NewPassword", "ConfirmPassword"})
            m_Values.erase(name);
    }
    Record("ClearPasswordEntries()");
}

// From here to OnEndDeviceStatusList the event is all that happens: the base class is not called,
// so a sequence reaching one of these steps goes no further through it.
void CDeviceSettingManager::UpdateMenus() { Record("UpdateMenus()"); }
void CDeviceSettingManager::PostEndDialogDeviceSetting() { Record("PostEndDialogDeviceSetting()"); }
void CDeviceSettingManager::PostChoiceExecCommand() { Record("PostChoiceExecCommand()"); }
void CDeviceSettingManager::ChoiceExecCommand() { Record("ChoiceExecCommand()"); }
void CDeviceSettingManager::PostStartGetStatusListInfoSequence() { Record("PostStartGetStatusListInfoSequence()"); }
void CDeviceSettingManager::OnEndDeviceStatusList(bool b) { Record("OnEndDeviceStatusList(" + Flag(b) + ")"); }

// Unlike the steps above, this one also runs the base class, after its own event is in the list.
void CDeviceSettingManager::OnEndDeviceSetting(bool b)
{
    Record("OnEndDeviceSetting(" + Flag(b) + ")");
    CQDConfigManager::OnEndDeviceSetting(b);
}

// ---- CJournalPlatform -------------------------------------------------------------------------

void CJournalPlatform::Watch(DUI_PLATFORM_CONTROL hControl, const std::string& strKind)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    // Watching a control again replaces its kind. The setters below react to "state" and
    // "progress"; another kind is stored but journals nothing.
    m_Watched[hControl] = strKind;
}

void CJournalPlatform::Add(const std::string& strEntry)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    m_Journal.push_back(strEntry);
}

std::vector<std::string> CJournalPlatform::Journal()
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    return m_Journal;
}

void CJournalPlatform::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                      int nRow, int nColumn)
{
    // A null text is journalled as "state:" with nothing after it, while the base class still gets
    // the original null pointer.
    const std::string text = szValue != nullptr ? szValue : "";
    bool bState = false;
    {
        std::lock_guard<std::mutex> lock(m_JournalMutex);
        auto it = m_Watched.find(hControl);
        bState = it != m_Watched.end() && it->second == "state";
    }
    // The hook runs with m_JournalMutex released, so it may call Add or Journal itself. An entry
    // it adds comes before the "state:" entry of the text that triggered it.
    if (bState && m_StateHook)
        m_StateHook(text);
    if (bState)
        Add("state:" + text);
    CTestPlatform::SetValueString(szControlType, hControl, szValue, nRow, nColumn);
}

void CJournalPlatform::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                                    int nColumn)
{
    {
        std::lock_guard<std::mutex> lock(m_JournalMutex);
        auto it = m_Watched.find(hControl);
        // Appends directly because Add would lock the mutex already held here. A value of 42 on a
        // watched control gives "position:42".
        if (it != m_Watched.end() && it->second == "progress")
            m_Journal.push_back("position:" + std::to_string(lValue));
    }
    CTestPlatform::SetValueLong(szControlType, hControl, lValue, nRow, nColumn);
}

void CJournalPlatform::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax,
                                int nRow, int nColumn)
{
    {
        std::lock_guard<std::mutex> lock(m_JournalMutex);
        auto it = m_Watched.find(hControl);
        // Only the upper limit is kept: a range of 0 to 200 is journalled as "range:200".
        if (it != m_Watched.end() && it->second == "progress")
            m_Journal.push_back("range:" + std::to_string(lMax));
    }
    CTestPlatform::SetRange(szControlType, hControl, lMin, lMax, nRow, nColumn);
}

