// QDScript - script engine
// QDScriptParams: CQDScriptParams, the argument list of one call with its return value and context.
#include "QDScriptParams.h"

#include <new>

#include "QDException.h"

CQDScriptParams::CQDScriptParams() : m_nContext(0) {}

CQDScriptParams::~CQDScriptParams() { RemoveAll(); }

void CQDScriptParams::DeleteObject(CQDVariant* object) { delete object; }

CQDVariant* CQDScriptParams::CreateObject() { return QD_NEW("QDScript", "QDScriptParams", CQDVariant); }

CQDScriptParams& CQDScriptParams::operator=(const CQDScriptParams& other)
{
    if (&other != this)
    {
        Assign(other);
        m_varReturn = other.m_varReturn;
    }
    return *this;
}

void CQDScriptParams::ClearReturnValue() { m_varReturn.Clear(); }

void CQDScriptParams::SetReturnValue(const CQDVariant& value) { m_varReturn = value; }

CQDVariant& CQDScriptParams::GetReturnValue() { return m_varReturn; }

void CQDScriptParams::SetContext(int context) { m_nContext = context; }

int CQDScriptParams::GetContext() const { return m_nContext; }
