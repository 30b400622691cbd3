// cmapi tests
// DefineTestSupport: helpers of the definition loader tests.
#pragma once

#include <functional>

#include "QDException.h"

// Runs body; the family exception it raised (null when none), released when the holder goes.
TQDExceptionHolder Raised(const std::function<void()>& body);
