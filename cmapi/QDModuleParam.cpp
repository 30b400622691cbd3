// cmapi - module engine
// QDModuleParam: CQDModuleParam.
#include "QDModuleParam.h"

// A variant plus a name, where both ways of copying end in operator=.
CQDModuleParam::CQDModuleParam() = default;

// The base starts empty and the assignment fills it, so a copy keeps the modified flag too.
CQDModuleParam::CQDModuleParam(const CQDModuleParam& other) : CQDVariant()
{
    *this = other;
}

CQDModuleParam::~CQDModuleParam() = default;

const CQDString& CQDModuleParam::GetName() const { return m_strName; }

void CQDModuleParam::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }

CQDModuleParam& CQDModuleParam::operator=(const CQDModuleParam& other)
{
    if (&other != this)
    {
        Assign(other, true);
        m_strName = other.m_strName;
    }
    return *this;
}
