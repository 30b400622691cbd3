// fuzz - fuzz targets
// fuzz_config_script_calls: any of the configuration manager's script functions called with
// arguments cut from the input, on a record whose property tree the input builds, with or
// without a device being set and a calling record. Only family exceptions may come out; nothing
// may crash or leak.
//
// Input: byte 0 the function, byte 1 the argument count (0 to 4), byte 2 flags (1: the record is
// the device being set, 2: the call carries the record); then fields separated by 0x1F, the
// arguments first (first character 'i' int, 'b' bool, 'l' long, else text), and after a 0x1E the
// tree, one "path<TAB>kind<TAB>value" per field (kind as for arguments). A certificate path
// argument names a file in a private folder that holds the argument's text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGuard.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDScriptParams.h"
#include "QDTargetLock.h"
#include "QDVariant.h"

namespace
{
const char* const kFunctions[] = {
    // the base's eleven
    "ExtendRefreshData", "ExtendGetConfigValue", "ExtendIsProxyEnable", "ExtendGetProxyAddress", "ExtendGetProxyPort",
    "ExtendGetVerInfoValue", "ExtendGetVerInfoCount", "ExtendExecOperation", "ExtendOutputData", "ExtendExecCommand",
    "ExtendGetAppName",
    // the configuration operations' fourteen
    "ExtendFactReset", "ExtendOptionSetting", "ExtendSetNewPassword", "ExtendEndDeviceSetting",
    "ExtendExecBuiltinCommand", "ExtendReplacePropertyInfo", "ExtendGetDeviceProperty", "ExtendResetScanFolder",
    "ExtendSetOperatingIndex", "ExtendExecPeculiarOperation", "ExtendTftpImportCertificate",
    "ExtendIsSNMPv1v2Enable_RW", "ExtendGetLinkModeFlag", "ExtendAddProperty"};
constexpr size_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);
constexpr char kFieldSeparator = '\x1f';
constexpr char kTreeSeparator = '\x1e';

// The manager with its requests and the steps of the other operations kept from running: only the
// script functions themselves are under test.
class CFuzzManager : public CQDConfigManager
{
public:
    void SetSettingRecord(CQDCfgNIFInfo* pRecord) { m_pSettingNIFInfo = pRecord; }
    void PostRequest(int, QD_CALLBACK_FUNC, void*) override {}
    void PostStartExtendFactReset(int) override {}
    void OnEndDeviceSetting(bool) override {}
    void ShowOptionSetting() override {}
};

CFuzzManager& Manager()
{
    // Lives as long as the process: the record threads that report back may still run at exit.
    static CFuzzManager* pManager = new CFuzzManager();
    return *pManager;
}

const std::string& Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_config_script_calls.XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void SetValue(CQDVariant& value, const std::string& field)
{
    const char kind = field.empty() ? ' ' : field[0];
    const std::string rest = field.empty() ? std::string() : field.substr(1);
    const long number = std::strtol(rest.c_str(), nullptr, 10);
    switch (kind)
    {
    case 'i':
        value.SetInt(static_cast<int>(number));
        break;
    case 'b':
        value.SetBool(number != 0);
        break;
    case 'l':
        value.SetLong(static_cast<int32_t>(number));
        break;
    default:
        value.SetString(CQDString(static_cast<const void*>(field.data()), static_cast<int>(field.size())));
        break;
    }
}

void BuildTree(CQDCfgNIFInfo* pRecord, const std::vector<std::string>& lines)
{
    CQDTargetLock lock(pRecord);
    for (const std::string& line : lines)
    {
        const std::vector<std::string> parts = Split(line, '\t');
        QDFuzzGuarded([&] {
            CQDProperty* pProperty = pRecord->FindProperty(parts[0].c_str(), true);
            if (pProperty != nullptr && parts.size() >= 3)
                SetValue(*pProperty, parts[1] + parts[2]);
        });
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const std::string function = kFunctions[data[0] % kFunctionCount];
    const size_t count = data[1] % 5;
    const bool bSetting = (data[2] & 1) != 0;
    const bool bUser = (data[2] & 2) != 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t treeStart = rest.find(kTreeSeparator);
    std::vector<std::string> fields = Split(rest.substr(0, treeStart), kFieldSeparator);
    const std::vector<std::string> tree =
        treeStart == std::string::npos ? std::vector<std::string>() : Split(rest.substr(treeStart + 1), kFieldSeparator);
    fields.resize(count < fields.size() ? fields.size() : count);

    CFuzzManager& manager = Manager();
    auto* pRecord = new CQDCfgNIFInfo(0);
    BuildTree(pRecord, tree);
    manager.SetSettingRecord(bSetting ? pRecord : nullptr);

    CQDScriptParams params;
    std::string certificate;
    for (size_t i = 0; i < count; ++i)
    {
        CQDVariant* pArgument = params.AddNew();
        if (function == "ExtendTftpImportCertificate" && i == 0)
        {
            // The file holds the argument; its path lies in the target's own folder.
            certificate = Folder() + "/cert.bin";
            if (FILE* pFile = std::fopen(certificate.c_str(), "wb"))
            {
                std::fwrite(fields[i].data(), 1, fields[i].size(), pFile);
                std::fclose(pFile);
            }
            pArgument->SetString(certificate.c_str(), QD_CHARSET_UTF8);
            continue;
        }
        SetValue(*pArgument, fields[i]);
    }
    QDFuzzGuarded([&] { manager.CallFunction(function.c_str(), params, 0, bUser ? pRecord : nullptr); });

    manager.SetSettingRecord(nullptr);
    QDFuzzGuarded([&] {
        pRecord->Stop();
        pRecord->StopCommandThread();
    });
    manager.GetScriptCompletions().RemoveRecord(pRecord);
    delete pRecord;
    if (!certificate.empty())
        std::remove(certificate.c_str());
    return 0;
}
