// QDStdShare tests
// FamilyExceptionCapture: runs a call and hands back the EQDException it threw, for inspection.
#pragma once

#include <string>

#include "QDException.h"

// The family exception that fn threw (released when the holder goes), or an empty holder.
template <class TFn>
TQDExceptionHolder CatchFamily(TFn&& fn)
{
    try
    {
        fn();
    }
    catch (EQDException* pEx)
    {
        return TQDExceptionHolder(pEx);
    }
    return TQDExceptionHolder();
}

// The class name of the family exception that fn threw, or "" when it threw none.
template <class TFn>
std::string ThrownName(TFn&& fn)
{
    TQDExceptionHolder ex = CatchFamily(fn);
    return ex ? std::string(ex->GetName().GetBuffer()) : std::string();
}

// The path and code of an EQDIOException or EQDOpenException.
struct SPathError
{
    std::string strName;
    std::string strPath;
    int nCode = 0;
};

template <class TFn>
SPathError CatchPathError(TFn&& fn)
{
    SPathError result;
    TQDExceptionHolder ex = CatchFamily(fn);
    if (!ex)
        return result;
    result.strName = ex->GetName().GetBuffer();
    if (auto* pPath = dynamic_cast<EQDPathErrorException*>(ex.get()))
    {
        result.strPath = pPath->GetFilePath().GetBuffer();
        result.nCode = pPath->GetSystemErrorCode();
    }
    return result;
}
