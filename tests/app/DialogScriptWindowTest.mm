// Window side: the dialog framework's panes and scripts on the real platform, with the controls of
// the controls bundle: what tracing writes while a password is shown and read back.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>

#include "ControlFixture.h"
#include "DUIBasicControl.h"
#include "DUIBasicFactory.h"
#include "DUIBasicPlatformMac.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#import "QDDUIControlMap.h"
#import "support/ControlsBundle.h"
#include "support/TraceCapture.h"
#import "support/WindowTestSupport.h"

namespace
{

std::string Utf8(const CQDString& text)
{
    return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

// A definition set analysed by a dialog manager whose controls are made on the real platform.
class FrameworkOnPlatformTest : public ControlTest
{
protected:
    explicit FrameworkOnPlatformTest(const SScriptSetTexts& texts) : m_Fixture(texts)
    {
        CDUIBasicFactory::SetPlatform(&m_Platform);
    }

    QDControl PlatformControl(const char* szPane, const char* szNode)
    {
        const DUI_PLATFORM_CONTROL hControl = m_Fixture.Handle(szPane, szNode);
        return [m_Platform.GetControlMap() ControlForKey:[QDDUIControlMap KeyForHandle:(void*)hControl]];
    }

    // Before the fixture, whose manager destroys its controls through it.
    CDUIBasicPlatformMac m_Platform;
    CControlFixture m_Fixture;
};

const char* const kSecret = "Pa55-w0rd!";
const char* const kTypedSecret = "N3w-s3cr3t";

const SScriptSetTexts kLoginTexts = {
    "",
    "<SettingItemList><IOData name='User' default='admin'/><IOData name='Secret'/>"
    "</SettingItemList>",
    "<UILayout><Pane name='Login' caption='f:Login'>"
    "<UICtrl name='User' type='Edit' iodata='User' caption='f:User name'/>"
    "<UICtrl name='Pass' type='Password' iodata='Secret' caption='f:Password'/>"
    "</Pane></UILayout>",
    "", "", ""};

class PasswordTraceTest : public FrameworkOnPlatformTest
{
protected:
    PasswordTraceTest() : FrameworkOnPlatformTest(kLoginTexts) {}
};

TEST_F(PasswordTraceTest, WithTracingOnNoLineHoldsThePasswordShownOrTyped)
{
    CDUIIOData* pSecret = nullptr;
    const std::string traced = TracedOutput([&] {
        m_Fixture.Analyze();
        m_Fixture.Generate("Login");
        pSecret = m_Fixture.m_Manager.GetIODatas()->Find("Secret");
        ASSERT_NE(pSecret, nullptr);
        pSecret->SetString(CQDString(kSecret));
        // The value changed: the control shows it again, as the framework has it do.
        const DUI_PLATFORM_CONTROL hPassword = m_Fixture.Handle("Login", "Pass");
        m_Platform.PostControlEvent("Password", hPassword, DUI_EVENT_IODATA_CHANGED, nullptr);
        QDControl password = PlatformControl("Login", "Pass");
        ASSERT_NE(password, nil);
        EXPECT_EQ(Text([password GetValueStringWithRow:0 column:0]), kSecret);
        // The user types a new one, and the framework reads it back.
        [password SetValueString:[NSString stringWithUTF8String:kTypedSecret] row:0 column:0];
        m_Fixture.Control("Login", "Pass")->ReadToIOData(pSecret);
    });
    ASSERT_NE(pSecret, nullptr);
    EXPECT_EQ(Utf8(pSecret->ToString("")), kTypedSecret);
    EXPECT_NE(traced.find("SetValueString szControlType=Password"), std::string::npos) << traced;
    EXPECT_NE(traced.find("GetValueString szControlType=Password"), std::string::npos) << traced;
    EXPECT_EQ(traced.find(kSecret), std::string::npos) << traced;
    EXPECT_EQ(traced.find(kTypedSecret), std::string::npos) << traced;
}

} // namespace
