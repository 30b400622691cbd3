// CoreModule - core communication library
// CSignal: the stop signal shared by the request workers of one send; once set it stays set.
#pragma once

#include <Poco/RWLock.h>

namespace vlq
{

class CSignal
{
public:
    CSignal() = default;
    virtual ~CSignal() = default;

    void Set();
    bool IsSet() const;

    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

private:
    bool m_bSet = false;
    mutable Poco::RWLock m_lock;
};

} // namespace vlq
