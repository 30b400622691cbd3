// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#include "DUIReferenceMap.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

void CDUIReferenceMap::OnReferenceEvent(int nEvent, int nParam)
{
    // A snapshot: a listener may change this map while it handles the event.
    if (m_pSingle != nullptr)
    {
        IDUIReferenceEventIF* const pListener = m_pSingle;
        pListener->OnReferenceEvent(nEvent, 0);
        return;
    }
    if (m_Listeners.empty())
        return;
    const std::vector<IDUIReferenceEventIF*> listeners = m_Listeners;
    for (IDUIReferenceEventIF* listener : listeners)
        listener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this || other.FirstListener() == other.EndOfListeners())
        return;
    std::vector<IDUIReferenceEventIF*> merged;
    merged.reserve(static_cast<size_t>(GetReferenceCount() + other.GetReferenceCount()));
    std::set_union(FirstListener(), EndOfListeners(), other.FirstListener(), other.EndOfListeners(),
                   std::back_inserter(merged), std::less<IDUIReferenceEventIF*>());
    m_pSingle = nullptr;
    m_Listeners.swap(merged);
}

void CDUIReferenceMap::AddReference(IDUIReferenceEventIF* pListener)
{
    if (pListener == nullptr || pListener == m_pSingle)
        return;
    if (m_pSingle == nullptr && m_Listeners.empty())
    {
        m_pSingle = pListener;
        return;
    }
    const std::less<IDUIReferenceEventIF*> less;
    if (m_pSingle != nullptr)
    {
        // The second listener: both move to the array.
        m_Listeners.reserve(2);
        m_Listeners.push_back(m_pSingle);
        m_pSingle = nullptr;
    }
    if (less(m_Listeners.back(), pListener))
    {
        m_Listeners.push_back(pListener);
        return;
    }
    auto it = std::lower_bound(m_Listeners.begin(), m_Listeners.end(), pListener, less);
    if (*it != pListener)
        m_Listeners.insert(it, pListener);
}

void CDUIReferenceMap::RemoveReference(IDUIReferenceEventIF* pListener)
{
    if (pListener == nullptr)
        return;
    if (pListener == m_pSingle)
    {
        m_pSingle = nullptr;
        return;
    }
    auto it = std::lower_bound(m_Listeners.begin(), m_Listeners.end(), pListener,
                               std::less<IDUIReferenceEventIF*>());
    if (it != m_Listeners.end() && *it == pListener)
        m_Listeners.erase(it);
}
