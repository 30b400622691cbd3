// QDModules fuzz target
// fuzz_reboot_timeout_list: arbitrary text as the reboot polling's "timeoutList" option. The
// parse keeps one pair per entry that holds a ",", never more pairs than entries; the chosen
// receive time-out is an entry's or 10000 ms, and never above the cap.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "QDRebootPolling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CQDRebootPolling::TTimeoutList list;
    CQDRebootPolling::ParseTimeoutList(CQDString(static_cast<const void*>(text.data()), static_cast<int>(text.size())),
                                       list);
    size_t entries = 1;
    for (char c : text)
        entries += c == '|' ? 1 : 0;
    if (list.size() > entries)
        std::abort();
    for (int64_t elapsed : {int64_t(-1), int64_t(0), int64_t(5000), int64_t(1) << 40})
        for (int32_t cap : {0, 2000, 300000})
        {
            const int32_t chosen = CQDRebootPolling::ChooseTimeout(list, elapsed, cap);
            if (chosen > cap)
                std::abort();
            bool known = chosen == std::min(10000, cap);
            for (const auto& entry : list)
                known = known || chosen == std::min(entry.second, cap);
            if (!known)
                std::abort();
        }
    return 0;
}
