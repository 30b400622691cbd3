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

    virtual bool IsEnd() const { return AtEnd(); }
    virtual void Next()
    {
        if (!AtEnd())
            ++m_Position;
    }
    virtual IQDXmlNode* Get() const { return AtEnd() ? nullptr : (*m_pSequence)[m_Position]; }

protected:
    // IsEnd without a virtual call, for the steps of the walk (the iterators below are final).
    bool AtEnd() const { return m_pSequence == nullptr || m_Position >= m_pSequence->Size(); }

    TSequence* m_pSequence = nullptr;
    TPosition m_Position{};
};

// Read-only iteration.
class CQDXmlNodeConstIterator final : public TQDXmlNodeIterator<const TQDXmlNodeSequence, int>
{
public:
    using TQDXmlNodeIterator::TQDXmlNodeIterator;
};

// Iteration bound to the list it came from, with erase and insert.
class CQDXmlNodeIterator final : public TQDXmlNodeIterator<TQDXmlNodeSequence, int>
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
