// cmapi - module engine
// QDPropertyCollection: CQDPropertyCollection, the children of a property node, and its iterators.
#pragma once

#include "QDApiObject.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CQDProperty;

class CQDPropertyIterator : public TQDObjectListIterator<CQDProperty>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDPropertyConstIterator : public TQDObjectListConstIterator<CQDProperty>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDPropertyCollection: the children of one node in insertion order, keyed by name
// (case-sensitive) under the collection's own recursive lock. Its nodes come from the facade's
// property factory with the owner as parent and go back through their Release.
class CQDPropertyCollection
    : public CQDApiObject,
      public TQDStringKeyCollection<CQDProperty, CQDPropertyIterator, CQDPropertyConstIterator, CQDString, const char*>
{
public:
    CQDPropertyCollection(CQDCMApi* pApi, CQDProperty* pOwner);
    ~CQDPropertyCollection() override;

    // Hands the collection to the controller's DeletePropertyCollection (children removed first,
    // then OnBeforeDelete, then the delete function); without a facade it is deleted directly.
    virtual void Release();
    // A node from the facade's property factory (the built-in node without a facade), named.
    CQDProperty* CreateObject(const char* name) override;
    // The node's Release.
    void DeleteObject(CQDProperty* pProperty) override;
    // Hook for subclasses: called after the children are removed, before deletion.
    virtual void OnBeforeDelete();

    CQDProperty* GetOwnerProperty() const;

protected:
    CQDProperty* m_pOwnerProperty;
};
