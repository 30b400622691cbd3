// Window tests
// TraceCapture: every trace line a piece of code writes, with tracing switched on for it.
#pragma once

#include <functional>
#include <string>

// Switches tracing on (every level), runs the body, switches it off again and gives what reached
// standard error meanwhile.
std::string TracedOutput(const std::function<void()>& body);
