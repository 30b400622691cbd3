// QDScript - script engine
// QDScriptCollection: CQDScriptCollection, compiled scripts by function name.
#include "QDScriptCollection.h"

#include "QDException.h"

// Adds three things to the template collection that stores and finds the scripts: how a script is
// made and deleted, a name, and a number raised on each Add and DeleteObject.
CQDScriptCollection::CQDScriptCollection() = default;

// Called here because a call from the base destructor would no longer reach this class's
// DeleteObject.
CQDScriptCollection::~CQDScriptCollection() { RemoveAll(); }

void CQDScriptCollection::DeleteObject(CQDScript* script)
{
    // Raised before the delete, so the old number is gone before the script is.
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    delete script;
}

CQDScript* CQDScriptCollection::Add(const char* name, CQDScript* script)
{
    CQDScript* added = Base::Add(name, script);
    m_nGeneration.fetch_add(1, std::memory_order_acq_rel);
    return added;
}

CQDScript* CQDScriptCollection::CreateObject(const char* name)
{
    return QD_NEW("QDScript", "QDScriptCollection", CQDScript);
}

void CQDScriptCollection::Copy(const CQDScriptCollection& other)
{
    if (&other == this)
        return;
    Assign(other);
    m_strName = other.m_strName;
}

CQDScriptCollection& CQDScriptCollection::operator=(const CQDScriptCollection& other)
{
    Base::operator=(other);
    return *this;
}

const CQDString& CQDScriptCollection::GetName() const { return m_strName; }

void CQDScriptCollection::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }
