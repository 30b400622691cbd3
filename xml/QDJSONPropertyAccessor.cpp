// XML and JSON documents
// QDJSONPropertyAccessor: linear search by exact bytes of the path.
#include "QDJSONPropertyAccessor.h"

#include <algorithm>

// Keeps the pairs in a vector and scans it from the front for each look-up, entry and removal, so
// the cost grows with the number of nodes. The first node entered keeps its path until removed,
// which is why Remove needs to erase just one pair.
CQDJSONProperty* CQDJSONPropertyAccessor::Find(const CQDString& path) const
{
    for (const auto& entry : m_vecEntries)
    {
        if (entry.first == path)
            return entry.second;
    }
    return nullptr;
}

void CQDJSONPropertyAccessor::Add(const CQDString& path, CQDJSONProperty* node)
{
    if (Find(path) == nullptr)
        m_vecEntries.emplace_back(path, node);
}

void CQDJSONPropertyAccessor::Remove(const CQDString& path)
{
    auto it = std::find_if(m_vecEntries.begin(), m_vecEntries.end(),
                           [&](const auto& entry) { return entry.first == path; });
    if (it != m_vecEntries.end())
        m_vecEntries.erase(it);
}

void CQDJSONPropertyAccessor::Clear() { m_vecEntries.clear(); }
