// xml - XML documents
// TQDXmlNodeIterator: iterators over a node list; CQDXmlNodeIterator also erases and inserts.
#pragma once

#include "TQDXmlFlatArray.h"

class IQDXmlNode;
class CQDXmlNodeList;

using TQDXmlNodeSequence = TQDXmlFlatArray<IQDXmlNode*>;

// A position in a list's sequence; a default-constructed iterator is at its end. The position is
// an index: erasing or inserting through the iterator keeps it valid, and so does appending to the
// list while it is walked.
template <class TSequence, class TPosition>
class TQDXmlNodeIterator
{
public:
    TQDXmlNodeIterator() = default;
    TQDXmlNodeIterator(TSequence* sequence, TPosition position) : m_pSequence(sequence), m_Position(position) {}
    virtual ~TQDXmlNodeIterator() = default;

    virtual bool IsEnd() const { return m_pSequence == nullptr || m_Position >= m_pSequence->Size(); }
    virtual void Next()
    {
        if (!IsEnd())
            ++m_Position;
    }
    virtual IQDXmlNode* Get() const { return IsEnd() ? nullptr : (*m_pSequence)[m_Position]; }

protected:
    TSequence* m_pSequence = nullptr;
    TPosition m_Position{};
};

// Read-only iteration.
class CQDXmlNodeConstIterator : public TQDXmlNodeIterator<const TQDXmlNodeSequence, int>
{
public:
    using TQDXmlNodeIterator::TQDXmlNodeIterator;
};

// Iteration bound to the list it came from, with erase and insert.
class CQDXmlNodeIterator : public TQDXmlNodeIterator<TQDXmlNodeSequence, int>
{
public:
    CQDXmlNodeIterator() = default;
    CQDXmlNodeIterator(CQDXmlNodeList* list, TQDXmlNodeSequence* sequence, int position)
        : TQDXmlNodeIterator(sequence, position), m_pList(list)
    {
    }
    // Releases the current node through the list and moves to the following one; nothing at the end.
    virtual void Erase();
    // Inserts before the current position (at the end when at the end) and points at the new node.
    virtual void Insert(IQDXmlNode* node);

private:
    CQDXmlNodeList* m_pList = nullptr;
};
