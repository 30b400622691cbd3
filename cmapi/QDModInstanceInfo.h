// cmapi - module engine
// QDModInstanceInfo: CQDModInstanceInfo, one node of the instance definition tree, and its iterators.
#pragma once

#include "QDString.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CQDModule;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDXmlElement;
class CQDModInstanceInfo;

class CQDModInstanceInfoIterator : public TQDObjectListIterator<CQDModInstanceInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDModInstanceInfoConstIterator : public TQDObjectListConstIterator<CQDModInstanceInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDModInstanceInfo: the definition of one module instance read from an "Instance" element of
// "ModuleMapping": its driver, full dotted path (GetName, the key under which its parent holds
// it), local name, method, receive method and start and end scripts. The children are the
// child definitions in document order. Built once by the controller's mapping walk; only read
// afterwards.
class CQDModInstanceInfo
    : public TQDStringKeyCollection<CQDModInstanceInfo, CQDModInstanceInfoIterator, CQDModInstanceInfoConstIterator,
                                    CQDString, const char*>
{
public:
    explicit CQDModInstanceInfo(const char* name = nullptr);
    CQDModInstanceInfo(const CQDModInstanceInfo&) = delete;
    ~CQDModInstanceInfo() override;

    CQDModInstanceInfo* CreateObject(const char* name) override;
    void DeleteObject(CQDModInstanceInfo* pInfo) override;
    // Reads the attributes of an "Instance" element: "module" (EQDDefineFormatException when
    // empty), "method" (default the full path), "methodRecv" (default the method),
    // "onStartMethod", "onEndMethod".
    virtual void Load(CQDXmlElement* pElement);
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetLocalName() const;
    virtual void SetLocalName(const char* name);
    virtual const CQDString& GetModuleName() const;
    virtual CQDModule* GetModule() const;
    virtual void SetModule(CQDModule* pModule);
    virtual const CQDString& GetMethod() const;
    virtual const CQDString& GetMethodRecv() const;
    virtual const CQDString& GetOnStartMethod() const;
    virtual const CQDString& GetOnEndMethod() const;
    // A module instance of this definition (a child of the parent's, or a new top-level one
    // owned by the caller) with its sub-instances; null when the controller the parameters
    // name refuses the definition.
    virtual CQDModuleInstance* CreateInstance(CQDModuleParamCollection* pParams, CQDModuleInstance* pParent);
    // The packets of the packet list over this definition and all below it.
    virtual int GetPacketCount(const char* packetListName);
    // Deep copy of the children, then the fields.
    virtual CQDModInstanceInfo& operator=(const CQDModInstanceInfo& other);

    CQDXmlElement* GetElement() const;

protected:
    CQDXmlElement* m_pXmlElement;
    CQDModule* m_pModule;
    CQDString m_strName;
    CQDString m_strLocalName;
    CQDString m_strMethod;
    CQDString m_strMethodRecv;
    CQDString m_strModuleName;
    CQDString m_strOnStartMethod;
    CQDString m_strOnEndMethod;
};
