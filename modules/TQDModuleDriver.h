// modules - module drivers
// TQDModuleDriver: the driver of a module whose protocol object needs nothing but construction.
#pragma once

#include <new>

#include "QDException.h"
#include "QDModule.h"

// TQDModuleDriver: NewInstance makes a TObject (EQDMemoryAllocException with the driver's module
// tag when none can be had), DeleteInstance deletes one. No state, no lock.
template <class TObject>
class TQDModuleDriver : public CQDModule
{
public:
    explicit TQDModuleDriver(const char* moduleTag, const char* sourceName)
        : m_szModuleTag(moduleTag), m_szSourceName(sourceName)
    {
    }

    IQDModInstanceIF* NewInstance() override
    {
        TObject* object = new (std::nothrow) TObject();
        if (object == nullptr)
            throw new EQDMemoryAllocException(m_szModuleTag, m_szSourceName, __LINE__);
        return object;
    }

    void DeleteInstance(IQDModInstanceIF* pInstance) override { delete pInstance; }

private:
    const char* m_szModuleTag;
    const char* m_szSourceName;
};
