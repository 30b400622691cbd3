// QDApp - window side
// QDPerformOnMainThread: runs view work on the main thread while the calling thread waits.
#pragma once

#include <functional>

// Runs the function on the main thread and returns once it has run; on the main thread itself it
// runs at once. The main thread must be running its run loop (in the default, modal panel or event
// tracking mode) for a call from another thread to go through. What the function throws, a C++
// exception or an NSException, reaches the caller as if the function had run on its thread.
void QDPerformOnMainThread(const std::function<void()>& function);
