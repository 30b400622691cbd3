// cmapi - module engine
// QDMargeCondition: CQDMargeCondition.
#include "QDMargeCondition.h"

CQDMargeCondition::CQDMargeCondition() = default;
CQDMargeCondition::CQDMargeCondition(const CQDMargeCondition& other) : m_strPath(other.m_strPath) {}
CQDMargeCondition::~CQDMargeCondition() = default;
// Returns the member itself, so a caller can change the path through it.
CQDString& CQDMargeCondition::GetPath() { return m_strPath; }
// A null path is stored as an empty text.
void CQDMargeCondition::SetPath(const char* path) { m_strPath = path != nullptr ? path : ""; }

// The path is all the state there is to copy.
CQDMargeCondition& CQDMargeCondition::operator=(const CQDMargeCondition& other)
{
    m_strPath = other.m_strPath;
    return *this;
}
