// QDScript - script engine
// QDScriptParamsStack: CQDScriptParamsStack, the interpreter's stack of argument lists being built.
#include "QDScriptParamsStack.h"

#include "QDException.h"
#include "QDScriptParams.h"

// Keeps the pushed lists in the first m_nCount elements of one vector and recycled lists behind
// them. Push creates a list when no recycled one is left; Pop lowers the count and recycles.
CQDScriptParamsStack::CQDScriptParamsStack() : m_nCount(0) {}

CQDScriptParamsStack::~CQDScriptParamsStack() { Clear(); }

void CQDScriptParamsStack::Push()
{
    QD_WRAP_BEGIN
    if (m_nCount == m_vecParams.size())
    {
        std::unique_ptr<CQDScriptParams> params(QD_NEW("QDScript", "QDScriptParams", CQDScriptParams));
        m_vecParams.push_back(std::move(params));
    }
    // Counted last, so a failed allocation leaves the stack as it was.
    ++m_nCount;
    QD_WRAP_END("QDScript", "QDScriptParams")
}

CQDScriptParams* CQDScriptParamsStack::GetTop() const { return m_nCount != 0 ? m_vecParams[m_nCount - 1].get() : nullptr; }

void CQDScriptParamsStack::Pop()
{
    if (m_nCount == 0)
        return;
    m_vecParams[--m_nCount]->Recycle();
}

void CQDScriptParamsStack::Clear()
{
    while (m_nCount != 0)
        Pop();
}
