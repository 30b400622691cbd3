// cmapi - module engine
// QDDefinitionSourceCheck: CQDDefinitionSourceCheck, what qdcmdef pack checks in the sources of a
// file list before it loads them, so that a refusal names the file and line at fault.
#pragma once

#include <string>

class CQDLocalizeUtility;
class CQDResourceProblems;
class CQDResourceSource;

// CQDDefinitionSourceCheck: walks the file list as the definition loader does ("File" children of
// the root; no type or "xml" is an XML source, "script" a script source, other types are passed
// over) and reports:
// - an entry without a name, with a name outside the list's folder or naming no readable file, at
//   the entry's line: "list:line: File, name: reason";
// - an XML source (or the list) that is not well-formed, at the line the parser stopped in;
// - what the archive cannot hold, an attribute name over 255 bytes: "file:line: element,
//   attribute: reason";
// - a script source that does not compile: "file:line: error".
class CQDDefinitionSourceCheck
{
public:
    // paths finds the listed names as the loader will; listPath is the list's own path.
    CQDDefinitionSourceCheck(const CQDLocalizeUtility& paths, const std::string& listPath, CQDResourceProblems& problems);
    CQDDefinitionSourceCheck(const CQDDefinitionSourceCheck&) = delete;
    CQDDefinitionSourceCheck& operator=(const CQDDefinitionSourceCheck&) = delete;

    void Check();

private:
    void CheckXmlSource(const std::string& path);
    void CheckStorable(CQDResourceSource& source);
    void CheckScriptSource(const std::string& path);

    const CQDLocalizeUtility& m_Paths;
    std::string m_strListPath;
    CQDResourceProblems& m_Problems;
};
