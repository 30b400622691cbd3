// QDScript - script engine
// QDScriptParamsStack: CQDScriptParamsStack, the interpreter's stack of argument lists being built.
#include "QDScriptParamsStack.h"

#include <memory>

#include "QDException.h"
#include "QDScriptParams.h"

CQDScriptParamsStack::~CQDScriptParamsStack()
{
    while (!m_dqParams.empty())
        Pop();
}

void CQDScriptParamsStack::Push()
{
    QD_WRAP_BEGIN
    std::unique_ptr<CQDScriptParams> params(QD_NEW("QDScript", "QDScriptParams", CQDScriptParams));
    m_dqParams.push_back(params.get());
    params.release();
    QD_WRAP_END("QDScript", "QDScriptParams")
}

CQDScriptParams* CQDScriptParamsStack::GetTop() const { return m_dqParams.empty() ? nullptr : m_dqParams.back(); }

void CQDScriptParamsStack::Pop()
{
    if (m_dqParams.empty())
        return;
    delete m_dqParams.back();
    m_dqParams.pop_back();
}
