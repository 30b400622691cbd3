// QDScript - script engine
// QDScriptParamsStack: CQDScriptParamsStack, the interpreter's stack of argument lists being built.
#pragma once

#include <deque>

class CQDScriptParams;

// CQDScriptParamsStack: owns its lists; the top is the argument list of the call being prepared.
// No lock: a stack belongs to one run on one thread.
class CQDScriptParamsStack
{
public:
    CQDScriptParamsStack() = default;
    CQDScriptParamsStack(const CQDScriptParamsStack&) = delete;
    CQDScriptParamsStack& operator=(const CQDScriptParamsStack&) = delete;
    // Pops until empty.
    virtual ~CQDScriptParamsStack();

    // Appends a new empty list (EQDMemoryAllocException / EQDUnexpectedException, "QDScript",
    // "QDScriptParams", on failure).
    virtual void Push();
    // The last pushed list, or null when the stack is empty.
    virtual CQDScriptParams* GetTop() const;
    // Removes and deletes the last pushed list; nothing when empty.
    virtual void Pop();

private:
    std::deque<CQDScriptParams*> m_dqParams;
};
