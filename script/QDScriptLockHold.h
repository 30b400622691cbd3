// QDScript - script engine
// QDScriptLockHold: CQDScriptLockHold, holds a lockable object's own lock for a scope.
#pragma once

#include "QDException.h"
#include "QDLockableObject.h"

// CQDScriptLockHold: Lock in the constructor, Unlock in the destructor (when the lock was taken),
// so that a look-up and the change that depends on it form one step.
class CQDScriptLockHold
{
public:
    explicit CQDScriptLockHold(CQDLockableObject& object) : m_Object(object), m_bHeld(object.Lock()) {}
    ~CQDScriptLockHold()
    {
        if (m_bHeld)
        {
            QD_SILENT_BEGIN
            m_Object.Unlock();
            QD_SILENT_END
        }
    }
    CQDScriptLockHold(const CQDScriptLockHold&) = delete;
    CQDScriptLockHold& operator=(const CQDScriptLockHold&) = delete;

private:
    CQDLockableObject& m_Object;
    bool m_bHeld;
};
