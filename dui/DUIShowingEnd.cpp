// dui - dialog framework
// DUIShowingEnd: the end of a dialog's showing against the generation of its controls.
#include "DUIShowingEnd.h"

// Three flags under one mutex settle which thread carries out an end: the caller of RequestEnd
// when nothing is being generated, otherwise the caller of FinishGeneration, with the held result.
void CDUIShowingEnd::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bGenerating = false;
    m_bEnded = false;
    m_bEndHeld = false;
    m_nHeldResult = 0;
}

bool CDUIShowingEnd::BeginGeneration()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bEnded)
        return false;
    m_bGenerating = true;
    return true;
}

bool CDUIShowingEnd::RequestEnd(int nResult)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bEnded = true;
    if (!m_bGenerating)
        return true;
    // If 1 and then 2 are requested during one generation, 1 is kept and handed out by
    // FinishGeneration.
    if (!m_bEndHeld)
    {
        m_bEndHeld = true;
        m_nHeldResult = nResult;
    }
    return false;
}

bool CDUIShowingEnd::FinishGeneration(int& nResult)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bGenerating = false;
    if (!m_bEndHeld)
        return false;
    // Cleared so that a held end is delivered once; m_bEnded stays set until Reset.
    m_bEndHeld = false;
    nResult = m_nHeldResult;
    return true;
}

bool CDUIShowingEnd::IsEnded()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bEnded;
}
