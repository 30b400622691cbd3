// A device record's settings sent from its dialog while its address book goes to the device's web
// server: nginx listens on the simulated device's own address, port 443, in a private network
// namespace, with the CA that the options name; the book reaches nginx's responder as JSON, the
// other settings reach the loopback device simulator, and no trace line carries the password or a
// contact.
#include <gtest/gtest.h>

#include <picojson.h>

#include <fstream>
#include <string>
#include <vector>

#include "../addressbook/support/HttpTestResponder.h"
#include "../addressbook/support/NginxTestServer.h"
#include "QDConfigOptionKeys.h"
#include "QDTrace.h"
#include "QDWebCfgApi.h"
#include "QDWebCfgTranslator.h"
#include "support/NIFSimulatorFixture.h"

namespace
{
const char kImportPath[] = "/abook/import";
const int kDevicePort = 443;
const char kPassword[] = "Adm1n-Secret";

// Values of the book that must never reach a trace line.
const char* const kSecrets[] = {kPassword, "fax-secret", "folder-secret", "0311112222", "Ada Mail",
                                "ada@example.invalid", "//server/scans", "Fax Desk"};

// The device's book as an earlier export left it: a fax, a mail and a folder destination.
const char kBook[] = R"({"Contacts":{"ContactInfo":[
    {"Type":1,"Name":"Fax Desk","IndexWord":"F","AddrAndGroup":"0311112222","PortAndSpeed":14,"RegularUse":0,
     "SubAddress":"","FaxPassword":"fax-secret"},
    {"Type":3,"Name":"Ada","IndexWord":"A","AddrAndGroup":"ada@example.invalid","RegularUse":0},
    {"Type":5,"Name":"Scans","IndexWord":"S","SaveTo":"//server/scans","UserName":"scan","Password":"folder-secret",
     "ConnectionMode":0,"RegularUse":0}]}})";

SHttpTestReply Accept(const SHttpTestRequest&)
{
    SHttpTestReply reply;
    reply.strContentType = "application/json";
    reply.vecPieces = {R"({"result":"success"})"};
    return reply;
}

class WebCfgAddressBookNetnsTest : public CNIFSimulatorFixture
{
protected:
    WebCfgAddressBookNetnsTest() : m_Responder(Accept), m_Nginx(m_Responder.Port(), SimulatorBlock() + "1", kDevicePort)
    {
        m_strDeviceAttributes = std::string("adminPassword=\"") + kPassword + "\"";
    }
    void SetUp() override
    {
        // Port 443 of the device's address is ours only inside the test's own network namespace.
        if (!m_Nginx.Available())
            GTEST_SKIP() << "nginx could not listen on " << m_Nginx.Address() << ":" << kDevicePort << "\n"
                         << m_Nginx.ErrorLog();
        WriteOptions("<WebConfig><CAFile value=\"" + m_Nginx.CAFile() + "\"/></WebConfig>");
        CNIFSimulatorFixture::SetUp();
        // The application installs the factory at start-up with the trust the options name.
        m_pWrapper->SetWebCfgClientFactory(
            CQDWebCfgApi::NewFactory(m_pOptions->GetString(QDCFG_KEY_WEBCONFIG_CA_FILE),
                                     m_pOptions->GetString(QDCFG_KEY_WEBCONFIG_PINNED_KEYS)));
    }
    void TearDown() override
    {
        if (m_Nginx.Available())
            CNIFSimulatorFixture::TearDown();
    }
    void SetText(CQDCfgNIFInfo* pRecord, const char* path, const std::string& text)
    {
        CQDVariant value;
        value.SetString(CQDString(text.c_str()));
        pRecord->SetPropertyValue(path, value, true);
    }

    CHttpTestResponder m_Responder;
    CNginxTestServer m_Nginx;
};

// Every trace line of the body, from standard error.
template <class TBody>
std::string Traced(TBody body)
{
    const std::string plist = testing::TempDir() + "webcfg-trace.plist";
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
                            "<key>TRACE_FLAG</key><true/><key>FUNC_TYPE_FILTER</key><string>24567</string>"
                            "</dict>\n</plist>\n";
    TraceInitialize("QDTest", "WebCfgAddressBookNetnsTest", __LINE__, "", "", 0, "", plist.c_str(), 0);
    testing::internal::CaptureStderr();
    body();
    const std::string out = testing::internal::GetCapturedStderr();
    TraceInitialize("QDTest", "WebCfgAddressBookNetnsTest", __LINE__, "", "", 0, "", nullptr, 0);
    return out;
}

TEST_F(WebCfgAddressBookNetnsTest, TheBookGoesToTheWebServerAndTheSettingsToTheDevice)
{
    CQDCfgNIFInfo* pRecord = Record();
    pRecord->SetPassword(kPassword);
    {
        CQDTargetLock lock(pRecord);
        CQDProperty* pRoot = pRecord->GetRootProperty();
        const unsigned char support[] = {0xE0, 0x00};
        pRoot->FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary(support, 2);
        for (const char* limit :
             {"MIB.kvFaxMaxSpeedAndGroupDialNum", "MIB.kvHrMailAddrMaxAddrsAndGroups", "MIB.kvHrFolderMaxAddresses"})
            pRoot->FindProperty(limit, true)->SetInt(50);
        pRoot->FindProperty("MIB.kvHrAddrBookMngWebConfigImportURI", true)->SetString(CQDString(kImportPath));
        picojson::value book;
        ASSERT_EQ(picojson::parse(book, kBook), "");
        CQDWebCfgTranslator translator;
        translator.Setup(pRoot);
        ASSERT_TRUE(translator.Translate(&book, true));
    }
    // The user renames the mail destination and moves the device.
    SetText(pRecord, "MIB.kvHrMailAddrAndGroup.2.Name", "Ada Mail");
    SetText(pRecord, "QDPC.01_0020.SysLocation", "Room 90");

    bool bSent = false;
    const std::string traced = Traced([&] { bSent = pRecord->SetDetail(nullptr, nullptr, 1, nullptr); });
    EXPECT_TRUE(bSent);
    EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Room 90");

    const std::vector<SHttpTestRequest> requests = m_Responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strMethod, "POST");
    EXPECT_EQ(requests[0].strTarget, std::string(kImportPath) + "?admin_password=" + kPassword);
    picojson::value posted;
    ASSERT_EQ(picojson::parse(posted, requests[0].strBody), "") << requests[0].strBody;
    const picojson::array& elements = posted.get("Contacts").get("ContactInfo").get<picojson::array>();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].get("Type").get<double>(), 1);
    EXPECT_EQ(elements[0].get("AddrAndGroup").get<std::string>(), "0311112222");
    EXPECT_EQ(elements[0].get("FaxPassword").get<std::string>(), "fax-secret");
    EXPECT_EQ(elements[1].get("Type").get<double>(), 3);
    EXPECT_EQ(elements[1].get("Name").get<std::string>(), "Ada Mail");
    EXPECT_EQ(elements[2].get("Type").get<double>(), 5);
    EXPECT_EQ(elements[2].get("SaveTo").get<std::string>(), "//server/scans");
    EXPECT_EQ(elements[2].get("Password").get<std::string>(), "folder-secret");

    EXPECT_NE(traced.find("CQDWebCfgApi::ImportSetting() : Finished = 0"), std::string::npos) << traced;
    for (const char* secret : kSecrets)
        EXPECT_EQ(traced.find(secret), std::string::npos) << secret << " in\n" << traced;
}
} // namespace
