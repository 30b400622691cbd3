// cmapi - module engine
#include "QDDefinitionSourceCheck.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "QDDefineLoader.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDPathUtility.h"
#include "QDResourceSource.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"
#include "QDXmlWalk.h"

namespace
{

bool IsReadableFile(const std::string& path)
{
    // access alone would also accept a readable folder, so stat first asks for a regular file.
    // stat follows symbolic links, so a link to such a file passes.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string Quoted(const CQDString& text) { return std::string("\"") + text.GetBuffer() + "\""; }

} // namespace

CQDDefinitionSourceCheck::CQDDefinitionSourceCheck(const CQDLocalizeUtility& paths, const std::string& listPath,
                                                   CQDResourceProblems& problems)
    : m_Paths(paths), m_strListPath(listPath), m_Problems(problems)
{
}

// Gathers faults in m_Problems instead of stopping at the first: a bad entry is reported and
// skipped, and the loop goes on with the next. Only a list that fails to load, or has no root,
// ends the check early. An empty m_Problems afterwards means no fault was found.
void CQDDefinitionSourceCheck::Check()
{
    CQDResourceSource list;
    std::string reason;
    if (!list.Load(m_strListPath, reason))
    {
        m_Problems.AddLoadFailure(list, reason);
        return;
    }
    CQDXmlElement* root = list.GetRoot();
    if (root == nullptr)
        return;
    // The entries come from the loader's own function, so the check sees the same files and types
    // as the load that follows.
    for (const CQDDefineLoader::SListedFile& file : CQDDefineLoader::GetListedFiles(root))
    {
        CQDXmlElement* entry = file.pEntry;
        const CQDString& name = file.strName;
        if (name.GetLength() == 0)
        {
            m_Problems.Add(list, entry, "File", "name", "missing");
            continue;
        }
        // Tested before the path is built, so a name leading out of the list's folder is never
        // looked up on disk.
        if (!CQDDefineLoader::IsNameBelowRoot(name))
        {
            m_Problems.Add(list, entry, "File", "name", Quoted(name) + " is not below the list's folder");
            continue;
        }
        const std::string path = m_Paths.GetLocalizedPath(name.GetBuffer()).GetBuffer();
        if (!IsReadableFile(path))
        {
            m_Problems.Add(list, entry, "File", "name", Quoted(name) + " cannot be read");
            continue;
        }
        if (file.bXml)
            CheckXmlSource(path);
        else
            CheckScriptSource(path);
    }
}

void CQDDefinitionSourceCheck::CheckXmlSource(const std::string& path)
{
    CQDResourceSource source;
    std::string reason;
    // A load failure is reported alone; the storage limits are checked only on a document that was
    // parsed.
    if (!source.Load(path, reason))
        m_Problems.AddLoadFailure(source, reason);
    else if (source.GetRoot() != nullptr)
        CheckStorable(source);
}

// The archive keeps names in a record's string table, 255 bytes each. The parser refuses longer
// element names and attribute values over its own limits, and hands long texts over in parts.
void CQDDefinitionSourceCheck::CheckStorable(CQDResourceSource& source)
{
    QDForEachElement(source.GetRoot(), [&](CQDXmlElement* element, CQDXmlElement*) {
        for (CQDXmlNodeIterator it = element->GetAttributes()->Begin(); !it.IsEnd(); it.Next())
        {
            const CQDString name = it.Get()->GetNodeName();
            // A name of exactly kMaxTableText passes; one longer is reported under its element and
            // the walk continues.
            if (name.GetLength() > CQDDefineLoader::kMaxTableText)
                m_Problems.Add(source, element, element->GetTagName().GetBuffer(), name.GetBuffer(),
                               "the attribute name is longer than 255 bytes");
        }
    });
}

void CQDDefinitionSourceCheck::CheckScriptSource(const std::string& path)
{
    CQDString folder;
    CQDString sourceName;
    SplitPath(path.c_str(), folder, sourceName);
    CQDFileStream stream;
    stream.SetPath(path.c_str());
    // Receives the compiled script and is dropped on return; only whether compiling succeeds
    // matters here.
    CQDScriptCollection scratch;
    CQDScriptCompiler compiler;
    try
    {
        // The first compile error ends the script, so each script adds at most one problem.
        // Exceptions of other kinds are not turned into problems and go on to the caller.
        compiler.Compile(sourceName.GetBuffer(), &stream, &scratch);
    }
    catch (EQDScriptCompileException* ex)
    {
        // Owns the exception until the block ends, so its line, code and position can still be
        // read for the report. Element and attribute stay empty, as a script has neither.
        TQDExceptionHolder holder(ex);
        m_Problems.Add(path, ex->GetScriptLine(), "", "",
                       std::string(EQDScriptCompileException::GetErrorName(ex->GetErrorCode())) + " (" +
                           std::to_string(ex->GetErrorCode()) + ") at position " + std::to_string(ex->GetPosition()));
    }
}
