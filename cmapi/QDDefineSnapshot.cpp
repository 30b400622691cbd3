// cmapi - module engine
// QDDefineSnapshot: CQDDefineSnapshot, a copy of what a definition loader holds, to compare two loads.
#include "QDDefineSnapshot.h"

#include <list>

#include "QDDefineLoader.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlNodeList.h"

namespace
{

// Removes every comment below node (the trees are at most as deep as the readers allow).
void RemoveComments(IQDXmlNode* node)
{
    // A node without a child list ends the recursion.
    CQDXmlNodeList* children = node->GetChildNodes();
    if (children == nullptr)
        return;
    // Comments are collected first and removed after the walk, so that the child list does not
    // change under its iterator.
    std::vector<IQDXmlNode*> comments;
    for (CQDXmlNodeIterator it = children->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() == QD_XML_COMMENT_NODE)
            comments.push_back(it.Get());
        else
            RemoveComments(it.Get());
    }
    for (IQDXmlNode* comment : comments)
        node->RemoveChild(comment);
}

} // namespace

// Documents are given back through Release and not deleted, so the map's unique_ptr needs this
// deleter.
void CQDDefineSnapshot::SDocumentRelease::operator()(CQDXmlDocument* document) const
{
    if (document != nullptr)
        document->Release();
}

CQDDefineSnapshot::CQDDefineSnapshot() = default;

CQDDefineSnapshot::~CQDDefineSnapshot() = default;

// Clears first, so one snapshot can be taken again. What it holds afterwards are copies, which
// stay usable when the loader is cleared.
void CQDDefineSnapshot::Take(CQDDefineLoader& loader)
{
    m_Documents.clear();
    m_Scripts.clear();
    std::list<CQDString> names;
    loader.GetDocumentNames(names);
    for (const CQDString& name : names)
        AddDocument(name, loader.GetDocument(name.GetBuffer(), false));
    AddScripts(loader.GetScriptCollection());
}

void CQDDefineSnapshot::AddDocument(const CQDString& name, CQDXmlDocument* source)
{
    if (source == nullptr || source->GetDocumentElement() == nullptr)
        return;
    // Held by the pointer before CopyFrom runs, so an exception there still releases the new
    // document.
    std::unique_ptr<CQDXmlDocument, SDocumentRelease> copy(new CQDXmlDocument);
    copy->CopyFrom(source);
    // Works on the copy; the loader's document keeps its comments.
    RemoveComments(copy.get());
    // A second document under the same name replaces the first, whose copy is released.
    m_Documents[name] = std::move(copy);
}

// Appends without clearing, so repeated calls add up and scripts of the same name are all kept.
void CQDDefineSnapshot::AddScripts(CQDScriptCollection* scripts)
{
    if (scripts == nullptr)
        return;
    for (CQDScriptIterator it = scripts->Begin(); !it.IsEnd(); it.Next())
    {
        const CQDScript* script = it.Get();
        // Built with the explicit size, so zero bytes inside the image do not cut it short.
        m_Scripts.emplace_back(script->GetName(),
                               std::string(reinterpret_cast<const char*>(script->GetData()),
                                           static_cast<size_t>(script->GetSize())));
    }
}

// Checks documents in name order before scripts and stops at the first difference. With A and B
// here and A and C in other, the result is "document missing: B"; C is not reached.
std::string CQDDefineSnapshot::Compare(const CQDDefineSnapshot& other) const
{
    for (const auto& entry : m_Documents)
    {
        auto theirs = other.m_Documents.find(entry.first);
        if (theirs == other.m_Documents.end())
            return std::string("document missing: ") + entry.first.GetBuffer();
        if (!entry.second->IsEqualNode(theirs->second.get()))
            return std::string("document differs: ") + entry.first.GetBuffer();
    }
    // The first loop cannot see names that only other holds. Common names are already known to be
    // equal here, so looking for the name is enough.
    for (const auto& entry : other.m_Documents)
    {
        if (m_Documents.find(entry.first) == m_Documents.end())
            return std::string("document added: ") + entry.first.GetBuffer();
    }
    // Must come before the loop below, which uses the same index in both lists.
    if (m_Scripts.size() != other.m_Scripts.size())
        return "script count differs";
    // Scripts are compared by position: the same scripts in another order count as a difference.
    for (size_t i = 0; i < m_Scripts.size(); ++i)
    {
        if (m_Scripts[i].first != other.m_Scripts[i].first)
            return std::string("script name differs: ") + m_Scripts[i].first.GetBuffer();
        if (m_Scripts[i].second != other.m_Scripts[i].second)
            return std::string("script differs: ") + m_Scripts[i].first.GetBuffer();
    }
    return std::string();
}
