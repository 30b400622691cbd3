// modules - module drivers
// QDBSUSB: CQDBSUSB, the USB module's instance: the transport stream to devices attached by USB.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "QDByteArray.h"
#include "QDLockableObject.h"
#include "QDModInstanceIF.h"
#include "QDStream.h"
#include "QDString.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;

// The module tag of every exception of the USB module.
constexpr const char* QDBSUSB_MODULE = "QDMDBSUSB";

// One reply of the last exchange: the device that sent it and its bytes as the port gave them.
struct QDUSB_RECVDATA
{
    CQDString device;
    CQDByteArray data;
};

// Function types of the constant "FuncType".
enum : int
{
    QDUSB_FUNC_NONE = 0,
    QDUSB_FUNC_PROBE = 1,
    QDUSB_FUNC_REBOOT_POLLING = 2
};

// CQDBSUSB: the child instance through which the QDPC engine reaches devices attached by USB.
// One Write is one whole exchange: the request goes to every device of the list (a search, "Probe":
// every attached device; any other use: the target's "Device"), through one core-library
// "BSUSBMacConfig" port per device, and every reply is kept; each Read hands out one of them (the
// head that fits the reader's buffer) and, in a search, records its device in the target's
// "Device". Open, Write, Read and Close run on one thread; Stop may come from any other (the flag
// is atomic). The port type's "TIMEOUT" and "MODEIN_RETRY" are shared by every user of the type:
// every instance sets them and creates its port under one lock, so each port is made with its own
// instance's values.
class CQDBSUSB : public IQDModInstanceIF, public IQDStream, public CQDLockableObject
{
public:
    CQDBSUSB();
    CQDBSUSB(const CQDBSUSB&) = delete;
    CQDBSUSB& operator=(const CQDBSUSB&) = delete;
    ~CQDBSUSB() override;

    // Module instance interface. ForwardToEach keeps owner, parameters and controller (null
    // parameters: EQDInvalidParamException) and makes no sub-instances.
    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Closes and empties both lists.
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    IQDStream* GetSendStream() override;
    IQDStream* GetRecvStream() override;
    // Not supported: EQDUnsupportedException, whatever the parameters.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Sets the stop flag: Write fails before the next device, Read at once or within 100 ms.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Status 1 (no valid reply): EQDTimeoutException in a search, EQDIOException otherwise.
    void SetLastPacketStatus(int status) override;
    virtual bool IsStopRequested() const;

    // Stream interface.
    CQDString GetClassName() const override;
    const char* GetTypeName() const override;
    // Loads the options and builds the device list (the mode is ignored); open already: only
    // reloads the parameters. A "Device" that is not a text fails and leaves the stream closed.
    void Open(int mode) override;
    bool IsOpen() const override;
    // Closed; the lists are kept.
    void Close() override;
    // The next reply (its byte count; 0 for an empty reply), or 0 after "timeout" ms when there is
    // none. A buffer shorter than the reply: EQDIOException, the reply kept.
    int Read(void* buffer, int length) override;
    // The exchange with every device of the list; replies of the previous one are dropped.
    void Write(const void* data, int length) override;
    void Flush() override;
    void Seek(int position) override;
    int GetSize() override;
    void Remove() override;
    // Does not delete: the stream is the instance itself.
    void Release() override;

    // The replying device into the target's "Device" (searches only).
    virtual void SetDevice(const CQDString& device);
    // "toPort", "FuncType", "timeout", "retry" from the constants of the owner's scope.
    virtual void LoadConstOptions(CQDModuleController* pController, CQDModuleInstance* pOwner,
                                  CQDModuleParamCollection* pParams);
    // "timeout", "retry", "toPort" from the parameters.
    virtual void LoadParams(CQDModuleParamCollection* pParams);

protected:
    // One device: the port made under the shared lock, the request written and a reply awaited up
    // to "retry" times; the result code (0: the reply is in reply).
    virtual uint32_t ExchangeWith(const CQDString& device, const std::string& request, std::string& reply);

    CQDModuleController* m_pController;
    CQDModuleInstance* m_pModuleInstance;
    CQDModuleParamCollection* m_pParams;
    bool m_bOpen;
    int m_nTimeout;
    int m_nRetry;
    int m_nToPort;
    std::list<CQDString> m_DeviceList;
    std::list<QDUSB_RECVDATA> m_RecvDataList;
    std::atomic<bool> m_bStop;
    int m_eFuncType;

private:
    // Held while the port type's parameters are set and a port is made from them.
    static std::mutex& PortTypeSync();
};
