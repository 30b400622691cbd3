// QDDUICA - controls bundle
// CQDDUIModelLock: holds a platform control's model lock for a scope.
#pragma once

#import <Foundation/Foundation.h>

// CQDDUIModelLock: locks the control's recursive model lock on construction and unlocks it on
// destruction. Every read and write of a control's model (texts, state, flags, tag, frame, view
// reference, a list control's rows) runs under it, so that the framework's threads and the main
// thread never race; a control's own operations may nest. Events and view work that waits for the
// main thread happen outside it.
class CQDDUIModelLock
{
public:
    explicit CQDDUIModelLock(NSRecursiveLock* lock)
        : m_objLock(lock)
    {
        [m_objLock lock];
    }
    CQDDUIModelLock(const CQDDUIModelLock&) = delete;
    CQDDUIModelLock& operator=(const CQDDUIModelLock&) = delete;
    ~CQDDUIModelLock() { [m_objLock unlock]; }

private:
    NSRecursiveLock* m_objLock;
};
