// xml - XML documents
// TQDXmlArenaNode: a node placed in a document's arena by the loader.
#pragma once

#include <new>

#include "QDXmlArena.h"

// Behaves as TNode in every way; its Release runs the destructor (the subtree goes as usual) and
// leaves the memory to the arena.
template <class TNode>
class TQDXmlArenaNode final : public TNode
{
public:
    // A node of document below parent (NULL: not placed yet).
    static TNode* Create(CQDXmlArena& arena, CQDXmlDocument* document, IQDXmlNode* parent)
    {
        auto* node = new (arena.Allocate(sizeof(TQDXmlArenaNode), alignof(TQDXmlArenaNode))) TQDXmlArenaNode;
        node->m_pDocument = document;
        node->m_pParent = parent;
        return node;
    }
    void Release() override { this->~TQDXmlArenaNode(); }
};
