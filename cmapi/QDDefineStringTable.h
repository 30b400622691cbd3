// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#pragma once

#include <vector>

#include "QDDefineLoader.h"

// CQDDefineStringTable: the texts of one XML record's string table, by id (0, 1, 2 ... in table
// order). The texts are copies: the archive buffer is never written and nothing points into it.
class CQDDefineLoader::CQDDefineStringTable
{
public:
    explicit CQDDefineStringTable(const CQDDefineLoader* owner);
    // Enters the next text (its first size bytes, up to a zero byte); a table already holding
    // kMaxTableEntries texts is a format error.
    void Add(const unsigned char* text, int size);
    // The text of the id; an id not below the number of entries is a format error.
    const CQDString& GetString(unsigned short id) const;
    int GetCount() const { return static_cast<int>(m_Texts.size()); }

private:
    const CQDDefineLoader* m_pOwner;
    std::vector<CQDString> m_Texts;
};
