// addressbook - address-book exchange
// QDRequireObject: QDRequire, a pointer that must not be null.
#pragma once

#include "QDException.h"

// The pointer; EQDNullObjectException (module "QDStd", file szFile) when it is null.
template <class T>
T* QDRequire(T* pObject, const char* szFile)
{
    if (pObject == nullptr)
        QD_THROW(EQDNullObjectException, "QDStd", szFile);
    return pObject;
}
