// XML and JSON documents
// QDJSONPropertyAccessor: the path map of a JSON file (full dotted path to node; owns nothing).
#pragma once

#include <utility>
#include <vector>

#include "QDString.h"

class CQDJSONProperty;

class CQDJSONPropertyAccessor
{
public:
    virtual ~CQDJSONPropertyAccessor() = default;

    CQDJSONProperty* Find(const CQDString& path) const;
    // Enters the pair only when the path is absent.
    void Add(const CQDString& path, CQDJSONProperty* node);
    void Remove(const CQDString& path);
    void Clear();
    const std::vector<std::pair<CQDString, CQDJSONProperty*>>& GetEntries() const { return m_vecEntries; }

private:
    std::vector<std::pair<CQDString, CQDJSONProperty*>> m_vecEntries;
};
