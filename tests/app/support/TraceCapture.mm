// Window tests
// TraceCapture: every trace line a piece of code writes, with tracing switched on for it.
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "QDTrace.h"

std::string TracedOutput(const std::function<void()>& body)
{
    const std::string plist = testing::TempDir() + "window-test-trace.plist";
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
                            "<key>TRACE_FLAG</key><true/></dict>\n</plist>\n";
    TraceInitialize("QDTest", "TraceCapture", __LINE__, "", "", 0, "", plist.c_str(), 0);
    testing::internal::CaptureStderr();
    body();
    const std::string out = testing::internal::GetCapturedStderr();
    TraceInitialize("QDTest", "TraceCapture", __LINE__, "", "", 0, "", nullptr, 0);
    return out;
}
