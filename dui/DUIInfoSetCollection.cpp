// QDDUI - dialog framework
// DUIInfoSetCollection: CDUIInfoSetCollection, definition sets by name.
#include "DUIInfoSetCollection.h"

#include <new>

CDUIInfoSetCollection::~CDUIInfoSetCollection() { RemoveAll(); }

CDUIInfoSet* CDUIInfoSetCollection::CreateObject(const char* name)
{
    auto* set = new (std::nothrow) CDUIInfoSet;
    if (set != nullptr)
        set->SetName(name);
    return set;
}

void CDUIInfoSetCollection::DeleteObject(CDUIInfoSet* set) { delete set; }

