// cmapi - module engine
// QDModuleParamCollection: CQDModuleParamCollection, the parameters and context of one request.
#pragma once

#include <cstdint>

#include "QDModuleParam.h"
#include "QDString.h"
#include "QDVariant.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDTarget;
class CQDTargetList;
class IQDFunctionListener;
class IQDProgressListener;

class CQDModuleParamIterator : public TQDObjectListIterator<CQDModuleParam>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDModuleParamConstIterator : public TQDObjectListConstIterator<CQDModuleParam>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDModuleParamCollection: the named parameters of a request (insertion order, keyed by name)
// and its context: controller, the instance the request created, the instance that embeds the
// collection, target, target list, the requester's value, listeners, the instance path, packet
// list, template and method names, and the result value. Only the parameters and the result
// are owned. Adding, removing, assigning and Find take the collection's recursive lock; the
// context setters and getters do not (the controller fills them before the driver runs).
class CQDModuleParamCollection
    : public TQDStringKeyCollection<CQDModuleParam, CQDModuleParamIterator, CQDModuleParamConstIterator, CQDString,
                                    const char*>
{
public:
    CQDModuleParamCollection();
    CQDModuleParamCollection(const CQDModuleParamCollection&) = delete;
    ~CQDModuleParamCollection() override;

    // The parameter of that name; in an instance's collection then "<instance name>.<name>",
    // then "<module name>.<name>". Null when none is there.
    CQDModuleParam* Find(const char* name) const override;
    // The collection's own operations look names up as they are: these two use the plain name
    // only, so "timeout" never lands on an entry "Probe.timeout".
    CQDModuleParam* AddNew(const char* name) override;
    CQDModuleParam* CloneObject(const char* name, CQDModuleParam* pSource) override;
    void DeleteObject(CQDModuleParam* pParam) override;
    CQDModuleParam* CreateObject(const char* name) override;
    virtual void SetOwner(CQDModuleInstance* pOwner);
    virtual void SetController(CQDModuleController* pController);
    virtual CQDModuleController* GetController() const;
    virtual void SetTarget(CQDTarget* pTarget);
    virtual CQDTarget* GetTarget() const;
    virtual void SetTargetList(CQDTargetList* pTargetList);
    virtual CQDTargetList* GetTargetList() const;
    virtual void SetContext(CQDModuleInstance* pContext);
    virtual void SetInstancePath(const char* path);
    virtual CQDString& GetInstancePath();
    virtual void SetPacketListName(const char* name);
    virtual CQDString& GetPacketListName();
    virtual void SetMethod(const char* method);
    virtual CQDString& GetMethod();
    virtual void SetTemplateName(const char* name);
    virtual CQDString& GetTemplateName();
    virtual void SetFunctionListener(IQDFunctionListener* pListener);
    virtual IQDFunctionListener* GetFunctionListener() const;
    virtual void SetProgressListener(IQDProgressListener* pListener);
    virtual IQDProgressListener* GetProgressListener() const;
    virtual void SetUserValue(int32_t value);
    virtual int32_t GetUserValue() const;
    // Copies the other's parameters (as new objects) and its context; the owner and the result
    // stay this collection's own.
    virtual CQDModuleParamCollection& operator=(const CQDModuleParamCollection& other);
    // Find; when nothing is found and create is set, AddNew of the name.
    virtual CQDModuleParam* FindOrCreate(const char* name, bool create);
    virtual CQDVariant* GetResult();

    CQDModuleInstance* GetContext() const;
    CQDModuleInstance* GetOwner() const;
    // The same as GetController.
    CQDModuleController* GetModuleController() const { return m_pController; }

private:
    // The parameter stored under exactly that name, under the lock.
    CQDModuleParam* FindPlain(const char* name) const;

protected:
    CQDModuleController* m_pController;
    CQDModuleInstance* m_pContext;
    CQDModuleInstance* m_pOwner;
    CQDTarget* m_pTarget;
    CQDTargetList* m_pTargetList;
    int32_t m_nUserValue;
    IQDFunctionListener* m_pFunctionListener;
    IQDProgressListener* m_pProgressListener;
    CQDString m_strTemplateName;
    CQDString m_strInstancePath;
    CQDString m_strPacketListName;
    CQDString m_strMethod;
    CQDVariant m_Result;
};
