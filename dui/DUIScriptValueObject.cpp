// dui - dialog framework
// DUIScriptValueObject: the read-only "CheckValue" object of a script run.
#include "DUIScriptValueObject.h"

#include "DUIIOData.h"
#include "QDThreadLock.h"

// Gives the value under check from one of two sources, an IO data item or a caller's variant;
// setting either drops the other, so the last setter called decides what GetValue and GetType
// read.
void CDUIScriptValueObject::SetIOData(CDUIIOData* pIOData)
{
    m_pIOData = pIOData;
    m_pValue = nullptr;
}

void CDUIScriptValueObject::SetVariant(const CQDVariant* pValue)
{
    m_pValue = pValue;
    m_pIOData = nullptr;
}

int CDUIScriptValueObject::GetType()
{
    CQDVariant value;
    GetValue(value);
    return value.GetType();
}

void CDUIScriptValueObject::SetValue(const CQDVariant&) {}

void CDUIScriptValueObject::GetValue(CQDVariant& out)
{
    if (m_pIOData != nullptr)
    {
        m_pIOData->Lock();
        try
        {
            out = static_cast<const CQDVariant&>(*m_pIOData);
        }
        catch (...)
        {
            // The lock is not tied to a scope, so a copy that throws must release it here before
            // the exception goes on.
            m_pIOData->Unlock();
            throw;
        }
        m_pIOData->Unlock();
        return;
    }
    if (m_pValue != nullptr)
        out = *m_pValue;
    else
        out.Clear();
}
