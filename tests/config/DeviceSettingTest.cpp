// Tests of opening the device settings against the loopback simulator: the state dialog, the
// device-state check with the wake-up from power saving, the login with the password dialog, the
// details and the settings dialog, and the end of the operation on every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "support/DeviceSettingFixture.h"

namespace
{
using Strings = std::vector<std::string>;

class DeviceSetting : public CDeviceSettingFixture
{
protected:
    std::string StateText(const char* szID) { return "state:" + Text(szID); }
    // The boxes the state or password dialog showed, as "message|title".
    Strings DialogBoxes()
    {
        Strings out;
        for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
            if (box.strKind == "ShowErrorMessageBox")
                out.push_back(box.strMessage + "|" + box.strTitle);
        return out;
    }
    int Count(const Strings& texts, const std::string& text)
    {
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    std::string Property(CQDCfgNIFInfo* pRecord, const char* szPath)
    {
        CQDTargetLock lock(pRecord);
        CQDProperty* pProperty = pRecord->FindProperty(szPath, false);
        return pProperty == nullptr ? "<missing>" : NIFText(pProperty->ToString(""));
    }
    // Opens the settings of the record and waits until the settings dialog is up.
    void OpenSettings(CQDCfgNIFInfo* pRecord)
    {
        const int nOpenings = Openings(Settings());
        Start(pRecord);
        ASSERT_TRUE(WaitShowing(Settings(), nOpenings + 1));
        ASSERT_TRUE(WaitStartReturned());
    }
};

// ---- the four devices reach the settings dialog ------------------------------------------------

struct SOpening
{
    const char* szName;
    int nDevice;
    Strings passwords;
    // The state texts between the opening of the state dialog and the reading of the details.
    std::vector<const char*> checkTexts;
    bool bPasswordDialog;
    bool bSNMPWarning;
};

class DeviceSettingOpening : public DeviceSetting, public ::testing::WithParamInterface<SOpening>
{
};

TEST_P(DeviceSettingOpening, ReachesTheSettingsDialogWithTheTextsAndProgressOfTheSequence)
{
    const SOpening& opening = GetParam();
    for (const std::string& password : opening.passwords)
        QueuePassword(password);
    CQDCfgNIFInfo* pRecord = Record(opening.nDevice);
    OpenSettings(pRecord);

    Strings expected{"open:DLG_SHOW_STATE"};
    for (const char* szID : opening.checkTexts)
        expected.push_back(StateText(szID));
    expected.push_back(StateText("DLG_SHOW_STATE.RecvProgressMessage"));
    expected.push_back(StateText("DLG_SHOW_STATE.MakePropertyMessage"));
    expected.push_back("open:DLG_DEVICE_SETTING");
    EXPECT_TRUE(InOrder(expected));
    const Strings journal = m_Platform.Journal();
    // The progress bar got its range and moved to its end before the definitions were built.
    auto range = std::find_if(journal.begin(), journal.end(), [](const std::string& e) { return e.rfind("range:", 0) == 0; });
    ASSERT_NE(range, journal.end());
    const std::string end = "position:" + range->substr(6);
    EXPECT_NE(std::find(range, journal.end(), end), journal.end()) << end;
    if (opening.checkTexts.empty())
        EXPECT_EQ(0, Count(journal, StateText("DLG_SHOW_STATE.Message")));

    EXPECT_EQ(opening.bPasswordDialog ? 1 : 0, Count(journal, "open:DLG_INPUT_PASSWORD"));
    const Strings boxes = DialogBoxes();
    EXPECT_EQ(opening.passwords.size() > 1 ? 1 : 0,
              Count(boxes, Text("ERROR_INCORRECT_PASSWORD") + "|" + Password().GetDialogCaption().GetBuffer()));
    EXPECT_EQ(opening.bPasswordDialog ? opening.passwords.back() : "",
              std::string(m_pManager->GetLoginPassword().GetBuffer()));
    EXPECT_EQ(opening.bPasswordDialog ? std::to_string(opening.passwords.back().size()) : "<missing>",
              Property(pRecord, "PasswordLength"));
    const Strings warnings = WindowCalls("ShowWarningMessage");
    EXPECT_EQ(opening.bSNMPWarning ? Strings{"ShowWarningMessage(, " + Text("DLG_OPEN_PROPERTY_SNMPV1_DISABLE.Message") +
                                             ", true)"}
                                   : Strings{},
              warnings);
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    EXPECT_TRUE(pRecord->IsEditMode());
    EXPECT_EQ(pRecord, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(Device(opening.nDevice).IsAsleep());

    // Cancel ends the operation and leaves the manager ready for the next one.
    CancelSettings();
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
    EXPECT_EQ(1, m_pManager->CountOf("OnEndDeviceSetting(true)"));
}

INSTANTIATE_TEST_SUITE_P(
    FourDevices, DeviceSettingOpening,
    ::testing::Values(SOpening{"Open", CDeviceSettingFixture::kOpen, {}, {}, false, false},
                      SOpening{"Password", CDeviceSettingFixture::kSecret, {"wrong", "secret"},
                               {"DLG_SHOW_STATE.Message"}, true, false},
                      SOpening{"Asleep", CDeviceSettingFixture::kAsleep, {},
                               {"DLG_SHOW_STATE.RecoveryPowerSavingMessage", "DLG_SHOW_STATE.Message"}, false, false},
                      SOpening{"SNMPOff", CDeviceSettingFixture::kSNMPOff, {}, {"DLG_SHOW_STATE.Message"}, false,
                               true}),
    [](const ::testing::TestParamInfo<SOpening>& info) { return std::string(info.param.szName); });

// ---- reopening, busy and cached starts -----------------------------------------------------------

TEST_F(DeviceSetting, ReopeningFetchesTheDetailsAnew)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    OpenSettings(pRecord);
    EXPECT_EQ("Lab", Property(pRecord, "QDPC.01_0020.SysLocation"));
    EXPECT_LT(0, pRecord->GetDetailInfoSet().GetLength());
    CancelSettings();
    ASSERT_TRUE(WaitIdle());
    // The details and the definitions built from them went with the end of the operation.
    EXPECT_EQ(0, pRecord->GetDetailInfoSet().GetLength());
    EXPECT_EQ(0, pRecord->GetDUIManager()->GetIODatas()->GetCount());

    Device(kOpen).SetValue("QDPC.01_0020.SysLocation", "Attic");
    OpenSettings(pRecord);
    EXPECT_EQ("Attic", Property(pRecord, "QDPC.01_0020.SysLocation"));
    EXPECT_LT(0, pRecord->GetDetailInfoSet().GetLength());
    CDUIIOData* pLocation = pRecord->GetDUIManager()->GetIODatas()->Find("General_SysLocation");
    ASSERT_NE(nullptr, pLocation);
    CQDVariant value;
    pLocation->GetValue(value);
    EXPECT_EQ("Attic", NIFText(value.ToString("")));
    CancelSettings();
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
}

TEST_F(DeviceSetting, ASecondStartWhileBusyDoesNothing)
{
    CQDCfgNIFInfo* pFirst = Record(kOpen);
    CQDCfgNIFInfo* pSecond = Record(kSNMPOff);
    OpenSettings(pFirst);
    m_pManager->SetLoginPassword("kept");
    const int nDialogs = m_Window.CountOf("ShowDialog");
    const int nCursor = m_Window.CountOf("SetCursorWait");
    Select(pSecond);
    m_pManager->StartDeviceSetting();
    EXPECT_EQ(nDialogs, m_Window.CountOf("ShowDialog"));
    EXPECT_EQ(nCursor, m_Window.CountOf("SetCursorWait"));
    EXPECT_EQ("kept", std::string(m_pManager->GetLoginPassword().GetBuffer()));
    EXPECT_EQ(pFirst, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(pSecond->IsEditMode());
    CancelSettings();
    ASSERT_TRUE(WaitIdle());

    // Once the first has ended, the second starts.
    OpenSettings(pSecond);
    EXPECT_EQ(pSecond, m_pManager->GetSettingNIFInfo());
}

TEST_F(DeviceSetting, NoSelectionOrACachedDeviceStartsNothing)
{
    // An entry of the device list known only from the cache has no record.
    CQDDeviceInfo cached(nullptr, "02:00:00:66:00:09");
    for (IQDNIFInfoIF* pRow : {static_cast<IQDNIFInfoIF*>(nullptr), static_cast<IQDNIFInfoIF*>(&cached)})
    {
        m_pManager->SetLoginPassword("old");
        m_pManager->SetNewPassword("older");
        m_Window.SetSelectedNIFInfo(pRow);
        m_pManager->StartDeviceSetting();
        EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo());
        EXPECT_EQ("", std::string(m_pManager->GetLoginPassword().GetBuffer()));
        EXPECT_EQ("", std::string(m_pManager->GetNewPassword().GetBuffer()));
    }
    EXPECT_EQ(0, m_Window.CountOf("ShowDialog"));
    EXPECT_EQ(0, m_Window.CountOf("SetCursorWait"));
    EXPECT_TRUE(m_Platform.GetMessageBoxes().empty());
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
}

// ---- failures and stops against the simulator --------------------------------------------------

TEST_F(DeviceSetting, CancelOfThePasswordDialogEndsTheOperationWithoutAMessage)
{
    CQDCfgNIFInfo* pRecord = Record(kSecret);
    Start(pRecord);
    ASSERT_TRUE(WaitShowing(Password()));
    m_pManager->SetLoginPassword("");
    EXPECT_TRUE(Password().OnCancel());
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    EXPECT_EQ(0, Count(m_Platform.Journal(), "open:DLG_DEVICE_SETTING"));
}

TEST_F(DeviceSetting, ADeviceThatNeverWakesFailsAfterTheLimit)
{
    // Without its own wake-up time the limit is the option's 1.5 s; the device needs 2 s.
    Device(kAsleep).SetValue("QDPC.00_0110.WakeupTime", "0");
    CQDCfgNIFInfo* pRecord = Record(kAsleep);
    Start(pRecord);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ((Strings{"ShowErrorMessage(" + std::string(m_pManager->GetAppCaption().GetBuffer()) + ", " +
                       Text("ERROR_FAILED_SETDETAIL") + ", false)"}),
              WindowCalls("ShowErrorMessage"));
    EXPECT_TRUE(InOrder({"open:DLG_SHOW_STATE", StateText("DLG_SHOW_STATE.RecoveryPowerSavingMessage")}));
    EXPECT_EQ(0, Count(m_Platform.Journal(), "open:DLG_INPUT_PASSWORD"));
    ExpectIdle(pRecord);
}

TEST_F(DeviceSetting, ASilentDeviceTimesOutWithNoResponse)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    Device(kOpen).SetSilent(true);
    Start(pRecord);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ((Strings{Text("ERROR_NO_RESPONSE") + "|" + m_pManager->GetAppCaption().GetBuffer()}), DialogBoxes());
    ExpectIdle(pRecord);
}

} // namespace
