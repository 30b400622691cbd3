// CoreModule - core communication library
// CBSUSBMacConfigPortCreator: the creator of the port type "BSUSBMacConfig", TIMEOUT and MODEIN_RETRY.
#include "VLPort/BSUSBMacConfigPortCreator.h"

#include "VLPort/BSUSBMacConfigPort.h"
#include "VLPort/USBPluginBinding.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Creates ports for USB devices and keeps the parameters they are built with. Initialize restores
// the default parameters and binds the plug-in, and Terminate unbinds it. Create reads the shared
// table at the time of the call, so a changed value reaches only ports created afterwards.
const char* const kVLPortTypeBSUSBMacConfig = "BSUSBMacConfig";

namespace
{

const char* const kTimeout = "TIMEOUT";
const char* const kModeInRetry = "MODEIN_RETRY";
constexpr size_t kMaxDeviceNameBytes = 1023;

CVLPortCreator::ParameterTable DefaultParameters()
{
    return CVLPortCreator::MakeParameterTable({
        {kTimeout, 15000, 1, 0xFFFFFF},
        {kModeInRetry, 1, 0, 0xFFFF},
    });
}

} // namespace

CBSUSBMacConfigPortCreator& CBSUSBMacConfigPortCreator::GetInstance()
{
    // A function-local static, so the pointer handed to Register stays valid until the program's
    // static objects are destroyed.
    static CBSUSBMacConfigPortCreator s_creator;
    return s_creator;
}

uint32_t CBSUSBMacConfigPortCreator::Initialize()
{
    // Overwrites the shared table, so values set before Initialize are lost.
    GetParameters() = DefaultParameters();
    CUSBPluginBinding::Bind();
    return VL_OK;
}

uint32_t CBSUSBMacConfigPortCreator::Terminate()
{
    CUSBPluginBinding::Unbind();
    return VL_OK;
}

VLPortList CBSUSBMacConfigPortCreator::Create(const std::string& strRest, bool /*bUnicast*/,
                                              const std::string& /*strLocalAddress*/)
{
    const CVLPortCreator::ParameterTable& table = GetParameters();
    VLPortList listPorts;
    // The port is listed even when its device could not be opened; its writes and reads then fail.
    listPorts.push_back(
        new CBSUSBMacConfigPort(strRest, table.at(kTimeout).nValue, table.at(kModeInRetry).nValue));
    return listPorts;
}

uint32_t CBSUSBMacConfigPortCreator::EnumeratePorts(std::vector<std::string>& vecNames)
{
    CUSBPluginBinding::ListDevices(vecNames, kMaxDeviceNameBytes);
    return VL_OK;
}

CVLPortCreator::ParameterTable& CBSUSBMacConfigPortCreator::GetParameters()
{
    // Starts with the defaults, so the table can be read before Initialize has run.
    static CVLPortCreator::ParameterTable s_table = DefaultParameters();
    return s_table;
}

uint32_t SupportBSUSBMacConfig()
{
    return CVLPortCreator::GetInstance().Register(kVLPortTypeBSUSBMacConfig, &CBSUSBMacConfigPortCreator::GetInstance());
}

} // namespace vlq
