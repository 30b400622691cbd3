// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#pragma once

#include <memory>
#include <vector>

#include "DUIReferenceEventIF.h"

// CDUIReferenceMap: keeps each listener once (ordered by pointer value) and passes every event on
// to all of them with the parameter 0. It owns no listener and has no lock: the classes that
// change it from several threads wrap it in their own lock. Most objects have one listener: it is
// held in the map itself, so it costs no block. From the second listener on they lie in one
// sorted array, which grows without a block per listener; listeners registered in rising address
// order (as objects made one after the other mostly are) are appended at its end, and so is a run
// of them that belongs behind the listener added last (objects of one block among others).
class CDUIReferenceMap : public IDUIReferenceEventIF
{
public:
    CDUIReferenceMap() = default;
    CDUIReferenceMap(const CDUIReferenceMap& other);
    CDUIReferenceMap& operator=(const CDUIReferenceMap& other);
    ~CDUIReferenceMap() override = default;

    // Passes the event to every listener in map order, each with the parameter 0.
    void OnReferenceEvent(int nEvent, int nParam) override;
    // Adds every listener of other (one already here stays once).
    virtual void CopyReferences(const CDUIReferenceMap& other);
    // Adding a listener twice keeps one entry; null is ignored.
    virtual void AddReference(IDUIReferenceEventIF* pListener);
    // A listener that is not registered is ignored.
    virtual void RemoveReference(IDUIReferenceEventIF* pListener);

    int GetReferenceCount() const { return static_cast<int>(EndOfListeners() - FirstListener()); }

private:
    // The listeners in order, wherever they are held.
    IDUIReferenceEventIF* const* FirstListener() const
    {
        return m_pSingle != nullptr || m_pListeners == nullptr ? &m_pSingle : m_pListeners->items.data();
    }
    IDUIReferenceEventIF* const* EndOfListeners() const
    {
        if (m_pSingle != nullptr)
            return &m_pSingle + 1;
        return m_pListeners == nullptr ? &m_pSingle : m_pListeners->items.data() + m_pListeners->items.size();
    }
    bool HasArray() const { return m_pListeners != nullptr && !m_pListeners->items.empty(); }

    // The only listener while there is one and the array is empty; else null and the listeners
    // are in the array.
    IDUIReferenceEventIF* m_pSingle = nullptr;
    // The array of several listeners.
    struct SListeners
    {
        // Sorted by pointer value, each listener once.
        std::vector<IDUIReferenceEventIF*> items;
        // Where the listener added last went (a hint, checked before use).
        size_t nLastAdded = 0;
    };
    // Made with the second listener, so the many objects with at most one listener carry a single
    // pointer for it.
    std::unique_ptr<SListeners> m_pListeners;
};
