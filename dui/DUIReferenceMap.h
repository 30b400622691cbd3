// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "DUIReferenceEventIF.h"

// CDUIReferenceMap: keeps each listener once (ordered by pointer value) and passes every event on
// to all of them with the parameter 0. It owns no listener and has no lock: the classes that
// change it from several threads wrap it in their own lock. Most objects have one listener: it is
// held in the map itself, so it costs no block. From the second listener on they lie in one
// sorted array, which grows without a block per listener. The array keeps its free room as a gap
// right behind the listener added last: listeners registered in rising address order (as objects
// made one after the other mostly are) fill it one after the other, and so does a run of them
// that belongs anywhere else (objects of one block among those of others), which moves only the
// listeners between the old place of the gap and the new one instead of every later listener.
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

    int GetReferenceCount() const
    {
        if (m_pSingle != nullptr)
            return 1;
        return m_pListeners == nullptr ? 0 : static_cast<int>(m_pListeners->Count());
    }

private:
    // The array of several listeners: sorted by pointer value, each listener once, in the slots
    // before the gap and those behind it.
    struct SListeners
    {
        std::vector<IDUIReferenceEventIF*> slots;
        // The first free slot, right behind the listener added last, and the free slots there.
        size_t nGap = 0;
        size_t nGapSize = 0;

        size_t Count() const { return slots.size() - nGapSize; }
        // Moves the gap to that place in the order (at most the count).
        void MoveGapTo(size_t nPlace);
        // Puts the listener at that place in the order, where it is not held.
        void InsertAt(size_t nPlace, IDUIReferenceEventIF* pListener);
        // The place the listener has or would have in the order, and whether it is held.
        std::pair<size_t, bool> Locate(IDUIReferenceEventIF* pListener) const;
        // The listeners in order, behind what out holds.
        void AppendTo(std::vector<IDUIReferenceEventIF*>& out) const;
    };

    bool HasArray() const { return m_pListeners != nullptr && m_pListeners->Count() > 0; }
    // The listeners in order, wherever they are held.
    std::vector<IDUIReferenceEventIF*> Listeners() const;

    // The only listener while there is one and the array is empty; else null and the listeners
    // are in the array.
    IDUIReferenceEventIF* m_pSingle = nullptr;
    // Made with the second listener, so the many objects with at most one listener carry a single
    // pointer for it.
    std::unique_ptr<SListeners> m_pListeners;
};
