// QDScript - script engine
// QDScriptParams: CQDScriptParams, the argument list of one call with its return value and context.
#pragma once

#include "QDVariant.h"
#include "TQDObjectList.h"

class CQDScriptParamIterator : public TQDObjectListIterator<CQDVariant>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDScriptParamConstIterator : public TQDObjectListConstIterator<CQDVariant>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDScriptParams: owns its arguments (in call order). Every caller of a script, every built-in
// and every extension function receives one; the callee leaves its result in the return value.
// No lock: a list belongs to one call on one thread.
class CQDScriptParams : public TQDObjectList<CQDVariant, CQDScriptParamIterator, CQDScriptParamConstIterator>
{
    using Base = TQDObjectList<CQDVariant, CQDScriptParamIterator, CQDScriptParamConstIterator>;

public:
    // No arguments, an empty return value, context 0.
    CQDScriptParams();
    CQDScriptParams(const CQDScriptParams&) = delete;
    // Deletes every argument.
    ~CQDScriptParams() override;

    // Deletes one argument; null is ignored.
    void DeleteObject(CQDVariant* object) override;
    // A new empty CQDVariant (EQDMemoryAllocException, "QDScript", "QDScriptParams").
    CQDVariant* CreateObject() override;
    // Deep copies of the arguments and a copy of the return value; the context stays.
    virtual CQDScriptParams& operator=(const CQDScriptParams& other);
    // Empties the return value (kind 0, not modified).
    virtual void ClearReturnValue();
    virtual void SetReturnValue(const CQDVariant& value);
    virtual CQDVariant& GetReturnValue();
    virtual void SetContext(int context);
    virtual int GetContext() const;

    // For the interpreter, which keeps its argument lists from call to call: the list becomes as a
    // new one (no arguments, an empty return value without a secret mark, context 0); the
    // arguments' values are released now, their variants kept for AddReused.
    void Recycle();
    // AddNew, taking a kept variant when there is one (it is then as a new one).
    CQDVariant* AddReused();

private:
    CQDVariant m_varReturn;
    int m_nContext;
    TList m_lstSpare;
};
