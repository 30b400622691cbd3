// QDScript - script engine
// QDScriptParamsStack: CQDScriptParamsStack, the interpreter's stack of argument lists being built.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CQDScriptParams;

// CQDScriptParamsStack: owns its lists; the top is the argument list of the call being prepared.
// A popped list is emptied and kept for a later Push (which hands it out as a new one), so a
// stack that is pushed and popped call after call allocates nothing after the first calls.
// No lock: a stack belongs to one run on one thread.
class CQDScriptParamsStack
{
public:
    CQDScriptParamsStack();
    CQDScriptParamsStack(const CQDScriptParamsStack&) = delete;
    CQDScriptParamsStack& operator=(const CQDScriptParamsStack&) = delete;
    // Deletes every list, pushed or kept.
    virtual ~CQDScriptParamsStack();

    // Appends an empty list (EQDMemoryAllocException / EQDUnexpectedException, "QDScript",
    // "QDScriptParams", on failure).
    virtual void Push();
    // The last pushed list, or null when the stack is empty.
    virtual CQDScriptParams* GetTop() const;
    // Removes the last pushed list (its arguments are released); nothing when empty.
    virtual void Pop();
    // Pops until empty.
    void Clear();

private:
    // The pushed lists first, then the kept ones.
    std::vector<std::unique_ptr<CQDScriptParams>> m_vecParams;
    size_t m_nCount;
};
