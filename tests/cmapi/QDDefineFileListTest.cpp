// cmapi tests
// QDDefineFileListTest: definition file lists (XML files merged by root, scripts compiled, unsafe
// names refused), the archive qd_pack_definitions built, and the qdcmdef tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QDDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDException.h"
#include "support/DefineTestSupport.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{

const std::string kSources = std::string(QD_TEST_SOURCE_DIR) + "/tests/cmapi/data";
const std::string kPacked = std::string(QD_TEST_BINARY_DIR) + "/tests/cmapi/data/qdres200.dat";
const std::string kTool = std::string(QD_TEST_BINARY_DIR) + "/bin/qdcmdef";

// Gives a lookup with a single root and no languages, so the names in a list are resolved below
// that folder.
CQDLocalizeUtility PathsAt(const std::string& root)
{
    CQDLocalizeUtility paths;
    paths.SetRootPath(root.c_str());
    paths.SetLanguageList("", false);
    return paths;
}

// Binary mode keeps CR LF pairs as they are, which the comparisons below depend on. A file that
// can't be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A folder of small files that removes itself.
class Sandbox
{
public:
    Sandbox()
    {
        char path[] = "/tmp/qd_filelist_XXXXXX";
        m_strRoot = mkdtemp(path) != nullptr ? path : "";
    }
    ~Sandbox() { std::system(("rm -rf " + m_strRoot).c_str()); }
    // Replaces a file that already exists; the table test below uses this to rewrite list.xml for
    // each row.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_strRoot + "/" + name, std::ios::binary) << text;
    }
    const std::string& Root() const { return m_strRoot; }

private:
    std::string m_strRoot;
};

// Module names must come out in list order after the merge, and both scripts land in one
// collection where they are found by function name.
TEST(DefineFileListTest, SameRootsMergeInListOrderScriptsCompileOtherTypesPassOver)
{
    CQDDefineLoader loader;
    loader.LoadFiles(PathsAt(kSources), "qdres201.xml");
    EXPECT_TRUE(loader.IsCoreStarted());
    CQDXmlElement* mapping = loader.GetDocument("ModuleMapping", false)->GetDocumentElement();
    EXPECT_EQ("1", std::string(mapping->GetAttribute("version").GetBuffer()));
    EXPECT_EQ("", std::string(mapping->GetAttribute("extra").GetBuffer()));
    std::list<CQDString> modules;
    loader.GetModuleNames(modules);
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ("QDMDSNMP", std::string(modules.front().GetBuffer()));
    EXPECT_EQ("QDMDSLP", std::string(modules.back().GetBuffer()));
    EXPECT_NE(nullptr, loader.GetDocument("SNMP", false));
    // Asked without creating, the loader returns null for an unknown root, which is how the test
    // sees that the entry was passed over.
    EXPECT_EQ(nullptr, loader.GetDocument("README", false));
    CQDScriptCollection* scripts = loader.GetScriptCollection();
    ASSERT_EQ(2, scripts->GetCount());
    EXPECT_EQ("Engine.scr", std::string(scripts->Find("Add")->GetSourceName().GetBuffer()));
    EXPECT_NE(nullptr, scripts->Find("Name"));
}

TEST(DefineFileListTest, ListEntriesAndTheirFailures)
{
    struct Row
    {
        const char* name;
        const char* list;
        const char* raised;      // null: loads
        // Loading doesn't roll back: what was read before the failing entry stays in the loader,
        // though the core is not started. Null means that document A must not be there.
        const char* firstKept;   // a document loaded before the failure
    } rows[] = {
        {"NoRoot", "", "EQDXmlException", nullptr},
        {"UntypedIsXml", "<L><File name=\"a.xml\"/></L>", nullptr, "A"},
        {"OnlyExactFileTag", "<L><file name=\"a.xml\"/><File name=\"b.xml\" type=\"Txt\"/></L>", nullptr, nullptr},
        {"MissingFile", "<L><File name=\"a.xml\"/><File name=\"none.xml\"/></L>", "EQDOpenException", "A"},
        {"NotXml", "<L><File name=\"a.xml\"/><File name=\"bad.xml\"/></L>", "EQDXmlException", "A"},
        {"NotCompilable", "<L><File name=\"a.xml\"/><File name=\"bad.scr\" type=\"script\"/></L>",
         "EQDScriptCompileException", "A"},
        {"Absolute", "<L><File name=\"a.xml\"/><File name=\"/etc/hostname\"/></L>", "EQDInvalidParamException", "A"},
        {"DotDot", "<L><File name=\"a.xml\"/><File name=\"sub/../../x.xml\"/></L>", "EQDInvalidParamException", "A"},
        {"DotDotScript", "<L><File name=\"..\" type=\"script\"/></L>", "EQDInvalidParamException", nullptr},
    };
    // No b.xml or none.xml is written. OnlyExactFileTag still loads, which shows that an entry of
    // another type isn't even opened, whereas the missing file of type XML raises
    // EQDOpenException.
    Sandbox box;
    box.Write("a.xml", "<A k=\"v\"><x/></A>");
    box.Write("bad.xml", "<B><unclosed></B>");
    box.Write("bad.scr", "int f( { }");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        box.Write("list.xml", row.list);
        // A fresh loader for each row, so a document kept from an earlier row can't satisfy the
        // check for A.
        CQDDefineLoader loader;
        auto ex = Raised([&] { loader.LoadFiles(PathsAt(box.Root()), "list.xml"); });
        if (row.raised == nullptr)
        {
            // The message is evaluated only when the expectation fails, and then ex is not null.
            EXPECT_EQ(nullptr, ex) << ex->GetMessage().GetBuffer();
            EXPECT_TRUE(loader.IsCoreStarted());
        }
        else
        {
            // Has to be an ASSERT, because the next line dereferences ex.
            ASSERT_NE(nullptr, ex);
            EXPECT_EQ(row.raised, std::string(ex->GetName().GetBuffer())) << ex->GetMessage().GetBuffer();
            EXPECT_FALSE(loader.IsCoreStarted());
        }
        if (row.firstKept != nullptr)
            EXPECT_NE(nullptr, loader.GetDocument(row.firstKept, false));
        else
            EXPECT_EQ(nullptr, loader.GetDocument("A", false));
    }
}

// An XML declaration and a comment alone name no files. The test accepts an exception or a quiet
// return and only fixes the resulting state.
TEST(DefineFileListTest, ListWithoutRootElementLoadsNothingAndLeavesTheCoreOff)
{
    Sandbox box;
    box.Write("list.xml", "<?xml version=\"1.0\"?><!-- nothing -->");
    CQDDefineLoader loader;
    auto ex = Raised([&] { loader.LoadFiles(PathsAt(box.Root()), "list.xml"); });
    // The house parser may refuse a document without an element; either way nothing loads.
    std::list<CQDString> names;
    loader.GetDocumentNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(loader.IsCoreStarted());
}

// Takes one snapshot from the source files and one from the packed archive and compares the two,
// so packing may neither lose nor alter a definition.
TEST(DefineFileListTest, PackedArchiveLoadsBackEqualToItsSources)
{
    CQDDefineSnapshot sources;
    {
        CQDDefineLoader loader;
        loader.LoadFiles(PathsAt(kSources), "qdres201.xml");
        sources.Take(loader);
    }
    CQDDefineLoader packed;
    packed.LoadFile(kPacked.c_str());
    CQDDefineSnapshot archive;
    archive.Take(packed);
    // Compare returns a description of the difference, and an empty string means equal.
    EXPECT_EQ("", sources.Compare(archive));
    // Checks one nested value directly, since the comparison alone would also pass if both sides
    // had dropped it.
    EXPECT_EQ("07:30", std::string(packed.GetDocument("ModuleMapping", false)
                                       ->GetDocumentElement()
                                       ->GetElementByPath("Module/Instance", false)
                                       ->GetAttribute("start")
                                       .GetBuffer()));
}

// Runs the real program through the shell and judges it by exit status and output files, going
// through pack, dump and both exports in turn on the same archive.
TEST(DefineToolTest, PackIsDeterministicDumpAndExportsWork)
{
    Sandbox box;
    const std::string first = box.Root() + "/one.dat";
    const std::string second = box.Root() + "/two.dat";
    const std::string list = kSources + "/qdres201.xml";
    ASSERT_EQ(0, std::system((kTool + " pack " + list + " " + first).c_str()));
    ASSERT_EQ(0, std::system((kTool + " pack " + list + " " + second).c_str()));
    // cmp -s prints nothing and returns 0 only for identical bytes, so nothing that varies between
    // runs may enter the archive.
    EXPECT_EQ(0, std::system(("cmp -s " + first + " " + second).c_str()));
    // The archive made during the build must match one packed now from the same list, which also
    // catches an outdated build result.
    EXPECT_EQ(ReadFile(kPacked), ReadFile(first));
    // access returns non-zero when the file is absent: the temporary name must be gone after a
    // successful pack.
    EXPECT_NE(0, access((first + ".tmp").c_str(), F_OK));

    ASSERT_EQ(0, std::system((kTool + " dump " + first + " > " + box.Root() + "/dump.txt").c_str()));
    const std::string dump = ReadFile(box.Root() + "/dump.txt");
    // The ampersand is expected as &amp;, so the dump writes escaped XML and not the decoded text.
    for (const char* expected : {"<ModuleMapping version=\"1\">", "QDMDSLP", "text &amp; more", "script Add", "script Name"})
        EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;

    const std::string source = box.Root() + "/QDCMDef.c";
    ASSERT_EQ(0, std::system((kTool + " export-c " + first + " " + source).c_str()));
    const std::string c = ReadFile(source);
    EXPECT_NE(std::string::npos, c.find("#define __THIS_FILE__\tQD_TEXT(\"QDCMDef.c\")\r\n"));
    // The array must cover the whole archive file, so its length is taken from the file on disk
    // and not from a fixed number.
    EXPECT_NE(std::string::npos, c.find("QD_SIZE_T g_QDCMDEFLen =" + std::to_string(ReadFile(first).size()) + ";\r\n"));
    EXPECT_NE(std::string::npos, c.find("\tQD_ADD_MODULE_STATIC_LIBRARY(api, \"QDMDSLP\", CQDMDSLP);\r\n"));

    // The list's last entry ends in CR LF and the template adds its own after the marker, hence
    // the doubled CR LF at the end of the expected text.
    box.Write("make.in", "LIBS = \\\r\n$(QDCMAPI_LIBLIST)\r\n");
    const std::string make = box.Root() + "/make.out";
    // The argument order differs from export-c: template, output and then the archive.
    ASSERT_EQ(0, std::system((kTool + " export-make " + box.Root() + "/make.in " + make + " " + first).c_str()));
    EXPECT_EQ("LIBS = \\\r\n\t\"$(QDCMAPI_INLIBDIR)/QDCMApiLib.lib\" \\\r\n\t\"$(QDCMAPI_INLIBDIR)/QDMDSNMPLib.lib\" \\\r\n"
              "\t\"$(QDCMAPI_INLIBDIR)/QDMDSLPLib.lib\" \\\r\n\r\n",
              ReadFile(make));

    // Failures leave no output and say so.
    box.Write("bad.xml", "<L><File name=\"../x.xml\"/></L>");
    const std::string refused = box.Root() + "/refused.dat";
    // The list refers to a file above its own folder. The tool must return non-zero and leave
    // neither the archive nor its temporary file.
    EXPECT_NE(0, std::system((kTool + " pack " + box.Root() + "/bad.xml " + refused + " 2>/dev/null").c_str()));
    EXPECT_NE(0, access(refused.c_str(), F_OK));
    EXPECT_NE(0, access((refused + ".tmp").c_str(), F_OK));
    // An unknown command must also give a non-zero status, so that build scripts stop on it.
    EXPECT_NE(0, std::system((kTool + " frobnicate 2>/dev/null").c_str()));
}

} // namespace
