// cmapi - module engine
// QDMargeCondition: CQDMargeCondition, one property path on which two targets must agree.
#pragma once

#include "QDString.h"

// CQDMargeCondition: a dotted property path relative to a target's root ("MACAddress").
class CQDMargeCondition
{
public:
    CQDMargeCondition();
    CQDMargeCondition(const CQDMargeCondition& other);
    virtual ~CQDMargeCondition();

    virtual CQDString& GetPath();
    virtual void SetPath(const char* path);
    virtual CQDMargeCondition& operator=(const CQDMargeCondition& other);

protected:
    CQDString m_strPath;
};
