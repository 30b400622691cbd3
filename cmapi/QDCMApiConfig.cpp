// cmapi - module engine
// QDCMApiConfig: CQDCMApiConfig.
#include "QDCMApiConfig.h"

#include "QDException.h"

// Collects what the owner decides before initialisation: where the definitions come from and which
// functions create and dispose of the engine's objects. The setters store values without using
// them, turning null texts into empty ones and keeping pointers as given. Functions are set in
// pairs of creation and disposal, whereas TakeSet merges a whole set one function at a time.
// Neither the definition data nor anything else behind a pointer is owned or freed here.
CQDCMApiConfig::CQDCMApiConfig()
    : m_pDefineData(nullptr),
      m_nDefineDataSize(0)
{
}

CQDCMApiConfig::~CQDCMApiConfig() = default;

namespace
{
// Null stands for "not configured" and leaves the current function in force. Both arguments must
// have the same function type, so a line that pairs two different fields does not compile.
template <class TFunc>
void TakeIfSet(TFunc& inForce, TFunc configured)
{
    if (configured != nullptr)
        inForce = configured;
}
} // namespace

// Works per function, not per pair: if this set holds creation A and disposal B and the other
// brings only creation C, the result is C with B. An owner who replaces just one half must
// therefore make it fit the other half already in place.
void QD_CMAPI_FACTORIES::TakeSet(const QD_CMAPI_FACTORIES& other)
{
    TakeIfSet(m_pNewTargetFunc, other.m_pNewTargetFunc);
    TakeIfSet(m_pNewTargetListFunc, other.m_pNewTargetListFunc);
    TakeIfSet(m_pNewPropertyFunc, other.m_pNewPropertyFunc);
    TakeIfSet(m_pNewPropertyCollectionFunc, other.m_pNewPropertyCollectionFunc);
    TakeIfSet(m_pDeleteTargetFunc, other.m_pDeleteTargetFunc);
    TakeIfSet(m_pDeleteTargetListFunc, other.m_pDeleteTargetListFunc);
    TakeIfSet(m_pDeletePropertyFunc, other.m_pDeletePropertyFunc);
    TakeIfSet(m_pDeletePropertyCollectionFunc, other.m_pDeletePropertyCollectionFunc);
}

void CQDCMApiConfig::SetPathInfo(const CQDLocalizeUtility& pathInfo) { m_PathInfo = pathInfo; }
// Gives a reference into the configuration, so changes made through it take effect without calling
// SetPathInfo.
CQDLocalizeUtility& CQDCMApiConfig::GetPathInfo() { return m_PathInfo; }

void CQDCMApiConfig::SetFileListName(const char* name)
{
    QD_WRAP_BEGIN
        m_strFileListName = name != nullptr ? name : "";
    QD_WRAP_END("QDCMApi", "QDCMApiConfig")
}
CQDString& CQDCMApiConfig::GetFileListName() { return m_strFileListName; }

// Passing null withdraws a path set earlier, since it is stored as an empty text.
void CQDCMApiConfig::SetDefineFilePath(const char* path) { m_strDefineFilePath = path != nullptr ? path : ""; }
CQDString& CQDCMApiConfig::GetDefineFilePath() { return m_strDefineFilePath; }

// Pointer and size are replaced together, so they always describe the same call; null and 0
// restore the state after construction.
void CQDCMApiConfig::SetDefineData(char* pData, int size)
{
    m_pDefineData = pData;
    m_nDefineDataSize = size;
}
char* CQDCMApiConfig::GetDefineData() const { return m_pDefineData; }
int CQDCMApiConfig::GetDefineDataSize() const { return m_nDefineDataSize; }

void CQDCMApiConfig::SetTempPath(const char* path) { m_strTempPath = path != nullptr ? path : ""; }
CQDString& CQDCMApiConfig::GetTempPath() { return m_strTempPath; }

// Overwrites both functions, null included, unlike TakeSet. A call with a new creation function
// and a null disposal function clears a disposal function set before.
void CQDCMApiConfig::SetTargetFunctions(QD_NEW_TARGET_FUNC pNew, QD_DELETE_TARGET_FUNC pDelete)
{
    m_Factories.m_pNewTargetFunc = pNew;
    m_Factories.m_pDeleteTargetFunc = pDelete;
}
QD_NEW_TARGET_FUNC CQDCMApiConfig::GetNewTargetFunc() const { return m_Factories.m_pNewTargetFunc; }
QD_DELETE_TARGET_FUNC CQDCMApiConfig::GetDeleteTargetFunc() const { return m_Factories.m_pDeleteTargetFunc; }

void CQDCMApiConfig::SetTargetListFunctions(QD_NEW_TARGET_LIST_FUNC pNew, QD_DELETE_TARGET_LIST_FUNC pDelete)
{
    m_Factories.m_pNewTargetListFunc = pNew;
    m_Factories.m_pDeleteTargetListFunc = pDelete;
}
QD_NEW_TARGET_LIST_FUNC CQDCMApiConfig::GetNewTargetListFunc() const { return m_Factories.m_pNewTargetListFunc; }
QD_DELETE_TARGET_LIST_FUNC CQDCMApiConfig::GetDeleteTargetListFunc() const
{
    return m_Factories.m_pDeleteTargetListFunc;
}

void CQDCMApiConfig::SetPropertyFunctions(QD_NEW_PROPERTY_FUNC pNew, QD_DELETE_PROPERTY_FUNC pDelete)
{
    m_Factories.m_pNewPropertyFunc = pNew;
    m_Factories.m_pDeletePropertyFunc = pDelete;
}
QD_NEW_PROPERTY_FUNC CQDCMApiConfig::GetNewPropertyFunc() const { return m_Factories.m_pNewPropertyFunc; }
QD_DELETE_PROPERTY_FUNC CQDCMApiConfig::GetDeletePropertyFunc() const { return m_Factories.m_pDeletePropertyFunc; }

void CQDCMApiConfig::SetPropertyCollectionFunctions(QD_NEW_PROPERTY_COLLECTION_FUNC pNew,
                                                    QD_DELETE_PROPERTY_COLLECTION_FUNC pDelete)
{
    m_Factories.m_pNewPropertyCollectionFunc = pNew;
    m_Factories.m_pDeletePropertyCollectionFunc = pDelete;
}
QD_NEW_PROPERTY_COLLECTION_FUNC CQDCMApiConfig::GetNewPropertyCollectionFunc() const
{
    return m_Factories.m_pNewPropertyCollectionFunc;
}
QD_DELETE_PROPERTY_COLLECTION_FUNC CQDCMApiConfig::GetDeletePropertyCollectionFunc() const
{
    return m_Factories.m_pDeletePropertyCollectionFunc;
}
