// cmapi tests
// QDDefineExporterTest: the C source and makefile fragment written from loaded definitions, byte for
// byte, and the C source compiled with QDCMApiStatic.h against a recording facade.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "QDDefineLoader.h"
#include "QDMemoryStream.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{

std::string StreamBytes(CQDMemoryStream& stream)
{
    // The size is asked for before the stream is opened; an empty stream is returned as an empty
    // string without being opened at all.
    std::string out(static_cast<size_t>(stream.GetSize()), '\0');
    if (out.empty())
        return out;
    stream.Open(QD_STREAM_MODE_READ);
    stream.Read(&out[0], static_cast<int>(out.size()));
    stream.Close();
    return out;
}

void Fill(CQDMemoryStream& stream, const std::string& bytes)
{
    // Opened and closed even for empty input, so an empty stream has gone through the same steps
    // as a filled one.
    stream.Open(QD_STREAM_MODE_WRITE);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Close();
}

// Creates the "ModuleMapping" document if needed and parses the text straight into it, so the
// exporters can be tested without any definition files.
void AddMapping(CQDDefineLoader& loader, const char* xml)
{
    CQDStringStream text;
    text.SetString(xml);
    loader.GetDocument("ModuleMapping", true)->Parse(&text);
}

// Holds a module nested in a Group and one with an empty name. The expected outputs list QDMDSNMP
// and then QDMDSLP, so nesting must not hide a module and the empty name must yield no entry.
const char* const kMapping =
    "<ModuleMapping><Module name=\"QDMDSNMP\"/><Group><Module name=\"\"/><Module name=\"QDMDSLP\"/></Group></ModuleMapping>";

// Ends each line, including the last, with CR LF, the line ending the C source is written with.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

// Keeps two cases apart: a null pointer means no archive and so no array at all, while a pointer
// to an empty string means an archive of zero bytes and an empty array.
std::string ExportC(CQDDefineLoader& loader, const std::string* archiveBytes)
{
    CQDMemoryStream out;
    // The folder must not reach the output: kHead expects only "QDCMDef.c" in __THIS_FILE__.
    out.SetName("/build/gen/QDCMDef.c");
    CQDMemoryStream archive;
    if (archiveBytes != nullptr)
        Fill(archive, *archiveBytes);
    loader.ExportCSource(&out, archiveBytes != nullptr ? &archive : nullptr);
    // The exporter has to close the stream it wrote, because StreamBytes opens the same stream
    // again for reading.
    EXPECT_FALSE(out.IsOpen());
    return StreamBytes(out);
}

// The array, if there is one, goes between this and kTail. The empty string at the end is the
// blank line after the includes, not part of the array.
const std::string kHead = Lines({"#define __THIS_LOGID__\tQD_TEXT(\"QDCMApi\")", "#define __THIS_FILE__\tQD_TEXT(\"QDCMDef.c\")", "",
                                 "#include <QDMDSNMP.h>", "#include <QDMDSLP.h>", ""});
const std::string kTail = Lines({"#ifdef __cplusplus", "void CQDCMApi::InitializeModuleLibraries(CQDCMApi& api)", "#else",
                                 "void QDCMApiInitializeModuleLibraries(CQDCMApi* api)", "#endif", "{",
                                 "\tQD_ADD_MODULE_STATIC_LIBRARY(api, \"QDMDSNMP\", CQDMDSNMP);",
                                 "\tQD_ADD_MODULE_STATIC_LIBRARY(api, \"QDMDSLP\", CQDMDSLP);", "}"});

// Only the low byte of i * 17 is kept. The first 16 values are 0x00, 0x11 up to 0xff; then 16 * 17
// = 272 gives 0x10, and 31 * 17 = 527 gives 0x0f. Neighbouring bytes differ, so a lost or swapped
// one shows.
std::string Counting(int n)
{
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>(i * 17);
    return bytes;
}

TEST(DefineExporterTest, CSourceGoldenFiles)
{
    struct Row
    {
        const char* name;
        bool archive;
        int bytes;
        // Sixteen bytes go on a row. Seventeen bytes therefore leave one alone on a second row,
        // and 32 fill two rows without starting a third. The final byte has no comma after it.
        std::string array;
    } rows[] = {
        {"NoArchive", false, 0, ""},
        {"EmptyArchive", true, 0, Lines({"QD_SIZE_T g_QDCMDEFLen =0;", "QD_BYTE g_QDCMDEF[] = {", "};"})},
        {"SeventeenBytes", true, 17,
         Lines({"QD_SIZE_T g_QDCMDEFLen =17;", "QD_BYTE g_QDCMDEF[] = {",
                "\t0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,",
                "\t0x10", "};"})},
        {"ThirtyTwoBytes", true, 32,
         Lines({"QD_SIZE_T g_QDCMDEFLen =32;", "QD_BYTE g_QDCMDEF[] = {",
                "\t0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,",
                "\t0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f", "};"})},
    };
    // One loader serves all the rows, so an export that changed the loaded definitions would show
    // up in the next row.
    CQDDefineLoader loader;
    AddMapping(loader, kMapping);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string bytes = Counting(row.bytes);
        EXPECT_EQ(kHead + row.array + kTail, ExportC(loader, row.archive ? &bytes : nullptr));
    }
}

// With no modules the include block shrinks to nothing but both blank lines around it stay, and
// the function is still written with an empty body so that callers can link.
TEST(DefineExporterTest, WithoutModuleMappingNoModules)
{
    CQDDefineLoader loader;
    EXPECT_EQ(Lines({"#define __THIS_LOGID__\tQD_TEXT(\"QDCMApi\")", "#define __THIS_FILE__\tQD_TEXT(\"QDCMDef.c\")", "", "",
                     "#ifdef __cplusplus", "void CQDCMApi::InitializeModuleLibraries(CQDCMApi& api)", "#else",
                     "void QDCMApiInitializeModuleLibraries(CQDCMApi* api)", "#endif", "{", "}"}),
              ExportC(loader, nullptr));
}

TEST(DefineExporterTest, MakefileMarkers)
{
    // The engine library comes first and is listed even when there is no module mapping. Each
    // entry brings its own tab, backslash and CR LF.
    const std::string engine = "\t\"$(QDCMAPI_INLIBDIR)/QDCMApiLib.lib\" \\\r\n";
    const std::string modules = engine + "\t\"$(QDCMAPI_INLIBDIR)/QDMDSNMPLib.lib\" \\\r\n" +
                                "\t\"$(QDCMAPI_INLIBDIR)/QDMDSLPLib.lib\" \\\r\n";
    struct Row
    {
        const char* name;
        bool mapping;
        std::string templateText;
        std::string expected;
    } rows[] = {
        {"NoMarker", true, "all:\n\tlink x\n", "all:\n\tlink x\n"},
        {"OneMarker", true, "LIBS = $(QDCMAPI_LIBLIST)end", "LIBS = " + modules + "end"},
        {"TwoMarkers", true, "$(QDCMAPI_LIBLIST)|$(QDCMAPI_LIBLIST)", modules + "|" + modules},
        {"NoModuleMapping", false, "$(QDCMAPI_LIBLIST)", engine},
        {"EmptyTemplate", true, "", ""},
    };
    // Text around a marker must pass through unchanged: the template without a marker keeps its
    // plain LF endings, and "end" directly follows the last entry's CR LF. Each marker is
    // replaced, not just the first.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDDefineLoader loader;
        if (row.mapping)
            AddMapping(loader, kMapping);
        CQDMemoryStream templ;
        Fill(templ, row.templateText);
        CQDMemoryStream out;
        loader.ExportMakefile(&out, &templ);
        EXPECT_EQ(row.expected, StreamBytes(out));
        EXPECT_FALSE(out.IsOpen());
    }
}

// The shell's "command -v" succeeds only if it can find the name, and its output is thrown away.
bool HaveProgram(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// The exported source compiles against QDCMApiStatic.h and a recording facade, and the program it
// makes holds the archive's bytes and registers the drivers of "ModuleMapping" in order.
TEST(DefineExporterTest, ExportedSourceCompilesAndRegistersTheModules)
{
    if (!HaveProgram("c++"))
        GTEST_SKIP() << "no C++ compiler";
    char path[] = "/tmp/qd_export_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(path));
    // Copied after mkdtemp, which has by then put the real folder name into path.
    const std::string dir = path;
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before the compiler reads it.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; };
    write("QDCMApi.h",
          "#pragma once\n#include <cstdio>\nstruct CQDModule { virtual ~CQDModule() = default; };\n"
          "class CQDCMApi { public: void RegisterModule(const char* name, CQDModule* m) { std::printf(\"%s\\n\", name); delete m; }\n"
          "  static void InitializeModuleLibraries(CQDCMApi& api); };\n");
    write("QDMDSNMP.h", "#pragma once\n#include \"QDCMApi.h\"\nstruct CQDMDSNMP : CQDModule {};\n");
    write("QDMDSLP.h", "#pragma once\n#include \"QDCMApi.h\"\nstruct CQDMDSLP : CQDModule {};\n");
    // Prints the array as hex on the first line and only then registers the modules, so the names
    // follow on lines of their own.
    write("main.cpp",
          "#include \"QDCMApiStatic.h\"\n#include \"QDCMApi.h\"\n#include <cstdio>\nextern QD_SIZE_T g_QDCMDEFLen;\n"
          "extern QD_BYTE g_QDCMDEF[];\nint main() { for (QD_SIZE_T i = 0; i < g_QDCMDEFLen; ++i) std::printf(\"%02x\", g_QDCMDEF[i]);\n"
          "  std::printf(\"\\n\"); CQDCMApi api; CQDCMApi::InitializeModuleLibraries(api); return 0; }\n");
    CQDDefineLoader loader;
    AddMapping(loader, kMapping);
    // Twenty bytes spill over the 16 that fit on a row, so the compiled array also covers a row
    // break.
    const std::string bytes = Counting(20);
    // The generated file gets the facade header and the static macros in front of it.
    write("QDCMDef.cpp", "#include \"QDCMApiStatic.h\"\n#include \"QDCMApi.h\"\n" + ExportC(loader, &bytes));
    // The first folder supplies the small headers written above, the second the real
    // QDCMApiStatic.h.
    const std::string include = std::string(" -I") + dir + " -I" + QD_TEST_SOURCE_DIR + "/cmapi";
    EXPECT_EQ(0, std::system(("c++ -std=c++17 -fsyntax-only" + include + " " + dir + "/QDCMDef.cpp").c_str()));
    // The && runs the program only after a successful build, so a compile error, a link error or a
    // failing program all give a non-zero status here.
    ASSERT_EQ(0, std::system(("c++ -std=c++17 -o " + dir + "/prog" + include + " " + dir + "/main.cpp " + dir +
                              "/QDCMDef.cpp && " + dir + "/prog > " + dir + "/out.txt")
                                 .c_str()));
    std::ifstream in(dir + "/out.txt");
    std::stringstream out;
    out << in.rdbuf();
    std::string hex;
    // Unsigned matters: as a signed char, 0x88 would be widened to a negative int and no longer
    // print as two digits.
    for (unsigned char c : bytes)
    {
        // Two hex digits and the terminating null.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    EXPECT_EQ(hex + "\nQDMDSNMP\nQDMDSLP\n", out.str());
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
