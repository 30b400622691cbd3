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
    const std::vector<IDUIReferenceEventIF*> listeners = m_ReferenceMap;
    for (IDUIReferenceEventIF* listener : listeners)
        listener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this || other.m_ReferenceMap.empty())
        return;
    std::vector<IDUIReferenceEventIF*> merged;
    merged.reserve(m_ReferenceMap.size() + other.m_ReferenceMap.size());
    std::set_union(m_ReferenceMap.begin(), m_ReferenceMap.end(), other.m_ReferenceMap.begin(),
                   other.m_ReferenceMap.end(), std::back_inserter(merged), std::less<IDUIReferenceEventIF*>());
    m_ReferenceMap.swap(merged);
}

void CDUIReferenceMap::AddReference(IDUIReferenceEventIF* pListener)
{
    if (pListener == nullptr)
        return;
    const std::less<IDUIReferenceEventIF*> less;
    if (m_ReferenceMap.empty() || less(m_ReferenceMap.back(), pListener))
    {
        m_ReferenceMap.push_back(pListener);
        return;
    }
    auto it = std::lower_bound(m_ReferenceMap.begin(), m_ReferenceMap.end(), pListener, less);
    if (*it != pListener)
        m_ReferenceMap.insert(it, pListener);
}

void CDUIReferenceMap::RemoveReference(IDUIReferenceEventIF* pListener)
{
    auto it = std::lower_bound(m_ReferenceMap.begin(), m_ReferenceMap.end(), pListener,
                               std::less<IDUIReferenceEventIF*>());
    if (it != m_ReferenceMap.end() && *it == pListener)
        m_ReferenceMap.erase(it);
}
