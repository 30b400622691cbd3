// cmapi tests
// DefineTestSupport: helpers of the definition loader tests.
#include "DefineTestSupport.h"

TQDExceptionHolder Raised(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (EQDException* ex)
    {
        return TQDExceptionHolder(ex);
    }
    return TQDExceptionHolder();
}
