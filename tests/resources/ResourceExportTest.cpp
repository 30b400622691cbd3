// resources tests
// ResourceExportTest: the source that "qdcmdef export-c" made of the built archive compiles as C
// and as C++ against recording stand-ins, embeds exactly the archive's bytes and registers exactly
// the archive's Module names, in order, in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <list>
#include <sstream>
#include <string>

#include <unistd.h>

#include "QDDefineLoader.h"
#include "support/ResourceTestSupport.h"

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The stand-ins of one language: the facade records each registration and every driver header
// declares its driver (a class in C++, its maker in C); the program writes the embedded bytes to
// the file it is given and then registers the drivers.
struct SLanguage
{
    const char* szName;
    const char* szCompiler;
    const char* szSuffix;
};

void WriteStandIns(const SLanguage& language, const std::string& dir, const std::list<CQDString>& modules)
{
    const bool bCpp = std::string(language.szName) == "C++";
    std::string makers;
    for (const CQDString& name : modules)
    {
        const std::string n = name.GetBuffer();
        WriteFile(dir + "/" + n + ".h", bCpp ? "#pragma once\n#include \"QDCMApi.h\"\nstruct C" + n + " : CQDModule {};\n"
                                             : "#pragma once\nvoid* C" + n + "New(void);\n");
        makers += "void* C" + n + "New(void) { return 0; }\n";
    }
    if (bCpp)
    {
        WriteFile(dir + "/QDCMApi.h",
                  "#pragma once\n#include <cstdio>\nstruct CQDModule { virtual ~CQDModule() = default; };\n"
                  "class CQDCMApi { public: void RegisterModule(const char* name, CQDModule* m)"
                  " { std::printf(\"%s\\n\", name); delete m; }\n"
                  "  static void InitializeModuleLibraries(CQDCMApi& api); };\n");
        WriteFile(dir + "/main.cpp",
                  "#include \"QDCMApiStatic.h\"\n#include \"QDCMApi.h\"\n#include <cstdio>\n"
                  "extern QD_SIZE_T g_QDCMDEFLen;\nextern QD_BYTE g_QDCMDEF[];\n"
                  "int main(int, char** argv) { FILE* f = std::fopen(argv[1], \"wb\");"
                  " std::fwrite(g_QDCMDEF, 1, g_QDCMDEFLen, f); std::fclose(f);"
                  " CQDCMApi api; CQDCMApi::InitializeModuleLibraries(api); return 0; }\n");
        return;
    }
    WriteFile(dir + "/main.c",
              "#include \"QDCMApiStatic.h\"\n#include <stdio.h>\n"
              "extern QD_SIZE_T g_QDCMDEFLen;\nextern QD_BYTE g_QDCMDEF[];\n" + makers +
                  "void QDCMApiRegisterModule(CQDCMApi* api, const char* name, void* driver)"
                  " { (void)api; (void)driver; printf(\"%s\\n\", name); }\n"
                  "int main(int argc, char** argv) { FILE* f = fopen(argv[argc - 1], \"wb\");"
                  " fwrite(g_QDCMDEF, 1, g_QDCMDEFLen, f); fclose(f);"
                  " QDCMApiInitializeModuleLibraries(0); return 0; }\n");
}

TEST(ResourceExportTest, ExportedSourceCompilesAsCAndCppAndRegistersTheModules)
{
    std::list<CQDString> modules;
    {
        CQDDefineLoader loader;
        loader.LoadFile(BuiltArchivePath().c_str());
        loader.GetModuleNames(modules);
    }
    ASSERT_EQ(8u, modules.size());
    std::string expected;
    for (const CQDString& name : modules)
        expected += std::string(name.GetBuffer()) + "\n";
    for (const SLanguage& language : {SLanguage{"C++", "c++ -std=c++17", "cpp"}, SLanguage{"C", "cc -std=c11", "c"}})
    {
        SCOPED_TRACE(language.szName);
        char folder[] = "/tmp/qd_export_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        const std::string dir = folder;
        WriteStandIns(language, dir, modules);
        const std::string include = " -I" + dir + " -I" + std::string(QD_TEST_SOURCE_DIR) + "/cmapi";
        const std::string compiler = std::string(language.szCompiler) + " -Wall -Werror" + include;
        const std::string source = dir + "/QDCMDef." + language.szSuffix;
        WriteFile(source, ReadFile(QD_RESOURCE_EXPORT_C));
        // The exported file as it stands, with the static macros in front of it.
        EXPECT_EQ(0, std::system((compiler + " -fsyntax-only -include QDCMApiStatic.h " + source).c_str()));
        ASSERT_EQ(0, std::system((compiler + " -include QDCMApiStatic.h -o " + dir + "/prog " + dir + "/main." +
                                  language.szSuffix + " " + source)
                                     .c_str()));
        ASSERT_EQ(0, std::system((dir + "/prog " + dir + "/bytes > " + dir + "/names").c_str()));
        EXPECT_TRUE(ReadFile(dir + "/bytes") == ReadFile(BuiltArchivePath()));
        EXPECT_EQ(expected, ReadFile(dir + "/names"));
        std::system(("rm -rf " + dir).c_str());
    }
}

}  // namespace
