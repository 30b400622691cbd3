// dui - dialog definitions and data model
// DUITableHeader: CDUITableHeader, the column captions of a table.
#pragma once

#include "DUIInfoBase.h"
#include "DUITableColumn.h"
#include "TQDObjectList.h"

class CDUIManager;
class CDUITable;
class CQDXmlElement;

class CDUITableHeader : public TQDObjectList<CDUITableColumn, CDUITableColumnIterator, CDUITableColumnConstIterator>,
                        public CDUIInfoBase
{
public:
    CDUITableHeader() = default;
    CDUITableHeader(const CDUITableHeader&) = delete;
    ~CDUITableHeader() override;
    using TQDObjectList::operator=;

    void DeleteObject(CDUITableColumn* pColumn) override;
    // A new column; EQDMemoryAllocException ("QDDUIFW", "DUITableHeader", 52) when memory is out.
    CDUITableColumn* CreateObject() override;
    // One column per "TableColumn" child, appended in order.
    virtual void Load(CDUIManager* pManager, CDUITable* pTable, CQDXmlElement* pElement);
};
