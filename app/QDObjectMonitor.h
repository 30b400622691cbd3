// QDApp - window side
// QDObjectMonitor: CQDObjectMonitor, an object's monitor held for a scope.
#pragma once

#import <objc/objc-sync.h>

// CQDObjectMonitor: enters the object's monitor (the recursive lock that @synchronized takes) and
// leaves it when the scope ends, also when an exception leaves the scope, so that a monitored
// section can return or throw anywhere. A nil object holds nothing.
class CQDObjectMonitor
{
public:
    explicit CQDObjectMonitor(id object) : m_objObject(object)
    {
        if (m_objObject != nil)
            objc_sync_enter(m_objObject);
    }
    CQDObjectMonitor(const CQDObjectMonitor&) = delete;
    CQDObjectMonitor& operator=(const CQDObjectMonitor&) = delete;
    ~CQDObjectMonitor()
    {
        if (m_objObject != nil)
            objc_sync_exit(m_objObject);
    }

private:
    id m_objObject;
};
