// fuzz - fuzz targets
// fuzz_options_load: bytes as the user's option file, then CQDConfigOptions::Load over a fixed
// defaults document. The saved file must parse and hold every defaults key; a file the store could
// not use must be kept byte for byte.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "QDConfigOptions.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDSubnetInfoList.h"
#include "QDUnicastInfoList.h"
#include "QDException.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Folder() writes this text to qdres101.dat, which Load takes as its defaults. A key added here
// also needs an entry in kKeys, or a test in HasColumns when it is told apart by dataName;
// otherwise the target would not notice its loss from the saved file.
const char* const kDefaults =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Configs xmlns=\"urn:quindara:options:4.1\">"
    "<Probe><Interval default=\"2000\" min=\"100\" max=\"60000\"/><ExtendSearch default=\"0\"/>"
    "<UnicastAddrList/><IPRangeList/></Probe>"
    "<Timeout><RebootMax default=\"60\" min=\"10\" max=\"600\"/></Timeout>"
    "<Log><Enable default=\"0\"/><FilePath default=\"\"/><FileSize default=\"1\" min=\"1\" max=\"100\"/></Log>"
    "<ColumnList><Column dataName=\"Info_ModelName\" default=\"1\" width=\"150\"/>"
    "<Column dataName=\"TCPIP_IPAddress\" default=\"0\"/></ColumnList>"
    "<MainWindow><Width default=\"800\"/></MainWindow></Configs>\n";
// Every defaults key without "dataName", as option paths.
const char* const kKeys[] = {"Options/Probe/Interval", "Options/Probe/ExtendSearch", "Options/Probe/UnicastAddrList",
                             "Options/Probe/IPRangeList", "Options/Timeout/RebootMax", "Options/Log/Enable",
                             "Options/Log/FilePath", "Options/Log/FileSize", "Options/ColumnList",
                             "Options/MainWindow/Width"};

const std::string& Folder()
{
    // The static initializer runs once per process, so the defaults are written at the first call
    // and shared by every later input.
    static const std::string folder = [] {
        const std::string made = FuzzScratchFolder("qd_fuzz_options");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its folder is handed out.
        std::ofstream(made + "/qdres101.dat", std::ios::binary) << kDefaults;
        return made;
    }();
    return folder;
}

// Two columns of the defaults, each once.
bool HasColumns(CQDXmlDocument& document)
{
    // Both columns have the same tag, so a path alone cannot tell them apart; they are looked up
    // by dataName instead.
    CQDXmlElement* list = document.GetElementByPath("Options/ColumnList", false);
    return list != nullptr && list->FindChildElement("Column", "dataName", "Info_ModelName") != nullptr &&
           list->FindChildElement("Column", "dataName", "TCPIP_IPAddress") != nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input gets a subfolder of its own, so writing it never touches the defaults file one
    // level up.
    const std::string folder = Folder() + "/settings";
    const std::string path = folder + "/OptionSettings.xml";
    const std::string broken = path + ".broken";
    // A copy left by an earlier input must not be taken for the one this Load makes.
    std::remove(broken.c_str());
    const std::string input(reinterpret_cast<const char*>(data), size);
    // From the second input on the folder exists and the call fails, which is expected, so its
    // result is ignored.
    mkdir(folder.c_str(), 0700);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    CQDConfigOptions options;
    try
    {
        options.Load((Folder() + "/qdres101.dat").c_str(), folder.c_str(), "OptionSettings.xml", "/var/log/Operate.log",
                     false, true);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    // The copy is read only when Load reports a recovery; for other inputs nothing is asked of it.
    if (options.IsRecoveredFromBrokenFile() && FuzzReadFile(broken) != input)
        __builtin_trap();
    // The lists the options dialog shows read whatever the file holds.
    try
    {
        CQDUnicastInfoList unicast, starts, ends;
        options.GetUnicastList(&unicast);
        options.GetIPRangeList(&starts, &ends);
        CQDSubnetInfoList subnets;
        options.GetAddressList(&subnets);
        CQDMyDeviceGroupInfoList groups;
        options.GetMyDeviceGroups(&groups);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    CQDXmlDocument saved;
    CQDStringStream text;
    // The text comes from the disk again, not from the options object, so the checks below judge
    // what Load left in the file.
    text.GetString() = FuzzReadFile(path).c_str();
    try
    {
        saved.Parse(&text);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    // Only the presence of a key counts, since its value may rightly come from the input.
    for (const char* key : kKeys)
        if (saved.GetElementByPath(key, false) == nullptr)
            __builtin_trap();
    if (!HasColumns(saved))
        __builtin_trap();
    return 0;
}
