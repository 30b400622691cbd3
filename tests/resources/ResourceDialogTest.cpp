// resources tests
// ResourceDialogTest: the application's dialog definitions and window texts as the build packed
// them (Resources/<language>/qdres301-307, 501), read by the dialog framework's own loader and
// manager: the seven documents of both languages, equal identifier sets in English and Japanese,
// every text reference and data type resolved, option bounds equal to the option defaults, group
// names as long as the new-group sheet takes, the names the configuration operations address, and
// the required files of the start-up check.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIDefineLoader.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "QDFileUtility.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DialogResourceChecks.h"
#include "support/ResourceTestSupport.h"

namespace
{

std::string ResourcesFolder() { return BuiltResourceRoot() + "/Resources"; }

// The application's set loaded as the configuration manager loads it.
struct SLoadedSet
{
    CDUIInfoSet set;
    void Load(const char* language)
    {
        // The prefix takes in the numbers 301 to 307 only. The window texts of qdres501 are not
        // part of this set and are read separately through StringIds.
        CQDLocalizeUtility paths = Localizer(ResourcesFolder(), language);
        set.Load(paths, "qdres3");
        set.RebuildTables();
    }
};

// The set loaded and analysed by a dialog manager, as the configuration manager does; the manager
// is terminated when the object goes.
struct SAnalyzedSet
{
    // The manager is given pointers to the set and the provider, so both are declared before it:
    // members are destroyed in reverse order and these two outlive it.
    SLoadedSet loaded;
    CTestValueProviderForResources provider;
    CDUIManager manager;
    explicit SAnalyzedSet(const char* language)
    {
        loaded.Load(language);
        manager.Analyzes(&loaded.set, &provider);
    }
    // A destructor's body runs before any member is destroyed, so the manager terminates while the
    // set and the provider still exist.
    ~SAnalyzedSet() { manager.Terminate(); }
};

// These are the folder names below Resources and HELP as well as the language arguments, so a
// language added here also needs its help index.
const char* const kLanguages[] = {"Default", "ja"};

// The fixture keeps no state. Each test builds its own set or manager from GetParam(), so nothing
// a test changes reaches the next one.
class AppDefinitionSet : public ::testing::TestWithParam<const char*>
{
};

// Five XML documents in the set's list; the two script files fill the loader's collections.
TEST_P(AppDefinitionSet, LoadsSevenDocumentsWithBothScriptCollections)
{
    SLoadedSet loaded;
    loaded.Load(GetParam());
    // Length five together with five different type names below proves that each type occurs
    // exactly once; either check alone would let a duplicate through.
    EXPECT_EQ(5, loaded.set.GetLength());
    std::set<std::string> types;
    for (int i = 0; i < loaded.set.GetLength(); ++i)
        types.insert(static_cast<CQDXmlDocument*>(loaded.set.Item(i))->GetFileType().GetBuffer());
    EXPECT_EQ((std::set<std::string>{"StringInfo", "UILayout", "DataTypes", "SettingItems", "DeviceInfo"}), types);
    // The two collections are dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(nullptr, loaded.set.GetUIActions());
    ASSERT_NE(nullptr, loaded.set.GetSettingItemActions());
    EXPECT_NE(nullptr, loaded.set.GetUIActions()->Find("OnInitViewItemList"));
    EXPECT_NE(nullptr, loaded.set.GetSettingItemActions()->Find("CheckConfirmPassword"));
}

TEST_P(AppDefinitionSet, EveryTextReferenceAndDataTypeResolves)
{
    // Both checks append to one list instead of stopping at the first fault, so a single run
    // reports every unresolved reference and type of the language.
    SAnalyzedSet analyzed(GetParam());
    CDUIManager& manager = analyzed.manager;
    std::vector<std::string> problems;
    CheckTextReferences(manager, analyzed.loaded.set, ResourcesFolder(), GetParam(), problems);
    CheckSettingItemTypes(manager, problems);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
}

// The instantiation covers the whole fixture, including GroupNamesTakeSixtyFourCharacters further
// down, because gtest expands it at registration and not at this line. Without a name generator
// the tests are numbered: /0 is Default and /1 is ja.
INSTANTIATE_TEST_SUITE_P(Languages, AppDefinitionSet, ::testing::ValuesIn(kLanguages));

TEST(AppDefinitionSetTest, JapaneseTextsComeFromTheJapaneseFolder)
{
    SLoadedSet english;
    english.Load("");
    SLoadedSet japanese;
    japanese.Load("ja");
    EXPECT_STREQ("Cancel", english.set.GetStringTable().GetString("BUTTON_CANCEL", nullptr).GetBuffer());
    EXPECT_STREQ("キャンセル", japanese.set.GetStringTable().GetString("BUTTON_CANCEL", nullptr).GetBuffer());
    // The layout has no language of its own: both read the Default one.
    CQDLocalizeUtility paths = Localizer(ResourcesFolder(), "ja");
    EXPECT_EQ(ResourcesFolder() + "/Default/qdres302.dat", paths.GetLocalizedPath("qdres302.dat").GetBuffer());
}

// The identifiers of a built string container.
std::set<std::string> StringIds(const std::string& path)
{
    // The document is looked up under the same path it was loaded from. A path without a document
    // gives an empty set, not a failure, so callers that depend on the content must check for
    // that. An identifier that occurs twice in a file counts once.
    CDUIDefineLoader loader;
    loader.Load(path.c_str());
    std::set<std::string> ids;
    CQDXmlDocument* document = loader.GetDocument(path.c_str(), false);
    if (document == nullptr)
        return ids;
    for (CQDXmlElement* s : ChildElements(document->GetDocumentElement(), "s"))
        ids.insert(Attribute(s, "id"));
    return ids;
}

// One text file in its two languages. The paths are relative to BuiltResourceRoot(), and szName
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct SStringFile
{
    const char* szName;
    const char* szEnglish;
    const char* szJapanese;
};
const SStringFile kStringFiles[] = {
    {"DialogTexts", "Resources/Default/qdres301.dat", "Resources/ja/qdres301.dat"},
    {"WindowTexts", "Resources/Default/qdres501.dat", "Resources/ja/qdres501.dat"},
    {"GenericNIFTexts", "TemplateSet/Default/GenericNIF_StringInfo.dat", "TemplateSet/ja/GenericNIF_StringInfo.dat"},
};

class StringFiles : public ::testing::TestWithParam<SStringFile>
{
};

TEST_P(StringFiles, EnglishAndJapaneseHaveTheSameIdentifiers)
{
    const std::set<std::string> english = StringIds(BuiltResourceRoot() + "/" + GetParam().szEnglish);
    const std::set<std::string> japanese = StringIds(BuiltResourceRoot() + "/" + GetParam().szJapanese);
    // Two empty sets would compare equal, so without this line a pair of files that yielded no
    // identifiers would pass.
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(english, japanese);
}

INSTANTIATE_TEST_SUITE_P(Files, StringFiles, ::testing::ValuesIn(kStringFiles),
                         [](const ::testing::TestParamInfo<SStringFile>& info) { return info.param.szName; });

TEST(AppStringsTest, DialogAndWindowTextsDoNotOverlap)
{
    // Reading the Default folder is enough, since the StringFiles tests hold the Japanese files to
    // the same identifiers.
    const std::set<std::string> dialog = StringIds(ResourcesFolder() + "/Default/qdres301.dat");
    for (const std::string& id : StringIds(ResourcesFolder() + "/Default/qdres501.dat"))
        EXPECT_EQ(0u, dialog.count(id)) << id << " is in both qdres301 and qdres501";
}

// The texts the configuration manager, its operations and the application shell ask for by
// identifier, and the file (301 dialog texts and messages, 501 window texts) that holds them.
TEST(AppStringsTest, EveryIdentifierTheApplicationNamesIsThere)
{
    const std::set<std::string> dialog = StringIds(ResourcesFolder() + "/Default/qdres301.dat");
    const std::set<std::string> window = StringIds(ResourcesFolder() + "/Default/qdres501.dat");
    // A std::set counts 0 or 1, so this asks for presence. Each list is checked against its own
    // file only: a dialog text that had moved to qdres501 would fail here.
    for (const char* id : DialogTextIds())
        EXPECT_EQ(1u, dialog.count(id)) << id;
    for (const char* id : WindowTextIds())
        EXPECT_EQ(1u, window.count(id)) << id;
}

TEST(AppLayoutTest, NamesTheOperationsAddressAreDefined)
{
    SAnalyzedSet analyzed("");
    CDUIManager& manager = analyzed.manager;

    ASSERT_NE(nullptr, manager.GetRootPaneGroup()->FindPaneGroup("DLG_OPTION_SETTING"));
    // Pairs of a pane and a node inside it. A pane with several addressed nodes, such as OPT_VIEW,
    // has one row for each.
    const struct
    {
        const char* szPane;
        const char* szNode;
    } nodes[] = {{"OPT_PROBE_NETWORKADDRESS", "lst_Address"}, {"OPT_VIEW", "lst_Item"},
                 {"OPT_VIEW", "lst_View"},                    {"DLG_INPUT_PASSWORD", "txt_Password"},
                 {"DLG_SHOW_STATE", "lbl_State_Message"},     {"DLG_SHOW_STATE", "prg_GetProgress"},
                 {"DLG_SEND_PROGRESS", "lbl_Message"},        {"DLG_SEND_PROGRESS", "prg_SendProgress"},
                 {"DLG_MODIFY_PASSWORD", "txt_NewPassword"}};
    for (const auto& node : nodes)
    {
        CDUIPane* pane = manager.GetPane(node.szPane);
        // A missing pane ends the test because GetNode needs it, while a missing node is only
        // recorded and the loop goes on.
        ASSERT_NE(nullptr, pane) << node.szPane;
        EXPECT_NE(nullptr, pane->GetNode(node.szNode)) << node.szPane << "." << node.szNode;
    }
    for (const char* dialog : {"DLG_SHOW_VERSION", "DLG_DEVICE_SETTING", "DLG_DEVICE_STATUSLIST"})
        EXPECT_NE(nullptr, manager.GetPane(dialog)) << dialog;

    // The row counts are exact, so changing the size of a table in the layout means changing it
    // here too.
    const struct
    {
        const char* szTable;
        int nRows;
    } tables[] = {{"UnicastList", 100}, {"IPRangeList", 20}, {"GroupList", 20}};
    for (const auto& table : tables)
    {
        CDUITable* found = manager.GetTable(table.szTable, nullptr);
        ASSERT_NE(nullptr, found) << table.szTable;
        EXPECT_EQ(table.nRows, found->GetCount()) << table.szTable;
    }
    for (const char* item : {"Password", "OldPassword", "NewPassword", "ConfirmPassword", "ModifyFlag"})
        EXPECT_NE(nullptr, manager.GetIOData(item, nullptr)) << item;
    // The four password items must also answer false to IsLogging(); ModifyFlag only has to exist.
    for (const char* item : {"Password", "OldPassword", "NewPassword", "ConfirmPassword"})
        EXPECT_FALSE(manager.GetIOData(item, nullptr)->IsLogging()) << item;
}

TEST(AppLayoutTest, DeclaresTheDeviceListColumnsOfTheOptionDefaults)
{
    SAnalyzedSet analyzed("");
    CDUIManager& manager = analyzed.manager;
    // The cast gives null both for an absent header and for a node that is not an element, so the
    // assertion below covers the two cases.
    auto* columns = dynamic_cast<CQDXmlElement*>(manager.GetUIInfoHeader("qdcfg:NIFListColumns"));
    ASSERT_NE(nullptr, columns);
    std::set<std::string> declared;
    // insert() returns false in its second member for a value already held, so a dataName declared
    // twice fails here.
    for (CQDXmlElement* column : ChildElements(columns, "qdcfg:Column"))
        EXPECT_TRUE(declared.insert(Attribute(column, "dataName")).second) << Attribute(column, "dataName");
    auto options = ParseSourceFile("options/qdres101.xml");
    std::vector<CQDXmlElement*> defaults;
    CollectElements(options->GetDocumentElement(), "Column", defaults);
    // An empty list would let the loop below pass without comparing anything. The comparison runs
    // one way: each default column must be declared, but a declared column need not be among the
    // defaults.
    ASSERT_FALSE(defaults.empty());
    for (CQDXmlElement* column : defaults)
        EXPECT_EQ(1u, declared.count(Attribute(column, "dataName"))) << Attribute(column, "dataName");
}

TEST(AppDataTypesTest, OptionBoundsAreThoseOfTheOptionDefaults)
{
    SAnalyzedSet analyzed("");
    CDUIManager& manager = analyzed.manager;
    auto options = ParseSourceFile("options/qdres101.xml");
    // Each entry ties a dialog item to the path of its element in the option defaults, so a bound
    // changed on one side only is caught.
    for (const SOptionValue& option : OptionValues())
    {
        CDUIIOData* item = manager.GetIOData(option.szItem, nullptr);
        ASSERT_NE(nullptr, item) << option.szItem;
        CDUIDataType* type = item->GetDataType();
        ASSERT_NE(nullptr, type) << option.szItem;
        CQDXmlElement* element = options->GetElementByPath(option.szDefaultsPath, false);
        ASSERT_NE(nullptr, element) << option.szDefaultsPath;
        // An option without a min attribute has no range to compare, so the check of its default
        // value is skipped along with the bounds.
        if (element->GetAttributeNode("min") == nullptr)
            continue;
        EXPECT_EQ(element->GetAttributeInt("min", -1), type->GetMinValue()) << option.szItem;
        EXPECT_EQ(element->GetAttributeInt("max", -1), type->GetMaxValue()) << option.szItem;
        CQDString error;
        CQDVariant value;
        value.SetString(element->GetAttribute("default"));
        // The default goes in as text and has to pass the type's own check, which catches a
        // default that lies outside bounds that agree on both sides.
        EXPECT_TRUE(type->Check(value, error, -1)) << option.szItem << ": the option default fails " << error.GetBuffer();
    }
}

// A group name made from the My Devices menu (1 to 64 characters) is one the options dialog's
// group list takes as well, and the message of a refused one says so in each language.
TEST_P(AppDefinitionSet, GroupNamesTakeSixtyFourCharacters)
{
    SAnalyzedSet analyzed(GetParam());
    CDUIManager& manager = analyzed.manager;
    CDUIDataType* type = manager.GetDataTypes()->Find("DT_GroupName");
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(64, type->GetMaxLength());
    std::string strJapanese;
    // U+3042 takes three bytes in UTF-8, so the 64 characters make 192 bytes. The name is accepted
    // only if the limit counts characters and not bytes.
    for (int i = 0; i < 64; ++i)
        strJapanese += "\u3042";
    const struct
    {
        // The cases sit on both sides of the limit: 64 characters pass in either script, and 65 is
        // the first length refused.
        std::string strName;
        bool bValid;
    } kCases[] = {{std::string(64, 'x'), true}, {strJapanese, true}, {std::string(65, 'x'), false}};
    for (const auto& row : kCases)
    {
        CQDString error;
        CQDVariant value;
        value.SetString(row.strName.c_str());
        EXPECT_EQ(row.bValid, type->Check(value, error, -1)) << row.strName;
        if (!row.bValid)
        {
            // The error receives the identifier of a message, not its text. The spelling has to be
            // the same in the data type and in the string table, where it is looked up below.
            EXPECT_STREQ("ERROR_GOURPNAME_LENGTH", error.GetBuffer());
        }
    }
    const std::string strMessage =
        analyzed.loaded.set.GetStringTable().GetString("ERROR_GOURPNAME_LENGTH", nullptr).GetBuffer();
    // The limit must stand in the message as the ASCII digits 64, in Japanese too; full-width
    // digits would not be found.
    EXPECT_NE(std::string::npos, strMessage.find("64")) << strMessage;
}

// The 22 files the start-up check requires, and the definition archive.
TEST(RequiredFilesTest, StartUpSetAndArchiveArePresent)
{
    // The list leaves out qdres306 and qdres501; the string files of both languages, qdres501
    // among them, are covered by the fallback test below.
    const char* const required[] = {"qdres001.dat", "qdres002.dat", "qdres003.dat", "qdres004.dat", "qdres011.dat",
                                    "qdres012.dat", "qdres014.dat", "qdres021.dat", "qdres022.dat", "qdres023.dat",
                                    "qdres024.dat", "qdres025.dat", "qdres301.dat", "qdres302.dat", "qdres303.dat",
                                    "qdres304.dat", "qdres305.dat", "qdres307.dat", "qdres101.dat", "qdres026.dat",
                                    "qdres027.dat", "qdres028.dat", "qdres200.dat"};
    for (const char* name : required)
        EXPECT_TRUE(IsFileExists((ResourcesFolder() + "/Default/" + name).c_str(), QD_FILE_KIND_FILE)) << name;
    for (const char* name : {"CP.txt", "LA.txt"})
        EXPECT_TRUE(IsFileExists((ResourcesFolder() + "/Default/" + name).c_str(), QD_FILE_KIND_FILE)) << name;
    // The help folders lie beside Resources, not inside it, with one index for each language.
    for (const char* language : kLanguages)
        EXPECT_TRUE(IsFileExists((BuiltResourceRoot() + "/HELP/" + language + "/INDEX.HTM").c_str(), QD_FILE_KIND_FILE))
            << language;
}

// The warning of a language without its dialog texts: a language folder that exists but lacks
// qdres301 or qdres501 falls back to the Default copy.
bool FallsBack(const std::string& root, const char* language, const char* name)
{
    // An empty name yields the folder chosen for the language. If that is already Default there is
    // nothing to fall back from. Otherwise the answer depends on the file: with only qdres301 in
    // xx, qdres301 resolves to /xx/ and gives false, while qdres501 resolves to /Default/ and
    // gives true.
    CQDLocalizeUtility paths = Localizer(root, language);
    const std::string folder = paths.GetLocalizedPath("").GetBuffer();
    if (folder == root + "/Default/")
        return false;
    return paths.GetLocalizedPath(name).GetBuffer() == root + "/Default/" + name;
}

TEST(RequiredFilesTest, JapaneseHasBothStringFilesAndAFolderWithoutOneFallsBack)
{
    EXPECT_FALSE(FallsBack(ResourcesFolder(), "ja", "qdres301.dat"));
    EXPECT_FALSE(FallsBack(ResourcesFolder(), "ja", "qdres501.dat"));
    // A language that has no folder never falls back: it simply is Default.
    EXPECT_FALSE(FallsBack(ResourcesFolder(), "fr", "qdres501.dat"));

    // The scratch tree lives in the build folder and outlasts the run, so an earlier qdres301 may
    // be there; on a first run the removal finds nothing and its result is ignored.
    const std::string root = std::string(QD_TEST_BINARY_DIR) + "/resources_fallback";
    std::remove((root + "/xx/qdres301.dat").c_str());
    // The folders must exist before the files are written, because std::ofstream creates no
    // directories.
    MakeFolders((root + "/Default").c_str());
    MakeFolders((root + "/xx").c_str());
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the lookups. No qdres501 is written to xx, which is the case the last
    // expectation needs.
    for (const std::string& name : {std::string("/Default/qdres301.dat"), std::string("/Default/qdres501.dat"),
                                    std::string("/xx/qdres301.dat")})
        std::ofstream(root + name) << "<StringInfo/>";
    EXPECT_FALSE(FallsBack(root, "xx", "qdres301.dat"));
    EXPECT_TRUE(FallsBack(root, "xx", "qdres501.dat"));
}

// An image resource with its size in pixels; szName is the file name without .dat and also names
// the test.
struct SImage
{
    const char* szName;
    unsigned nWidth;
    unsigned nHeight;
};
const SImage kImages[] = {{"qdres001", 256, 160}, {"qdres002", 16, 48}, {"qdres003", 16, 48}, {"qdres004", 16, 48},
                          {"qdres011", 32, 32},   {"qdres012", 32, 32}, {"qdres014", 32, 32}, {"qdres021", 16, 16},
                          {"qdres022", 16, 16},   {"qdres023", 16, 16}, {"qdres024", 16, 16}, {"qdres025", 16, 16},
                          {"qdres026", 16, 16},   {"qdres027", 16, 16}, {"qdres028", 16, 16}};

class Images : public ::testing::TestWithParam<SImage>
{
};

TEST_P(Images, ArePNGOfTheirSize)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
    // which the size assertion below turns into a failure.
    std::ifstream in(ResourcesFolder() + "/Default/" + GetParam().szName + ".dat", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG starts with an 8-byte signature, then the first chunk's length (bytes 8 to 11), its
    // type (12 to 15), the width (16 to 19) and the height (20 to 23). So 24 bytes are the least
    // that the reads below need.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), bytes.substr(0, 8));
    EXPECT_EQ("IHDR", bytes.substr(12, 4));
    // PNG stores its numbers with the high byte first: 00 00 01 00 is 256. The cast to uint8_t
    // comes before the widening because a plain char may be signed, and a byte from 0x80 up would
    // then spread ones over the higher bits.
    auto be32 = [&](size_t at) {
        return (unsigned(uint8_t(bytes[at])) << 24) | (unsigned(uint8_t(bytes[at + 1])) << 16) |
               (unsigned(uint8_t(bytes[at + 2])) << 8) | unsigned(uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(GetParam().nWidth, be32(16));
    EXPECT_EQ(GetParam().nHeight, be32(20));
}

INSTANTIATE_TEST_SUITE_P(Files, Images, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<SImage>& info) { return info.param.szName; });

} // namespace
