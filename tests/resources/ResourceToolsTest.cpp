// resources tests
// ResourceToolsTest: the build tools of the dialog resources on bad input. The checker passes
// the shipped sources and refuses each kind of fault in a copy of them, naming file and line; the
// container packer refuses XML and script errors and writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "support/ResourceTestSupport.h"

namespace
{

// Starts three command line tools through the shell and judges the runs by exit code, stderr text
// and the files left behind. A test works in its own CScratch folder, which goes away with the
// test. The table suites take one row per test, bring its bad text into a copied source tree or a
// new input file, and expect exit code 2 and no output file. The suites for kChecker and kPacker
// look for a piece of the message, while the one for kArchivePacker compares the whole of stderr.
const std::string kChecker = std::string(QD_TEST_BINARY_DIR) + "/bin/qdrescc";
const std::string kPacker = std::string(QD_TEST_BINARY_DIR) + "/bin/qddu";
const std::string kArchivePacker = std::string(QD_TEST_BINARY_DIR) + "/bin/qdcmdef";

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Replaces the first occurrence of from in the file; false when it is not there.
bool Edit(const std::string& path, const std::string& from, const std::string& to)
{
    // A file that cannot be read comes back as an empty string, so for the non-empty texts of the
    // tables it also ends in false.
    std::string text = ReadFile(path);
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the new text is on disk
    // before the caller starts a tool. Binary mode keeps the other bytes, and with them the line
    // numbers the messages are compared with.
    std::ofstream(path, std::ios::binary) << text;
    return true;
}

TEST(ResourceCheckerTest, ShippedSourcesPass)
{
    CScratch scratch;
    std::string errors;
    EXPECT_EQ(0, RunTool(kChecker + " check '" + ResourceSourceDir() + "' '" + scratch.Root() + "/stamp'", errors))
        << errors;
    EXPECT_TRUE(Exists(scratch.Root() + "/stamp"));
}

// szName becomes part of the test name, so it must be unique and made of letters, digits and
// underscores. szFile is relative to the resource root, and szMessage is a piece of the expected
// stderr text.
struct SCheckerCase
{
    const char* szName;
    const char* szFile;
    const char* szFrom;
    const char* szTo;
    const char* szMessage;
};

// Edit changes the first match, so szFrom must be long enough to hit the intended element:
// DefaultNoEnumerationValue includes the DataType line because the default line alone could match
// another type. One edit may cause several messages. EnglishIdNotInJapanese renames MENU_TOOL to
// MENU_TOOLS in the Japanese file, which takes one id away and adds an unknown one, and the row
// asks for the first effect.
const SCheckerCase kCheckerCases[] = {
    {"JapaneseIdNotInEnglish", "app/ja/StringInfo.xml", "<s id=\"BUTTON_HELP\"", "<s id=\"BUTTON_HELPS\"",
     "app/ja/StringInfo.xml:13: s, id: \"BUTTON_HELPS\" is missing from"},
    {"EnglishIdNotInJapanese", "app/ja/WindowStrings.xml", "<s id=\"MENU_TOOL\">", "<s id=\"MENU_TOOLS\">",
     "\"MENU_TOOL\" is missing from"},
    {"IdTwice", "app/Default/WindowStrings.xml", "<s id=\"MENU_TOOL\">", "<s id=\"MENU_VIEW\">",
     "\"MENU_VIEW\" is defined twice"},
    {"UnknownStringId", "app/Default/UILayout.xml", "caption=\"OPT_VIEW.lst_Item\"", "caption=\"OPT_VIEW.lst_Items\"",
     "string id \"OPT_VIEW.lst_Items\" is missing from en"},
    {"UnknownItem", "app/Default/UILayout.xml", "text=\"OPT_LANGUAGE.Note\"", "text=\"d:noSuchItem\"",
     "no item \"noSuchItem\""},
    {"UnknownDataType", "templates/GenericNIF_SettingItems.xml", "\"TCPIP_IPMode\" dataType=\"GNIF_IPMode\"",
     "\"TCPIP_IPMode\" dataType=\"GNIF_Mode\"", "unknown data type \"GNIF_Mode\""},
    {"DefaultBelowMinimum", "app/Default/DataTypes.xml", "<DefaultValue value=\"60\"/>", "<DefaultValue value=\"5\"/>",
     "DataType DT_RebootMax, DefaultValue: the default 5 fails MinValue"},
    {"DefaultNoEnumerationValue", "templates/GenericNIF_DataTypes.xml",
     "<DataType name=\"GNIF_IPMode\" base=\"UInt8\">\n\t\t<DefaultValue value=\"0\"/>",
     "<DataType name=\"GNIF_IPMode\" base=\"UInt8\">\n\t\t<DefaultValue value=\"7\"/>",
     "the default is not an enumeration value"},
    {"SourceNotBound", "templates/GenericNIF_DeviceInfo.xml", "qdduigen:source=\"QDPC.01_0010.SubnetMask\"",
     "qdduigen:source=\"QDPC.01_0010.Subnet\"", "\"QDPC.01_0010.Subnet\" is no QDPC field or SNMP object path"},
    {"WriteOnlyNotWritable", "templates/GenericNIF_DeviceInfo.xml", "qdduigen:source=\"MIB.kvsAdminPassword\"",
     "qdduigen:source=\"MIB.sysDescr\"", "\"MIB.sysDescr\" is written by no setting function and no SetRequest"},
    {"ArrayColumnNotBound", "templates/GenericNIF_DeviceInfo.xml", "childpath=\"Community\"", "childpath=\"Secret\"",
     "\"MIB.kvsTrapDest.1.Secret\" is no QDPC field"},
    {"NotXML", "templates/GenericNIF_DataTypes.xml", "</DataTypeList>", "</DataTypes>", "not well-formed XML"},
};

class ResourceChecker : public ::testing::TestWithParam<SCheckerCase>
{
};

TEST_P(ResourceChecker, RefusesTheFaultNamingFileAndLine)
{
    CScratch scratch;
    // The edit goes into a copy, so the shipped sources stay as they are for the other tests. The
    // quotes keep paths with spaces in one piece.
    ASSERT_EQ(0, std::system(("cp -r '" + ResourceSourceDir() + "/engine' '" + ResourceSourceDir() + "/app' '" +
                              ResourceSourceDir() + "/templates' '" + scratch.Root() + "'")
                                 .c_str()));
    // Stops here when szFrom is no longer in the source. The copy would otherwise hold no fault,
    // and the failure would seem to come from the checker.
    ASSERT_TRUE(Edit(scratch.Root() + "/" + GetParam().szFile, GetParam().szFrom, GetParam().szTo));
    std::string errors;
    // Exactly 2 is asked for, because a shell that cannot find the tool exits with 127 and RunTool
    // gives -1 for an abnormal end. Neither may pass as a refusal.
    EXPECT_EQ(2, RunTool(kChecker + " check '" + scratch.Root() + "' '" + scratch.Root() + "/stamp'", errors));
    EXPECT_NE(std::string::npos, errors.find(GetParam().szMessage)) << errors;
    EXPECT_FALSE(Exists(scratch.Root() + "/stamp"));
}

// The function puts szName in place of the running number, as in
// Faults/ResourceChecker.RefusesTheFaultNamingFileAndLine/IdTwice.
INSTANTIATE_TEST_SUITE_P(Faults, ResourceChecker, ::testing::ValuesIn(kCheckerCases),
                         [](const ::testing::TestParamInfo<SCheckerCase>& info) { return info.param.szName; });

struct SPackerCase
{
    const char* szName;
    const char* szFile;
    const char* szText;
    const char* szMessage;
};

const SPackerCase kPackerCases[] = {
    {"XmlNotWellFormed", "bad.xml", "<StringInfo><s id=\"A\">a</StringInfo>", "bad.xml"},
    {"ScriptSyntax", "bad.scr", "bool F()\n{\n\treturn true\n}\n", "bad.scr:4: "},
    {"ScriptUnknownType", "types.scr", "bool F()\n{\n\treturn true;\n}\nnumber G()\n{\n}\n", "types.scr:5: "},
};

class ResourcePacker : public ::testing::TestWithParam<SPackerCase>
{
};

TEST_P(ResourcePacker, RefusesBadInputAndWritesNothing)
{
    CScratch scratch;
    const std::string input = scratch.Root() + "/" + GetParam().szFile;
    const std::string output = scratch.Root() + "/out.dat";
    std::ofstream(input, std::ios::binary) << GetParam().szText;
    std::string errors;
    EXPECT_EQ(2, RunTool(kPacker + " pack '" + output + "' '" + input + "'", errors));
    EXPECT_NE(std::string::npos, errors.find(GetParam().szMessage)) << errors;
    EXPECT_FALSE(Exists(output));
    // A partial file under the .tmp name counts as output too, so a refusal must leave neither
    // name.
    EXPECT_FALSE(Exists(output + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ResourcePacker, ::testing::ValuesIn(kPackerCases),
                         [](const ::testing::TestParamInfo<SPackerCase>& info) { return info.param.szName; });

// A good container replaces the old one; a bad input leaves the old one as it was.
TEST(ResourcePackerTest, BadInputLeavesThePreviousContainer)
{
    CScratch scratch;
    const std::string good = scratch.Root() + "/good.xml";
    const std::string bad = scratch.Root() + "/bad.xml";
    const std::string output = scratch.Root() + "/out.dat";
    std::ofstream(good) << "<StringInfo><s id=\"A\">a</s></StringInfo>";
    std::ofstream(bad) << "<StringInfo><s id=\"A\">a</StringInfo>";
    std::string errors;
    // The rest of the test compares with this container, so it makes no sense to go on without it.
    ASSERT_EQ(0, RunTool(kPacker + " pack '" + output + "' '" + good + "'", errors)) << errors;
    const std::string packed = ReadFile(output);
    // Also guards the last comparison: if the container could not be read, packed would be empty
    // and fail here, instead of two empty strings comparing equal below.
    EXPECT_EQ("QDDU", packed.substr(0, 4));
    EXPECT_EQ(2, RunTool(kPacker + " pack '" + output + "' '" + bad + "'", errors));
    EXPECT_EQ(packed, ReadFile(output));
}

// A fault in a copy of the engine definitions; "<dir>" in the expected messages is the copy's folder.
struct SArchiveCase
{
    const char* szName;
    const char* szFile;
    // These are std::string because some rows are joined with kLongName at run time, and a plain
    // pointer would be left pointing into a destroyed temporary.
    std::string strFrom;
    std::string strTo;
    // The complete stderr text, with one line per message in the order of output and a line end
    // after the last.
    std::string strMessages;
};

// 256 bytes, one more than the 255 named in the AttributeNameTooLong message. It must stay above
// kArchiveCases, since globals of one source file are built in the order of definition and the
// table copies this string.
const std::string kLongName(256, 'n');

const SArchiveCase kArchiveCases[] = {
    {"EntryWithoutName", "qdres201.xml", "<File name=\"SNMP.xml\" type=\"xml\"/>", "<File type=\"xml\"/>",
     "<dir>/qdres201.xml:7: File, name: missing\n"},
    {"EntryAboveTheFolder", "qdres201.xml", "name=\"SNMP.xml\"", "name=\"../engine/SNMP.xml\"",
     "<dir>/qdres201.xml:7: File, name: \"../engine/SNMP.xml\" is not below the list's folder\n"},
    {"EntryAbsolute", "qdres201.xml", "name=\"SLP.xml\"", "name=\"/etc/hostname\"",
     "<dir>/qdres201.xml:8: File, name: \"/etc/hostname\" is not below the list's folder\n"},
    {"EntryMissingFile", "qdres201.xml", "name=\"SNMP.xml\"", "name=\"SNMPv1.xml\"",
     "<dir>/qdres201.xml:7: File, name: \"SNMPv1.xml\" cannot be read\n"},
    {"EntryFolder", "qdres201.xml", "name=\"Engine.scr\"", "name=\".\"",
     "<dir>/qdres201.xml:9: File, name: \".\" cannot be read\n"},
    {"EveryBadEntry", "qdres201.xml", "name=\"QDPC.xml\" type=\"xml\"/>\n\t<File name=\"SNMP.xml\"",
     "name=\"QDPC2.xml\" type=\"xml\"/>\n\t<File name=\"/SNMP.xml\"",
     "<dir>/qdres201.xml:6: File, name: \"QDPC2.xml\" cannot be read\n"
     "<dir>/qdres201.xml:7: File, name: \"/SNMP.xml\" is not below the list's folder\n"},
    {"ListNotWellFormed", "qdres201.xml", "</FileList>", "</FileLists>",
     "<dir>/qdres201.xml:10: not well-formed XML (PXP_SYNTAX_ERROR)\n"},
    {"SourceAttributeTwice", "ModuleMapping.xml", "<Module name=\"QDMDProbe\"/>",
     "<Module name=\"QDMDProbe\" name=\"QDMDQDPC\"/>",
     "<dir>/ModuleMapping.xml:17: not well-formed XML (PXP_SYNTAX_ERROR)\n"},
    {"SourceVersion", "SLP.xml", "<?xml version=\"1.0\"", "<?xml version=\"1.1\"",
     "<dir>/SLP.xml:1: not well-formed XML (the version is not 1.0)\n"},
    {"ElementNameTooLong", "ModuleMapping.xml", "<Module name=\"QDMDProbe\"/>",
     "<Module name=\"QDMDProbe\"><" + kLongName + "/></Module>",
     "<dir>/ModuleMapping.xml:17: not well-formed XML (PXP_BUFFER_OVERFLOW_ERROR)\n"},
    {"AttributeNameTooLong", "ModuleMapping.xml", "<Module name=\"QDMDProbe\"/>",
     "<Module name=\"QDMDProbe\" " + kLongName + "=\"1\"/>",
     "<dir>/ModuleMapping.xml:17: Module, " + kLongName + ": the attribute name is longer than 255 bytes\n"},
    {"ScriptSyntax", "Engine.scr", "return IsPropertyExist(\"MACAddress\");", "return IsPropertyExist(\"MACAddress\")",
     "<dir>/Engine.scr:7: SYNTAX_ERROR (1001) at position 1\n"},
};

class ArchivePacker : public ::testing::TestWithParam<SArchiveCase>
{
};

TEST_P(ArchivePacker, RefusesTheFaultNamingFileLineElementAndAttribute)
{
    CScratch scratch;
    const std::string folder = scratch.Root() + "/engine";
    ASSERT_EQ(0, std::system(("cp -r '" + ResourceSourceDir() + "/engine' '" + scratch.Root() + "'").c_str()));
    ASSERT_TRUE(Edit(folder + "/" + GetParam().szFile, GetParam().strFrom, GetParam().strTo));
    const std::string output = scratch.Root() + "/qdres200.dat";
    std::string errors;
    // This tool takes the list first and the output second, the other way round from kPacker.
    EXPECT_EQ(2, RunTool(kArchivePacker + " pack '" + folder + "/qdres201.xml' '" + output + "'", errors));
    std::string expected = GetParam().strMessages;
    // Five is the length of the placeholder. The search goes on at the place just replaced, which
    // ends because the folder path does not contain the placeholder; EveryBadEntry needs two
    // rounds.
    for (size_t at = expected.find("<dir>"); at != std::string::npos; at = expected.find("<dir>", at))
        expected.replace(at, 5, folder);
    // Equality also catches an additional or repeated message, which a search for a piece of text
    // would let through.
    EXPECT_EQ(expected, errors);
    EXPECT_FALSE(Exists(output));
    EXPECT_FALSE(Exists(output + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ArchivePacker, ::testing::ValuesIn(kArchiveCases),
                         [](const ::testing::TestParamInfo<SArchiveCase>& info) { return info.param.szName; });

} // namespace
