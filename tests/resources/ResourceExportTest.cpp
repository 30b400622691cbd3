// resources tests
// ResourceExportTest: the C source that "qdcmdef export-c" made of the built archive compiles
// against recording stand-ins, embeds exactly the archive's bytes and registers exactly the
// archive's Module names, in order.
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

TEST(ResourceExportTest, ExportedSourceHoldsTheArchiveAndRegistersItsModules)
{
    std::list<CQDString> modules;
    {
        CQDDefineLoader loader;
        loader.LoadFile(BuiltArchivePath().c_str());
        loader.GetModuleNames(modules);
    }
    ASSERT_EQ(8u, modules.size());
    char folder[] = "/tmp/qd_export_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string dir = folder;
    // The facade records each registration; every driver header declares its class.
    WriteFile(dir + "/QDCMApi.h",
              "#pragma once\n#include <cstdio>\nstruct CQDModule { virtual ~CQDModule() = default; };\n"
              "class CQDCMApi { public: void RegisterModule(const char* name, CQDModule* m)"
              " { std::printf(\"%s\\n\", name); delete m; }\n"
              "  static void InitializeModuleLibraries(CQDCMApi& api); };\n");
    std::string expected;
    for (const CQDString& name : modules)
    {
        const std::string n = name.GetBuffer();
        WriteFile(dir + "/" + n + ".h", "#pragma once\n#include \"QDCMApi.h\"\nstruct C" + n + " : CQDModule {};\n");
        expected += n + "\n";
    }
    WriteFile(dir + "/main.cpp",
              "#include \"QDCMApiStatic.h\"\n#include \"QDCMApi.h\"\n#include <cstdio>\n"
              "extern QD_SIZE_T g_QDCMDEFLen;\nextern QD_BYTE g_QDCMDEF[];\n"
              "int main(int, char** argv) { FILE* f = std::fopen(argv[1], \"wb\");"
              " std::fwrite(g_QDCMDEF, 1, g_QDCMDEFLen, f); std::fclose(f);"
              " CQDCMApi api; CQDCMApi::InitializeModuleLibraries(api); return 0; }\n");
    WriteFile(dir + "/QDCMDef.cpp", "#include \"QDCMApiStatic.h\"\n#include \"QDCMApi.h\"\n" + ReadFile(QD_RESOURCE_EXPORT_C));
    const std::string include = " -I" + dir + " -I" + std::string(QD_TEST_SOURCE_DIR) + "/cmapi";
    ASSERT_EQ(0, std::system(("c++ -std=c++17 -o " + dir + "/prog" + include + " " + dir + "/main.cpp " + dir +
                              "/QDCMDef.cpp").c_str()));
    ASSERT_EQ(0, std::system((dir + "/prog " + dir + "/bytes > " + dir + "/names").c_str()));
    EXPECT_TRUE(ReadFile(dir + "/bytes") == ReadFile(BuiltArchivePath()));
    EXPECT_EQ(expected, ReadFile(dir + "/names"));
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
