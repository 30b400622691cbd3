// xml - XML documents
// QDXmlNodeList: CQDXmlNodeList, an ordered list of nodes that may own them.
#pragma once

#include "TQDXmlNodeIterator.h"

class IQDXmlNode;

class CQDXmlNodeList
{
public:
    using TSequence = TQDXmlNodeSequence;

    // An owning list releases its nodes when it removes them, is cleared or destroyed.
    explicit CQDXmlNodeList(bool bDestroyChildren) : m_bDestroyChildren(bDestroyChildren) {}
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

    bool IsDestroyChildren() const { return m_bDestroyChildren; }
    // The loader's way in: takes over the nodes of a block of the document's arena (parents set).
    void LendNodes(IQDXmlNode** nodes, int count) { m_NodeList.Lend(nodes, count); }

protected:
    friend class CQDXmlNodeIterator;

    TSequence m_NodeList;
    bool m_bDestroyChildren;
};
