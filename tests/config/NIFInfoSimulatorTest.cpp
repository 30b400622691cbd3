// Tests of the application's device records against the loopback device simulator: records made by
// the manager's target function read their list information and details over the shipped
// definitions and the generic templates, show them in the list's columns and in their own settings
// dialog, and a dialog script's refresh of the wireless networks drops the names the device sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIScriptExtend.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "support/NIFSimulatorFixture.h"

namespace
{
using NIFInfoSimulatorTest = CNIFSimulatorFixture;

std::string Str(const CQDString& text) { return NIFText(text); }

TEST_F(NIFInfoSimulatorTest, ListColumnsShowWhatTheDeviceSent)
{
    CQDCfgNIFInfo* pRecord = Record();
    EXPECT_EQ(Str(pRecord->GetValueString("Info_ModelName", false)), "Generic NIF");
    EXPECT_EQ(Str(pRecord->GetValueString("TCPIP_IPAddress", false)), Device().Address());
    EXPECT_EQ(Str(pRecord->GetValueString("General_SysLocation", false)), "Lab");
    EXPECT_EQ(Str(pRecord->GetValueString("General_DeviceName", false)), "one.quindara.invalid");
    EXPECT_EQ(Str(pRecord->GetValueString("NoSuchColumn", false)), "");
    // The model's version rows name no main-body entry: the list's placeholder, by the manager's text.
    EXPECT_TRUE(pRecord->GetDetail(nullptr));
    pRecord->BuildVersionInfo();
    EXPECT_EQ(Str(pRecord->GetValueString("MainBodyVersion", false)),
              Str(m_pManager->GetString("NIFLIST_ITEM_UNGET_VERSION")));
}

TEST_F(NIFInfoSimulatorTest, DetailsFillTheRecordsOwnDialogAndItsScriptsReachTheManager)
{
    CQDCfgNIFInfo* pRecord = Record();
    ASSERT_TRUE(pRecord->GetDetail(nullptr));
    pRecord->ResetDUIManager();
    pRecord->RebuildDetail();
    CDUIIOData* pLocation = pRecord->GetDUIManager()->GetIODatas()->Find("General_SysLocation");
    ASSERT_NE(pLocation, nullptr);
    CQDVariant value;
    pLocation->GetValue(value);
    EXPECT_EQ(Str(value.ToString("")), "Lab");
    // The device's table of wireless networks: three rows.
    EXPECT_EQ(ESSID(pRecord, 1), "quindara-lab");
    EXPECT_EQ(ESSID(pRecord, 3), "");
    EXPECT_EQ(ESSID(pRecord, 4), "<missing>");

    CQDScriptCollection scripts;
    const char* source = "bool Scan() { ExtendRefreshData(\"RefreshSSID\"); return true; }\n"
                         "string Name() { return Dialog.ExtendGetAppName(); }\n";
    CQDStringStream stream;
    stream.Open(1);
    stream.Write(source, static_cast<int>(std::strlen(source)));
    stream.Close();
    CQDScriptCompiler().Compile("scan", &stream, &scripts);
    CDUIManager* pDialogs = pRecord->GetDUIManager();
    for (const char* function : {"Scan", "Name"})
    {
        CDUIScriptExtend form(pDialogs, pDialogs->GetScriptExtendIF(), static_cast<CDUIPane*>(nullptr));
        CQDScriptParams params;
        ASSERT_NO_THROW(scripts.FindByName(function)->Run(&params, &scripts, &form, pDialogs->GetExtendScriptParam()))
            << function;
        if (std::strcmp(function, "Name") == 0)
        {
            EXPECT_EQ(Str(params.GetReturnValue().ToString("")), Str(m_pManager->GetAppCaption()));
        }
    }
    for (int index : {1, 2, 3})
        EXPECT_EQ(ESSID(pRecord, index), "") << index;
    EXPECT_EQ(ESSID(pRecord, 4), "<missing>");
}

// The options' time-out and retry of the get-detail requests reach the wire: with the lowest time
// the defaults allow and two retries, a silent device is asked three times and the command fails
// once the three waits are over (the defaults would ask twice, six seconds apart).
class NIFInfoSimulatorOptionsTest : public CNIFSimulatorFixture
{
protected:
    void SetUp() override
    {
        WriteOptions("<Timeout><GetDetailPacket value=\"1000\"/></Timeout><Retry><GetDetailPacket value=\"2\"/></Retry>");
        CNIFSimulatorFixture::SetUp();
    }
};

TEST_F(NIFInfoSimulatorOptionsTest, GetDetailAsksASilentDeviceAsOftenAndAsLongAsTheOptionsSay)
{
    CQDCfgNIFInfo* pRecord = Record();
    Device().SetSilent(true);
    Device().ClearRequests();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(pRecord->GetDetail(nullptr));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(Device().RequestLog().size(), 3u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
    EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the default time-out of six seconds was used";
}
} // namespace
