// CoreModule - core communication library
// COperatorState: a packet operator's state and its lock, shared with the operator's reply receivers.
#pragma once

#include <Poco/RWLock.h>

namespace vlq
{

enum EVLOperatorState : int
{
    eVLOperatorClosed = 0,
    eVLOperatorReplyQueued = 1,      // replies wait and the request still runs
    eVLOperatorLastReplyQueued = 2,  // the request's last reply (or its end notice) waits
    eVLOperatorRunning = 3,          // a request runs and no reply waits
    eVLOperatorIdle = 4,             // open, nothing running, nothing to receive
};

struct COperatorState
{
    EVLOperatorState eState = eVLOperatorClosed;
    // Always taken exclusively; guards the state and the queues of the operator's receivers.
    Poco::RWLock lock;
};

} // namespace vlq
