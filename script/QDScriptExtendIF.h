// QDScript - script engine
// QDScriptExtendIF: IQDScriptExtendIF, the provider through which scripts reach the rest of the system.
#pragma once

#include <cstdint>
#include <map>

#include "QDString.h"

class CQDScriptParams;
class IQDVariantObjectIF;
class IQDScriptExtendIF;

// Makes the object that a script name stands for: (provider, object part, member part). The object
// stays owned by the provider.
using TQDScriptObjectFactory = IQDVariantObjectIF* (*)(IQDScriptExtendIF* provider, const CQDString& objectName,
                                                        const CQDString& memberName);
// Carries out a script call: (provider, object part, arguments, user pointer of the run). The result
// goes into the return value of the arguments; errors are thrown as EQDScriptException.
using TQDScriptFunctionHandler = void (*)(IQDScriptExtendIF* provider, const CQDString& objectName,
                                          CQDScriptParams& args, void* user);

// IQDScriptExtendIF: answers the names a script does not resolve itself with objects, and the calls
// that are neither built-in nor compiled functions with handlers. Derived classes fill both maps in
// their constructors (AddObject, AddFunction); lookups only read them afterwards. Names are compared
// exactly. A chained provider (not owned) is asked before this one and must outlive it.
class IQDScriptExtendIF
{
public:
    // Empty maps; fallback answers object names the map does not hold (may be null).
    explicit IQDScriptExtendIF(TQDScriptObjectFactory fallback = nullptr, IQDScriptExtendIF* chained = nullptr);
    IQDScriptExtendIF(const IQDScriptExtendIF&) = delete;
    IQDScriptExtendIF& operator=(const IQDScriptExtendIF&) = delete;
    virtual ~IQDScriptExtendIF();

    // The chained provider's answer when it has one; else the factory of the text before the first
    // "." for the text after it (a name without "." is all member, with an empty object part), else
    // the fallback; null when nothing answers.
    virtual IQDVariantObjectIF* GetObject(const char* name);
    // The chained provider first (with this provider as the context); else the handler of the text
    // after the last "." is called with the text before it as the object part, after the return
    // value was cleared and context stored in args. False when no handler answers.
    virtual bool CallFunction(const char* name, CQDScriptParams& args, int context, void* user);
    // What the provider holds, for a debugger; the script engine does not call it.
    virtual CQDString GetDebugText() = 0;

    // The context that a forwarding provider hands to its chained provider: a token of the
    // forwarding provider (the argument list's context is 32 bits and cannot carry the pointer
    // itself), so that a handler can tell which provider forwarded the call. Never 0 for a provider.
    static int ContextOf(const IQDScriptExtendIF* provider);

protected:
    // One entry per name; a later entry of the same name replaces the earlier one.
    void AddObject(const char* name, TQDScriptObjectFactory factory);
    void AddFunction(const char* name, TQDScriptFunctionHandler handler);

private:
    std::map<CQDString, TQDScriptObjectFactory> m_mapObjects;
    std::map<CQDString, TQDScriptFunctionHandler> m_mapFunctions;
    TQDScriptObjectFactory m_pFallback;
    IQDScriptExtendIF* m_pChained;
};
