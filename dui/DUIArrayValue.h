// dui - dialog definitions and data model
// DUIArrayValue: CDUIArrayValue, one value of an item's spare array.
#pragma once

#include "QDVariant.h"
#include "TQDObjectListIterator.h"

class CDUIArrayValue
{
public:
    CDUIArrayValue() = default;
    CDUIArrayValue(const CDUIArrayValue& other) = default;
    virtual ~CDUIArrayValue() = default;
    CDUIArrayValue& operator=(const CDUIArrayValue& other) = default;

    // A copy of the value.
    virtual CQDVariant GetValue() const { return m_Value; }
    // The variant's assignment, which also copies the modified flag.
    virtual void SetValue(const CQDVariant& value) { m_Value = value; }

private:
    CQDVariant m_Value;
};

class CDUIArrayValueIterator : public TQDObjectListIterator<CDUIArrayValue>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUIArrayValueConstIterator : public TQDObjectListConstIterator<CDUIArrayValue>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};
