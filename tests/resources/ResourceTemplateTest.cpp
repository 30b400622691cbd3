// resources tests
// ResourceTemplateTest: the template set as the build packed it (TemplateSet/<language>), loaded
// by the CM wrapper into the shared generator, for a device record whose property tree holds the
// generic NIF's factory values: the generic NIF is chosen and other models are not, generation
// composes the seven documents with the device's values, every device-information source is a
// path the definition archive (qdres200.dat) reads and every write-only one a path it writes,
// and the generated sets pass the dialog manager's analysis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIXmlGenerator.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfoValueText.h"
#include "QDDefineLoader.h"
#include "QDEngineBindings.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DialogResourceChecks.h"
#include "support/ResourceTestSupport.h"

namespace
{

std::string TemplateFolder() { return BuiltResourceRoot() + "/TemplateSet"; }

// A device record whose property tree holds the model's factory values, with one path changed.
struct SModelRecord
{
    CQDCMNIFInfo record;
    explicit SModelRecord(const char* modelName = nullptr)
    {
        for (const auto& entry : ModelValues())
            record.SetPropertyValue(entry.first.c_str(), ModelVariant(entry.second), true);
        if (modelName != nullptr)
        {
            CQDVariant name;
            name.SetString(modelName);
            record.SetPropertyValue("QDPC.02_0000_01.ModelName", name, true);
        }
    }
};

class ResourceTemplateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The archive's bindings first: one definition loader per process.
        CQDDefineLoader archive;
        archive.LoadFile(BuiltArchivePath().c_str());
        CQDXmlDocument* qdpc = archive.GetDocument("QDPC", false);
        CQDXmlDocument* snmp = archive.GetDocument("SNMP", false);
        ASSERT_NE(nullptr, qdpc);
        ASSERT_NE(nullptr, snmp);
        s_Bindings.Collect(qdpc->GetDocumentElement(), snmp->GetDocumentElement());
    }
    void Load(const char* language)
    {
        CQDLocalizeUtility resources = Localizer(BuiltResourceRoot() + "/Resources", language);
        CQDLocalizeUtility templates = Localizer(TemplateFolder(), language);
        CQDCMWrapper::RemoveTemplateFileCache();
        CQDCMWrapper::InisializeAPI(&resources, &templates);
    }
    void TearDown() override { CQDCMWrapper::RemoveTemplateFileCache(); }

    // FindTemplateSet, then Generate into the set as the record's get-detail does.
    bool Generate(SModelRecord& device, CDUIInfoSet& set, CQDString* pTemplateSet = nullptr)
    {
        CDUIXmlGenerator* generator = m_Wrapper.GetXmlGenerator();
        CQDString templateSet, peculiar, uiActions, itemActions;
        IQDXmlNode* pPeculiar = nullptr;
        if (!generator->FindTemplateSet(&device.record, templateSet, peculiar, uiActions, itemActions, &pPeculiar))
            return false;
        if (pTemplateSet != nullptr)
            *pTemplateSet = templateSet;
        generator->Generate(&device.record, templateSet.GetBuffer(), &set, peculiar.GetBuffer(), uiActions.GetBuffer(),
                            itemActions.GetBuffer(), "", 0, false);
        set.RebuildTables();
        return true;
    }

    // The owner of the shared generator (not initialised: only its template set is used).
    CQDCMWrapper m_Wrapper;
    static CQDEngineBindings s_Bindings;
};
CQDEngineBindings ResourceTemplateTest::s_Bindings;

CQDString Value(CDUIInfoSet& set, const char* name, int* pStatus = nullptr)
{
    CQDVariant value;
    int status = -1;
    set.GetData(name, value, &status);
    if (pStatus != nullptr)
        *pStatus = status;
    return value.ToString("");
}

TEST_F(ResourceTemplateTest, GenericNIFIsChosenByItsModelName)
{
    Load("");
    SModelRecord device;
    CDUIInfoSet set;
    CQDString templateSet;
    ASSERT_TRUE(Generate(device, set, &templateSet));
    EXPECT_STREQ("GenericNIF", templateSet.GetBuffer());
}

TEST_F(ResourceTemplateTest, OtherModelsMatchNothing)
{
    Load("");
    for (const char* model : {"Generic NIF 100", "generic nif", ""})
    {
        SModelRecord device(model);
        CDUIInfoSet set;
        EXPECT_FALSE(Generate(device, set)) << "\"" << model << "\"";
    }
}

TEST_F(ResourceTemplateTest, GenerationComposesSevenDocumentsWithTheDeviceValues)
{
    Load("");
    SModelRecord device;
    CDUIInfoSet set;
    ASSERT_TRUE(Generate(device, set));
    EXPECT_EQ(7, set.GetLength());
    int deviceInfos = 0;
    for (int i = 0; i < set.GetLength(); ++i)
        deviceInfos += static_cast<CQDXmlDocument*>(set.Item(i))->GetFileType() == "DeviceInfo" ? 1 : 0;
    EXPECT_EQ(3, deviceInfos);
    ASSERT_NE(nullptr, set.GetUIActions()->Find("OnSNMPEnableChanged"));
    ASSERT_NE(nullptr, set.GetSettingItemActions()->Find("OnIPModeChecked"));

    const struct
    {
        const char* szItem;
        const char* szText;
    } values[] = {{"Info_ModelName", "Generic NIF"},      {"Info_MACAddress", "02:00:00:00:00:01"},
                  {"TCPIP_IPAddress", "127.77.0.1"},      {"General_SysLocation", "Lab"},
                  {"Version_Name_2", "MainBody"},         {"TrapDest_Address_4", "0.0.0.0"},
                  {"Info_Maker", "Quindara"},             {"Power_WakeupTime", "5"}};
    for (const auto& value : values)
    {
        int status = -1;
        EXPECT_STREQ(value.szText, Value(set, value.szItem, &status).GetBuffer()) << value.szItem;
        EXPECT_EQ(0, status) << value.szItem;
    }
    // The peculiar information's data type replaced the template's.
    CDUIManager manager;
    manager.Analyzes(&set, nullptr);
    // The SNMP switch runs its script when it changes.
    CDUIPane* pSNMP = manager.GetPane("SNMP");
    ASSERT_NE(nullptr, pSNMP);
    ASSERT_NE(nullptr, pSNMP->GetNode("ddl_Enable"));
    EXPECT_STREQ("OnSNMPEnableChanged", pSNMP->GetNode("ddl_Enable")->GetActionName("Change").GetBuffer());
    ASSERT_NE(nullptr, manager.GetDataTypes()->Find("GNIF_Name"));
    EXPECT_EQ(127, manager.GetDataTypes()->Find("GNIF_Name")->GetMaxSize());
    manager.Terminate();
    // The protocol bits of NICEnableProtocol (15) through their masks.
    EXPECT_EQ(1, std::atoi(Value(set, "Info_ProtocolQDPC").GetBuffer()));
    EXPECT_EQ(2, std::atoi(Value(set, "Info_ProtocolSLP").GetBuffer()));
    EXPECT_EQ(4, std::atoi(Value(set, "Info_ProtocolSNMP").GetBuffer()));
}

// Every item of every generated device-information document names a path of the archive; an
// item that is only ever written names a path the archive writes.
TEST_F(ResourceTemplateTest, EverySourceIsBoundByTheArchive)
{
    Load("");
    SModelRecord device;
    std::vector<CDUIInfoSet*> sets;
    CDUIInfoSet detail, list, status;
    ASSERT_TRUE(Generate(device, detail));
    CDUIXmlGenerator* generator = m_Wrapper.GetXmlGenerator();
    generator->Generate(&device.record, "GetListInfo", &list, "", "", "", "", 0, false);
    generator->Generate(&device.record, "GetStatusListInfo", &status, "", "", "", "", 0, false);
    int items = 0;
    for (CDUIInfoSet* set : {&detail, &list, &status})
    {
        for (int i = 0; i < set->GetLength(); ++i)
        {
            auto* document = static_cast<CQDXmlDocument*>(set->Item(i));
            if (document->GetFileType() != "DeviceInfo")
                continue;
            std::vector<CQDXmlElement*> data = ChildElements(document->GetDocumentElement(), "Data");
            ASSERT_EQ(1u, data.size());
            for (CQDXmlElement* item : ChildElements(data[0], nullptr))
            {
                const std::string name = item->GetNodeName().GetBuffer();
                const std::string source = Attribute(item, "qdduigen:source");
                const std::string ioType = Attribute(item, "qdduigen:ioType");
                if (ioType == "fix" || Attribute(item, "array") == "true")
                    continue;
                ++items;
                EXPECT_TRUE(s_Bindings.IsReadable(source) || s_Bindings.IsWritable(source))
                    << document->GetFileName().GetBuffer() << ": " << name << " " << source;
                if (ioType == "out")
                {
                    EXPECT_TRUE(s_Bindings.IsWritable(source)) << name << " " << source << " is not written";
                }
            }
        }
    }
    EXPECT_GT(items, 50);
}

TEST_F(ResourceTemplateTest, ListInformationHoldsTheDeclaredColumns)
{
    Load("");
    SModelRecord device;
    CDUIInfoSet list;
    m_Wrapper.GetXmlGenerator()->Generate(&device.record, "GetListInfo", &list, "", "", "", "", 0, false);
    list.RebuildTables();
    auto options = ParseSourceFile("options/qdres101.xml");
    std::vector<CQDXmlElement*> columns;
    CollectElements(options->GetDocumentElement(), "Column", columns);
    ASSERT_FALSE(columns.empty());
    for (CQDXmlElement* column : columns)
    {
        int status = -1;
        Value(list, Attribute(column, "dataName").c_str(), &status);
        EXPECT_EQ(0, status) << Attribute(column, "dataName");
    }
}

// The device list's view of a record: its list values as generated, shown by unicast.
class CListRow : public IQDCfgColumnTextSource
{
public:
    explicit CListRow(CDUIInfoSet& list) : m_List(list) {}
    bool GetValue(const char* name, CQDVariant& value) override
    {
        int status = -1;
        m_List.GetData(name, value, &status);
        return status == 0;
    }
    CQDString GetString(const char* id) override { return CQDString(id); }
    bool IsAddressShown() override { return true; }
    bool GetMainBodyVersion(CQDString&) override { return false; }

private:
    CDUIInfoSet& m_List;
};

// The address texts of the device list (and of the operation log and the device caches): the
// record's own address, and where it has none, as a record found over USB has not, the address the
// device reports of itself through its TCP/IP function.
TEST_F(ResourceTemplateTest, AddressTextsFallBackOnTheAddressTheDeviceReports)
{
    Load("");
    struct SCase
    {
        const char* szName;
        const char* szOwn;
        const char* szReported;
        const char* szShown;
    };
    for (const SCase& c : {SCase{"found on the network", "127.77.0.1", "127.77.0.9", "127.77.0.1"},
                           SCase{"found over USB", nullptr, "127.77.0.9", "127.77.0.9"}})
    {
        SCOPED_TRACE(c.szName);
        SModelRecord device;
        CQDVariant own;
        if (c.szOwn != nullptr)
            own.SetString(c.szOwn);
        device.record.SetPropertyValue("IPAddress", own, true);
        CQDVariant reported;
        reported.SetString(c.szReported);
        device.record.SetPropertyValue("QDPC.01_0010.IPAddress", reported, true);
        CDUIInfoSet list;
        m_Wrapper.GetXmlGenerator()->Generate(&device.record, "GetListInfo", &list, "", "", "", "", 0, false);
        list.RebuildTables();
        EXPECT_EQ(std::string(c.szReported), Value(list, "IPAddress00_0010").GetBuffer());
        CListRow row(list);
        EXPECT_EQ(std::string(c.szShown), QDCfgColumnText(row, "IPAddress", true).GetBuffer());
        EXPECT_EQ(std::string(c.szShown), QDCfgColumnText(row, "IPAddress", false).GetBuffer());
    }
}

// The texts the core reads a record's identity by (its device list row, its My Devices cache, its
// operation log records) come from the list information too: the MAC text as the record keeps it,
// the model name and the location.
TEST_F(ResourceTemplateTest, IdentityTextsComeFromTheListInformation)
{
    Load("");
    SModelRecord device;
    CDUIInfoSet list;
    m_Wrapper.GetXmlGenerator()->Generate(&device.record, "GetListInfo", &list, "", "", "", "", 0, false);
    list.RebuildTables();
    CListRow row(list);
    const struct
    {
        const char* szColumn;
        const char* szProperty;
    } texts[] = {{"MACAddress", "MACAddress"},
                 {"ModelName", "QDPC.02_0000_01.ModelName"},
                 {"SysLocation", "QDPC.01_0020.SysLocation"}};
    for (const auto& text : texts)
    {
        const std::string strExpected = device.record.GetPropertyValue(text.szProperty).ToString("").GetBuffer();
        EXPECT_FALSE(strExpected.empty()) << text.szProperty;
        EXPECT_EQ(strExpected, QDCfgColumnText(row, text.szColumn, false).GetBuffer()) << text.szColumn;
    }
}

struct SGeneratedSet
{
    const char* szName;
    const char* szTemplateSet;
    const char* szLanguage;
};
const SGeneratedSet kGeneratedSets[] = {{"GenericNIF", "GenericNIF", "Default"},
                                        {"GenericNIFJapanese", "GenericNIF", "ja"},
                                        {"StatusList", "GetStatusListInfo", "Default"}};

class GeneratedSets : public ResourceTemplateTest, public ::testing::WithParamInterface<SGeneratedSet>
{
};

TEST_P(GeneratedSets, EveryTextReferenceAndDataTypeResolves)
{
    Load(GetParam().szLanguage);
    SModelRecord device;
    CDUIInfoSet set;
    CQDString templateSet, peculiar, uiActions, itemActions;
    IQDXmlNode* pPeculiar = nullptr;
    CDUIXmlGenerator* generator = m_Wrapper.GetXmlGenerator();
    ASSERT_TRUE(generator->FindTemplateSet(&device.record, templateSet, peculiar, uiActions, itemActions, &pPeculiar));
    generator->Generate(&device.record, GetParam().szTemplateSet, &set, peculiar.GetBuffer(), uiActions.GetBuffer(),
                        itemActions.GetBuffer(), "", 0, false);
    set.RebuildTables();
    CDUIManager manager;
    manager.Analyzes(&set, nullptr);
    EXPECT_GT(manager.GetIODatas()->GetCount(), 0);
    std::vector<std::string> problems;
    CheckTextReferences(manager, set, TemplateFolder(), GetParam().szLanguage, problems);
    CheckSettingItemTypes(manager, problems);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    manager.Terminate();
}

INSTANTIATE_TEST_SUITE_P(Sets, GeneratedSets, ::testing::ValuesIn(kGeneratedSets),
                         [](const ::testing::TestParamInfo<SGeneratedSet>& info) { return info.param.szName; });

TEST_F(ResourceTemplateTest, JapaneseTextsComeFromTheJapaneseTemplates)
{
    Load("ja");
    SModelRecord device;
    CDUIInfoSet set;
    ASSERT_TRUE(Generate(device, set));
    EXPECT_STREQ("情報", set.GetStringTable().GetString("GNIF.Information", nullptr).GetBuffer());
}

} // namespace
