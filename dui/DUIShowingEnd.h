// dui - dialog framework
// DUIShowingEnd: CDUIShowingEnd, the end of a dialog's showing held back while its controls are made.
#pragma once

#include <mutex>

// CDUIShowingEnd: the window side generates a dialog's controls on its thread while other threads
// (scripts on event threads, operations) may end the dialog. An end that comes while the controls
// are generated is held until they are all there, so the generation is never cut short under its
// feet; the first end of a showing counts; a showing that has ended generates nothing.
class CDUIShowingEnd
{
public:
    CDUIShowingEnd() = default;
    CDUIShowingEnd(const CDUIShowingEnd&) = delete;
    CDUIShowingEnd& operator=(const CDUIShowingEnd&) = delete;

    // A new showing: not ended, nothing held.
    void Reset();
    // The controls are about to be generated; false (and nothing changes) when the showing has
    // already ended, so nothing is to be generated.
    bool BeginGeneration();
    // An end of the showing: true when the caller carries it out now; false when it is held for
    // the generation under way (or one was already held).
    bool RequestEnd(int nResult);
    // The generation is over: true, with its result, when an end came meanwhile and the caller
    // carries it out now.
    bool FinishGeneration(int& nResult);
    bool IsEnded();

private:
    std::mutex m_Mutex;
    bool m_bGenerating = false;
    bool m_bEnded = false;
    bool m_bEndHeld = false;
    int m_nHeldResult = 0;
};
