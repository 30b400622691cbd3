// QDScript - script engine
// QDScriptDebug: the process-wide script debugging switch, its hooks and the debug file infos.
#include "QDScriptDebug.h"

#include <atomic>

#include "QDScrDbgFileInfo.h"
#include "QDScrDbgFileInfoCollection.h"
#include "QDScript.h"
#include "QDScriptCompiler.h"
#include "QDScriptLockHold.h"
#include "QDStream.h"
#include "QDException.h"
#include "QDVariant.h"

namespace
{
// Hooks read these without a lock, so each is atomic; the pointer and the flag are still two
// separate stores, which is why the hooks test the flag first and then the pointer too.
std::atomic<IQDScriptDebugListener*> g_pListener{nullptr};
std::atomic<bool> g_bDebugging{false};
std::atomic<bool> g_bStepMode{false};

CQDScrDbgFileInfoCollection& FileInfos()
{
    // Constructed on the first call, which C++ makes safe even when several threads arrive
    // together.
    static CQDScrDbgFileInfoCollection s_infos;
    return s_infos;
}
}  // namespace

bool SetScriptDebugListener(IQDScriptDebugListener* listener)
{
    // The listener is stored before the flag, so a hook that sees debugging switched on by this
    // call also finds the listener. Attach runs last, and a false answer leaves both set.
    g_pListener = listener;
    g_bDebugging = listener != nullptr;
    return listener != nullptr && listener->Attach();
}

void StopScriptDebug()
{
    if (!g_bDebugging)
        return;
    // The exchange hands the pointer to one caller only, so two simultaneous stops cannot both
    // call Detach.
    IQDScriptDebugListener* listener = g_pListener.exchange(nullptr);
    if (listener != nullptr)
        listener->Detach();
    FileInfos().RemoveAll();
    g_bDebugging = false;
}

void SetScriptStepMode(bool step) { g_bStepMode = step; }

bool IsScriptDebugEnabled() { return g_bDebugging; }

bool CQDScriptCompiler::IsDebugInfoEnabled() { return g_bDebugging; }

CQDScrDbgFileInfo* FindScriptDebugFileInfo(const char* sourceName) { return FileInfos().Find(sourceName); }

CQDScrDbgFileInfo* CQDScriptCompiler::RegisterDebugFileInfo(const char* sourceName, IQDStream* source)
{
    if (!g_bDebugging)
        return nullptr;
    CQDScrDbgFileInfoCollection& infos = FileInfos();
    CQDScrDbgFileInfo* info = nullptr;
    {
        // One hold spans the lookup and the insertion; otherwise two threads compiling the same
        // source name could both miss and both add it.
        CQDScriptLockHold hold(infos);
        info = infos.Find(sourceName);
        if (info == nullptr)
            info = infos.AddNew(sourceName);
    }
    info->LoadSource(source);
    // The compiler reads the same stream next, from its start.
    if (source->IsOpen())
        source->Seek(0);
    if (IQDScriptDebugListener* listener = g_pListener.load())
        listener->FileRegistered(info);
    return info;
}

void ScriptDebugLineHook(QDScriptDebugRecord* record)
{
    if (!g_bDebugging || record == nullptr || record->pFileInfo == nullptr || record->pScript == nullptr)
        return;
    const int line = record->pScript->GetLine(record->pInstruction);
    if (line == record->nLastLine)
        return;
    record->nLastLine = line;
    if (g_bStepMode || record->pFileInfo->IsBreakpoint(static_cast<unsigned>(line)))
    {
        if (IQDScriptDebugListener* listener = g_pListener.load())
            listener->LineReached(record);
    }
}

void NotifyScriptException(EQDException* exception)
{
    if (!g_bDebugging)
        return;
    if (IQDScriptDebugListener* listener = g_pListener.load())
        listener->ExceptionRaised(exception);
}

CQDString DumpScriptVariables(const QDScriptVariableMap* variables)
{
    CQDString text;
    if (variables == nullptr)
        return text;
    for (const auto& entry : *variables)
    {
        text += entry.first;
        text += "=";
        text += entry.second.Dump();
        text += "\n";
    }
    return text;
}
