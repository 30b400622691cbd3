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

private:
    CQDVariant m_varReturn;
    int m_nContext;
};
