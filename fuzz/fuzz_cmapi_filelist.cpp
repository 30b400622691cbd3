// QDCMApi fuzz target
// fuzz_cmapi_filelist: arbitrary text as a definition file list over a sandbox folder of small XML
// files and script sources. Nothing crashes, and every file the loader opens lies below the sandbox.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QDDefineLoader.h"
#include "QDException.h"
#include "QDLocalizeUtility.h"

namespace
{

std::string g_strSandbox;

// The sandbox goes when the fuzzer exits.
void RemoveSandbox() { std::system(("rm -rf '" + g_strSandbox + "'").c_str()); }

const std::string& Sandbox()
{
    if (g_strSandbox.empty())
    {
        char path[] = "/tmp/qd_fuzz_filelist_XXXXXX";
        if (mkdtemp(path) == nullptr)
            std::abort();
        g_strSandbox = path;
        std::atexit(RemoveSandbox);
        const std::string& dir = g_strSandbox;
        auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; };
        mkdir((dir + "/sub").c_str(), 0700);
        write("a.xml", "<A k=\"v\"><x>1</x></A>");
        write("b.xml", "<A other=\"w\"><y/></A>");
        write("sub/c.xml", "<C/>");
        write("bad.xml", "<B><open></B>");
        write("s.scr", "int f(int a) { return a + 1; }");
        write("bad.scr", "int f( {");
        write("n.txt", "text");
    }
    return g_strSandbox;
}

// Below the sandbox: its folder followed by a relative path without ".." segments.
bool IsInSandbox(const std::string& path)
{
    const std::string prefix = Sandbox() + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = "/" + path.substr(prefix.size()) + "/";
    return rest.find("/../") == std::string::npos;
}

class CCheckedLoader : public CQDDefineLoader
{
protected:
    void LoadXmlFile(const char* path) override
    {
        Check(path);
        CQDDefineLoader::LoadXmlFile(path);
    }
    void CompileScriptFile(const char* path) override
    {
        Check(path);
        CQDDefineLoader::CompileScriptFile(path);
    }

private:
    static void Check(const char* path)
    {
        if (!IsInSandbox(path))
        {
            std::fprintf(stderr, "opened outside the sandbox: %s\n", path);
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string list = Sandbox() + "/list.xml";
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CQDLocalizeUtility paths;
    paths.SetRootPath(Sandbox().c_str());
    paths.SetLanguageList("", false);
    CCheckedLoader loader;
    try
    {
        loader.LoadFiles(paths, "list.xml");
    }
    catch (EQDException* ex)
    {
        ex->Delete();
    }
    return 0;
}
