// QDDevices - device records
// QDCMWrapperTemplates: the CM wrapper's process-wide template set, the caches of template
// documents and scripts read from the template-set folder, and the default target functions.
#include <memory>

#include "DUIDefineLoader.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDCMWrapperState.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDScriptCompiler.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
// Reads template files from the template-set folder and keeps the results in two process-wide
// caches keyed by file name, one for documents and one for scripts. A file is tried as a container
// first, with failures swallowed, and then as plain XML or script source. Lookup, load and
// insertion happen under one lock, so threads asking for the same name get the same object; the
// template set in the generator is loaded and handed out without that lock. InisializeAPI has to
// set the folder first, because a cache miss builds the path from it and stores that path for
// reloads.
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDCMWrapper";

// Runs the body; a family exception is released, anything else dropped. True when it ran through.
template <class TBody>
bool Quietly(TBody body)
{
    try
    {
        body();
        return true;
    }
    catch (EQDException* pException)
    {
        // Family exceptions are thrown as pointers to objects made with new, so a handler that
        // ends one has to call Delete or the object leaks.
        pException->Delete();
    }
    catch (...)
    {
    }
    return false;
}

// The file at the path parsed as plain XML text into the document.
void ParsePlain(CQDXmlDocument& document, const CQDString& path)
{
    CQDFileStream stream;
    stream.SetPath(path.GetBuffer());
    document.Parse(&stream);
}

// The file at the path compiled as script source into the collection under the name; a
// compiler error keeps what compiled before it, any other failure is EQDUnexpectedException.
void CompilePlain(CQDScriptCollection& collection, const CQDString& path, const CQDString& name)
{
    try
    {
        CQDFileStream stream;
        stream.SetPath(path.GetBuffer());
        CQDScriptCompiler compiler;
        compiler.Compile(name.GetBuffer(), &stream, &collection);
    }
    catch (EQDException* pException)
    {
        // Takes every EQDException, so one raised by the stream ends here just as a compiler error
        // does.
        pException->Delete();
    }
    catch (...)
    {
        throw new EQDUnexpectedException(kModule, kFile, __LINE__);
    }
}

// Loads the container at the path into a fresh loader whose current collection is the given one;
// false (nothing thrown) when the file is no container.
bool LoadScripts(CQDScriptCollection& collection, const CQDString& path)
{
    return Quietly([&] {
        CDUIDefineLoader loader;
        loader.SetCurrentCollection(&collection);
        loader.Load(path.GetBuffer());
    });
}

// Copies the container's document of the path into the target, naming it as given; false when
// the file is no container or holds no document of that path.
bool LoadContainerDocument(CQDXmlDocument& target, const CQDString& path, const CQDString& name,
                           const CQDString& type)
{
    // Quietly's own result is not enough: a container that loads but lacks the document also runs
    // through and gives true. Only this flag, set after the copy, reports success.
    bool bFound = false;
    Quietly([&] {
        CDUIDefineLoader loader;
        loader.Load(path.GetBuffer());
        CQDXmlDocument* pDocument = loader.GetDocument(path.GetBuffer(), false);
        // Leaves the lambda only; the function goes on to return bFound as false.
        if (pDocument == nullptr)
            return;
        pDocument->SetFileName(name.GetBuffer());
        pDocument->SetFileType(type.GetBuffer());
        // Copied inside the body, while the loader that handed out pDocument still exists.
        target.CopyFrom(pDocument);
        bFound = true;
    });
    return bFound;
}
} // namespace

SPathState& PathState()
{
    // The language runs this initialisation once even when several threads arrive together;
    // cacheSync is a member and could not guard its own construction.
    static SPathState state;
    return state;
}

void LoadTemplateSet()
{
    SPathState& state = PathState();
    if (state.templateSetPathInfo.GetRootPath().GetLength() == 0)
        QD_THROW_ARGS(EQDUnexpectedException, kModule, kFile, "InisializeAPI has no template-set path information");
    const CQDString containerPath = state.templateSetPathInfo.GetLocalizedPath("Peculiar.dat");
    CQDXmlDocument document;
    bool bLoaded = false;
    // The result is ignored on purpose, as bLoaded alone tells whether a document was copied.
    Quietly([&] {
        CDUIDefineLoader loader;
        loader.Load(containerPath.GetBuffer());
        if (CQDXmlDocument* pDocument = loader.GetDocument(containerPath.GetBuffer(), false))
        {
            document.CopyFrom(pDocument);
            bLoaded = true;
        }
    });
    // Runs outside Quietly, so its exceptions reach the caller of InisializeAPI, before the
    // generator is touched.
    if (!bLoaded)
        ParsePlain(document, state.templateSetPathInfo.GetLocalizedPath("Peculiar.xml"));
    state.generator.LoadTemplateSet(&document);
}

CDUIXmlGenerator* CQDCMWrapper::GetXmlGenerator() { return &PathState().generator; }

void CQDCMWrapper::ReleaseXmlGenerator() {}

CQDXmlDocument* CQDCMWrapper::GetDefineDocument(const char* fileName, const char* fileType)
{
    return GetTemplateDefineDocument(fileName, fileType);
}

CQDScriptCollection* CQDCMWrapper::GetActionScript(const char* fileName) { return GetTemplateActionScript(fileName); }

CQDXmlDocument* CQDCMWrapper::GetTemplateDefineDocument(const char* fileName, const char* fileType)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDXmlDocument* CQDCMWrapper::GetDefineDocument(const char* fileName, const char* fileType)");
    QD_WRAP_BEGIN
        SPathState& state = PathState();
        CQDThreadLock lock(&state.cacheSync);
        lock.Lock();
        const CQDString name(fileName != nullptr ? fileName : "");
        const CQDString type(fileType != nullptr ? fileType : "");
        // The type is not part of the key: a second call with the same name and another type gets
        // the first document, its type unchanged.
        auto hit = state.documents.find(name);
        if (hit != state.documents.end())
            return hit->second.get();
        // Owned here until it is cached, so an exception from ParsePlain releases it, nothing is
        // stored and the next call tries again.
        std::unique_ptr<CQDXmlDocument, SPathState::SDocumentDeleter> document(
            QD_NEW(kModule, kFile, CQDXmlDocument));
        document->SetFileName(name.GetBuffer());
        document->SetFileType(type.GetBuffer());
        if (name.GetLength() == 0)
            return document.release();
        const CQDString path = state.templateSetPathInfo.GetLocalizedPath(name.GetBuffer());
        // A missing file is no error: the empty document is cached, and a file that appears later
        // is read only by ReloadTemplateFileCache or after the cache is removed.
        if (IsFileExists(path.GetBuffer(), QD_FILE_KIND_ANY) && !LoadContainerDocument(*document, path, name, type))
            ParsePlain(*document, path);
        // Set again so that the requested name and type hold whatever the load did to them.
        document->SetFileName(name.GetBuffer());
        document->SetFileType(type.GetBuffer());
        document->SetFilePath(path.GetBuffer());
        // Taken before the move, which leaves document empty.
        CQDXmlDocument* pDocument = document.get();
        state.documents[name] = std::move(document);
        return pDocument;
    QD_WRAP_END(kModule, kFile)
}

CQDScriptCollection* CQDCMWrapper::GetTemplateActionScript(const char* fileName)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDScriptCollection* CQDCMWrapper::GetActionScript(const char* fileName)");
    QD_WRAP_BEGIN
        if (fileName == nullptr || *fileName == '\0')
            return nullptr;
        SPathState& state = PathState();
        CQDThreadLock lock(&state.cacheSync);
        lock.Lock();
        const CQDString name(fileName);
        auto hit = state.scripts.find(name);
        if (hit != state.scripts.end())
            return hit->second.collection.get();
        SPathState::SScripts entry;
        entry.collection.reset(QD_NEW(kModule, kFile, CQDScriptCollection));
        // Kept beside the collection for ReloadTemplateFileCache; a document carries its path
        // itself.
        entry.strFilePath = state.templateSetPathInfo.GetLocalizedPath(fileName);
        // A compile error still leads to a cached entry with what compiled, while the exception
        // CompilePlain throws for other failures leaves nothing cached.
        if (IsFileExists(entry.strFilePath.GetBuffer(), QD_FILE_KIND_ANY) &&
            !LoadScripts(*entry.collection, entry.strFilePath))
            CompilePlain(*entry.collection, entry.strFilePath, name);
        CQDScriptCollection* pCollection = entry.collection.get();
        state.scripts[name] = std::move(entry);
        return pCollection;
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::ReloadTemplateFileCache()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::ReloadTemplateFileCache()");
    QD_WRAP_BEGIN
        SPathState& state = PathState();
        CQDThreadLock lock(&state.cacheSync);
        lock.Lock();
        for (auto& [name, entry] : state.scripts)
        {
            // The collection object stays, because callers hold pointers to it; the old scripts go
            // so that the new ones do not add to them.
            entry.collection->RemoveAll();
            if (!LoadScripts(*entry.collection, entry.strFilePath))
                CompilePlain(*entry.collection, entry.strFilePath, name);
        }
        for (auto& [name, document] : state.documents)
        {
            // Copies, taken before the load works on this same document, and written back
            // afterwards.
            const CQDString path = document->GetFilePath();
            const CQDString fileName = document->GetFileName();
            const CQDString type = document->GetFileType();
            if (!LoadContainerDocument(*document, path, fileName, type))
            {
                try
                {
                    ParsePlain(*document, path);
                }
                catch (EQDException* pException)
                {
                    // Unlike the first load, a parse error is dropped here and the loop goes on to
                    // the next document. The handler below ends the whole reload instead, with the
                    // remaining documents not read again.
                    pException->Delete();
                }
                catch (...)
                {
                    throw new EQDUnexpectedException(kModule, kFile, __LINE__);
                }
            }
            document->SetFileName(fileName.GetBuffer());
            document->SetFileType(type.GetBuffer());
            document->SetFilePath(path.GetBuffer());
        }
    QD_WRAP_END(kModule, kFile)
}

void CQDCMWrapper::RemoveTemplateFileCache()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMWrapper::RemoveTemplateFileCache()");
    QD_WRAP_BEGIN
        SPathState& state = PathState();
        CQDThreadLock lock(&state.cacheSync);
        lock.Lock();
        // Ends the cache's hold on everything it handed out, so no caller may still be using a
        // cached pointer. Documents go through SDocumentDeleter, which calls Release; empty-name
        // documents were never cached and are not affected.
        state.documents.clear();
        state.scripts.clear();
    QD_WRAP_END(kModule, kFile)
}

CQDTarget* CQDCMWrapper::NewDefaultTarget(CQDCMApi* /*pApi*/)
{
    QD_WRAP_BEGIN
        return QD_NEW(kModule, kFile, CQDCMNIFInfo);
    QD_WRAP_END(kModule, kFile)
}

// The record was made as a CQDCMNIFInfo, so deleting it through this base pointer relies on a
// virtual destructor in CQDTarget.
void CQDCMWrapper::DeleteDefaultTarget(CQDCMApi* /*pApi*/, CQDTarget* pTarget) { delete pTarget; }
