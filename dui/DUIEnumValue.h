// dui - dialog definitions and data model
// DUIEnumValue: CDUIEnumValue, one entry of a data type's enumeration.
#pragma once

#include "QDString.h"
#include "TQDObjectListIterator.h"

// CDUIEnumValue: the value text, the caption shown for it and the caption's shortcut.
class CDUIEnumValue
{
public:
    CDUIEnumValue() = default;
    CDUIEnumValue(const CDUIEnumValue& other) = default;
    virtual ~CDUIEnumValue() = default;
    CDUIEnumValue& operator=(const CDUIEnumValue& other) = default;

    virtual const CQDString& GetValue() const { return m_strValue; }
    virtual void SetValue(const char* szValue) { m_strValue = szValue; }
    virtual const CQDString& GetCaption() const { return m_strCaption; }
    virtual void SetCaption(const char* szCaption) { m_strCaption = szCaption; }
    virtual const CQDString& GetShortcut() const { return m_strShortcut; }
    virtual void SetShortcut(const char* szShortcut) { m_strShortcut = szShortcut; }

private:
    CQDString m_strValue;
    CQDString m_strCaption;
    CQDString m_strShortcut;
};

class CDUIEnumValueIterator : public TQDObjectListIterator<CDUIEnumValue>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUIEnumValueConstIterator : public TQDObjectListConstIterator<CDUIEnumValue>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};
