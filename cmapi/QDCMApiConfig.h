// cmapi - module engine
// QDCMApiConfig: CQDCMApiConfig, what the facade's owner hands to Initialize, and the factory types.
#pragma once

#include "QDLocalizeUtility.h"
#include "QDString.h"

class CQDCMApi;
class CQDTarget;
class CQDTargetList;
class CQDProperty;
class CQDPropertyCollection;

// The factory and disposal functions through which the controller creates and deletes the
// objects that an application may subclass. Each receives the facade first.
using QD_NEW_TARGET_FUNC = CQDTarget* (*)(CQDCMApi* pApi);
using QD_DELETE_TARGET_FUNC = void (*)(CQDCMApi* pApi, CQDTarget* pTarget);
using QD_NEW_TARGET_LIST_FUNC = CQDTargetList* (*)(CQDCMApi* pApi);
using QD_DELETE_TARGET_LIST_FUNC = void (*)(CQDCMApi* pApi, CQDTargetList* pList);
using QD_NEW_PROPERTY_FUNC = CQDProperty* (*)(CQDCMApi* pApi, CQDProperty* pParent);
using QD_DELETE_PROPERTY_FUNC = void (*)(CQDCMApi* pApi, CQDProperty* pProperty);
using QD_NEW_PROPERTY_COLLECTION_FUNC = CQDPropertyCollection* (*)(CQDCMApi* pApi, CQDProperty* pOwner);
using QD_DELETE_PROPERTY_COLLECTION_FUNC = void (*)(CQDCMApi* pApi, CQDPropertyCollection* pCollection);

// QD_CMAPI_FACTORIES: the eight factory and disposal functions, as the owner configures them (null
// keeps the built-in one) and as the controller calls them.
struct QD_CMAPI_FACTORIES
{
    QD_NEW_TARGET_FUNC m_pNewTargetFunc = nullptr;
    QD_NEW_TARGET_LIST_FUNC m_pNewTargetListFunc = nullptr;
    QD_NEW_PROPERTY_FUNC m_pNewPropertyFunc = nullptr;
    QD_NEW_PROPERTY_COLLECTION_FUNC m_pNewPropertyCollectionFunc = nullptr;
    QD_DELETE_TARGET_FUNC m_pDeleteTargetFunc = nullptr;
    QD_DELETE_TARGET_LIST_FUNC m_pDeleteTargetListFunc = nullptr;
    QD_DELETE_PROPERTY_FUNC m_pDeletePropertyFunc = nullptr;
    QD_DELETE_PROPERTY_COLLECTION_FUNC m_pDeletePropertyCollectionFunc = nullptr;

    // Takes each function that the other holds; the others stay.
    void TakeSet(const QD_CMAPI_FACTORIES& other);
};

// CQDCMApiConfig: where the definitions come from (data in memory, an archive file, or a file
// list found through the path information, in that order of precedence) and the factories that
// replace the controller's built-in ones (a null function keeps the built-in one). Copied member
// by member into the controller, so the caller may destroy it right after Initialize; the
// definition data pointer is copied, not the data.
class CQDCMApiConfig
{
public:
    CQDCMApiConfig();
    CQDCMApiConfig(const CQDCMApiConfig& other) = default;
    CQDCMApiConfig& operator=(const CQDCMApiConfig& other) = default;
    virtual ~CQDCMApiConfig();

    virtual void SetPathInfo(const CQDLocalizeUtility& pathInfo);
    virtual CQDLocalizeUtility& GetPathInfo();
    // A null name empties it.
    virtual void SetFileListName(const char* name);
    virtual CQDString& GetFileListName();
    virtual void SetDefineFilePath(const char* path);
    virtual CQDString& GetDefineFilePath();
    // Not owned: the caller keeps the data alive during Initialize.
    virtual void SetDefineData(char* pData, int size);
    virtual char* GetDefineData() const;
    virtual int GetDefineDataSize() const;
    virtual void SetTempPath(const char* path);
    virtual CQDString& GetTempPath();
    virtual void SetTargetFunctions(QD_NEW_TARGET_FUNC pNew, QD_DELETE_TARGET_FUNC pDelete);
    virtual QD_NEW_TARGET_FUNC GetNewTargetFunc() const;
    virtual QD_DELETE_TARGET_FUNC GetDeleteTargetFunc() const;
    virtual void SetTargetListFunctions(QD_NEW_TARGET_LIST_FUNC pNew, QD_DELETE_TARGET_LIST_FUNC pDelete);
    virtual QD_NEW_TARGET_LIST_FUNC GetNewTargetListFunc() const;
    virtual QD_DELETE_TARGET_LIST_FUNC GetDeleteTargetListFunc() const;
    virtual void SetPropertyFunctions(QD_NEW_PROPERTY_FUNC pNew, QD_DELETE_PROPERTY_FUNC pDelete);
    virtual QD_NEW_PROPERTY_FUNC GetNewPropertyFunc() const;
    virtual QD_DELETE_PROPERTY_FUNC GetDeletePropertyFunc() const;
    virtual void SetPropertyCollectionFunctions(QD_NEW_PROPERTY_COLLECTION_FUNC pNew,
                                                QD_DELETE_PROPERTY_COLLECTION_FUNC pDelete);
    virtual QD_NEW_PROPERTY_COLLECTION_FUNC GetNewPropertyCollectionFunc() const;
    virtual QD_DELETE_PROPERTY_COLLECTION_FUNC GetDeletePropertyCollectionFunc() const;

    CQDLocalizeUtility m_PathInfo;
    // Kept for the owner; nothing in the engine reads it.
    CQDString m_strFileListPath;
    CQDString m_strFileListName;
    CQDString m_strDefineFilePath;
    char* m_pDefineData;
    int m_nDefineDataSize;
    // Kept for the owner; nothing in the engine reads it.
    CQDString m_strTempPath;
    QD_CMAPI_FACTORIES m_Factories;
};
