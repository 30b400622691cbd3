// QDScript - script engine
// QDScriptParams: CQDScriptParams, the argument list of one call with its return value and context.
#include "QDScriptParams.h"

#include <iterator>
#include <new>
#include <typeinfo>

#include "QDException.h"
#include "QDVariantFastPath.h"

// Holds one call's arguments in an owned list, with the return value and a context number beside
// it. Recycle empties a used instance and moves its variants to m_lstSpare, from which AddReused
// serves the next call before it falls back on AddNew. A variant therefore sits in one of the two
// lists at a time, and the destructor has to empty both.
CQDScriptParams::CQDScriptParams() : m_nContext(0) {}

CQDScriptParams::~CQDScriptParams()
{
    RemoveAll();
    for (CQDVariant* spare : m_lstSpare)
        delete spare;
}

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

void CQDScriptParams::Recycle()
{
    // Only plain variants are kept: a callee may have added anything to the list.
    for (auto it = m_List.begin(); it != m_List.end();)
    {
        CQDVariant* argument = *it;
        // The next position is taken first, because splice moves this node into m_lstSpare and
        // stepping on from it would walk the spare list.
        auto following = std::next(it);
        if (argument != nullptr && typeid(*argument) == typeid(CQDVariant))
        {
            CQDVariantFastPath::SetEmpty(*argument);
            m_lstSpare.splice(m_lstSpare.end(), m_List, it);
        }
        it = following;
    }
    // Null entries and objects of derived classes were left in m_List and go here.
    RemoveAll();
    CQDVariantFastPath::SetEmpty(m_varReturn);
    m_nContext = 0;
}

CQDVariant* CQDScriptParams::AddReused()
{
    if (m_lstSpare.empty())
        return AddNew();
    m_List.splice(m_List.end(), m_lstSpare, m_lstSpare.begin());
    return m_List.back();
}
