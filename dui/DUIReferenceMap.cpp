// QDDUI - dialog framework
// DUIReferenceMap: CDUIReferenceMap, the set of listeners of a dialog model object.
#include "DUIReferenceMap.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

CDUIReferenceMap::CDUIReferenceMap(const CDUIReferenceMap& other) : IDUIReferenceEventIF(other)
{
    *this = other;
}

CDUIReferenceMap& CDUIReferenceMap::operator=(const CDUIReferenceMap& other)
{
    if (&other == this)
        return *this;
    m_pSingle = other.m_pSingle;
    if (other.m_pListeners == nullptr)
        m_pListeners.reset();
    else if (m_pListeners == nullptr)
        m_pListeners = std::make_unique<SListeners>(*other.m_pListeners);
    else
        *m_pListeners = *other.m_pListeners;
    return *this;
}

void CDUIReferenceMap::OnReferenceEvent(int nEvent, int nParam)
{
    // A snapshot: a listener may change this map while it handles the event.
    if (m_pSingle != nullptr)
    {
        IDUIReferenceEventIF* const pListener = m_pSingle;
        pListener->OnReferenceEvent(nEvent, 0);
        return;
    }
    if (!HasArray())
        return;
    const std::vector<IDUIReferenceEventIF*> listeners = m_pListeners->items;
    for (IDUIReferenceEventIF* listener : listeners)
        listener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this || other.FirstListener() == other.EndOfListeners())
        return;
    auto pMerged = std::make_unique<SListeners>();
    pMerged->items.reserve(static_cast<size_t>(GetReferenceCount() + other.GetReferenceCount()));
    std::set_union(FirstListener(), EndOfListeners(), other.FirstListener(), other.EndOfListeners(),
                   std::back_inserter(pMerged->items), std::less<IDUIReferenceEventIF*>());
    m_pSingle = nullptr;
    m_pListeners = std::move(pMerged);
}

void CDUIReferenceMap::AddReference(IDUIReferenceEventIF* pListener)
{
    if (pListener == nullptr || pListener == m_pSingle)
        return;
    if (m_pSingle == nullptr && !HasArray())
    {
        m_pSingle = pListener;
        return;
    }
    const std::less<IDUIReferenceEventIF*> less;
    if (m_pSingle != nullptr)
    {
        // The second listener: both move to the array.
        if (m_pListeners == nullptr)
            m_pListeners = std::make_unique<SListeners>();
        m_pListeners->items.reserve(2);
        m_pListeners->items.push_back(m_pSingle);
        m_pSingle = nullptr;
    }
    std::vector<IDUIReferenceEventIF*>& listeners = m_pListeners->items;
    size_t& nLast = m_pListeners->nLastAdded;
    if (less(listeners.back(), pListener))
    {
        listeners.push_back(pListener);
        nLast = listeners.size() - 1;
        return;
    }
    // Right behind the listener added last, else found by halving.
    const bool bBehindLast =
        nLast + 1 < listeners.size() && less(listeners[nLast], pListener) && less(pListener, listeners[nLast + 1]);
    const auto it = bBehindLast ? listeners.begin() + static_cast<std::ptrdiff_t>(nLast + 1)
                                : std::lower_bound(listeners.begin(), listeners.end(), pListener, less);
    if (!bBehindLast && *it == pListener)
        return;
    nLast = static_cast<size_t>(listeners.insert(it, pListener) - listeners.begin());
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
    if (m_pListeners == nullptr)
        return;
    std::vector<IDUIReferenceEventIF*>& listeners = m_pListeners->items;
    auto it = std::lower_bound(listeners.begin(), listeners.end(), pListener, std::less<IDUIReferenceEventIF*>());
    if (it != listeners.end() && *it == pListener)
        listeners.erase(it);
}
