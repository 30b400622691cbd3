// dui - dialog definitions and data model
// DUITableColumn: CDUITableColumn, one column caption of a table header.
#pragma once

#include "DUIInfoBase.h"
#include "QDString.h"
#include "TQDObjectListIterator.h"

class CDUIManager;
class CDUITable;
class CQDXmlElement;

class CDUITableColumn : public CDUIInfoBase
{
public:
    CDUITableColumn() = default;
    CDUITableColumn(const CDUITableColumn&) = delete;
    ~CDUITableColumn() override = default;
    // Both texts and the element.
    CDUITableColumn& operator=(const CDUITableColumn& other);

    // Keeps the element; the caption as written and as the manager resolves it.
    virtual void Load(CDUIManager* pManager, CDUITable* pTable, CQDXmlElement* pElement);
    virtual const CQDString& GetCaption() const { return m_strCaption; }
    virtual const CQDString& GetCaptionResolved() const { return m_strCaptionResolved; }

private:
    CQDString m_strCaption;
    CQDString m_strCaptionResolved;
};

class CDUITableColumnIterator : public TQDObjectListIterator<CDUITableColumn>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUITableColumnConstIterator : public TQDObjectListConstIterator<CDUITableColumn>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};
