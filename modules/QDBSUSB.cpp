// modules - module drivers
// QDBSUSB: CQDBSUSB, the USB module's instance: the transport stream to devices attached by USB.
#include "QDBSUSB.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDStopWatch.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "VLPort/VLPortCreator.h"

namespace
{
constexpr const char* kFile = "QDBSUSB";
constexpr const char* kClassName = "CQDBSUSB";
constexpr const char* kTypeName = "BSUSB";
constexpr const char* kCallMethodName = "void CQDBSUSB::CallMethod( CQDModuleInstance* , CQDModuleParamCollection* )";
constexpr const char* kPortType = "BSUSBMacConfig";
constexpr const char* kParameterModeInRetry = "BSUSBMacConfig:MODEIN_RETRY";
constexpr const char* kParameterTimeout = "BSUSBMacConfig:TIMEOUT";
constexpr const char* kDeviceProperty = "Device";
constexpr int kDefaultTimeout = 15000;
constexpr int kDefaultRetry = 1;
// The empty wait of Read looks at the stop flag this often.
constexpr int kWaitSliceMs = 100;
// Port result codes that this class tells apart. ExchangeWith repeats a request on the time-out
// code alone, and Write turns that code into a time-out exception rather than an I/O one.
constexpr uint32_t kResultTimeout = 0x80000007u;
// Returned by ExchangeWith itself when the creator reports success but hands back no usable port.
constexpr uint32_t kResultNoPort = 0x80000003u;
constexpr int kStatusNoReply = 1;

// Exceptions are thrown as pointers. The line comes in as an argument so that the exception names
// the place of the check, not this helper.
[[noreturn]] void ThrowNotOpen(int line) { throw new EQDOpenException(QDBSUSB_MODULE, kFile, line, kClassName, 0); }

[[noreturn]] void ThrowIO(int line) { throw new EQDIOException(QDBSUSB_MODULE, kFile, line, nullptr, 0); }
} // namespace

CQDBSUSB::CQDBSUSB()
    : m_pController(nullptr), m_pModuleInstance(nullptr), m_pParams(nullptr), m_bOpen(false),
      m_nTimeout(kDefaultTimeout), m_nRetry(kDefaultRetry), m_nToPort(0), m_bStop(false), m_eFuncType(QDUSB_FUNC_NONE)
{
}

CQDBSUSB::~CQDBSUSB()
{
    m_bOpen = false;
    m_DeviceList.clear();
    m_RecvDataList.clear();
}

// One mutex for all instances: the port parameters it guards are set by name on the single shared
// port creator.
std::mutex& CQDBSUSB::PortTypeSync()
{
    static std::mutex s_Sync;
    return s_Sync;
}

// Must run before Open, which throws on a null controller, instance or parameter collection. The
// check comes before the assignments, so a rejected call leaves the earlier pointers in place.
void CQDBSUSB::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pParams == nullptr)
        QD_THROW(EQDInvalidParamException, QDBSUSB_MODULE, kFile);
    m_pModuleInstance = pInstance;
    m_pParams = pParams;
    m_pController = pParams->GetModuleController();
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

void CQDBSUSB::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    Close();
    m_DeviceList.clear();
    m_RecvDataList.clear();
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

// Both directions are this one object: Write performs the exchange and queues the replies, Read
// hands them out.
IQDStream* CQDBSUSB::GetSendStream() { return this; }

IQDStream* CQDBSUSB::GetRecvStream() { return this; }

void CQDBSUSB::CallMethod(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    QD_THROW_ARGS(EQDUnsupportedException, QDBSUSB_MODULE, kFile, kCallMethodName);
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

// Only raises the flag. Read looks at it on entry and once per wait slice, Write before each
// device, so an exchange already under way with a device runs to its end first.
void CQDBSUSB::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) { m_bStop = true; }

// Only the no-reply status has an effect. While probing it is a time-out, otherwise an I/O error.
void CQDBSUSB::SetLastPacketStatus(int status)
{
    QD_WRAP_BEGIN
    if (status != kStatusNoReply)
        return;
    if (m_eFuncType == QDUSB_FUNC_PROBE)
        QD_THROW(EQDTimeoutException, QDBSUSB_MODULE, kFile);
    ThrowIO(__LINE__);
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

bool CQDBSUSB::IsStopRequested() const { return m_bStop; }

CQDString CQDBSUSB::GetClassName() const { return kClassName; }

const char* CQDBSUSB::GetTypeName() const { return kTypeName; }

void CQDBSUSB::Open(int /*mode*/)
{
    QD_WRAP_BEGIN
    if (m_bOpen)
    {
        // Opening an open stream only refreshes the parameters; the device list and the function
        // type stay as they were.
        LoadParams(m_pParams);
        return;
    }
    // Constants first, then parameters: LoadParams falls back to the current members, so a
    // parameter overrides a constant. With a constant timeout of 5000, a parameter of 3000 gives
    // 3000 and no parameter leaves 5000. The function type must also be known before the device
    // list is built.
    LoadConstOptions(m_pController, m_pModuleInstance, m_pParams);
    LoadParams(m_pParams);
    m_DeviceList.clear();
    if (m_eFuncType != QDUSB_FUNC_PROBE)
    {
        // Outside a probe the one device is the one named in the target. Without a target or that
        // property the list stays empty, and Write then sends nothing and reports no error.
        if (CQDTarget* pTarget = m_pParams->GetTarget())
        {
            CQDTargetLock lock(pTarget);
            if (const CQDProperty* pDevice = pTarget->GetRootProperty()->FindProperty(kDeviceProperty, false))
                m_DeviceList.push_back(pDevice->GetString());
        }
    }
    else
    {
        // A probe addresses every attached device. A failed enumeration leaves the list empty and
        // the stream still opens.
        std::vector<std::string> names;
        if (vlq::CVLPortCreator::GetInstance().EnumeratePorts(kPortType, names) == 0)
            for (const std::string& name : names)
                m_DeviceList.emplace_back(name.c_str());
    }
    m_bOpen = true;
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

bool CQDBSUSB::IsOpen() const { return m_bOpen; }

// Keeps the lists: the next Open rebuilds the devices and the next Write drops old replies.
void CQDBSUSB::Close() { m_bOpen = false; }

// Returns one queued reply per call, in the order the devices answered. A result of 0 means an
// empty reply or an expired wait.
int CQDBSUSB::Read(void* buffer, int length)
{
    QD_WRAP_BEGIN
    if (buffer == nullptr)
        QD_THROW(EQDInvalidParamException, QDBSUSB_MODULE, kFile);
    if (!m_bOpen)
        ThrowNotOpen(__LINE__);
    if (IsStopRequested())
    {
        m_RecvDataList.clear();
        QD_THROW(EQDStopFunctionException, QDBSUSB_MODULE, kFile);
    }
    if (!m_RecvDataList.empty())
    {
        const QDUSB_RECVDATA& record = m_RecvDataList.front();
        // A reply longer than the reader's buffer gives its head, as a datagram does; the reader
        // judges it.
        const int size = std::min(record.data.GetSize(), std::max(length, 0));
        if (size > 0)
        {
            std::memcpy(buffer, record.data.GetData(), static_cast<size_t>(size));
            SetDevice(record.device);
        }
        // The whole record goes, even if only its head was copied: a 100-byte reply read into 40
        // bytes loses the other 60, and the next Read starts with the next device's reply. The
        // record is a reference into the list, so this must follow its last use.
        m_RecvDataList.pop_front();
        return size > 0 ? size : 0;
    }
    // Replies come only inside Write: an empty list waits out the time-out, watching for a stop.
    for (int elapsed = 0; elapsed < m_nTimeout;)
    {
        // Each slice is measured, since a sleep may last longer than asked. A time-out of 250
        // takes about three slices; one of 0 or below never enters the loop.
        CQDStopWatch watch(m_nTimeout);
        watch.Start();
        if (IsStopRequested())
            QD_THROW(EQDStopFunctionException, QDBSUSB_MODULE, kFile);
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
        watch.Update();
        elapsed += watch.GetElapsedTime();
    }
    return 0;
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

void CQDBSUSB::Write(const void* data, int length)
{
    QD_WRAP_BEGIN
    if (!m_bOpen)
        ThrowNotOpen(__LINE__);
    // Replies to an earlier request must not be read as answers to this one.
    m_RecvDataList.clear();
    LoadParams(m_pParams);
    const std::string request(static_cast<const char*>(data), data != nullptr && length > 0 ? static_cast<size_t>(length) : 0);
    for (const CQDString& device : m_DeviceList)
    {
        uint32_t code = 0;
        std::string reply;
        try
        {
            if (IsStopRequested())
                QD_THROW(EQDStopFunctionException, QDBSUSB_MODULE, kFile);
            code = ExchangeWith(device, request, reply);
        }
        catch (...)
        {
            // A stop or any other exception closes the stream before it goes on to the caller, so
            // a new Open is needed.
            Close();
            throw;
        }
        if (code == 0)
        {
            // An empty reply is queued too; Read then returns 0 for it at once instead of waiting.
            QDUSB_RECVDATA record;
            record.device = device;
            if (!reply.empty())
                record.data.Append(reply.data(), static_cast<int>(reply.size()));
            m_RecvDataList.push_back(record);
            continue;
        }
        // A search asks every attached device: one that does not answer is no error.
        if (m_eFuncType == QDUSB_FUNC_PROBE)
            continue;
        // Outside a probe the first failure ends the request. While polling for a reboot, every
        // failure code is reported as a time-out.
        Close();
        if (m_eFuncType == QDUSB_FUNC_REBOOT_POLLING || code == kResultTimeout)
            QD_THROW(EQDTimeoutException, QDBSUSB_MODULE, kFile);
        ThrowIO(__LINE__);
    }
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

uint32_t CQDBSUSB::ExchangeWith(const CQDString& device, const std::string& request, std::string& reply)
{
    vlq::CVLPortCreator& creator = vlq::CVLPortCreator::GetInstance();
    vlq::VLPortList ports;
    {
        // Held from setting the parameters until the port is created, or another instance could
        // change them in between. It is released before the exchange, so a slow device does not
        // hold up other instances.
        std::lock_guard<std::mutex> lock(PortTypeSync());
        // "retry" 0 or below still makes one attempt; the mode switch then gets no repetition.
        uint32_t code = creator.SetParameter(kParameterModeInRetry, std::max(0, m_nRetry));
        if (code == 0)
            code = creator.SetParameter(kParameterTimeout, m_nTimeout);
        if (code == 0)
        {
            // For a device named "X" and port 69 this gives "BSUSBMacConfig:X:69".
            const std::string spec =
                std::string(kPortType) + ":" + device.GetBuffer() + ":" + std::to_string(m_nToPort);
            code = creator.Create(spec, ports, false, std::string());
        }
        if (code != 0)
            return code;
    }
    if (ports.empty() || ports.front().isNull())
        return kResultNoPort;
    vlq::IVLPort& port = *ports.front();
    // The retry value counts attempts in total: 3 sends the request at most three times, 1 or less
    // sends it once. Only a read that times out is repeated; a failed write returns at once,
    // whatever its code.
    for (int attempt = 0;;)
    {
        uint32_t written = 0;
        uint32_t code = port.Write(request, written);
        if (code != 0)
            return code;
        reply.clear();
        code = port.Read(reply, nullptr);
        if (code != kResultTimeout || ++attempt >= m_nRetry)
            return code;
    }
}

void CQDBSUSB::Flush() {}

void CQDBSUSB::Seek(int /*position*/) {}

int CQDBSUSB::GetSize() { return 0; }

void CQDBSUSB::Remove() {}

void CQDBSUSB::Release() {}

// Only a probe records the device, as Read delivers its reply, so the target names the sender of
// the last non-empty reply read.
void CQDBSUSB::SetDevice(const CQDString& device)
{
    CQDTarget* pTarget = m_pParams != nullptr ? m_pParams->GetTarget() : nullptr;
    if (pTarget == nullptr || m_eFuncType != QDUSB_FUNC_PROBE)
        return;
    CQDTargetLock lock(pTarget);
    pTarget->GetRootProperty()->FindProperty(kDeviceProperty, true)->SetString(device);
}

// A constant that does not resolve leaves its member unchanged. A function type other than the two
// names compared here means none.
void CQDBSUSB::LoadConstOptions(CQDModuleController* pController, CQDModuleInstance* pOwner,
                                CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    if (pController == nullptr || pOwner == nullptr)
        QD_THROW(EQDInvalidParamException, QDBSUSB_MODULE, kFile);
    CQDString value;
    if (QDResolveInstanceConst(pController, pOwner, "toPort", value))
        m_nToPort = value.ToLong(0);
    if (QDResolveInstanceConst(pController, pOwner, "FuncType", value))
        m_eFuncType = value.Compare("Probe") == 0             ? QDUSB_FUNC_PROBE
                      : value.Compare("RebootPolling") == 0 ? QDUSB_FUNC_REBOOT_POLLING
                                                            : QDUSB_FUNC_NONE;
    if (QDResolveInstanceConst(pController, pOwner, "timeout", value))
        m_nTimeout = value.ToLong(0);
    if (QDResolveInstanceConst(pController, pOwner, "retry", value))
        m_nRetry = value.ToLong(0);
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

// Runs on every Open and Write, so a changed parameter takes effect with the next request.
void CQDBSUSB::LoadParams(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pParams == nullptr)
        QD_THROW(EQDInvalidParamException, QDBSUSB_MODULE, kFile);
    if (const CQDModuleParam* pTimeout = pParams->Find("timeout"))
        m_nTimeout = pTimeout->ToLong(m_nTimeout);
    if (const CQDModuleParam* pRetry = pParams->Find("retry"))
        m_nRetry = pRetry->ToLong(m_nRetry);
    if (const CQDModuleParam* pToPort = pParams->Find("toPort"))
        m_nToPort = pToPort->ToLong(m_nToPort);
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}
