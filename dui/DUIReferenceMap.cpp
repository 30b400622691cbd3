// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#include "DUIReferenceMap.h"

#include <vector>

void CDUIReferenceMap::OnReferenceEvent(int nEvent, int nParam)
{
    // A snapshot: a listener may change this map while it handles the event.
    std::vector<IDUIReferenceEventIF*> listeners;
    listeners.reserve(m_ReferenceMap.size());
    for (const auto& entry : m_ReferenceMap)
        listeners.push_back(entry.second);
    for (IDUIReferenceEventIF* listener : listeners)
        listener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this)
        return;
    for (const auto& entry : other.m_ReferenceMap)
        m_ReferenceMap.emplace(entry.first, entry.second);
}

void CDUIReferenceMap::AddReference(IDUIReferenceEventIF* pListener)
{
    if (pListener != nullptr)
        m_ReferenceMap.emplace(pListener, pListener);
}

void CDUIReferenceMap::RemoveReference(IDUIReferenceEventIF* pListener) { m_ReferenceMap.erase(pListener); }
