// CoreModule tests
// CVLLogCapture: puts a memory channel behind the library logger for one test and restores it after.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>

namespace vlqtest
{

class CVLLogCapture
{
public:
    // Captures records up to the given priority (3 errors only, 6 also information records).
    explicit CVLLogCapture(int nLevel);
    ~CVLLogCapture();

    // The texts of the captured records of that priority, in order.
    std::vector<std::string> Texts(int nPriority) const;
    // Whether one record of that priority has exactly this text.
    bool Has(int nPriority, const std::string& strText) const;
    void Clear();

private:
    class CMemoryChannel;
    Poco::AutoPtr<CMemoryChannel> m_pChannel;
    int m_nPreviousLevel;
};

} // namespace vlqtest
