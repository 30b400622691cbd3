// QDConfig fuzz target
// fuzz_device_list_texts: arbitrary device texts (split at the first zero byte) as the address of
// a device's web page and as two rows of the device list. The page address is empty or "http://"
// with a numeric address rebuilt from its bytes; the comparison of two rows is antisymmetric for
// the address column and the text column, and a row equals itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzGuard.h"
#include "QDConfigManager.h"
#include "QDNIFInfoIF.h"
#include "QDNIFListColumn.h"

namespace
{
class CFuzzManager : public CQDConfigManager
{
public:
    CFuzzManager()
    {
        m_ColumnList.AddNew("ModelName")->SetType("String");
        m_ColumnList.AddNew("TCPIP_IPAddress")->SetType("IPv4Address");
    }
    using CQDConfigManager::DeviceWebAddress;
};

class CFuzzRow : public IQDNIFInfoIF
{
public:
    explicit CFuzzRow(const std::string& text) : m_strText(text) {}
    bool GetValue(const char*, CQDVariant&) override { return false; }
    CQDString GetValueString(const char*, bool) override
    {
        return CQDString(static_cast<const void*>(m_strText.data()), static_cast<int>(m_strText.size()));
    }
    void Release() override {}
    int GetState() override { return 0; }

private:
    std::string m_strText;
};

int Sign(int n) { return (n > 0) - (n < 0); }

bool IsPageAddress(const std::string& url)
{
    if (url.empty())
        return true;
    const bool bIPv6 = url.compare(0, 8, "http://[") == 0;
    const std::string prefix = bIPv6 ? "http://[" : "http://";
    const std::string suffix = bIPv6 ? "]/" : "/";
    if (url.size() <= prefix.size() + suffix.size() || url.compare(0, prefix.size(), prefix) != 0 ||
        url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string host = url.substr(prefix.size(), url.size() - prefix.size() - suffix.size());
    return host.find_first_not_of(bIPv6 ? "0123456789abcdef:." : "0123456789.") == std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzManager manager;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    const std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);

    QDFuzzGuarded([&] {
        const CQDString url = CFuzzManager::DeviceWebAddress(
            CQDString(static_cast<const void*>(first.data()), static_cast<int>(first.size())));
        if (!IsPageAddress(std::string(url.GetBuffer(), url.GetLength())))
            std::abort();
    });
    QDFuzzGuarded([&] {
        CFuzzRow a(first);
        CFuzzRow b(second);
        for (int column : {0, 1, 2})
        {
            if (Sign(manager.CompareNIFListItems(&a, &b, column, true)) !=
                    -Sign(manager.CompareNIFListItems(&b, &a, column, true)) ||
                manager.CompareNIFListItems(&a, &a, column, true) != 0)
                std::abort();
        }
    });
    return 0;
}
