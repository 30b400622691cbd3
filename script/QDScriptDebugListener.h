// QDScript - script engine
// QDScriptDebugListener: IQDScriptDebugListener, what an attached script debugger implements.
#pragma once

#include <map>

#include "QDString.h"

class CQDScript;
class CQDScrDbgFileInfo;
class CQDVariant;
class EQDException;
class IQDScriptExtendIF;

// Local variables or parameters of a run, by name.
using QDScriptVariableMap = std::map<CQDString, CQDVariant>;

// What a run tells the debugger about itself while debugging is on.
struct QDScriptDebugRecord
{
    const CQDScript* pScript = nullptr;
    CQDScrDbgFileInfo* pFileInfo = nullptr;   // found by the script's source name; may be null
    const unsigned char* pInstruction = nullptr;
    int nLastLine = 0;
    IQDScriptExtendIF* pProvider = nullptr;
    QDScriptVariableMap* pLocals = nullptr;
    QDScriptVariableMap* pParams = nullptr;
};

// IQDScriptDebugListener: called on the thread that compiles or runs the script; a debugger
// suspends a script by not returning from LineReached.
class IQDScriptDebugListener
{
public:
    virtual ~IQDScriptDebugListener() = default;
    // Attached by SetScriptDebugListener; its answer is SetScriptDebugListener's.
    virtual bool Attach() = 0;
    virtual void Detach() = 0;
    // A source was compiled; its lines are in the file info.
    virtual void FileRegistered(CQDScrDbgFileInfo* fileInfo) = 0;
    // A run reached a new line that is a breakpoint, or any new line in step mode.
    virtual void LineReached(QDScriptDebugRecord* record) = 0;
    // A run failed with the exception (still owned by the run).
    virtual void ExceptionRaised(EQDException* exception) = 0;
};
