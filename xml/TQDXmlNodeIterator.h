// xml - XML documents
// TQDXmlNodeIterator: iterators over a node list; CQDXmlNodeIterator also erases and inserts.
#pragma once

#include <list>

class IQDXmlNode;
class CQDXmlNodeList;

// A position in a list's sequence; a default-constructed iterator is at its end.
template <class TSequence, class TIterator>
class TQDXmlNodeIterator
{
public:
    TQDXmlNodeIterator() = default;
    TQDXmlNodeIterator(TSequence* sequence, TIterator position) : m_pSequence(sequence), m_Position(position) {}
    virtual ~TQDXmlNodeIterator() = default;

    virtual bool IsEnd() const { return m_pSequence == nullptr || m_Position == m_pSequence->end(); }
    virtual void Next()
    {
        if (!IsEnd())
            ++m_Position;
    }
    virtual IQDXmlNode* Get() const { return IsEnd() ? nullptr : *m_Position; }

protected:
    TSequence* m_pSequence = nullptr;
    TIterator m_Position{};
};

using TQDXmlNodeSequence = std::list<IQDXmlNode*>;

// Read-only iteration.
class CQDXmlNodeConstIterator
    : public TQDXmlNodeIterator<const TQDXmlNodeSequence, TQDXmlNodeSequence::const_iterator>
{
public:
    using TQDXmlNodeIterator::TQDXmlNodeIterator;
};

// Iteration bound to the list it came from, with erase and insert.
class CQDXmlNodeIterator : public TQDXmlNodeIterator<TQDXmlNodeSequence, TQDXmlNodeSequence::iterator>
{
public:
    CQDXmlNodeIterator() = default;
    CQDXmlNodeIterator(CQDXmlNodeList* list, TQDXmlNodeSequence* sequence, TQDXmlNodeSequence::iterator position)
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
