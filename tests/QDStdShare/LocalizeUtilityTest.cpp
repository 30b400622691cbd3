// QDStdShare tests
// LocalizeUtilityTest: language folder look-up in a temporary resource tree, language lists and the system language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDFileUtility.h"
#include "QDLocalizeUtility.h"
#include "support/FileTestSupport.h"

namespace
{
constexpr const char* kFile = "strings.dat";

// One look-up: which folders hold a copy of the file, and which of them the language list should
// lead to.
struct LookupCase
{
    const char* name;
    const char* languages;
    std::vector<const char*> holders;  // folders under the root that hold the file ("" = the root)
    const char* expected;              // folder of the expected result under the root
};

class LocalizedPathTest : public ::testing::TestWithParam<LookupCase>
{
};

// Builds the folder tree, then compares only the returned path. The look-up gives a path even when
// no copy exists, as the "DefaultEvenWhenMissing" row shows.
TEST_P(LocalizedPathTest, FindsTheBestCopy)
{
    const LookupCase& c = GetParam();
    CScopedTempFolder temp;
    // The root is a subfolder of the temporary folder, so that "../secret" from the root leads to
    // a real file that must not be found.
    const std::string root = temp.Join("res");
    for (const char* holder : c.holders)
    {
        const std::string folder = root + "/" + holder;
        ASSERT_TRUE(MakeFolders(folder.c_str()));
        ASSERT_TRUE(WriteFileText(folder + "/" + kFile, holder));
    }
    // A copy outside the root that a crafted code could reach.
    ASSERT_TRUE(MakeFolders(temp.Join("secret").c_str()));
    ASSERT_TRUE(WriteFileText(temp.Join("secret/") + kFile, "secret"));

    CQDLocalizeUtility utility;
    utility.SetRootPath(root.c_str());
    utility.SetDefaultFolder("Default");
    // Passing false replaces the language a new utility starts with, so the system language of the
    // test machine has no part in the result.
    utility.SetLanguageList(c.languages, false);
    const std::string expected =
        std::string(c.expected).empty() ? root + "/" + kFile : root + "/" + c.expected + "/" + kFile;
    EXPECT_EQ(std::string(utility.GetLocalizedPath(kFile).GetBuffer()), expected);
}

// "zh-TW,en" is tried as zh-TW, then zh, then en, and then the default folder. "-en" is not cut at
// its dash, as that would leave an empty code, which names the root, where this row has put a
// copy. Codes with path parts or a nine-letter subtag are skipped even when a matching folder
// exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedPathTest,
    ::testing::Values(
        LookupCase{"ShortFormBeforeNextLanguage", "zh-TW,en", {"zh", "en", "Default"}, "zh"},
        LookupCase{"ExactFormFirst", "zh-TW,en", {"zh-TW", "zh", "Default"}, "zh-TW"},
        LookupCase{"SecondLanguage", "ja,en", {"en", "Default"}, "en"},
        LookupCase{"DefaultWhenFound", "ja,en", {"Default"}, "Default"},
        LookupCase{"DefaultEvenWhenMissing", "ja,en", {}, "Default"},
        LookupCase{"LeadingDashIsNotShortened", "-en", {"", "Default"}, "Default"},
        LookupCase{"ParentFolderCodeIsPassedOver", "../secret,en", {"en"}, "en"},
        LookupCase{"EmbeddedTraversalIsPassedOver", "en/../../secret", {"en"}, "Default"},
        LookupCase{"OverlongSubtagIsPassedOver", "abcdefghi", {"abcdefghi"}, "Default"},
        LookupCase{"ScriptAndRegion", "zh-Hant-TW", {"zh-Hant-TW"}, "zh-Hant-TW"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(LocalizeUtilityTest, AnEmptyLanguageNamesTheRootItself)
{
    CScopedTempFolder temp;
    ASSERT_TRUE(WriteFileText(temp.Join(kFile), "root"));
    CQDLocalizeUtility utility;
    utility.SetRootPath(temp.Path().c_str());
    utility.SetDefaultFolder("Default");
    // Empties the list: an empty piece is skipped here and does not become an entry.
    utility.SetLanguageList("", false);
    // AddLanguage, unlike the list form, does accept an empty code, and that entry stands for the
    // root folder.
    utility.AddLanguage("");
    // The expected path has a single slash between root and file, so the empty code must not add a
    // separator of its own.
    EXPECT_EQ(std::string(utility.GetLocalizedPath(kFile).GetBuffer()), temp.Join(kFile));
}

// A starting list, the codes then set on it, and whether they are appended or replace it.
struct ListCase
{
    const char* name;
    const char* initial;
    const char* codes;
    bool append;
    const char* expected;
};

class LanguageListTest : public ::testing::TestWithParam<ListCase>
{
};

// The starting list is set first, so that leftovers show up when the second call is meant to
// replace it.
TEST_P(LanguageListTest, SplitsAtCommasAndSkipsEmptyPieces)
{
    const ListCase& c = GetParam();
    CQDLocalizeUtility utility;
    utility.SetLanguageList(c.initial, false);
    utility.SetLanguageList(c.codes, c.append);
    EXPECT_STREQ(utility.GetLanguageList().GetBuffer(), c.expected);
}

// Spaces are kept as part of a code: " ja, en" comes back unchanged. Null or only commas with
// append off clears the list, so "fr" is gone afterwards.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageListTest,
                         ::testing::Values(ListCase{"DoubleComma", "fr", "ja,,en", false, "ja,en"},
                                           ListCase{"LeadingComma", "", ",ja", false, "ja"},
                                           ListCase{"TrailingComma", "", "ja,en,", false, "ja,en"},
                                           ListCase{"NoTrimming", "", " ja, en", false, " ja, en"},
                                           ListCase{"Append", "fr", "ja,en", true, "fr,ja,en"},
                                           ListCase{"Null", "fr", nullptr, false, ""},
                                           ListCase{"OnlyCommas", "fr", ",,", false, ""}),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(LocalizeUtilityTest, CopiesCarryRootDefaultAndLanguages)
{
    CQDLocalizeUtility source;
    source.SetRootPath("/res");
    source.SetDefaultFolder("Default");
    source.SetLanguageList("ja,en", false);

    // Declared first and assigned on a line of its own; written as one declaration, it would run
    // the copy constructor and leave the assignment operator untested.
    CQDLocalizeUtility assigned;
    assigned = source;
    CQDLocalizeUtility copied(source);
    for (const CQDLocalizeUtility* u : {&assigned, &copied})
    {
        EXPECT_STREQ(u->GetRootPath().GetBuffer(), "/res");
        EXPECT_STREQ(u->GetDefaultFolder().GetBuffer(), "Default");
        EXPECT_STREQ(u->GetLanguageList().GetBuffer(), "ja,en");
    }
}

// Values for the three locale variables and the language code expected from them; null stands for
// a variable that is not set.
struct LanguageEnvCase
{
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

class SystemLanguageTest : public ::testing::TestWithParam<LanguageEnvCase>
{
};

TEST_P(SystemLanguageTest, ReadsTheLocaleVariablesInOrder)
{
    const LanguageEnvCase& c = GetParam();
    // The three variables are set or cleared in every row, so that values from the environment of
    // the test run cannot influence the result.
    CScopedEnv all("LC_ALL", c.lcAll);
    CScopedEnv messages("LC_MESSAGES", c.lcMessages);
    CScopedEnv lang("LANG", c.lang);
    EXPECT_STREQ(CQDLocalizeUtility::GetSystemLanguage().GetBuffer(), c.expected);
    // A new utility starts with exactly that language.
    EXPECT_STREQ(CQDLocalizeUtility().GetLanguageList().GetBuffer(), c.expected);
}

// The part from "." or "@" on is dropped and the underscore becomes a dash, so "de_DE@euro" gives
// "de-DE". An empty LC_ALL counts as not set and passes the choice on to LC_MESSAGES. "C", "POSIX"
// and values that are no language code give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguageTest,
    ::testing::Values(LanguageEnvCase{"LanguageAndCountry", nullptr, nullptr, "ja_JP.UTF-8", "ja-JP"},
                      LanguageEnvCase{"LcAllFirst", "de_DE@euro", "fr_FR", "en_US", "de-DE"},
                      LanguageEnvCase{"MessagesBeforeLang", "", "fr_FR.UTF-8", "en_US", "fr-FR"},
                      LanguageEnvCase{"LanguageOnly", nullptr, nullptr, "en", "en"},
                      LanguageEnvCase{"CLocale", nullptr, nullptr, "C.UTF-8", ""},
                      LanguageEnvCase{"PosixLocale", "POSIX", nullptr, nullptr, ""},
                      LanguageEnvCase{"Garbage", nullptr, nullptr, "../../x", ""},
                      LanguageEnvCase{"NothingSet", nullptr, nullptr, nullptr, ""}),
    [](const ::testing::TestParamInfo<LanguageEnvCase>& info) { return std::string(info.param.name); });
}  // namespace
