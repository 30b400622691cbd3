// dui - dialog definitions and data model
// DUITableCollection: CDUITableCollection, the tables of a definition set by name.
#pragma once

#include "DUITable.h"
#include "TQDStringKeyCollection.h"

class CDUIManager;
class CQDXmlDocument;

class CDUITableCollection
    : public TQDStringKeyCollection<CDUITable, CDUITableIterator, CDUITableConstIterator, CQDString, const char*>
{
public:
    CDUITableCollection() = default;
    ~CDUITableCollection() override;

    CDUITable* CreateObject(const char* szName) override;
    void DeleteObject(CDUITable* pTable) override;
    // One table per "Table" element of a "SettingItemList" root; an empty or taken name is skipped.
    virtual void Load(CDUIManager* pManager, CQDXmlDocument* pDocument);
};
