// cmapi - module engine
// QDCMApiConfig: CQDCMApiConfig.
#include "QDCMApiConfig.h"

#include "QDException.h"

CQDCMApiConfig::CQDCMApiConfig()
    : m_pDefineData(nullptr),
      m_nDefineDataSize(0),
      m_pNewTargetFunc(nullptr),
      m_pNewTargetListFunc(nullptr),
      m_pNewPropertyFunc(nullptr),
      m_pNewPropertyCollectionFunc(nullptr),
      m_pDeleteTargetFunc(nullptr),
      m_pDeleteTargetListFunc(nullptr),
      m_pDeletePropertyFunc(nullptr),
      m_pDeletePropertyCollectionFunc(nullptr)
{
}

CQDCMApiConfig::~CQDCMApiConfig() = default;

void CQDCMApiConfig::SetPathInfo(const CQDLocalizeUtility& pathInfo) { m_PathInfo = pathInfo; }
CQDLocalizeUtility& CQDCMApiConfig::GetPathInfo() { return m_PathInfo; }

void CQDCMApiConfig::SetFileListName(const char* name)
{
    QD_WRAP_BEGIN
        m_strFileListName = name != nullptr ? name : "";
    QD_WRAP_END("QDCMApi", "QDCMApiConfig")
}
CQDString& CQDCMApiConfig::GetFileListName() { return m_strFileListName; }

void CQDCMApiConfig::SetDefineFilePath(const char* path) { m_strDefineFilePath = path != nullptr ? path : ""; }
CQDString& CQDCMApiConfig::GetDefineFilePath() { return m_strDefineFilePath; }

void CQDCMApiConfig::SetDefineData(char* pData, int size)
{
    m_pDefineData = pData;
    m_nDefineDataSize = size;
}
char* CQDCMApiConfig::GetDefineData() const { return m_pDefineData; }
int CQDCMApiConfig::GetDefineDataSize() const { return m_nDefineDataSize; }

void CQDCMApiConfig::SetTempPath(const char* path) { m_strTempPath = path != nullptr ? path : ""; }
CQDString& CQDCMApiConfig::GetTempPath() { return m_strTempPath; }

void CQDCMApiConfig::SetTargetFunctions(QD_NEW_TARGET_FUNC pNew, QD_DELETE_TARGET_FUNC pDelete)
{
    m_pNewTargetFunc = pNew;
    m_pDeleteTargetFunc = pDelete;
}
QD_NEW_TARGET_FUNC CQDCMApiConfig::GetNewTargetFunc() const { return m_pNewTargetFunc; }
QD_DELETE_TARGET_FUNC CQDCMApiConfig::GetDeleteTargetFunc() const { return m_pDeleteTargetFunc; }

void CQDCMApiConfig::SetTargetListFunctions(QD_NEW_TARGET_LIST_FUNC pNew, QD_DELETE_TARGET_LIST_FUNC pDelete)
{
    m_pNewTargetListFunc = pNew;
    m_pDeleteTargetListFunc = pDelete;
}
QD_NEW_TARGET_LIST_FUNC CQDCMApiConfig::GetNewTargetListFunc() const { return m_pNewTargetListFunc; }
QD_DELETE_TARGET_LIST_FUNC CQDCMApiConfig::GetDeleteTargetListFunc() const { return m_pDeleteTargetListFunc; }

void CQDCMApiConfig::SetPropertyFunctions(QD_NEW_PROPERTY_FUNC pNew, QD_DELETE_PROPERTY_FUNC pDelete)
{
    m_pNewPropertyFunc = pNew;
    m_pDeletePropertyFunc = pDelete;
}
QD_NEW_PROPERTY_FUNC CQDCMApiConfig::GetNewPropertyFunc() const { return m_pNewPropertyFunc; }
QD_DELETE_PROPERTY_FUNC CQDCMApiConfig::GetDeletePropertyFunc() const { return m_pDeletePropertyFunc; }

void CQDCMApiConfig::SetPropertyCollectionFunctions(QD_NEW_PROPERTY_COLLECTION_FUNC pNew,
                                                    QD_DELETE_PROPERTY_COLLECTION_FUNC pDelete)
{
    m_pNewPropertyCollectionFunc = pNew;
    m_pDeletePropertyCollectionFunc = pDelete;
}
QD_NEW_PROPERTY_COLLECTION_FUNC CQDCMApiConfig::GetNewPropertyCollectionFunc() const
{
    return m_pNewPropertyCollectionFunc;
}
QD_DELETE_PROPERTY_COLLECTION_FUNC CQDCMApiConfig::GetDeletePropertyCollectionFunc() const
{
    return m_pDeletePropertyCollectionFunc;
}
