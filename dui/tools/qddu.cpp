// QDDUI - dialog framework
// qddu: the build tool of definition containers.
//
//   qddu pack <out.dat> <in.xml|in.script>...   packs XML files and script sources
//   qddu pack --list <list.xml> <out.dat>       packs the files that an XML file list names
//   qddu dump <in.dat>                          prints a container as one formatted XML document
//
// A container holds at most one XML document (a reader files the documents of one container
// under one path, so a second would replace the first); any number of scripts. pack writes a
// temporary file in the same folder, reloads it and compares it with the plain load (document
// tree without comments, script names and images); only an equal container is synced and renamed
// over the target. Bad input (an XML or script error, a difference) prints the file, and for a
// script its line, exits 2 and leaves the target as it was.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "DUIDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDMemoryStream.h"
#include "QDPathUtility.h"
#include "QDScriptCompileException.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: qddu pack <out.dat> <in.xml|in.script>...\n"
                 "       qddu pack --list <list.xml> <out.dat>\n"
                 "       qddu dump <in.dat>\n");
    return 2;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        if (CQDString::ToLowerChar(text[text.size() - n + i]) != CQDString::ToLowerChar(suffix[i]))
            return false;
    }
    return true;
}

[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Writes the loader's document (at most one) and the scripts to the path.
void WriteContainer(CDUIDefineLoader& loader, const std::string& path)
{
    CDUIDefineLoader::TDocumentMap& documents = loader.GetDocumentMap();
    if (documents.size() > 1)
        Fail("a container holds one XML document; " + std::string(std::next(documents.begin())->first.GetBuffer()) +
             " is a second");
    CQDFileStream out;
    out.SetPath(path.c_str());
    out.Open(QD_STREAM_MODE_WRITE);
    loader.WriteHeader(&out);
    for (auto& entry : documents)
    {
        CQDMemoryStream body;
        CQDMemoryStream strings;
        CDUIDefineLoader::TStringIdMap stringMap;
        loader.WriteDocument(&out, &body, &strings, stringMap, entry.second);
    }
    for (auto& entry : loader.GetScriptFileMap())
    {
        for (CQDScriptConstIterator it = entry.second->BeginConst(); !it.IsEnd(); it.Next())
            loader.WriteScript(&out, it.Get());
    }
    out.Flush();
    out.Close();
}

// What a loader holds, under one document name (a container files its document under its own
// path, a plain load under the source's).
void TakeSnapshot(CDUIDefineLoader& loader, CQDScriptCollection* pScripts, CQDDefineSnapshot& snapshot)
{
    for (auto& entry : loader.GetDocumentMap())
        snapshot.AddDocument("document", entry.second);
    if (pScripts != nullptr)
        snapshot.AddScripts(pScripts);
    for (auto& entry : loader.GetScriptFileMap())
        snapshot.AddScripts(entry.second);
}

// The container must read back as what was packed.
void CompareWithReload(CDUIDefineLoader& plain, const std::string& path)
{
    CQDDefineSnapshot packed;
    TakeSnapshot(plain, nullptr, packed);
    CQDScriptCollection scripts;
    CDUIDefineLoader reader;
    reader.SetCurrentCollection(&scripts);
    reader.Load(path.c_str());
    CQDDefineSnapshot reloaded;
    TakeSnapshot(reader, &scripts, reloaded);
    const std::string difference = packed.Compare(reloaded);
    if (!difference.empty())
        Fail("the container does not read back as its sources (" + difference + ")");
}

// The bytes reach the disk before the name points at them.
void SyncAndRename(const std::string& tempPath, const std::string& outPath)
{
    FILE* written = std::fopen(tempPath.c_str(), "rb");
    const bool bSynced = written != nullptr && fsync(fileno(written)) == 0;
    if (written != nullptr)
        std::fclose(written);
    if (!bSynced)
        Fail("cannot sync " + tempPath);
    if (std::rename(tempPath.c_str(), outPath.c_str()) != 0)
        Fail("cannot rename " + tempPath + " to " + outPath);
}

int Pack(int argc, char** argv)
{
    CDUIDefineLoader loader;
    std::string outPath;
    if (argc >= 5 && std::strcmp(argv[2], "--list") == 0)
    {
        if (argc != 5)
            return Usage();
        CQDString folder;
        CQDString name;
        SplitPath(argv[3], folder, name);
        CQDLocalizeUtility paths;
        paths.SetRootPath(folder.GetBuffer());
        paths.SetLanguageList("", false);
        loader.LoadFiles(paths, name.GetBuffer());
        outPath = argv[4];
    }
    else
    {
        if (argc < 4)
            return Usage();
        outPath = argv[2];
        for (int i = 3; i < argc; ++i)
        {
            if (EndsWithNoCase(argv[i], ".xml"))
                loader.LoadXmlFile(argv[i]);
            else
                loader.LoadScriptFile(argv[i]);
        }
    }
    const std::string tempPath = outPath + ".tmp";
    try
    {
        WriteContainer(loader, tempPath);
        CompareWithReload(loader, tempPath);
    }
    catch (...)
    {
        std::remove(tempPath.c_str());
        throw;
    }
    SyncAndRename(tempPath, outPath);
    return 0;
}

int Dump(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    CQDScriptCollection scripts;
    CDUIDefineLoader loader;
    loader.SetCurrentCollection(&scripts);
    loader.Load(argv[2]);

    CQDXmlDocument out;
    out.SetFormatOutput(true);
    CQDXmlElement* root = out.CreateElement("QDDUContainer");
    out.AppendChild(root);
    root->SetAttribute("file", argv[2]);
    if (CQDXmlDocument* document = loader.GetDocument(argv[2], false))
    {
        CQDXmlElement* holder = out.CreateElement("Document");
        root->AppendChild(holder);
        holder->SetAttribute("version", document->GetVersion().GetBuffer());
        holder->SetAttribute("encoding", document->GetEncoding().GetBuffer());
        if (CQDXmlElement* documentRoot = document->GetDocumentElement())
            holder->AppendChild(out.ImportNode(documentRoot));
    }
    for (CQDScriptConstIterator it = scripts.BeginConst(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* script = out.CreateElement("Script");
        root->AppendChild(script);
        script->SetAttribute("name", it.Get()->GetName().GetBuffer());
        script->SetAttribute("size", std::to_string(it.Get()->GetSize()).c_str());
    }
    CQDStringStream text;
    out.Save(&text);
    std::fwrite(text.GetString().GetBuffer(), 1, static_cast<size_t>(text.GetString().GetLength()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    try
    {
        if (std::strcmp(argv[1], "pack") == 0)
            return Pack(argc, argv);
        if (std::strcmp(argv[1], "dump") == 0)
            return Dump(argc, argv);
        return Usage();
    }
    catch (EQDScriptCompileException* e)
    {
        // A script source names its own line, as compilers do.
        std::fprintf(stderr, "%s:%d: %s\n", e->GetScriptName().GetBuffer(), static_cast<int>(e->GetScriptLine()),
                     e->GetMessage().GetBuffer());
        e->Delete();
    }
    catch (EQDException* e)
    {
        // An XML error's text names the file it read.
        std::fprintf(stderr, "qddu: %s\n", e->GetMessage().GetBuffer());
        e->Delete();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "qddu: %s\n", e.what());
    }
    // Bad input: the target was not written.
    return 2;
}
