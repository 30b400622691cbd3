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
    const std::vector<IDUIReferenceEventIF*> listeners = Listeners();
    for (IDUIReferenceEventIF* listener : listeners)
        listener->OnReferenceEvent(nEvent, 0);
}

void CDUIReferenceMap::CopyReferences(const CDUIReferenceMap& other)
{
    if (&other == this || other.GetReferenceCount() == 0)
        return;
    const std::vector<IDUIReferenceEventIF*> mine = Listeners();
    const std::vector<IDUIReferenceEventIF*> theirs = other.Listeners();
    auto pMerged = std::make_unique<SListeners>();
    pMerged->slots.reserve(mine.size() + theirs.size());
    std::set_union(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(pMerged->slots),
                   std::less<IDUIReferenceEventIF*>());
    pMerged->nGap = pMerged->slots.size();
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
    if (m_pSingle != nullptr)
    {
        // The second listener: both move to the array, which holds none yet.
        if (m_pListeners == nullptr)
            m_pListeners = std::make_unique<SListeners>();
        m_pListeners->slots.assign(1, m_pSingle);
        m_pListeners->nGap = 1;
        m_pListeners->nGapSize = 0;
        m_pSingle = nullptr;
    }
    // The next of a rising run is found at the gap, and goes straight into it.
    SListeners& listeners = *m_pListeners;
    const auto [nPlace, bHeld] = listeners.Locate(pListener);
    if (!bHeld)
        listeners.InsertAt(nPlace, pListener);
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
    SListeners& listeners = *m_pListeners;
    const auto [nPlace, bHeld] = listeners.Locate(pListener);
    if (!bHeld)
        return;
    // The gap moves up to the listener, whose slot then joins it.
    listeners.MoveGapTo(nPlace);
    listeners.slots[listeners.nGap + listeners.nGapSize] = nullptr;
    ++listeners.nGapSize;
}

std::vector<IDUIReferenceEventIF*> CDUIReferenceMap::Listeners() const
{
    std::vector<IDUIReferenceEventIF*> listeners;
    if (m_pSingle != nullptr)
        listeners.push_back(m_pSingle);
    else if (m_pListeners != nullptr)
    {
        listeners.reserve(m_pListeners->Count());
        m_pListeners->AppendTo(listeners);
    }
    return listeners;
}

void CDUIReferenceMap::SListeners::MoveGapTo(size_t nPlace)
{
    if (nGapSize != 0)
    {
        const auto first = slots.begin();
        if (nPlace < nGap)
            std::move_backward(first + static_cast<std::ptrdiff_t>(nPlace), first + static_cast<std::ptrdiff_t>(nGap),
                               first + static_cast<std::ptrdiff_t>(nGap + nGapSize));
        else if (nPlace > nGap)
            std::move(first + static_cast<std::ptrdiff_t>(nGap + nGapSize),
                      first + static_cast<std::ptrdiff_t>(nPlace + nGapSize), first + static_cast<std::ptrdiff_t>(nGap));
    }
    nGap = nPlace;
}

void CDUIReferenceMap::SListeners::InsertAt(size_t nPlace, IDUIReferenceEventIF* pListener)
{
    MoveGapTo(nPlace);
    if (nGapSize == 0)
    {
        // As many free slots as listeners: the array doubles, as a vector would, and the
        // listeners behind the gap move to its end.
        const size_t nHeld = slots.size();
        const size_t nRoom = std::max<size_t>(1, nHeld);
        slots.resize(nHeld + nRoom);
        std::move_backward(slots.begin() + static_cast<std::ptrdiff_t>(nGap),
                           slots.begin() + static_cast<std::ptrdiff_t>(nHeld), slots.end());
        nGapSize = nRoom;
    }
    slots[nGap++] = pListener;
    --nGapSize;
}

std::pair<size_t, bool> CDUIReferenceMap::SListeners::Locate(IDUIReferenceEventIF* pListener) const
{
    const std::less<IDUIReferenceEventIF*> less;
    const auto first = slots.begin();
    if (nGap > 0 && !less(slots[nGap - 1], pListener))
    {
        // At or before the listener added last: among the slots before the gap.
        const auto it = std::lower_bound(first, first + static_cast<std::ptrdiff_t>(nGap), pListener, less);
        return {static_cast<size_t>(it - first), *it == pListener};
    }
    // Behind it: mostly right there, in the gap (the next of a rising run).
    const auto behind = first + static_cast<std::ptrdiff_t>(nGap + nGapSize);
    if (behind == slots.end() || less(pListener, *behind))
        return {nGap, false};
    const auto it = std::lower_bound(behind, slots.end(), pListener, less);
    return {nGap + static_cast<size_t>(it - behind), it != slots.end() && *it == pListener};
}

void CDUIReferenceMap::SListeners::AppendTo(std::vector<IDUIReferenceEventIF*>& out) const
{
    const auto gap = slots.begin() + static_cast<std::ptrdiff_t>(nGap);
    out.insert(out.end(), slots.begin(), gap);
    out.insert(out.end(), gap + static_cast<std::ptrdiff_t>(nGapSize), slots.end());
}
