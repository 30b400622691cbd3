// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#include "DUIReferenceMap.h"

#include <algorithm>
#include <functional>
#include <iterator>

// Keeps listener pointers in a vector sorted by std::less without duplicates; the binary searches
// and the union depend on that order, and events go out in it.
void CDUIReferenceMap::OnReferenceEvent(int nEvent, int)
{
    // A snapshot: a listener may change this map while it handles the event.
    if (m_Listeners.size() == 1)
    {
        // No copy is needed for one listener, because the vector is not touched again after the
        // call.
        m_Listeners.front()->OnReferenceEvent(nEvent, 0);
        return;
    }
    const std::vector<IDUIReferenceEventIF*> listeners = m_Listeners;
    // A listener removed during this loop is still called from the snapshot, and one added during
    // it misses this event.
    for (IDUIReferenceEventIF* pListener : listeners)
        pListener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this || other.m_Listeners.empty())
        return;
    std::vector<IDUIReferenceEventIF*> merged;
    merged.reserve(m_Listeners.size() + other.m_Listeners.size());
    // Both inputs are already sorted by the same comparison, so one linear pass merges them: {a,
    // b} and {b, c} give {a, b, c}.
    std::set_union(m_Listeners.begin(), m_Listeners.end(), other.m_Listeners.begin(), other.m_Listeners.end(),
                   std::back_inserter(merged), std::less<IDUIReferenceEventIF*>());
    m_Listeners = std::move(merged);
}

void CDUIReferenceMap::AddReference(IDUIReferenceEventIF* pListener)
{
    if (pListener == nullptr)
        return;
    const auto it = std::lower_bound(m_Listeners.begin(), m_Listeners.end(), pListener,
                                     std::less<IDUIReferenceEventIF*>());
    if (it == m_Listeners.end() || *it != pListener)
        m_Listeners.insert(it, pListener);
}

void CDUIReferenceMap::RemoveReference(IDUIReferenceEventIF* pListener)
{
    const auto it = std::lower_bound(m_Listeners.begin(), m_Listeners.end(), pListener,
                                     std::less<IDUIReferenceEventIF*>());
    if (it != m_Listeners.end() && *it == pListener)
        m_Listeners.erase(it);
}
