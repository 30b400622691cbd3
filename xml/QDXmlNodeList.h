// xml - XML documents
// QDXmlNodeList: CQDXmlNodeList, an ordered list of nodes that may own them.
#pragma once

#include <cstdint>

#include "TQDXmlNodeIterator.h"

class CQDXmlDocument;
class IQDXmlNode;

class CQDXmlNodeList
{
public:
    using TSequence = TQDXmlNodeSequence;

    // An owning list releases its nodes when it removes them, is cleared or destroyed.
    explicit CQDXmlNodeList(bool bDestroyChildren) : m_uOwner(bDestroyChildren ? DESTROY_CHILDREN : 0) {}
    CQDXmlNodeList(const CQDXmlNodeList&) = delete;
    CQDXmlNodeList& operator=(const CQDXmlNodeList&) = delete;
    virtual ~CQDXmlNodeList();

    // The node at a 0-based position; out of range raises EQDXmlException code 2.
    virtual IQDXmlNode* Item(int index);
    virtual int GetLength();
    virtual CQDXmlNodeIterator Begin();
    virtual CQDXmlNodeConstIterator ConstBegin();
    virtual void Clear();
    // NULL raises EQDXmlException code 4 in Append, InsertFirst, Remove and Replace.
    virtual IQDXmlNode* Append(IQDXmlNode* node);
    virtual IQDXmlNode* InsertFirst(IQDXmlNode* node);
    // Erases the node (found by identity); the given pointer when found (released when owning), else NULL.
    virtual IQDXmlNode* Remove(IQDXmlNode* node);
    // newNode takes oldNode's position and oldNode is released; oldNode's pointer when found, else NULL.
    virtual IQDXmlNode* Replace(IQDXmlNode* newNode, IQDXmlNode* oldNode);
    virtual bool IsEqual(CQDXmlNodeList* other);
    virtual void ReleaseNode(IQDXmlNode* node);
    virtual void ReleaseReplaced(IQDXmlNode* newNode, IQDXmlNode* oldNode);

    bool IsDestroyChildren() const { return (m_uOwner & DESTROY_CHILDREN) != 0; }
    // The loader's way in: takes over the nodes of a block of the document's arena (parents set).
    void LendNodes(IQDXmlNode** nodes, int count) { m_NodeList.Lend(nodes, count); }
    // The list belongs to the tree of that document (a loaded element's children, the document's
    // own): every node it takes from now on is reported to the document (NoteNodeMemory).
    void SetTreeOf(CQDXmlDocument* document)
    {
        m_uOwner = reinterpret_cast<uintptr_t>(document) | (m_uOwner & DESTROY_CHILDREN);
    }
    // The loader's: appends a node it made, unreported.
    void AppendLoaded(IQDXmlNode* node) { m_NodeList.Append(node); }
    // Forgets the nodes without destroying them (loaded nodes whose memory goes all at once).
    void Forget() { m_NodeList.Reset(); }

protected:
    friend class CQDXmlNodeIterator;

    TSequence m_NodeList;

private:
    static constexpr uintptr_t DESTROY_CHILDREN = 1;
    // A node comes in: the document of the tree is told.
    void NoteInsert() const;

    // The document whose tree the list belongs to (0: none), and DESTROY_CHILDREN.
    uintptr_t m_uOwner;
};
