// QDConfig - configuration
// QDCfgScriptCompletionMap: CQDCfgScriptCompletionMap, what to run when a command that a dialog
// script started completes, kept per started command.
#pragma once

#include <map>
#include <tuple>

#include "QDString.h"
#include "QDThreadSync.h"

class CDUIPane;
class CQDCMNIFInfo;
struct QDCFG_SCRIPT_COMPLETION;

// The kinds of command a dialog script starts on a record.
enum QDCFG_SCRIPT_COMMAND : int
{
    QDCFG_SCRIPT_REFRESH_DATA = 0,
    QDCFG_SCRIPT_EXEC_COMMAND = 1,
    QDCFG_SCRIPT_EXEC_OPERATION = 2
};

// CQDCfgScriptCompletionMap: one completion per started command, keyed by the record, the kind and
// the data-set name (operations by the record and kind alone: their completion carries no name),
// so that two commands running on two records each come back to their own script. Under a lock
// of its own: scripts put entries on their threads, completions take them on task threads.
class CQDCfgScriptCompletionMap
{
public:
    CQDCfgScriptCompletionMap() = default;
    CQDCfgScriptCompletionMap(const CQDCfgScriptCompletionMap&) = delete;
    CQDCfgScriptCompletionMap& operator=(const CQDCfgScriptCompletionMap&) = delete;

    // Keeps the completion of a command started now; it replaces one of the same key.
    void Put(CQDCMNIFInfo* pRecord, int kind, const char* dataSet, const QDCFG_SCRIPT_COMPLETION& completion);
    // Moves the completion of the key into out and forgets it; false (out untouched) when none.
    bool Take(CQDCMNIFInfo* pRecord, int kind, const char* dataSet, QDCFG_SCRIPT_COMPLETION& out);
    // Copies the completion of the key into out and keeps it (an interim report of an operation);
    // false when none.
    bool Find(CQDCMNIFInfo* pRecord, int kind, const char* dataSet, QDCFG_SCRIPT_COMPLETION& out);
    // Forgets every completion of the record (it is being deleted).
    void RemoveRecord(CQDCMNIFInfo* pRecord);
    void RemoveAll();
    int GetCount();

private:
    struct SEntry
    {
        CDUIPane* pPane = nullptr;
        CQDString strCallbackName;
        CQDString strErrorCallbackName;
        CQDString strProgressCallbackName;
    };
    using TKey = std::tuple<CQDCMNIFInfo*, int, CQDString>;
    static TKey Key(CQDCMNIFInfo* pRecord, int kind, const char* dataSet);
    static void CopyOut(const SEntry& entry, QDCFG_SCRIPT_COMPLETION& out);
    bool Lookup(CQDCMNIFInfo* pRecord, int kind, const char* dataSet, QDCFG_SCRIPT_COMPLETION& out, bool bTake);

    std::map<TKey, SEntry> m_Map;
    CQDThreadSync m_Sync;
};
