// Test helpers of the SNMP module: an engine running the SNMP driver over the socket module, the
// progress events it posts, and a scripted SNMP responder on the loopback.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Poco/Net/DatagramSocket.h>

#include "QDCMApi.h"
#include "QDCustomCallbackIF.h"
#include "VLProtocol/VLPacket.h"

class CQDModuleParamCollection;
class CQDTarget;

// The community of the requests in the SNMP tests (the engine's setting).
extern const char* const kSNMPTestCommunity;

// The engine with the library's drivers (the SNMP driver, the socket module) and the recording test
// transport "QDMDTestSock"; the mapping and SNMP document texts go into an in-memory archive.
// Progress events are recorded as "<event>:<value>".
class CSNMPTestEngine : public IQDCustomCallbackIF
{
public:
    CSNMPTestEngine(const std::string& mapping, const std::string& snmp, const std::string& scripts = std::string());
    ~CSNMPTestEngine() override;
    CSNMPTestEngine(const CSNMPTestEngine&) = delete;
    CSNMPTestEngine& operator=(const CSNMPTestEngine&) = delete;

    CQDCMApi& Api() { return m_Api; }
    // A target of the engine addressed to 127.0.0.1:port.
    CQDTarget* NewTarget(int nPort);
    // A synchronous request; with bProgress a progress listener is set.
    void Request(CQDTarget* pTarget, const char* instancePath, const char* packetList, CQDModuleParamCollection* pParams,
                 bool bProgress = false);
    // The progress events posted so far, in order.
    std::vector<std::string> Events();

    void OnCallback(CQDCallbackInfo* pRecord) override;
    void RemoveCallbacks(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam) override;

private:
    std::string m_strArchive;
    CQDCMApi m_Api;
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::atomic<int> m_nRecords{0};
    std::vector<CQDTarget*> m_Targets;
};

// A property's value as text ("<none>" when it does not exist).
std::string PropertyText(CQDTarget* pTarget, const char* path);

// A scripted SNMP peer on 127.0.0.1: each datagram that decodes as SNMP is handed to the script,
// which answers with datagrams to send back (maybe none).
class CSNMPResponder
{
public:
    using Script = std::function<std::vector<std::string>(const vlq::IVLPacket& request)>;
    explicit CSNMPResponder(Script script);
    ~CSNMPResponder();
    CSNMPResponder(const CSNMPResponder&) = delete;
    CSNMPResponder& operator=(const CSNMPResponder&) = delete;

    int Port() const { return m_nPort; }
    // Request ids of the requests received so far.
    std::vector<int> RequestIds();
    // Their bytes.
    std::vector<std::string> Requests();

private:
    void Run();

    Script m_Script;
    Poco::Net::DatagramSocket m_Socket;
    int m_nPort = 0;
    std::mutex m_Mutex;
    std::vector<int> m_Ids;
    std::vector<std::string> m_Requests;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// A GetResponse to the request: same request id, the error status and index, and the var-binds
// given as (OID, field type, value text); values are set unless the type is NULL.
struct SVarBind
{
    std::string strOID;
    int32_t nType;
    std::string strValue;
};
std::string SNMPResponse(const vlq::IVLPacket& request, int nErrorStatus, int nErrorIndex,
                         const std::vector<SVarBind>& varBinds);
// The var-bind names of a packet.
std::vector<std::string> SNMPVarBindNames(const vlq::IVLPacket& packet);
int SNMPRequestId(const vlq::IVLPacket& packet);
