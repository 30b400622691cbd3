// QDConfig - configuration
// QDCfgScriptCompletionMap: CQDCfgScriptCompletionMap, what to run when a command that a dialog
// script started completes, kept per started command.
#include "QDCfgScriptCompletionMap.h"

#include "QDCfgManagerBase.h"
#include "QDThreadLock.h"

// Keeps callback names and a pane per started command in one map that m_Sync guards, keyed by
// record, kind and data set. Put stores an entry, Find reads it and leaves it in place, and Take
// reads and removes it. All three build their key here, so a command must be looked up with the
// kind it was stored under. RemoveRecord drops the entries of one record, which must happen before
// its address can be used by another.
CQDCfgScriptCompletionMap::TKey CQDCfgScriptCompletionMap::Key(CQDCMNIFInfo* pRecord, int kind, const char* dataSet)
{
    // An operation ignores its data set, so a record has at most one operation entry; a null data
    // set counts as the empty name.
    const bool bNamed = kind != QDCFG_SCRIPT_EXEC_OPERATION && dataSet != nullptr;
    return TKey(pRecord, kind, CQDString(bNamed ? dataSet : ""));
}

void CQDCfgScriptCompletionMap::CopyOut(const SEntry& entry, QDCFG_SCRIPT_COMPLETION& out)
{
    out.pPane = entry.pPane;
    out.strCallbackName = entry.strCallbackName;
    out.strErrorCallbackName = entry.strErrorCallbackName;
    out.strProgressCallbackName = entry.strProgressCallbackName;
}

void CQDCfgScriptCompletionMap::Put(CQDCMNIFInfo* pRecord, int kind, const char* dataSet,
                                    const QDCFG_SCRIPT_COMPLETION& completion)
{
    SEntry entry;
    entry.pPane = completion.pPane;
    entry.strCallbackName = completion.strCallbackName;
    entry.strErrorCallbackName = completion.strErrorCallbackName;
    entry.strProgressCallbackName = completion.strProgressCallbackName;
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // A second Put under the same key replaces the entry that is still waiting.
    m_Map[Key(pRecord, kind, dataSet)] = entry;
}

bool CQDCfgScriptCompletionMap::Lookup(CQDCMNIFInfo* pRecord, int kind, const char* dataSet,
                                       QDCFG_SCRIPT_COMPLETION& out, bool bTake)
{
    // Search and removal share one lock, so of two simultaneous takes only one succeeds.
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    auto it = m_Map.find(Key(pRecord, kind, dataSet));
    if (it == m_Map.end())
        return false;
    // Copied before the erase, which destroys the entry.
    CopyOut(it->second, out);
    if (bTake)
        m_Map.erase(it);
    return true;
}

bool CQDCfgScriptCompletionMap::Take(CQDCMNIFInfo* pRecord, int kind, const char* dataSet,
                                     QDCFG_SCRIPT_COMPLETION& out)
{
    return Lookup(pRecord, kind, dataSet, out, true);
}

bool CQDCfgScriptCompletionMap::Find(CQDCMNIFInfo* pRecord, int kind, const char* dataSet,
                                     QDCFG_SCRIPT_COMPLETION& out)
{
    return Lookup(pRecord, kind, dataSet, out, false);
}

void CQDCfgScriptCompletionMap::RemoveRecord(CQDCMNIFInfo* pRecord)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    for (auto it = m_Map.begin(); it != m_Map.end();)
    {
        // Erasing hands back the next position, as an erased iterator may not be advanced.
        if (std::get<0>(it->first) == pRecord)
            it = m_Map.erase(it);
        else
            ++it;
    }
}

void CQDCfgScriptCompletionMap::RemoveAll()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    m_Map.clear();
}

int CQDCfgScriptCompletionMap::GetCount()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return static_cast<int>(m_Map.size());
}
