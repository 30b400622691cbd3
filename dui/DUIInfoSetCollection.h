// QDDUI - dialog framework
// DUIInfoSetCollection: CDUIInfoSetCollection, definition sets by name.
#pragma once

#include "DUIInfoSet.h"
#include "QDString.h"
#include "TQDStringKeyCollection.h"
#include "TQDObjectCellList.h"

class CDUIInfoSetIterator : public TQDObjectCellIterator<CDUIInfoSet>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUIInfoSetConstIterator : public TQDObjectCellConstIterator<CDUIInfoSet>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};

// CDUIInfoSetCollection: owns its sets; creating an item by name makes an empty set of that name.
class CDUIInfoSetCollection
    : public TQDStringKeyCollection<CDUIInfoSet, CDUIInfoSetIterator, CDUIInfoSetConstIterator, CQDString, const char*>
{
public:
    CDUIInfoSetCollection() = default;
    CDUIInfoSetCollection(const CDUIInfoSetCollection&) = delete;
    ~CDUIInfoSetCollection() override;

    CDUIInfoSet* CreateObject(const char* name) override;
    void DeleteObject(CDUIInfoSet* set) override;
};
