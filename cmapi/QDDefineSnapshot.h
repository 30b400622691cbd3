// cmapi - module engine
// QDDefineSnapshot: CQDDefineSnapshot, a copy of what a definition loader holds, to compare two loads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QDString.h"

class CQDDefineLoader;
class CQDScriptCollection;
class CQDXmlDocument;

// CQDDefineSnapshot: the documents of a loader (deep copies of those with a root element, without
// comments, which an archive does not carry) and its scripts (names and image bytes, in list
// order). Only one loader can be loaded at a time in a process (the core library starts once), so
// a round-trip check takes a snapshot, clears the first loader, loads the second one and compares.
// The dialog containers' tool fills snapshots through AddDocument and AddScripts.
class CQDDefineSnapshot
{
public:
    CQDDefineSnapshot();
    CQDDefineSnapshot(const CQDDefineSnapshot&) = delete;
    CQDDefineSnapshot& operator=(const CQDDefineSnapshot&) = delete;
    ~CQDDefineSnapshot();

    // Replaces the content by a copy of what the loader holds.
    void Take(CQDDefineLoader& loader);
    // Adds a copy of the document under the name; a document without a root element is left out.
    void AddDocument(const CQDString& name, CQDXmlDocument* source);
    // Adds the names and image bytes of the collection's scripts, in list order.
    void AddScripts(CQDScriptCollection* scripts);
    // Empty when both hold equal documents (names, versions, encodings, trees) and equal scripts;
    // otherwise a short text naming the first difference.
    std::string Compare(const CQDDefineSnapshot& other) const;

private:
    struct SDocumentRelease
    {
        void operator()(CQDXmlDocument* document) const;
    };
    std::map<CQDString, std::unique_ptr<CQDXmlDocument, SDocumentRelease>> m_Documents;
    std::vector<std::pair<CQDString, std::string>> m_Scripts;
};
