// QDApp - window side
// QDCatchObjCException: runs a function and catches the Objective-C exception it raises.
//
// Objective-C++ code here cannot catch an NSException with @try/@catch (the process crashes with
// GCC's runtime); a plain Objective-C file can, and this one does it for the rest.
#pragma once

#ifdef __OBJC__
@class NSException;
#else
typedef struct objc_object NSException;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Runs function(context). An NSException that it raises ends here and is answered (autoreleased in
// the caller's pool); without one, nil. Other exceptions (C++ ones) pass through unchanged.
NSException* QDCatchObjCException(void (*function)(void*), void* context);

#ifdef __cplusplus
}

#include <type_traits>

// The same for any callable: QDCatchObjCException([&] { [view display]; }).
template <class TFunction>
NSException* QDCatchObjCException(TFunction&& function)
{
    using TCallable = std::remove_reference_t<TFunction>;
    return QDCatchObjCException([](void* context) { (*static_cast<TCallable*>(context))(); },
                                const_cast<void*>(static_cast<const void*>(&function)));
}
#endif
