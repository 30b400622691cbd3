// fuzz - fuzz targets
// fuzz_device_caches: any bytes as the texts a device reports (split at zero bytes into the nine
// texts besides its MAC address) that "DeviceCaches.xml" keeps: the entry is saved, a new start
// reads the file with nothing kept aside, and each text comes back as a head of its cleaned form
// that ends at a character boundary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "QDDeviceText.h"
#include "QDException.h"
#include "QDMyDeviceCaches.h"
#include "QDNIFInfoIF.h"

namespace
{
const char* const kMAC = "001122334455";
const char* const kProperties[] = {"ModelName",   "IPAddress",   "NetworkVersion", "MainBodyVersion", "BonjourName",
                                   "SysLocation", "MSPrintServer", "PrinterID",    "ProbedRoute"};

class CFuzzRecord : public IQDNIFInfoIF
{
public:
    bool GetValue(const char*, CQDVariant&) override { return false; }
    CQDString GetValueString(const char* name, bool) override
    {
        if (std::string(name) == "MACAddress")
            return CQDString(kMAC);
        const std::string& text = m_Texts[name];
        return CQDString(static_cast<const void*>(text.data()), static_cast<int>(text.size()));
    }
    void Release() override {}
    int GetState() override { return 0; }

    std::map<std::string, std::string> m_Texts;
};

const std::string& Folder()
{
    static const std::string folder = FuzzScratchFolder("qd_fuzz_caches") + "/settings";
    return folder;
}

// The cleaned text as the caches keep it, before any clipping.
std::string Cleaned(const std::string& text)
{
    const CQDString clean = QDCleanDeviceText(CQDString(static_cast<const void*>(text.data()), static_cast<int>(text.size())));
    return std::string(clean.GetBuffer(), static_cast<size_t>(clean.GetLength()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CFuzzRecord record;
    size_t start = 0;
    for (const char* property : kProperties)
    {
        const size_t end = std::min(input.find('\0', start), input.size());
        record.m_Texts[property] = start < input.size() ? input.substr(start, end - start) : std::string();
        start = end + 1;
    }
    std::remove((Folder() + "/DeviceCaches.xml").c_str());
    try
    {
        CQDMyDeviceCaches caches;
        caches.Load(Folder().c_str());
        caches.Update(&record);
        caches.Save(false);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    CQDMyDeviceCaches next;
    try
    {
        next.Load(Folder().c_str());
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    if (next.GetBrokenCopy().GetLength() != 0)
        __builtin_trap();
    const TQDDeviceCacheMap cache = next.GetCache(kMAC);
    for (const char* property : kProperties)
    {
        const auto it = cache.find(property);
        if (it == cache.end())
            __builtin_trap();
        const std::string kept(it->second.GetBuffer(), static_cast<size_t>(it->second.GetLength()));
        const std::string whole = Cleaned(record.m_Texts[property]);
        if (whole.compare(0, kept.size(), kept) != 0 ||
            (kept.size() < whole.size() && (static_cast<unsigned char>(whole[kept.size()]) & 0xC0) == 0x80))
            __builtin_trap();
    }
    return 0;
}
