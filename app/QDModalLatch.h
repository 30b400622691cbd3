// QDApp - window side
// QDModalLatch: CQDModalLatch, the hand-off through which one thread waits for the answer of a
// window that the main thread shows.
#pragma once

#include <condition_variable>
#include <mutex>

// CQDModalLatch: one wait at a time for one result. A requester arms the latch before it asks the
// main thread to show a dialog, an alert or a panel, then waits; the main thread ends the wait with
// the answer. Because the latch is armed first, an end that comes before the requester waits (on
// GNUstep a panel or an alert can run and end inside the main-thread call itself) is kept, and the
// wait then returns at once. Plain C++: no window code, any thread.
//
// States: idle (not armed) -> armed (Arm) -> ended (End) -> idle (Wait returns). An End while idle
// only stores the result. Arm fails while a wait is armed or under way, so of two requesters of one
// object exactly one gets the wait.
class CQDModalLatch
{
public:
    CQDModalLatch() = default;
    CQDModalLatch(const CQDModalLatch&) = delete;
    CQDModalLatch& operator=(const CQDModalLatch&) = delete;

    // Arms the latch for a new wait and clears the result to 0; false, changing nothing, when a wait
    // is armed already (its requester has not yet woken).
    bool Arm();
    // Ends the armed wait with the result (kept for a requester that has not begun to wait yet) and
    // wakes the requester; without an armed wait only stores the result. Never blocks for long.
    void End(int nResult);
    // Waits until the armed wait has been ended, disarms the latch and answers the result. Arms the
    // latch itself when it is idle, so that a requester that did not arm waits for the next End.
    int Wait();
    // Whether a wait is armed or under way (true from Arm until Wait has woken).
    bool IsArmed() const;
    // The result of the last End; 0 from Arm until the End of that wait.
    int GetResult() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_bArmed = false;
    bool m_bEnded = false;
    int m_nResult = 0;
};
