// QDApp - window side
// QDCoreCall: a call into the core from a window's action, with nothing thrown back.
#include "QDCoreCall.h"

#include "QDException.h"
#include "QDTrace.h"

bool QDCallCore(const char* szModule, const char* szFile, int nLine, const std::function<void()>& call)
{
    try
    {
        call();
        return true;
    }
    catch (EQDException* pException)
    {
        if (pException != nullptr)
        {
            TraceObject(szModule, szFile, nLine, pException);
            pException->Delete();
        }
    }
    catch (...)
    {
    }
    return false;
}
