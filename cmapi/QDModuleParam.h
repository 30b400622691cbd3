// cmapi - module engine
// QDModuleParam: CQDModuleParam, one named parameter of a module request.
#pragma once

#include "QDString.h"
#include "QDVariant.h"

// CQDModuleParam: a variant with a name, which is also its key in its collection.
class CQDModuleParam : public virtual CQDVariant
{
public:
    CQDModuleParam();
    CQDModuleParam(const CQDModuleParam& other);
    ~CQDModuleParam() override;

    using CQDVariant::operator=;

    virtual const CQDString& GetName() const;
    // A null name empties it.
    virtual void SetName(const char* name);
    // Copies the value with its modified flag, then the name.
    virtual CQDModuleParam& operator=(const CQDModuleParam& other);

protected:
    CQDString m_strName;
};
