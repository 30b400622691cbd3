// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#pragma once

#include <vector>

#include "DUIReferenceEventIF.h"

// CDUIReferenceMap: keeps each listener once (ordered by pointer value) and passes every event on
// to all of them with the parameter 0. It owns no listener and has no lock: the classes that
// change it from several threads wrap it in their own lock.
class CDUIReferenceMap : public IDUIReferenceEventIF
{
public:
    CDUIReferenceMap() = default;
    CDUIReferenceMap(const CDUIReferenceMap& other) = default;
    CDUIReferenceMap& operator=(const CDUIReferenceMap& other) = default;
    ~CDUIReferenceMap() override = default;

    // Passes the event to every listener in map order, each with the parameter 0.
    void OnReferenceEvent(int nEvent, int nParam) override;
    // Adds every listener of other (one already here stays once).
    virtual void CopyReferences(const CDUIReferenceMap& other);
    // Adding a listener twice keeps one entry; null is ignored.
    virtual void AddReference(IDUIReferenceEventIF* pListener);
    // A listener that is not registered is ignored.
    virtual void RemoveReference(IDUIReferenceEventIF* pListener);

    int GetReferenceCount() const { return static_cast<int>(m_Listeners.size()); }

private:
    // Sorted by pointer value, each listener once.
    std::vector<IDUIReferenceEventIF*> m_Listeners;
};
