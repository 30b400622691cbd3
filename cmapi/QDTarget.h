// cmapi - module engine
// QDTarget: CQDTarget, a device being worked on.
#pragma once

#include <list>

#include "QDApiObject.h"
#include "QDLockableObject.h"
#include "QDString.h"

class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDProperty;
class CQDTargetList;
class IQDFunctionListener;
class IQDProgressListener;

// CQDTarget: a device's property tree, the module instances working on it, the list holding it,
// its credentials, printer-sharing values and an owner's tag. Created and deleted only through
// the controller's factories (NewTarget, Destroy). Its lock (Lock / Unlock, or CQDTargetLock)
// guards the instance list and is held by everyone who touches the property tree. Lock order:
// controller, target list, target, module instance. The credentials are kept for the device
// record's commands; they never appear in a dump.
class CQDTarget : public CQDLockableObject, public CQDApiObject
{
public:
    CQDTarget();
    explicit CQDTarget(CQDCMApi* pApi);
    CQDTarget(const CQDTarget&) = delete;
    // Releases the property tree; the instances are not touched.
    ~CQDTarget() override;

    // Has the controller destroy the target; keepInList: the caller handles the list itself.
    virtual void Destroy(bool keepInList);
    virtual void ClearProperties();
    virtual void ResetModifyProperties();
    // The controller's Request for this target; a null packet list name is the instance path.
    virtual CQDModuleInstance* Request(const char* instancePath, const char* packetListName,
                                       IQDFunctionListener* pFunctionListener, IQDProgressListener* pProgressListener,
                                       CQDTargetList* pTargetList, CQDModuleParamCollection* pParams, int32_t userValue,
                                       const char* templateName);
    // The root, created (bound to the "PropertyRoot" definition) on first use.
    virtual CQDProperty* GetRootProperty();
    virtual CQDTargetList* GetTargetList() const;
    // Merges the other's tree into this one's (created when missing); nothing when it has none.
    virtual void MergeProperties(CQDTarget* pOther);
    virtual CQDTarget& operator=(const CQDTarget& other);
    // The tree (a deep copy; released when the other has none), the tag, then CopyCommandSettings.
    virtual void Assign(const CQDTarget& other);
    virtual CQDTarget* GetSelf();
    virtual void SetTag(void* pTag);
    virtual void* GetTag() const;
    // Stops every instance working on the target and forgets them (they are not released).
    virtual void Stop();
    // Keeps what follows the last backslash.
    virtual void SetSharePrinterName(const char* name);
    virtual CQDString& GetSharePrinterName();
    virtual void SetLocalPrinterName(const char* name);
    virtual CQDString& GetLocalPrinterName();
    virtual int SetSharetoIPAddress(const char* address, int shareType);
    // Copies the address into pAddress when given; returns the share type.
    virtual int GetSharetoIPAddress(CQDString* pAddress);
    virtual void SetLocalNameType(int type);
    virtual int GetLocalNameType() const;
    virtual void SetLocalUseProtocol(short protocol);
    virtual short GetLocalUseProtocol() const;
    virtual void SetUserName(const char* name);
    virtual CQDString& GetUserName();
    virtual void SetPassword(const char* password);
    virtual CQDString& GetPassword();
    virtual void SetNewPassword(const char* password);
    virtual CQDString& GetNewPassword();
    // The header (with a line feed when not empty), then the tree's dump labelled "Properties".
    virtual CQDString BuildPropertiesTree(const char* header);
    // The binding flags of the modified properties (1 QDPC, 4 MIB, 8 secure MIB).
    virtual int ConvertProperties();
    // Hooks for subclasses: after Stop while the target is destroyed; at the end of Assign.
    virtual void StopCommandThread();
    virtual void CopyCommandSettings(CQDTarget* pOther);
    virtual void AddModuleInstance(CQDModuleInstance* pInstance);
    virtual void RemoveModuleInstance(CQDModuleInstance* pInstance);
    // Takes the instance out of the list: false when it was not listed (a Stop took it).
    bool TakeOutModuleInstance(CQDModuleInstance* pInstance);

    // Set by the target list that adds the target.
    void SetTargetList(CQDTargetList* pList);
    // The root without creating it (null when there is none).
    CQDProperty* FindRootProperty() const;

protected:
    std::list<CQDModuleInstance*> m_ModInsList;
    CQDProperty* m_pRootProperty;
    CQDTargetList* m_pTargetList;
    void* m_pTag;
    CQDString m_strUserName;
    CQDString m_strPassword;
    CQDString m_strNewPassword;
    CQDString m_strSharePrinterName;
    CQDString m_strSharetoIPAddress;
    int m_nShareType;
    CQDString m_strLocalPrinterName;
    int m_nLocalNameType;
    short m_sLocalUseProtocol;
};
