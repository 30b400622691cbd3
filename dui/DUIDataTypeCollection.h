// dui - dialog definitions and data model
// DUIDataTypeCollection: CDUIDataTypeCollection, the data types of a definition set by name.
#pragma once

#include "DUIDataType.h"
#include "TQDStringKeyCollection.h"

class CDUIManager;
class CQDXmlDocument;

// CDUIDataTypeCollection: insertion-ordered and keyed by name, under the collection's own lock.
class CDUIDataTypeCollection : public TQDStringKeyCollection<CDUIDataType, CDUIDataTypeIterator,
                                                             CDUIDataTypeConstIterator, CQDString, const char*>
{
public:
    CDUIDataTypeCollection() = default;
    ~CDUIDataTypeCollection() override;

    CDUIDataType* CreateObject(const char* szName) override;
    void DeleteObject(CDUIDataType* pDataType) override;
    // One data type per "DataType" element under a "DataTypeList" root; an empty or taken name is
    // skipped (the first definition wins).
    virtual void Load(CDUIManager* pManager, CQDXmlDocument* pDocument, bool bDisregardAutoUpdate);
};
