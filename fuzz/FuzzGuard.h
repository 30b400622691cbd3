// fuzz - fuzz targets
// FuzzGuard: runs one step of a fuzz target and releases the family exception it may raise.
#pragma once

#include "QDException.h"

template <class TCall>
void QDFuzzGuarded(TCall call)
{
    try
    {
        call();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
}
