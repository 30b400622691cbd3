// cmapi - module engine
// qdcmdef: the build tool of definition archives ("QDCM").
//
//   qdcmdef pack <file list> <archive>            packs the XML files and script sources a file list names
//   qdcmdef dump <archive>                        prints each document as XML, then the script names
//   qdcmdef export-c <archive> <out.c>            writes the archive as a C source with the registrations
//   qdcmdef export-make <template> <out> [<archive>]  fills a makefile template with the library list
//
// pack first checks the sources (QDDefinitionSourceCheck.h): a refusal prints
// "file:line: element, attribute: reason" for each fault and exits 2. It then reloads what it
// wrote and compares it with the plain load before it renames the output into place (a temporary
// file in the same folder, synced first), so a writer/reader asymmetry fails the build instead of
// shipping. The same sources always give the same bytes.
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "QDDefinitionSourceCheck.h"
#include "QDDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDMemoryStream.h"
#include "QDPathUtility.h"
#include "QDResourceSource.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDXmlDocument.h"

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: qdcmdef pack <file list> <archive>\n"
                 "       qdcmdef dump <archive>\n"
                 "       qdcmdef export-c <archive> <out.c>\n"
                 "       qdcmdef export-make <template> <out> [<archive>]\n");
    return 2;
}

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Syncs the file's bytes to the disk, then gives it its final name.
void SyncAndRename(const std::string& tempPath, const std::string& outPath)
{
    FILE* written = std::fopen(tempPath.c_str(), "rb");
    const bool synced = written != nullptr && fsync(fileno(written)) == 0;
    if (written != nullptr)
        std::fclose(written);
    if (!synced)
        Fail("cannot sync " + tempPath);
    if (std::rename(tempPath.c_str(), outPath.c_str()) != 0)
        Fail("cannot rename " + tempPath + " to " + outPath);
}

// Thrown when the sources were refused; the problems are printed already.
struct SSourcesRefused
{
};

void PackChecked(const char* listPath, const std::string& tempPath)
{
    CQDDefineSnapshot plain;
    {
        CQDString folder;
        CQDString name;
        SplitPath(listPath, folder, name);
        CQDLocalizeUtility paths;
        paths.SetRootPath(folder.GetBuffer());
        paths.SetLanguageList("", false);
        CQDResourceProblems problems;
        CQDDefinitionSourceCheck(paths, listPath, problems).Check();
        if (!problems.IsEmpty())
        {
            problems.Print();
            throw SSourcesRefused();
        }
        CQDDefineLoader loader;
        loader.LoadFiles(paths, name.GetBuffer());
        CQDFileStream out;
        out.SetPath(tempPath.c_str());
        loader.SaveBinary(&out);
        plain.Take(loader);
    }
    CQDDefineSnapshot reloaded;
    {
        CQDDefineLoader loader;
        loader.LoadFile(tempPath.c_str());
        reloaded.Take(loader);
    }
    const std::string difference = plain.Compare(reloaded);
    if (!difference.empty())
        Fail("the archive does not read back as its sources (" + difference + ")");
}

int Pack(const char* listPath, const std::string& outPath)
{
    const std::string tempPath = outPath + ".tmp";
    try
    {
        PackChecked(listPath, tempPath);
    }
    catch (...)
    {
        std::remove(tempPath.c_str());
        throw;
    }
    SyncAndRename(tempPath, outPath);
    return 0;
}

void WriteStdout(CQDMemoryStream& stream)
{
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Open(QD_STREAM_MODE_READ);
    const int n = bytes.empty() ? 0 : stream.Read(&bytes[0], static_cast<int>(bytes.size()));
    stream.Close();
    std::fwrite(bytes.data(), 1, static_cast<size_t>(n), stdout);
}

int Dump(const char* archivePath)
{
    CQDDefineLoader loader;
    loader.LoadFile(archivePath);
    std::list<CQDString> names;
    loader.GetDocumentNames(names);
    for (const CQDString& name : names)
    {
        std::printf("<!-- document %s -->\n", name.GetBuffer());
        CQDXmlDocument* document = loader.GetDocument(name.GetBuffer(), false);
        document->SetFormatOutput(true);
        CQDMemoryStream text;
        document->Save(&text);
        WriteStdout(text);
        std::printf("\n");
    }
    CQDScriptCollection* scripts = loader.GetScriptCollection();
    for (CQDScriptIterator it = scripts->Begin(); !it.IsEnd(); it.Next())
        std::printf("script %s\n", it.Get()->GetName().GetBuffer());
    return 0;
}

// Writes outPath through a temporary file beside it: write gets the stream open for writing and
// named like the final file (the C source names its own file).
int WriteThroughTemporary(const std::string& outPath, const std::function<void(CQDFileStream&)>& write)
{
    const std::string tempPath = outPath + ".tmp";
    try
    {
        CQDFileStream out;
        out.SetPath(tempPath.c_str());
        out.Open(QD_STREAM_MODE_WRITE);
        out.SetName(outPath.c_str());
        write(out);
        out.Close();
    }
    catch (...)
    {
        std::remove(tempPath.c_str());
        throw;
    }
    SyncAndRename(tempPath, outPath);
    return 0;
}

int ExportC(const char* archivePath, const std::string& outPath)
{
    CQDDefineLoader loader;
    loader.LoadFile(archivePath);
    CQDFileStream archive;
    archive.SetPath(archivePath);
    return WriteThroughTemporary(outPath, [&](CQDFileStream& out) { loader.ExportCSource(&out, &archive); });
}

int ExportMake(const char* templatePath, const std::string& outPath, const char* archivePath)
{
    CQDDefineLoader loader;
    if (archivePath != nullptr)
        loader.LoadFile(archivePath);
    CQDFileStream templateStream;
    templateStream.SetPath(templatePath);
    return WriteThroughTemporary(outPath, [&](CQDFileStream& out) { loader.ExportMakefile(&out, &templateStream); });
}

int Run(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "export-c" && argc == 4)
        return ExportC(argv[2], argv[3]);
    if (command == "export-make" && (argc == 4 || argc == 5))
        return ExportMake(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (const SSourcesRefused&)
    {
    }
    catch (EQDScriptCompileException* ex)
    {
        // A script source names its own line, as compilers do.
        std::fprintf(stderr, "%s:%d: %s\n", ex->GetScriptName().GetBuffer(), static_cast<int>(ex->GetScriptLine()),
                     ex->GetMessage().GetBuffer());
        ex->Delete();
    }
    catch (EQDException* ex)
    {
        std::fprintf(stderr, "qdcmdef: %s (%s, line %d)\n", ex->GetMessage().GetBuffer(), ex->GetFile().GetBuffer(),
                     static_cast<int>(ex->GetLine()));
        ex->Delete();
    }
    catch (const std::exception& ex)
    {
        std::fprintf(stderr, "qdcmdef: %s\n", ex.what());
    }
    // Bad input: no output was written.
    return 2;
}
