// Tests of the template check of the configuration manager: the device settings dialog of the
// generic template set opened for a record whose values come from a dummy-property file, read back
// from the controls of the window-less platform; refused while a device operation runs, and
// leaving nothing claimed when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "support/OptionSettingFixture.h"

namespace
{
// Runs the manager's template check on dummy-property files written to the test's home folder and
// judges it by the setting record the manager holds, the values in the record and the dialog, and
// the calls the window recorded. Where a dialog is expected, Check starts the operation and Close
// ends it and frees the setting record. Runs that should be refused, fail or show nothing call
// StartTemplateCheck directly, because Check insists that the dialog opens.
std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The A2 set holds only a device name that differs from the default set's, so that one value tells
// which set the check used.
const char* const kFrontDesk = R"(<?xml version="1.0" encoding="utf-8"?>
<DummyPropertyInfo xmlns="http://quindara.invalid/quindara/2009/05/dummy-property-info">
  <DummyPropertySet hardwareType="default">
    <Property path="QDPC.02_0000_01.ModelName" dataType="String" value="Generic NIF"/>
    <Property path="MACAddress" dataType="MACAddress" value="00:1B:00:00:00:09"/>
    <Property path="IPAddress" dataType="IPV4Address" value="192.0.2.9"/>
    <Property path="QDPC.01_0020.DeviceName" dataType="String" value="front-desk"/>
  </DummyPropertySet>
  <DummyPropertySet hardwareType="A2">
    <Property path="QDPC.01_0020.DeviceName" dataType="String" value="lab-printer"/>
  </DummyPropertySet>
</DummyPropertyInfo>
)";

// Has no device name at all, so a "front-desk" seen after loading this file could only be left
// over from kFrontDesk.
const char* const kOtherModel = R"(<?xml version="1.0" encoding="utf-8"?>
<DummyPropertyInfo xmlns="http://quindara.invalid/quindara/2009/05/dummy-property-info">
  <DummyPropertySet hardwareType="default">
    <Property path="QDPC.02_0000_01.ModelName" dataType="String" value="Other NIF"/>
    <Property path="MACAddress" dataType="MACAddress" value="00:1B:00:00:00:0A"/>
  </DummyPropertySet>
</DummyPropertyInfo>
)";

class TemplateCheckTest : public COptionSettingFixture
{
protected:
    std::string File(const char* szName, const char* szText)
    {
        const std::string path = m_Home.Join(szName);
        WriteFileText(path, szText);
        return path;
    }
    CQDCfgDUIDialogLogics& Settings() { return *m_pManager->GetDeviceSettingLogics(); }
    CQDCfgDummyPropertyNIFInfo& Record() { return m_pManager->DummyRecord(); }
    // Runs the check as the shell does and waits for its dialog.
    void Check(const std::string& path, const char* szHardwareType)
    {
        // The path is captured as a copy, but the hardware type only as a pointer, so callers pass
        // literals or null, which outlast the operation.
        RunOperation([this, path, szHardwareType] {
            m_pManager->StartTemplateCheck("GenericNIF", path.c_str(), szHardwareType);
        });
        // A fatal assertion inside a helper ends only the helper; the calling test continues after
        // a wait that failed.
        ASSERT_TRUE(WaitOpen(Settings())) << "the settings dialog did not open";
    }
    // Closes the dialog; the end of the device settings operation lets the record go.
    void Close()
    {
        Settings().EndDialog(0);
        ASSERT_TRUE(WaitOperation());
        // A held setting record makes the next check refuse, so tests that run several checks
        // depend on this reset. It comes after the wait, when the operation no longer needs the
        // record.
        m_pManager->SetSettingRecord(nullptr);
    }
    // The record's value at the path; "<none>" without one.
    std::string Property(const char* szPath)
    {
        // The lock covers both the lookup and the conversion to text, since the property pointer
        // refers into the record. The returned string is built before the lock is released.
        CQDTargetLock lock(&Record());
        CQDProperty* pProperty = Record().FindProperty(szPath, false);
        return pProperty != nullptr ? Str(pProperty->ToString("")) : "<none>";
    }
};

TEST_F(TemplateCheckTest, ShowsTheFilesValuesForTheHardwareType)
{
    Start();
    const std::string path = File("dummy.xml", kFrontDesk);
    struct Case
    {
        const char* szHardwareType;
        const char* szDeviceName;
    };
    // Covers no type, a listed type and an unlisted one: "ZZ" matches no set in the file and must
    // fall back to the default set's "front-desk".
    const Case cases[] = {{nullptr, "front-desk"}, {"A2", "lab-printer"}, {"ZZ", "front-desk"}};
    for (const Case& c : cases)
    {
        const std::string label = c.szHardwareType != nullptr ? c.szHardwareType : "no hardware type";
        // Without this, the first three calls examined below would be those of the first round in
        // every round.
        m_Window.ClearCalls();
        Check(path, c.szHardwareType);
        EXPECT_EQ(&Record(), m_pManager->GetSettingNIFInfo()) << label;
        EXPECT_TRUE(Record().IsEditMode()) << label;
        SelectPaneOf(Settings(), "General");
        EXPECT_EQ(c.szDeviceName, PaneText(Settings(), "General", "txt_DeviceName")) << label;
        std::vector<std::string> calls = m_Window.GetCallTexts();
        // Keeps the opening calls and drops what followed them. The minimum matters for short
        // lists: resizing two calls to three would add an empty string, whereas now the failure
        // shows the two real calls.
        calls.resize(std::min<size_t>(calls.size(), 3));
        EXPECT_EQ((std::vector<std::string>{"SetCursorWait()", "SetCursorNormal()", "ShowDialog()"}), calls) << label;
        Close();
    }
}

TEST_F(TemplateCheckTest, ASecondCheckShowsTheSecondFileOnly)
{
    Start();
    Check(File("first.xml", kFrontDesk), nullptr);
    Close();
    Check(File("second.xml", kOtherModel), nullptr);
    // Only the first file's value is ruled out; what the property holds when a file does not
    // mention it is left open.
    EXPECT_NE("front-desk", Property("QDPC.01_0020.DeviceName"));
    EXPECT_EQ("Other NIF", PaneText(Settings(), "Information", "txt_ModelName"));
    Close();
}

TEST_F(TemplateCheckTest, RefusedWhileADeviceOperationRuns)
{
    Start();
    const std::string path = File("dummy.xml", kFrontDesk);
    // Another device's operation holds the setting record.
    CQDCfgNIFInfo other;
    m_pManager->SetSettingRecord(&other);
    m_pManager->StartTemplateCheck("GenericNIF", path.c_str(), nullptr);
    EXPECT_EQ(&other, m_pManager->GetSettingNIFInfo());
    // The default set of the file has a MAC address, so its absence shows that the refusal came
    // before any value reached the record.
    EXPECT_EQ("<none>", Property("MACAddress"));
    // Releases the claim so that the Check below is accepted, and so that the manager keeps no
    // pointer to the local record.
    m_pManager->SetSettingRecord(nullptr);

    // The check's own dialog is open: a second check leaves its record as it is.
    Check(path, "A2");
    m_Window.ClearCalls();
    // Called directly because the dialog is already showing, so a wait for it to open would prove
    // nothing. Loading this file would have replaced "lab-printer", which is checked below.
    m_pManager->StartTemplateCheck("GenericNIF", File("second.xml", kOtherModel).c_str(), nullptr);
    EXPECT_EQ(0, m_Window.CountOf("ShowDialog"));
    EXPECT_EQ(0, m_Window.CountOf("SetCursorWait"));
    EXPECT_EQ("lab-printer", Property("QDPC.01_0020.DeviceName"));
    EXPECT_TRUE(Settings().IsShowing());
    Close();
}

TEST_F(TemplateCheckTest, AFileThatDoesNotLoadIsReportedWithItsPath)
{
    Start();
    const std::string missing = m_Home.Join("missing.xml");
    // Exists and can be read but ends in the middle of a tag, so it fails in parsing, while the
    // other path fails because there is no file.
    const std::string broken = File("broken.xml", "<DummyPropertyInfo><DummyPropertySet");
    for (const std::string& path : {missing, broken})
    {
        m_Window.ClearCalls();
        m_pManager->StartTemplateCheck("GenericNIF", path.c_str(), nullptr);
        // Fatal, because the next line takes the last recorded call and needs the list to be
        // non-empty.
        ASSERT_EQ(1, m_Window.CountOf("OnException")) << path;
        EXPECT_NE(std::string::npos, m_Window.GetCallTexts().back().find(path)) << path;
        // Neither a wait cursor nor a setting record: a load failure has to surface before the
        // check claims anything.
        EXPECT_EQ(0, m_Window.CountOf("SetCursorWait")) << path;
        EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo()) << path;
    }
}

TEST_F(TemplateCheckTest, AFailureAfterTheClaimLetsTheRecordGo)
{
    Start();
    // The file itself is good here. The failure is forced at a later step, when the wait cursor is
    // already set, so there is something to undo.
    m_pManager->SetReloadFails(true);
    m_pManager->StartTemplateCheck("GenericNIF", File("dummy.xml", kFrontDesk).c_str(), nullptr);
    EXPECT_EQ(1, m_Window.CountOf("OnException"));
    EXPECT_EQ(0, m_Window.CountOf("ShowDialog"));
    ASSERT_FALSE(m_Window.GetCallTexts().empty());
    EXPECT_EQ(1, m_Window.CountOf("SetCursorWait"));
    // The cursor has to be restored before the error is reported. With the calls wait, normal and
    // exception, the index is 3 - 2 = 1, the restoring call.
    EXPECT_EQ("SetCursorNormal()", m_Window.GetCallTexts()[m_Window.GetCallTexts().size() - 2]);
    EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(Record().IsEditMode());
}

TEST_F(TemplateCheckTest, WithoutAWindowTheRecordIsPreparedButNoDialogOpens)
{
    Start();
    m_pManager->SetWindow(nullptr);
    m_pManager->StartTemplateCheck("GenericNIF", File("dummy.xml", kFrontDesk).c_str(), "A2");
    // Put back before the assertions, so that a fatal one cannot leave the manager without its
    // window.
    m_pManager->SetWindow(&m_Window);
    EXPECT_EQ(&Record(), m_pManager->GetSettingNIFInfo());
    EXPECT_TRUE(Record().IsEditMode());
    EXPECT_FALSE(Settings().IsShowing());
    // With no dialog there are no controls to read, so the value is taken from the record's own
    // input/output data.
    CDUIIOData* pName = Record().GetDUIManager()->GetIODatas()->Find("General_DeviceName");
    ASSERT_NE(nullptr, pName);
    CQDVariant value;
    pName->GetValue(value);
    EXPECT_EQ("lab-printer", Str(value.ToString("")));
    EXPECT_TRUE(m_Window.GetCallTexts().empty());
    // Close cannot be used here, as it ends a dialog and none was opened.
    m_pManager->SetSettingRecord(nullptr);
}
} // namespace
