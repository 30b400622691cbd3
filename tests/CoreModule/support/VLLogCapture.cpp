// CoreModule tests
// CVLLogCapture: puts a memory channel behind the library logger for one test and restores it after.
#include "support/VLLogCapture.h"

#include <algorithm>

#include <Poco/NullChannel.h>

#include "VLLog/VLLog.h"

namespace vlqtest
{

// Keeps log messages in memory so that a test can ask which texts were logged at a priority. The
// constructor notes the logger's level, installs the channel and sets the requested level; the
// destructor passes an empty channel pointer and puts the level back. Logging and queries share
// the record list under the channel's mutex.
class CVLLogCapture::CMemoryChannel : public Poco::Channel
{
public:
    void log(const Poco::Message& msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecRecords.emplace_back(static_cast<int>(msg.getPriority()), msg.getText());
    }

    std::vector<std::pair<int, std::string>> Records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is made under the lock, so Texts can walk it while other threads go on logging.
        return m_vecRecords;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecRecords.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, std::string>> m_vecRecords;
};

// The old level is read in the initializer list, before setLevel in the body replaces it.
CVLLogCapture::CVLLogCapture(int nLevel)
    : m_pChannel(new CMemoryChannel), m_nPreviousLevel(vlq::CVLLog::GetLogger().getLevel())
{
    vlq::CVLLog::SetChannel(m_pChannel);
    vlq::CVLLog::GetLogger().setLevel(nLevel);
}

CVLLogCapture::~CVLLogCapture()
{
    vlq::CVLLog::SetChannel(Poco::Channel::Ptr());
    vlq::CVLLog::GetLogger().setLevel(m_nPreviousLevel);
}

std::vector<std::string> CVLLogCapture::Texts(int nPriority) const
{
    std::vector<std::string> vecTexts;
    for (const auto& record : m_pChannel->Records())
    {
        if (record.first == nPriority)
            vecTexts.push_back(record.second);
    }
    return vecTexts;
}

bool CVLLogCapture::Has(int nPriority, const std::string& strText) const
{
    const auto vecTexts = Texts(nPriority);
    return std::find(vecTexts.begin(), vecTexts.end(), strText) != vecTexts.end();
}

void CVLLogCapture::Clear()
{
    m_pChannel->Clear();
}

} // namespace vlqtest
